/*
 * Raises this process's open-file limit as far as allowed and turns what remains into a number of
 * connections.
 */
#include "server/file_limit.h"

#include <algorithm>

#include <sys/resource.h>

namespace vornik::service {

int connectionsWithinFileLimit(int wanted) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return wanted;
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur == RLIM_INFINITY) return wanted;
    const auto room = static_cast<long long>(files.rlim_cur) - filesBesideConnections;
    // With a limit of 1,024 there is room for 896; a limit of 100 gives -28, raised to 1.
    return static_cast<int>(std::clamp<long long>(room, 1, wanted));
}

}  // namespace vornik::service
