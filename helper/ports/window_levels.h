#pragma once

namespace vornik {

enum class WindowLevel { Normal = 0, Floating = 3 };

// The application's windows.
class Windows {
  public:
    virtual ~Windows() = default;
    // Sets the level of every window of the application.
    virtual void setLevel(WindowLevel level) = 0;
    // Brings the application to the front.
    virtual void activate() = 0;
};

}  // namespace vornik
