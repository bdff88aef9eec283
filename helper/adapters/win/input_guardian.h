#pragma once

#include <windows.h>

#include <filesystem>
#include <memory>

#include "adapters/win/unique_handle.h"

namespace vornik {

// A small process started beside the helper. Windows keeps keys that SendInput pressed down
// after the process that pressed them is gone, so the guardian follows what the helper holds
// and, when the helper's end of their pipe closes for any reason (a crash, the Task Manager),
// releases it and exits. It never presses anything.
class InputGuardian {
    struct Key {
        explicit Key() = default;
    };

  public:
    // Starts `program` (the guardian's executable) with the read end of a new pipe; nullptr
    // when it cannot be started.
    static std::unique_ptr<InputGuardian> start(const std::filesystem::path& program);

    InputGuardian(Key, UniqueHandle pipe, UniqueHandle process)
        : pipe_(std::move(pipe)), process_(std::move(process)) {}
    // Closes the pipe, which lets the guardian release what is left and end; then waits a
    // little for it.
    ~InputGuardian();
    InputGuardian(const InputGuardian&) = delete;
    InputGuardian& operator=(const InputGuardian&) = delete;

    // Where the helper tells the guardian about presses and releases (see
    // GuardianReportingSendInputCalls).
    HANDLE pipe() const { return pipe_.get(); }
    HANDLE process() const { return process_.get(); }

  private:
    UniqueHandle pipe_;
    UniqueHandle process_;
};

// The guardian's whole life: follow `pipe` until it closes, then release. Returns the exit
// code.
int guardHeldInput(HANDLE pipe);

}  // namespace vornik
