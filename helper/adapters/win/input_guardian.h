#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>

#include "adapters/win/unique_handle.h"

namespace vornik {

// A small process started beside the helper. Windows keeps keys that SendInput pressed down
// after the process that pressed them is gone, so the watchdog follows what the helper holds
// and, when the helper's end of their pipe closes for any reason (a crash, the Task Manager),
// releases it and exits. It never presses anything.
class InputWatchdog {
    struct Key {
        explicit Key() = default;
    };

  public:
    // Starts `program` (the watchdog's executable) with the read end of a new pipe; nullptr
    // when it cannot be started.
    static std::unique_ptr<InputWatchdog> start(const std::filesystem::path& program);

    InputWatchdog(Key, UniqueHandle pipe, UniqueHandle process)
        : pipe_(std::move(pipe)), process_(std::move(process)) {}
    // Closes the pipe, which lets the watchdog release what is left and end; then waits a
    // little for it.
    ~InputWatchdog();
    InputWatchdog(const InputWatchdog&) = delete;
    InputWatchdog& operator=(const InputWatchdog&) = delete;

    // Where the helper tells the watchdog about presses and releases (see MirroringInputCalls).
    HANDLE pipe() const { return pipe_.get(); }
    HANDLE process() const { return process_.get(); }

  private:
    UniqueHandle pipe_;
    UniqueHandle process_;
};

// The watchdog's whole life: follow `pipe` until it closes, then release. Returns the exit
// code.
int guardHeldInput(HANDLE pipe);

}  // namespace vornik
