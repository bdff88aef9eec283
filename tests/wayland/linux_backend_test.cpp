/*
 * Table tests for two decisions: whether a session type and a display name mean Wayland, and which
 * backend that answer and the portal's optional number lead to.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "hosts/linux/linux_backend.h"

namespace vornik {
namespace {

TEST(LinuxBackend, WaylandSessionsAreToldByTypeThenByDisplay) {
    struct Row {
        const char* type;
        const char* display;
        bool wayland;
    };
    // "wayland" and "x11" settle it whatever the display; with an empty type or "tty", a display
    // name makes it Wayland.
    const std::vector<Row> rows = {
        {"wayland", "", true},      {"wayland", "wayland-0", true}, {"x11", "wayland-0", false},
        {"x11", "", false},         {"", "wayland-0", true},        {"", "", false},
        {"tty", "wayland-1", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isWaylandSession(row.type, row.display), row.wayland)
            << "'" << row.type << "' '" << row.display << "'";
    }
}

TEST(LinuxBackend, ThePortalOnlyOnWaylandAndOnlyWhereOffered) {
    struct Row {
        LinuxSession session;
        LinuxBackend backend;
    };
    // The number only has to be present: 1 and 2 both choose the portal.
    const std::vector<Row> rows = {
        {{true, 1}, LinuxBackend::Portal},          {{true, 2}, LinuxBackend::Portal},
        {{true, std::nullopt}, LinuxBackend::X11},  {{false, 1}, LinuxBackend::X11},
        {{false, std::nullopt}, LinuxBackend::X11},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(chooseLinuxBackend(row.session), row.backend);
    }
}

}  // namespace
}  // namespace vornik
