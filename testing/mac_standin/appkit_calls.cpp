// Test-only: the stand-in of the AppKit messages in helper/adapters/mac/appkit_calls.mm, which answer
// from the active Recording and log each message to it.

#include "adapters/mac/appkit_calls.h"

#include <string>

#include "mac_standin/recording.h"

namespace vornik::appkit {
namespace {

using standin::Recording;

std::string windowOf(NativeView view) {
    return "[[view " + std::to_string(view) + " window]";
}

}  // namespace

bool applicationIsActive() {
    const bool active = Recording::active().applicationActive;
    Recording::active().record(std::string("[NSApp isActive] -> ") + (active ? "YES" : "NO"));
    return active;
}

void requestAttention() {
    Recording::active().record("[NSApp requestUserAttention:NSCriticalRequest]");
}

void activateApplication() {
    // The Mac build chooses between -activate and -activateIgnoringOtherApps: by the system's
    // version; the stand-in cannot tell them apart.
    Recording::active().record("[NSApp activate]");
}

void setWindowLevel(NativeView view, WindowLevel level) {
    Recording::active().record(windowOf(view) +
                               " setLevel:" + std::to_string(static_cast<int>(level)) + "]");
}

void orderFrontRegardless(NativeView view) {
    Recording::active().record(windowOf(view) + " orderFrontRegardless]");
}

}  // namespace vornik::appkit
