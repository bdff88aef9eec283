#pragma once

#include <functional>
#include <memory>

#include "ports/input_permission.h"
#include "ports/scheduler.h"

namespace vornik {

// Checks once a second whether the process may post input, until it may, the system refuses,
// or the poll is stopped.
class PermissionPoll {
  public:
    PermissionPoll(Scheduler& scheduler, InputPermission& permission);

    // Starts over, replacing a running poll; `granted` runs on the first check that finds the
    // permission, `refused` on the first that finds a refusal, each after the poll has stopped.
    void start(std::function<void()> granted, std::function<void(PermissionRefusal)> refused);
    void stop();
    bool running() const { return timer_ != nullptr; }

  private:
    void check();

    Scheduler& scheduler_;
    InputPermission& permission_;
    std::unique_ptr<Timer> timer_;
    std::function<void()> granted_;
    std::function<void(PermissionRefusal)> refused_;
};

}  // namespace vornik
