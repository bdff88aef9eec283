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

// This process's environment, to give a child with additions.
std::vector<std::string> currentEnvironment();

// Where the program of this name is: on PATH, or in the system folders that Debian keeps
// daemons in and a user's PATH lacks (haproxy is /usr/sbin/haproxy). Empty when nowhere, for
// tests that skip without it.
std::string findProgram(const std::string& program);

// Starts a program without a shell, found on PATH unless it names a path, with exactly this
// environment. The child is ended with SIGTERM when this process dies, so no test leaves
// servers behind. Throws std::runtime_error when it cannot fork.
pid_t spawnChild(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const ChildOutput& output);

// A child process that is stopped and reaped when this object goes, unless waited for.
class ChildProcess {
  public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Sends the signal unless the child has been waited for.
    void signal(int number) const;
    // Waits for the child to end and returns its waitpid status.
    int wait();

  private:
    pid_t pid_;
};

}  // namespace vornik::test
