/*
 * Wires the X11 adapters to one connection and decides whether the sink's requests pass through
 * the wrapper that reports to the guardian.
 */
#include "hosts/linux/x11_desktop.h"

namespace vornik {

namespace {

std::unique_ptr<GuardianReportingXTestRequests> reportingTo(XTestRequests& xtest, int guardianFd) {
    // A negative descriptor, such as the -1 LinuxHost passes when it has no guardian, means no
    // wrapper.
    if (guardianFd < 0) return nullptr;
    return std::make_unique<GuardianReportingXTestRequests>(xtest, guardianFd);
}

}  // namespace

// The cast gives both branches of the sink's choice one type, the XTestRequests interface.
X11Desktop::X11Desktop(std::unique_ptr<X11Connection> connection, int guardianFd)
    : connection_(std::move(connection)),
      xlibRequests_(*connection_),
      reportingRequests_(reportingTo(xlibRequests_, guardianFd)),
      sink_(reportingRequests_ ? static_cast<XTestRequests&>(*reportingRequests_) : xlibRequests_),
      displays_(*connection_),
      pointer_(*connection_),
      permission_(*connection_) {}

}  // namespace vornik
