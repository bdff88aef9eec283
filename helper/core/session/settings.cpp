/*
 * Gathers what a session is told at its start: the caller's platform name, the compiled-in
 * version, and the endpoint that serverURL derives from the compiled-in host and an optional
 * environment value.
 */
#include "core/session/settings.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/session/server_url.h"

#ifndef VORNIK_DEFAULT_HOST
#error "the build must define VORNIK_DEFAULT_HOST"
#endif

namespace vornik {

std::string ControllerSettings::buildVersion() {
#ifdef VORNIK_VERSION
    std::string version = VORNIK_VERSION;
#else
    std::string version;
#endif
    return version.empty() ? "dev" : version;
}

ControllerSettings ControllerSettings::fromBuildAndEnvironment(std::string platform) {
    // Only an unset variable becomes nullopt; one set to nothing is passed on as an empty string.
    const char* override = std::getenv("VORNIK_SERVER");
    return {std::move(platform), buildVersion(),
            vornik::serverURL(
                override != nullptr ? std::optional<std::string_view>(override) : std::nullopt,
                VORNIK_DEFAULT_HOST)};
}

}  // namespace vornik
