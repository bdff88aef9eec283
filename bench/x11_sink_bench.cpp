// Posting pointer moves to a private Xvfb: our X11 sink next to the bare XTest calls it makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "adapters/x11/x11_connection.h"
#include "adapters/x11/x11_event_sink.h"
#include "adapters/x11/xlib_xtest_requests.h"
#include "support/xvfb_server.h"

// Last: Xlib's macros clash with other headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vornik {
namespace {

// The member order matters: the connection needs the display name of a server already started, and
// destruction runs in reverse, so the connection closes before its server goes away.
struct Server {
    Server() : xvfb(1920, 1080), connection(X11Connection::open(xvfb.displayName().c_str())) {}
    test::XvfbServer xvfb;
    std::unique_ptr<X11Connection> connection;
};

// Built on the first call and shared by both benchmarks, which fetch it ahead of their loops, so
// starting the server is not timed.
Server& server() {
    static Server instance;
    return instance;
}

void x11SinkMove(benchmark::State& state) {
    X11Connection& connection = *server().connection;
    XlibXTestRequests calls(connection);
    X11EventSink sink(calls);
    SyntheticEvent move;
    move.kind = EventKind::Move;
    int i = 0;
    for (auto _ : state) {
        move.position = {static_cast<double>(i % 1920), static_cast<double>(i % 1080)};
        sink.post(move);
        ++i;
    }
    // Waits until the server has handled every move. The timer stopped with the loop, so the wait
    // is not counted, and no backlog is left for the next benchmark.
    XSync(connection.display(), False);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(x11SinkMove);

void rawXTestMove(benchmark::State& state) {
    Display* display = server().connection->display();
    int i = 0;
    for (auto _ : state) {
        // Screen -1 means the one the pointer is on.
        XTestFakeMotionEvent(display, -1, i % 1920, i % 1080, CurrentTime);
        XFlush(display);
        ++i;
    }
    XSync(display, False);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(rawXTestMove);

}  // namespace
}  // namespace vornik
