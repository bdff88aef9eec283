#pragma once

#include <cstdint>
#include <optional>

#include <sys/types.h>

namespace vornik::test {

// Whether Nagle's algorithm is off (TCP_NODELAY) on the TCP socket that process `owner` holds
// towards local port `peerPort`, read from its descriptor; nothing when it holds none.
std::optional<bool> noDelayTowards(pid_t owner, std::uint16_t peerPort);

}  // namespace vornik::test
