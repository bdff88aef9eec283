#pragma once

namespace vornik {

enum class WindowLevel { Normal = 0, Floating = 3 };

// Where the application's windows stand among other applications' windows: above them while
// control is active, so that the person can always see and stop it, and back among them after.
class WindowLevels {
  public:
    virtual ~WindowLevels() = default;
    // Sets the level of every window of the application.
    virtual void setLevel(WindowLevel level) = 0;
    // Brings the application to the front.
    virtual void activate() = 0;
};

}  // namespace vornik
