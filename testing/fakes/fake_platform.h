/*
 * Fakes for the platform's windows, display markers, input permission and pointer. Each answers
 * from public fields that a test sets beforehand, and records calls in counters or last values
 * that it checks afterwards. The defaults describe a machine where things work: permission
 * granted, markers showable, a pointer present.
 */
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <vector>

#include "ports/display_markers.h"
#include "ports/input_permission.h"
#include "ports/pointer_location.h"
#include "ports/window_levels.h"

namespace vornik {

class FakeWindowLevels final : public WindowLevels {
  public:
    void setLevel(WindowLevel l) override { level = l; }
    void activate() override { ++activations; }

    WindowLevel level = WindowLevel::Normal;
    int activations = 0;
};

class FakeDisplayMarkers final : public DisplayMarkers {
  public:
    bool canShow() const override { return showable; }
    void show(const std::vector<DisplayMarker>& markers) override { shown = markers; }
    // Clearing makes a hidden state look the same as showing an empty list.
    void hide() override { shown.clear(); }

    bool showable = true;
    std::vector<DisplayMarker> shown;
};

class FakeInputPermission final : public InputPermission {
  public:
    bool isGranted() override {
        // Counted so that a test can tell how often the permission was asked about.
        ++checks;
        return granted;
    }
    void requestPrompt() override { ++prompts; }
    void openSettings() override { ++settingsOpened; }
    std::optional<PermissionRefusal> refusal() override { return refused; }
    std::optional<InputBlock> inputBlocked() override { return blocked; }
    void release() override { ++releases; }
    bool hasSettings() override { return settings; }
    // Holds one callback; registering again replaces the earlier one.
    void onRevoked(std::function<void()> callback) override { revoked = std::move(callback); }
    // The system takes the permission back.
    void revoke() {
        // Only runs the callback: `granted` keeps its value, so a test that wants later checks to
        // fail sets it too.
        if (revoked) revoked();
    }

    bool granted = true;
    std::function<void()> revoked;
    std::optional<PermissionRefusal> refused;
    std::optional<InputBlock> blocked;
    int releases = 0;
    bool settings = true;
    int checks = 0;
    int prompts = 0;
    int settingsOpened = 0;
};

class FakePointerLocation final : public PointerLocation {
  public:
    std::optional<Point> current() override { return location; }

    // Starts as a default Point, a known location; set it to nullopt to play a pointer that cannot
    // be located.
    std::optional<Point> location = Point{};
};

}  // namespace vornik
