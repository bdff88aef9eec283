/*
 * Asks the X server whether it offers XTEST and takes the answer as the permission; the refusal
 * comes from the same query, made afresh on each call.
 */
#include "adapters/x11/x11_input_permission.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vornik {

bool X11InputPermission::isGranted() {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(connection_.display(), &eventBase, &errorBase, &major, &minor) ==
           True;
}

std::optional<PermissionRefusal> X11InputPermission::refusal() {
    if (isGranted()) return std::nullopt;
    return PermissionRefusal::NotOffered;
}

}  // namespace vornik
