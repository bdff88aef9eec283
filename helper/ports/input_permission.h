#pragma once

#include <functional>
#include <optional>

namespace vornik {

// Why the system said no.
enum class PermissionRefusal {
    Declined,        // the user refused or closed the system's prompt
    InputNotShared,  // the user granted the prompt without keyboard and pointer control
    NotOffered,      // this system offers no way to post input
};

// Why the system dropped input that the permission allows.
enum class InputBlock {
    ElevatedWindow,  // the window in front has more rights than this process (administrator)
};

// Whether this process may post synthetic input, and the system's ways of granting it: the
// Accessibility permission on macOS, the portal's remote-desktop session on Wayland; X11 and
// Windows grant it to every process.
class InputPermission {
  public:
    virtual ~InputPermission() = default;
    // Asked again at every tick of the permission poll: the person may grant it meanwhile.
    virtual bool isGranted() = 0;
    // Ask the system to show its own prompt for the permission; may do nothing.
    virtual void requestPrompt() = 0;
    // Open the system's permission settings; may do nothing.
    virtual void openSettings() = 0;
    // Whether the permission is given in settings that openSettings opens, rather than in a
    // prompt of the system's own.
    virtual bool hasSettings() { return true; }
    // The system's answer to the last prompt when it was no; absent while the permission is
    // granted, pending, or was never asked for.
    virtual std::optional<PermissionRefusal> refusal() { return std::nullopt; }
    // Why the system dropped the input posted last; absent while input goes through, and on
    // systems that never drop it.
    virtual std::optional<InputBlock> inputBlocked() { return std::nullopt; }
    // Control has ended: give back what the permission holds, so the next control asks again.
    virtual void release() {}
    // Calls `revoked` on the main thread whenever the system itself takes back a permission it
    // had granted (a desktop's own "stop sharing"); some systems never do.
    virtual void onRevoked(std::function<void()> revoked) { static_cast<void>(revoked); }
};

}  // namespace vornik
