#include "adapters/mac/appkit_calls.h"

#import <AppKit/AppKit.h>

namespace vornik::appkit {
namespace {

static_assert(NSFloatingWindowLevel == static_cast<NSWindowLevel>(WindowLevel::Floating));
static_assert(NSNormalWindowLevel == static_cast<NSWindowLevel>(WindowLevel::Normal));

NSWindow* windowOf(NativeView view) {
    return [reinterpret_cast<NSView*>(view) window];
}

}  // namespace

bool applicationIsActive() {
    return [NSApp isActive] == YES;
}

void requestAttention() {
    // Critical: the request waits for an answer, so the icon bounces until the person comes.
    [NSApp requestUserAttention:NSCriticalRequest];
}

void activateApplication() {
    if (@available(macOS 14, *)) {
        [NSApp activate];
    } else {
        [NSApp activateIgnoringOtherApps:YES];
    }
}

void setWindowLevel(NativeView view, WindowLevel level) {
    [windowOf(view)
        setLevel:level == WindowLevel::Floating ? NSFloatingWindowLevel : NSNormalWindowLevel];
}

void orderFrontRegardless(NativeView view) {
    [windowOf(view) orderFrontRegardless];
}

}  // namespace vornik::appkit
