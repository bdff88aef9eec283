#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ports/input_permission.h"

namespace vornik {

// The Accessibility permission, which macOS requires of a process that posts input.
class MacInputPermission final : public InputPermission {
  public:
    // `openUrl` hands a URL to the system's handler; the program passes Qt's.
    explicit MacInputPermission(std::function<void(const std::string& url)> openUrl)
        : openUrl_(std::move(openUrl)) {}

    bool isGranted() override;
    void requestPrompt() override;
    void openSettings() override;

  private:
    std::function<void(const std::string& url)> openUrl_;
};

}  // namespace vornik
