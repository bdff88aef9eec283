#include "adapters/x11/x11_connection.h"

#include <X11/Xlib.h>

#include <atomic>

namespace vornik {
namespace {

// Xlib's error handler receives no user data, so the count it keeps can only live here.
std::atomic<std::uint64_t> errorCount{0};

// Xlib's default handler exits the process; a failed request must cost one event, not the
// session.
int countError(Display*, XErrorEvent*) {
    errorCount.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(const char* name) {
    static const bool handlerInstalled = (XSetErrorHandler(countError), true);
    static_cast<void>(handlerInstalled);
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return nullptr;
    return std::make_unique<X11Connection>(Key{}, display);
}

X11Connection::X11Connection(Key, Display* display) : display_(display) {}

void X11Connection::Closer::operator()(Display* display) const noexcept {
    XCloseDisplay(display);
}

std::uint64_t x11ErrorCount() noexcept {
    return errorCount.load(std::memory_order_relaxed);
}

}  // namespace vornik
