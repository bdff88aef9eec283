/*
 * Asks macOS whether this process holds the Accessibility permission, has the system show its
 * prompt for it, and opens the matching settings pane through the URL opener given at
 * construction.
 */
#include "adapters/mac/mac_input_permission.h"

#include <ApplicationServices/ApplicationServices.h>

#include <array>

#include "adapters/mac/cf_owner.h"

namespace vornik {

bool MacInputPermission::isGranted() {
    return AXIsProcessTrusted() != 0;
}

void MacInputPermission::requestPrompt() {
    std::array<const void*, 1> keys{kAXTrustedCheckOptionPrompt};
    std::array<const void*, 1> values{kCFBooleanTrue};
    // CFDictionaryCreate returns a reference that must be released, and the owner keeps it through
    // the call below.
    const CFOwner<CFDictionaryRef> options(
        CFDictionaryCreate(nullptr, keys.data(), values.data(), static_cast<CFIndex>(keys.size()),
                           &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // Only the prompt is wanted; the answer is read through isGranted() when it matters.
    AXIsProcessTrustedWithOptions(options.get());
}

void MacInputPermission::openSettings() {
    openUrl_("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}

}  // namespace vornik
