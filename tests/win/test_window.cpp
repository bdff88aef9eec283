/*
 * Puts a real window on the desktop and records the key, button, move and wheel messages that
 * reach it. `procedure` appends to `received_` while `waitFor` dispatches messages on the same
 * thread, so the list needs no lock. The window must be used from the thread that made it, since a
 * thread can only pump messages for its own windows.
 */
#include "test_window.h"

#include <windowsx.h>

#include <stdexcept>

namespace vornik::test {
namespace {

constexpr wchar_t className[] = L"VornikTestWindow";
// How long a message may take to arrive before the test gives up on it; a bound for a
// broken run, not a pause.
constexpr auto patience = std::chrono::seconds(20);

bool isKey(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP;
}

bool isWheel(UINT message) {
    return message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL;
}

// The range from WM_MOUSEFIRST to WM_MOUSELAST includes the wheels. They are kept out because
// their position is already in screen pixels and must not be converted again.
bool isMouse(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) && !isWheel(message);
}

// Runs for each window; registering the name again merely fails and leaves the first class in
// place, so the result is ignored.
void registerClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&windowClass);
}

}  // namespace

// The window starts with the default procedure. The object pointer is stored before `procedure` is
// installed, so that it finds its object from the first message on.
TestWindow::TestWindow(RECT area) {
    registerClass();
    window_ = ::CreateWindowExW(WS_EX_TOPMOST, className, L"test", WS_POPUP | WS_VISIBLE, area.left,
                                area.top, area.right - area.left, area.bottom - area.top, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) throw std::runtime_error("CreateWindowExW failed");
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
    ::SetForegroundWindow(window_);
    ::SetFocus(window_);
    ::UpdateWindow(window_);
}

TestWindow::~TestWindow() {
    ::DestroyWindow(window_);
}

LRESULT CALLBACK TestWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<TestWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && (isKey(message) || isWheel(message) || isMouse(message))) {
        Received r;
        r.message = message;
        if (isMouse(message)) {
            // These macros keep the sign, which matters for positions left of or above the client
            // area.
            r.screen = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            ::ClientToScreen(window, &r.screen);
        }
        if (isWheel(message)) r.wheel = GET_WHEEL_DELTA_WPARAM(w);
        if (message == WM_XBUTTONDOWN || message == WM_XBUTTONUP) r.xButton = GET_XBUTTON_WPARAM(w);
        if (isKey(message)) {
            r.key = w;
            // Bits 16 to 23 hold the scan code and bit 24 the extended flag: 0x01480001 gives scan
            // 0x48, extended.
            r.scan = static_cast<unsigned int>((l >> 16) & 0xFF);
            r.extended = ((l >> 24) & 1) != 0;
        }
        self->received_.push_back(r);
    }
    return ::DefWindowProcW(window, message, w, l);
}

std::vector<Received> TestWindow::waitFor(const std::function<bool(const Received&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Counts the messages already tested, so `wanted` sees each one once per call. Messages left
    // over from an earlier wait are tested first.
    std::size_t looked = 0;
    for (;;) {
        for (; looked < received_.size(); ++looked) {
            if (wanted(received_[looked])) {
                // The match is taken too: a hit at index 2 removes three messages and leaves later
                // ones for the next wait.
                const auto end = received_.begin() + static_cast<std::ptrdiff_t>(looked + 1);
                std::vector<Received> taken(received_.begin(), end);
                received_.erase(received_.begin(), end);
                return taken;
            }
        }
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // Fresh messages are tested before the deadline is, so one that came in at the last moment
        // still counts.
        if (looked < received_.size()) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // On giving up, what was received stays in `received_`.
        if (left.count() <= 0) return {};
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()),
                                    QS_ALLINPUT);
    }
}

std::vector<Received> TestWindow::waitFor(UINT message) {
    return waitFor([message](const Received& r) { return r.message == message; });
}

}  // namespace vornik::test
