/*
 * Lists the monitors with EnumDisplayMonitors and turns their rectangles into the program's own
 * types. Both public methods enumerate afresh through monitors(), whose list collect fills one
 * monitor at a time, so nothing is kept between calls.
 */
#include "adapters/win/win_displays.h"

#include <windows.h>

#include <algorithm>

namespace vornik {
namespace {

struct Monitor {
    RECT bounds;
    bool primary;
};

BOOL CALLBACK collect(HMONITOR handle, HDC, LPRECT, LPARAM context) {
    auto& monitors = *reinterpret_cast<std::vector<Monitor>*>(context);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(handle, &info)) {
        monitors.push_back({info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    // FALSE ends the enumeration once maxDisplays are stored; a monitor whose info can't be read
    // is skipped and doesn't count.
    return monitors.size() < Displays::maxDisplays ? TRUE : FALSE;
}

std::vector<Monitor> monitors() {
    std::vector<Monitor> list;
    // It reports failure also when the limit stopped it; either way what was collected stands.
    static_cast<void>(
        ::EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&list)));
    return list;
}

// RECT's right and bottom are exclusive, so left -1920 and right 0 give a width of 1920.
Rect rectOf(const RECT& r) {
    return {static_cast<double>(r.left), static_cast<double>(r.top),
            static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)};
}

}  // namespace

std::vector<DisplayInfo> WinDisplays::activeDisplays() {
    std::vector<DisplayInfo> displays;
    for (const Monitor& monitor : monitors()) {
        const RECT& r = monitor.bounds;
        displays.push_back({rectOf(r), PixelSize{r.right - r.left, r.bottom - r.top}});
    }
    return displays;
}

Rect WinDisplays::mainDisplayBounds() {
    const std::vector<Monitor> list = monitors();
    const auto main = std::ranges::find_if(list, &Monitor::primary);
    // Falls back to the first monitor listed, then to the primary screen's size at the origin when
    // none was read.
    if (main != list.end()) return rectOf(main->bounds);
    if (!list.empty()) return rectOf(list.front().bounds);
    return {0, 0, static_cast<double>(::GetSystemMetrics(SM_CXSCREEN)),
            static_cast<double>(::GetSystemMetrics(SM_CYSCREEN))};
}

}  // namespace vornik
