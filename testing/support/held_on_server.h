#pragma once

#include <array>

// Xlib's own spelling of the display type, so that this header needs no Xlib macros.
typedef struct _XDisplay Display;

namespace vornik::test {

// What the X server holds down: every key, and the pointer's button mask.
struct HeldOnServer {
    std::array<unsigned char, 32> keys{};
    unsigned int buttons = 0;

    bool keyDown(unsigned int keycode) const;
    bool anyKeyDown() const;
    bool anyButtonDown() const;
    bool anything() const { return anyKeyDown() || anyButtonDown(); }
};

HeldOnServer heldOnServer(Display* display);

}  // namespace vornik::test
