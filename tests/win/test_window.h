#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <vector>

namespace vornik::test {

// One input message as the window received it.
struct Received {
    UINT message = 0;
    POINT screen{};   // mouse messages but the wheels: where, in screen pixels
    int wheel = 0;    // wheel messages: the signed delta
    int xButton = 0;  // X button messages: XBUTTON1 or XBUTTON2
    WPARAM key = 0;   // key messages: the virtual key
    unsigned int scan = 0;
    bool extended = false;
};

// A top-most window of the test's own over one rectangle of the desktop, recording the input
// messages it receives. Messages are only taken while waiting for one.
class TestWindow {
  public:
    explicit TestWindow(RECT area);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return window_; }
    // Pumps messages until one satisfies `wanted`, which is then returned among all that came
    // before it. Empty when none came in a long while (the test then fails; it never sleeps).
    std::vector<Received> waitFor(const std::function<bool(const Received&)>& wanted);
    std::vector<Received> waitFor(UINT message);

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);

    HWND window_ = nullptr;
    std::vector<Received> received_;
};

}  // namespace vornik::test
