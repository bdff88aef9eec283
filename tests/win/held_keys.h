#pragma once

#include <windows.h>

#include <vector>

namespace vornik::test {

// Every virtual key and mouse button that Windows reports down now, in ascending order.
inline std::vector<int> heldKeys() {
    std::vector<int> held;
    for (int key = 1; key < 255; ++key) {
        if ((::GetAsyncKeyState(key) & 0x8000) != 0) held.push_back(key);
    }
    return held;
}

}  // namespace vornik::test
