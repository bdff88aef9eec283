/*
 * Checks which server address is used: the override if it is acceptable, otherwise the default
 * built from the host name. A refused override gives the default and not an error, so the table
 * compares plain strings.
 */
#include "core/session/server_url.h"

#include <gtest/gtest.h>

namespace vornik {
namespace {

TEST(ServerUrl, OverrideOnlyWhenTheTrafficIsProtected) {
    const std::string fallback = "wss://service.example/ws/helper";
    struct Row {
        std::optional<std::string_view> value;
        std::string expected;
    };
    const Row rows[] = {
        {std::nullopt, fallback},
        {"", fallback},
        {"wss://other.example/ws/helper", "wss://other.example/ws/helper"},
        {"WSS://other.example:8443/x?y=1", "WSS://other.example:8443/x?y=1"},
        {"ws://localhost:8765/ws/helper", "ws://localhost:8765/ws/helper"},
        {"ws://LocalHost/ws/helper", "ws://LocalHost/ws/helper"},
        {"ws://127.0.0.1:8765/ws/helper", "ws://127.0.0.1:8765/ws/helper"},
        {"ws://127.200.3.4/ws/helper", "ws://127.200.3.4/ws/helper"},
        {"ws://[::1]:8765/ws/helper", "ws://[::1]:8765/ws/helper"},
        {"ws://user@localhost/ws/helper", "ws://user@localhost/ws/helper"},
        {"ws://service.example/ws/helper", fallback},
        {"ws://10.0.0.1/ws/helper", fallback},
        {"ws://127.0.0.1.example.com/ws/helper", fallback},
        {"ws://localhost@evil.example/ws/helper", fallback},
        {"ws://localhost.evil.example/", fallback},
        {"ws://1270.0.0.1/", fallback},
        {"ws://[::2]/", fallback},
        {"http://localhost/ws/helper", fallback},
        {"wss://", fallback},
        {"wss://host:99999/", fallback},
        {"wss://host name/", fallback},
        {"not a url", fallback},
        {"localhost:8765", fallback},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value.value_or("(unset)"));
        EXPECT_EQ(serverURL(row.value, "service.example"), row.expected);
    }
}

}  // namespace
}  // namespace vornik
