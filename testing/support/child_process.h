#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace vornik::test {

// Where a child's output goes and what it inherits besides.
struct ChildOutput {
    int standardOutput = -1;
    int standardError = -1;
    // A descriptor that stays open across exec; -1 for none.
    int passed = -1;
};

// Starts a program without a shell, found on PATH unless it names a path, with exactly this
// environment. The child is ended with SIGTERM when this process dies, so no test leaves
// servers behind. Throws std::runtime_error when it cannot fork.
pid_t spawnChild(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const ChildOutput& output);

}  // namespace vornik::test
