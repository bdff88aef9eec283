#pragma once

namespace vornik {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since the system started; never goes back.
    virtual double uptime() = 0;
    // The user's double-click interval in seconds, read afresh on every call.
    virtual double doubleClickInterval() = 0;
};

}  // namespace vornik
