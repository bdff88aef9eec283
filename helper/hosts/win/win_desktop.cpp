/*
 * Builds the Windows desktop and settles at construction whether input calls go straight to Win32
 * or through the wrapper that reports to the guardian.
 */
#include "hosts/win/win_desktop.h"

namespace vornik {

namespace {

std::unique_ptr<GuardianReportingSendInputCalls> reportingTo(SendInputCalls& calls,
                                                             HANDLE guardianPipe) {
    // WinHost passes a null pipe when it has no guardian.
    if (guardianPipe == nullptr) return nullptr;
    return std::make_unique<GuardianReportingSendInputCalls>(calls, guardianPipe);
}

}  // namespace

// The permission adapter is given the sink itself, wrapped or not.
WinDesktop::WinDesktop(HANDLE guardianPipe)
    : reportingCalls_(reportingTo(win32Calls_, guardianPipe)),
      sink_(reportingCalls_ ? static_cast<SendInputCalls&>(*reportingCalls_) : win32Calls_),
      permission_(sink_) {}

}  // namespace vornik
