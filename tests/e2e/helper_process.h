#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/captured_output.h"

namespace vornik::e2e {

// Changes to this process's environment for a child: a value sets the variable, none
// removes it.
using Environment = std::map<std::string, std::optional<std::string>>;

using test::UniqueFd;

// A program run without a shell, its output kept. A process still running when this object
// goes is stopped with SIGTERM, and with SIGKILL when that is not enough.
class HelperProcess {
  public:
    // Throws std::runtime_error when the process cannot be started.
    HelperProcess(const std::vector<std::string>& arguments, const Environment& changes);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    void signal(int number) const;
    // Whether the process has ended; its waitpid status is then in status().
    bool ended();
    // Runs the event loop meanwhile, so that the test's service keeps answering.
    bool waitForEnd();
    std::optional<int> status() const { return status_; }
    std::string standardOutput() const;
    std::string standardError() const;

  private:
    UniqueFd output_;
    UniqueFd errors_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// "exited with 0", "killed by signal 9": for failure messages.
std::string describeStatus(int status);

// A private directory, removed with everything in it when this object goes.
class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace vornik::e2e
