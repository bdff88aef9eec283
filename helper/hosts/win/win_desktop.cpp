#include "hosts/win/win_desktop.h"

#include <windows.h>

#include <filesystem>
#include <string>

#include "adapters/win/input_watchdog.h"
#include "core/session/settings.h"

namespace vornik {

namespace {

// The watchdog is installed beside the helper.
std::filesystem::path watchdogProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path() / L"vornik-input-watchdog.exe";
}

std::unique_ptr<MirroringInputCalls> mirrorTo(SendInputCalls& calls, HANDLE watchdogPipe) {
    if (watchdogPipe == nullptr) return nullptr;
    return std::make_unique<MirroringInputCalls>(calls, watchdogPipe);
}

// Nothing has to precede the window: the manifest declares the DPI awareness, so that
// monitors and positions are in real pixels.
class WinHost final : public Host {
  public:
    WinHost() : watchdog_(InputWatchdog::start(watchdogProgram())) {}

    bool prepareApplication() override { return true; }

    std::unique_ptr<Desktop> openDesktop() override {
        return std::make_unique<WinDesktop>(watchdog_ != nullptr ? watchdog_->pipe() : nullptr);
    }

  private:
    std::unique_ptr<InputWatchdog> watchdog_;
};

}  // namespace

WinDesktop::WinDesktop(HANDLE watchdogPipe)
    : mirroredCalls_(mirrorTo(win32Calls_, watchdogPipe)),
      sink_(mirroredCalls_ ? static_cast<SendInputCalls&>(*mirroredCalls_) : win32Calls_),
      permission_(sink_) {}

std::string systemName() {
    return "windows";
}

std::string recordedVersion() {
    return ControllerSettings::buildVersion();
}

std::unique_ptr<Host> startHost() {
    return std::make_unique<WinHost>();
}

}  // namespace vornik
