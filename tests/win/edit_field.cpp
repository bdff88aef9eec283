/*
 * Shows a topmost window filled by a multiline edit control, gives it the focus and reads back the
 * text that input leaves there. The constructor builds both windows, and waitForText then handles
 * their messages until the text matches or time runs out. It must run on the thread that made the
 * field, because PeekMessageW sees only the calling thread's windows.
 */
#include "edit_field.h"

#include <chrono>
#include <stdexcept>

namespace vornik::test {
namespace {

constexpr wchar_t className[] = L"VornikEditFieldFrame";
// How long the text may take to arrive; a bound for a broken run, not a pause.
constexpr auto patience = std::chrono::seconds(20);

// For a second field the name is already registered; the call then fails, and the existing class
// is used.
void registerClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    ::RegisterClassW(&windowClass);
}

}  // namespace

EditField::EditField(RECT area) {
    registerClass();
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    frame_ = ::CreateWindowExW(WS_EX_TOPMOST, className, L"field", WS_POPUP | WS_VISIBLE,
                               area.left, area.top, area.right - area.left,
                               area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    if (frame_ == nullptr) throw std::runtime_error("CreateWindowExW failed");
    edit_ = ::CreateWindowExW(0, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 0, 0,
                              area.right - area.left, area.bottom - area.top, frame_, nullptr,
                              instance, nullptr);
    // The destructor does not run when a constructor throws, so the frame is destroyed here.
    if (edit_ == nullptr) {
        ::DestroyWindow(frame_);
        throw std::runtime_error("CreateWindowExW of the edit control failed");
    }
    ::SetForegroundWindow(frame_);
    ::SetFocus(edit_);
    ::UpdateWindow(frame_);
}

// Destroying the frame destroys the edit control in it too.
EditField::~EditField() {
    ::DestroyWindow(frame_);
}

std::wstring EditField::text() const {
    // The extra character holds the terminating null, which the returned length leaves out: "ab"
    // is read into three characters and cut to two.
    std::wstring held(static_cast<std::size_t>(::GetWindowTextLengthW(edit_)) + 1, L'\0');
    held.resize(static_cast<std::size_t>(
        ::GetWindowTextW(edit_, held.data(), static_cast<int>(held.size()))));
    return held;
}

std::wstring EditField::waitForText(const std::wstring& expected) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        MSG msg;
        // The queue is emptied before the text is read, since typed characters reach the control
        // only through dispatch.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        const std::wstring held = text();
        if (held == expected) return held;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // On timeout the caller gets whatever text is there, to compare and show.
        if (left.count() <= 0) return held;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()),
                                    QS_ALLINPUT);
    }
}

}  // namespace vornik::test
