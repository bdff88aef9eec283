#include "platform/mac/mac_windows.h"

#import <AppKit/AppKit.h>

namespace vornik {

static_assert(NSFloatingWindowLevel == static_cast<NSWindowLevel>(WindowLevel::Floating));
static_assert(NSNormalWindowLevel == static_cast<NSWindowLevel>(WindowLevel::Normal));

void MacWindows::setLevel(WindowLevel level) {
    const NSWindowLevel value =
        level == WindowLevel::Floating ? NSFloatingWindowLevel : NSNormalWindowLevel;
    for (NSWindow* window in [NSApp windows]) [window setLevel:value];
}

void MacWindows::activate() {
    [NSApp activateIgnoringOtherApps:YES];
}

}  // namespace vornik
