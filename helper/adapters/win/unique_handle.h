/*
 * Closes a Win32 handle when its owner goes out of scope. Moving passes the handle on and leaves
 * the source null, so it is closed once; the declared move operations also rule out copying.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace vornik {

// Owns one kernel handle and closes it.
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }

    HANDLE get() const { return handle_; }
    // Win32 calls report failure with either value, depending on the function, so neither counts
    // as a handle.
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void reset() {
        if (*this) ::CloseHandle(handle_);
        handle_ = nullptr;
    }

  private:
    HANDLE handle_ = nullptr;
};

}  // namespace vornik
