#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "hosts/desktop.h"
#include "hosts/win/win_desktop.h"
#include "adapters/win/input_guardian.h"
#include "core/session/settings.h"

namespace vornik {

namespace {

// The guardian is installed beside the helper.
std::filesystem::path guardianProgram() {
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
    return std::filesystem::path(path).parent_path() / L"vornik-input-guardian.exe";
}

// Nothing has to precede the window: the manifest declares the DPI awareness, so that
// monitors and positions are in real pixels.
class WinHost final : public Host {
  public:
    WinHost() : guardian_(InputGuardian::start(guardianProgram())) {}

    bool prepareApplication() override { return true; }

    std::unique_ptr<Desktop> openDesktop() override {
        return std::make_unique<WinDesktop>(guardian_ != nullptr ? guardian_->pipe() : nullptr);
    }

  private:
    std::unique_ptr<InputGuardian> guardian_;
};

}  // namespace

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
