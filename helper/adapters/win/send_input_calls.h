#pragma once

#include <windows.h>

#include <span>

namespace vornik {

// The virtual desktop: the bounding rectangle of every monitor, in pixels, with its origin at
// the top-left of the primary monitor (so possibly negative).
struct VirtualDesktop {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The Win32 calls the event sink needs, and nothing else.
class SendInputCalls {
  public:
    virtual ~SendInputCalls() = default;
    // Inserts the inputs in one SendInput call, so nothing else comes between them; returns
    // how many were inserted. Fewer than given means input was blocked (UIPI, another desktop).
    virtual unsigned int send(std::span<const INPUT> inputs) = 0;
    virtual VirtualDesktop virtualDesktop() = 0;
    // The virtual key of a set-1 scan code (0xE0 in the high byte for extended keys); 0 when
    // the keyboard layout has none.
    virtual WORD virtualKeyOf(unsigned int scanCode) = 0;
};

}  // namespace vornik
