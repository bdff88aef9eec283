#pragma once

namespace vornik {

// Whether this process may post synthetic input, and the system's ways of granting it.
class Trust {
  public:
    virtual ~Trust() = default;
    virtual bool isTrusted() = 0;
    // Ask the system to show its own prompt for the permission; may do nothing.
    virtual void requestPrompt() = 0;
    // Open the system's permission settings; may do nothing.
    virtual void openSettings() = 0;
};

}  // namespace vornik
