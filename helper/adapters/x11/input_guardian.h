#pragma once

#include <sys/types.h>

#include <memory>

namespace vornik {

// A small process started beside the helper. The X server keeps whatever an XTest client
// pressed even after that client is gone, so the guardian follows what the helper holds and,
// when the helper's end of their channel closes for any reason (a crash, SIGKILL), releases
// it through its own X connection and exits. So it does for the keycodes lent to typed
// characters, which keep their keysyms too. It never presses anything.
class InputGuardian {
    struct Key {
        explicit Key() = default;
    };

  public:
    // Forks the guardian; call before any thread starts. Nullptr when it cannot be started.
    static std::unique_ptr<InputGuardian> start();

    InputGuardian(Key, int fd, pid_t pid) : fd_(fd), pid_(pid) {}
    // Closes the channel, which lets the guardian release what is left and end; then reaps it.
    ~InputGuardian();
    InputGuardian(const InputGuardian&) = delete;
    InputGuardian& operator=(const InputGuardian&) = delete;

    // Where the helper tells the guardian about presses and releases (see
    // GuardianReportingXTestRequests).
    int fd() const { return fd_; }

  private:
    int fd_;
    pid_t pid_;
};

// The guardian's whole life: follow `fd` until it closes, then release. Returns the exit code.
int guardHeldInput(int fd);

}  // namespace vornik
