#include "core/session/settings.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace vornik {
namespace {

// The test binary is built with the project's settings; VORNIK_SERVER is read at the call.
TEST(ControllerSettings, FromBuildAndEnvironment) {
    ::unsetenv("VORNIK_SERVER");
    const ControllerSettings unset = ControllerSettings::fromBuildAndEnvironment("linux");
    EXPECT_EQ(unset.platform, "linux");
    EXPECT_FALSE(unset.version.empty());
    EXPECT_TRUE(unset.serverURL.starts_with("wss://")) << unset.serverURL;
    EXPECT_TRUE(unset.serverURL.ends_with("/ws/helper")) << unset.serverURL;

    ::setenv("VORNIK_SERVER", "ws://127.0.0.1:8765/ws/helper", 1);
    EXPECT_EQ(ControllerSettings::fromBuildAndEnvironment("linux").serverURL,
              "ws://127.0.0.1:8765/ws/helper");
    ::setenv("VORNIK_SERVER", "", 1);
    EXPECT_EQ(ControllerSettings::fromBuildAndEnvironment("linux").serverURL, unset.serverURL);
    ::unsetenv("VORNIK_SERVER");
}

}  // namespace
}  // namespace vornik
