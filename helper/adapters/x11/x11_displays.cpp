/*
 * Asks RandR for the active monitors and converts them to the program's display types. Each public
 * method makes its own ActiveMonitors, which owns the array Xlib allocated and frees it on return,
 * so the results are copies and nothing is cached between calls.
 */
#include "adapters/x11/x11_displays.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>

namespace vornik {
namespace {

// RandR's array has to go back through XRRFreeMonitors, not delete[].
struct MonitorsFree {
    void operator()(XRRMonitorInfo* monitors) const noexcept { XRRFreeMonitors(monitors); }
};

class ActiveMonitors {
  public:
    explicit ActiveMonitors(Display* display) {
        int count = 0;
        // True leaves out inactive monitors. The count stays 0 when the call fails, which makes
        // list() an empty span.
        monitors_.reset(XRRGetMonitors(display, XDefaultRootWindow(display), True, &count));
        if (monitors_ && count > 0) count_ = static_cast<std::size_t>(count);
    }

    // The span borrows the array, so it must not outlive this object.
    std::span<const XRRMonitorInfo> list() const { return {monitors_.get(), count_}; }

  private:
    std::unique_ptr<XRRMonitorInfo[], MonitorsFree> monitors_;
    std::size_t count_ = 0;
};

Rect boundsOf(const XRRMonitorInfo& monitor) {
    return {static_cast<double>(monitor.x), static_cast<double>(monitor.y),
            static_cast<double>(monitor.width), static_cast<double>(monitor.height)};
}

}  // namespace

std::vector<DisplayInfo> X11Displays::activeDisplays() {
    const ActiveMonitors monitors(connection_.display());
    // first() requires a count within the span, hence the min with its size.
    const auto list = monitors.list().first(std::min(monitors.list().size(), maxDisplays));
    std::vector<DisplayInfo> displays;
    displays.reserve(list.size());
    for (const XRRMonitorInfo& monitor : list) {
        displays.push_back({boundsOf(monitor), PixelSize{monitor.width, monitor.height}});
    }
    return displays;
}

Rect X11Displays::mainDisplayBounds() {
    Display* display = connection_.display();
    const ActiveMonitors monitors(display);
    const auto list = monitors.list();
    auto main = std::ranges::find_if(list, [](const XRRMonitorInfo& m) { return m.primary; });
    // With no monitor marked primary, the one at the root window's origin is taken, then the first
    // listed.
    if (main == list.end()) {
        main = std::ranges::find_if(list,
                                    [](const XRRMonitorInfo& m) { return m.x == 0 && m.y == 0; });
    }
    if (main == list.end()) main = list.begin();
    // For an empty list begin() equals end(), so this still fails and the whole screen's size is
    // used.
    if (main != list.end()) return boundsOf(*main);
    const int screen = XDefaultScreen(display);
    return {0, 0, static_cast<double>(XDisplayWidth(display, screen)),
            static_cast<double>(XDisplayHeight(display, screen))};
}

}  // namespace vornik
