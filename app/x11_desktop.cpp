#include "app/x11_desktop.h"

namespace vornik {

namespace {

std::unique_ptr<MirroringTestCalls> mirrorTo(XTestCalls& calls, int guardianFd) {
    if (guardianFd < 0) return nullptr;
    return std::make_unique<MirroringTestCalls>(calls, guardianFd);
}

}  // namespace

X11Desktop::X11Desktop(std::unique_ptr<X11Connection> connection, int guardianFd)
    : connection_(std::move(connection)),
      xlibCalls_(*connection_),
      mirroredCalls_(mirrorTo(xlibCalls_, guardianFd)),
      sink_(mirroredCalls_ ? static_cast<XTestCalls&>(*mirroredCalls_) : xlibCalls_),
      displays_(*connection_),
      pointer_(*connection_),
      trust_(*connection_) {}

}  // namespace vornik
