#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ports/geometry.h"
#include "adapters/portal/portal_stream.h"

struct pw_context;
struct pw_core;
struct pw_stream;
struct pw_thread_loop;

namespace vornik {

// The pointer as the screen cast shows it: each shared monitor's PipeWire stream is read for
// its cursor metadata only, the frames themselves are handed back untouched. Wayland has no
// other way to learn where the pointer is. PipeWire calls back on a thread of its own; the
// position is read from any thread.
class ScreenCastCursor {
  public:
    // Reads `streams` over the PipeWire connection `fd`, which it takes; absent when PipeWire
    // does not accept the connection.
    static std::unique_ptr<ScreenCastCursor> open(int fd, const PortalStreams& streams);
    ~ScreenCastCursor();
    ScreenCastCursor(const ScreenCastCursor&) = delete;
    ScreenCastCursor& operator=(const ScreenCastCursor&) = delete;

    // Where a stream last showed the pointer, in the portal's logical pixels; absent until a
    // stream has shown it, and when the last stream to speak of it no longer does.
    std::optional<Point> current() const;

    struct Stream;

  private:
    struct Key {};

  public:
    explicit ScreenCastCursor(Key);

  private:
    struct LoopDeleter {
        void operator()(pw_thread_loop* loop) const;
    };
    struct ContextDeleter {
        void operator()(pw_context* context) const;
    };
    struct CoreDeleter {
        void operator()(pw_core* core) const;
    };

    friend struct Stream;
    // A stream showed the pointer at `at`, or said it is not on that stream.
    void seen(const Stream* stream, std::optional<Point> at);

    std::unique_ptr<pw_thread_loop, LoopDeleter> loop_;
    std::unique_ptr<pw_context, ContextDeleter> context_;
    std::unique_ptr<pw_core, CoreDeleter> core_;
    std::vector<std::unique_ptr<Stream>> streams_;
    mutable std::mutex mutex_;
    std::optional<Point> current_;
    const Stream* lastStream_ = nullptr;
};

}  // namespace vornik
