#pragma once

#include <stdexcept>
#include <string>

namespace vornik::test {

// Owns a file descriptor and closes it.
class UniqueFd {
  public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }

  private:
    int fd_;
};

// `what` and the text of errno.
std::runtime_error systemError(const std::string& what);

// An anonymous file that a child process can write its output to.
UniqueFd makeLog(const char* name);
// Everything written to it so far.
std::string readLog(const UniqueFd& log);

}  // namespace vornik::test
