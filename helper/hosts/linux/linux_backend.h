#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vornik {

// The two ways the helper replays input on Linux.
enum class LinuxBackend {
    X11,     // XTest on the X server
    Portal,  // the desktop's remote-desktop portal, on Wayland
};

// What decides between them, read from the session's environment and its session bus.
struct LinuxSession {
    bool wayland = false;
    std::optional<std::uint32_t> remoteDesktopPortal;  // the portal's version, when offered
};

// Whether the session is a Wayland one, from XDG_SESSION_TYPE and WAYLAND_DISPLAY.
bool isWaylandSession(std::string_view sessionType, std::string_view waylandDisplay);

// The one place that chooses: on Wayland XTest input reaches only X11 programs, so the
// portal is used wherever the desktop offers it.
LinuxBackend chooseLinuxBackend(const LinuxSession& session);

}  // namespace vornik
