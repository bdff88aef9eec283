#pragma once

namespace vornik::service {

// Files the service keeps open besides its connections (its loop, listener, journal, Redis),
// with room to accept a connection over the cap and close it at once.
inline constexpr int filesBesideConnections = 128;

// Raises the soft limit of open files to the hard limit, which a systemd unit sets with
// LimitNOFILE while leaving the soft one at 1,024, and returns how many of `wanted`
// connections fit below the limit then in force.
int connectionsWithinFileLimit(int wanted);

}  // namespace vornik::service
