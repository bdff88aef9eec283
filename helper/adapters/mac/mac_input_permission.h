#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ports/trust.h"

namespace vornik {

// The Accessibility permission, which macOS requires of a process that posts input.
class MacTrust final : public Trust {
  public:
    // `openUrl` hands a URL to the system's handler; the program passes Qt's.
    explicit MacTrust(std::function<void(const std::string& url)> openUrl)
        : openUrl_(std::move(openUrl)) {}

    bool isTrusted() override;
    void requestPrompt() override;
    void openSettings() override;

  private:
    std::function<void(const std::string& url)> openUrl_;
};

}  // namespace vornik
