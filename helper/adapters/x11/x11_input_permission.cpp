#include "adapters/x11/x11_trust.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vornik {

bool X11Trust::isTrusted() {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(connection_.display(), &eventBase, &errorBase, &major, &minor) ==
           True;
}

std::optional<TrustRefusal> X11Trust::refusal() {
    if (isTrusted()) return std::nullopt;
    return TrustRefusal::NotOffered;
}

}  // namespace vornik
