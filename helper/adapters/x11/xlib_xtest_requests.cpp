#include "adapters/x11/xlib_xtest_requests.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <memory>

namespace vornik {

bool XlibXTestRequests::fakeMotion(int x, int y) {
    Display* display = connection_.display();
    return XTestFakeMotionEvent(display, XDefaultScreen(display), x, y, CurrentTime) != 0;
}

bool XlibXTestRequests::fakeButton(unsigned int button, bool press) {
    return XTestFakeButtonEvent(connection_.display(), button, press ? True : False, CurrentTime) !=
           0;
}

bool XlibXTestRequests::fakeKey(unsigned int keycode, bool press) {
    return XTestFakeKeyEvent(connection_.display(), keycode, press ? True : False, CurrentTime) !=
           0;
}

void XlibXTestRequests::flush() {
    XFlush(connection_.display());
}

std::vector<unsigned int> XlibXTestRequests::keycodesWithoutKeysyms() {
    Display* display = connection_.display();
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perKeycode = 0;
    const std::unique_ptr<KeySym, decltype(&XFree)> keysyms(
        XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode),
        &XFree);
    std::vector<unsigned int> empty;
    if (!keysyms) return empty;
    for (int code = first; code <= last; ++code) {
        const KeySym* row = keysyms.get() + (code - first) * perKeycode;
        bool none = true;
        for (int level = 0; level < perKeycode; ++level) none = none && row[level] == NoSymbol;
        if (none) empty.push_back(static_cast<unsigned int>(code));
    }
    return empty;
}

// Through XKB, which changes any set of keys in one request and leaves the keys between them
// as they were: their types and symbols are sent back as read.
void XlibXTestRequests::mapKeycodes(std::span<const KeycodeKeysym> mappings) {
    if (mappings.empty()) return;
    Display* display = connection_.display();
    const std::unique_ptr<XkbDescRec, void (*)(XkbDescPtr)> keyboard(
        XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd),
        [](XkbDescPtr described) { XkbFreeKeyboard(described, 0, True); });
    if (!keyboard) return;
    unsigned int first = keyboard->max_key_code;
    unsigned int last = keyboard->min_key_code;
    for (const KeycodeKeysym& mapping : mappings) {
        const unsigned int keycode = mapping.keycode;
        if (keycode < keyboard->min_key_code || keycode > keyboard->max_key_code) continue;
        // One level, so that a held Shift or Caps Lock cannot pick another symbol.
        int oneLevel[XkbNumKbdGroups] = {XkbOneLevelIndex};
        const int groups = mapping.keysym == 0 ? 0 : 1;
        if (XkbChangeTypesOfKey(keyboard.get(), static_cast<int>(keycode), groups, XkbGroup1Mask,
                                oneLevel, nullptr) != Success) {
            continue;
        }
        if (groups == 1) XkbKeySymsPtr(keyboard.get(), keycode)[0] = mapping.keysym;
        first = std::min(first, keycode);
        last = std::max(last, keycode);
    }
    if (first > last) return;
    XkbMapChangesRec changes{};
    changes.changed = XkbKeySymsMask;
    changes.first_key_sym = static_cast<KeyCode>(first);
    changes.num_key_syms = static_cast<unsigned char>(last - first + 1);
    XkbChangeMap(display, keyboard.get(), &changes);
}

}  // namespace vornik
