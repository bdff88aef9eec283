#pragma once

#include <cstdint>
#include <memory>

// Xlib's own spelling of the display type, so that this header needs no Xlib macros.
typedef struct _XDisplay Display;

namespace vornik {

// Owns one connection to an X server. The adapters built on it keep a reference, so it must
// outlive them.
class X11Connection {
    struct Key {
        explicit Key() = default;
    };

  public:
    // Opens the named display, or $DISPLAY for nullptr; nullptr when the server cannot be
    // reached.
    static std::unique_ptr<X11Connection> open(const char* name);

    X11Connection(Key, Display* display);
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const noexcept { return display_.get(); }

  private:
    struct Closer {
        void operator()(Display* display) const noexcept;
    };
    std::unique_ptr<Display, Closer> display_;
};

// X protocol errors seen by any connection of this process since it started.
std::uint64_t x11ErrorCount() noexcept;

}  // namespace vornik
