/*
 * Decides which input path Linux uses: the portal needs both a Wayland session and an offered
 * portal, and every other combination gives X11.
 */
#include "hosts/linux/linux_backend.h"

namespace vornik {

bool isWaylandSession(std::string_view sessionType, std::string_view waylandDisplay) {
    // A type of "wayland" or "x11" settles it; for other values, such as an empty one, the display
    // name decides.
    if (sessionType == "wayland") return true;
    if (sessionType == "x11") return false;
    return !waylandDisplay.empty();
}

LinuxBackend chooseLinuxBackend(const LinuxSession& session) {
    if (session.wayland && session.remoteDesktopPortal) return LinuxBackend::Portal;
    return LinuxBackend::X11;
}

}  // namespace vornik
