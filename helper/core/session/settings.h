#pragma once

#include <string>

namespace vornik {

struct ControllerSettings {
    std::string platform;   // named in "hello"
    std::string version;    // the helper's version, "dev" when the build sets none
    std::string serverURL;  // the service's WebSocket endpoint

    // The build's version and default host, with VORNIK_SERVER read from the environment.
    static ControllerSettings fromBuildAndEnvironment(std::string platform);
    // The version the build set, "dev" when it set none.
    static std::string buildVersion();
};

}  // namespace vornik
