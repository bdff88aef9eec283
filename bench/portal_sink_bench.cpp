// Posting pointer moves through the remote-desktop portal of a private headless GNOME
// desktop: what one post costs the helper's main thread, one move's trip until the portal
// has answered it (the sink sends one call at a time), and until the screen cast shows the
// pointer there, which is what the helper reports back.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

#include "adapters/portal/portal_event_sink.h"
#include "adapters/portal/portal_pointer_location.h"
#include "adapters/portal/portal_session.h"
#include "support/wayland_stack.h"

namespace vornik {
namespace {

constexpr int answerDeadlineMs = 30000;

struct Desktop {
    Desktop()
        : session(stack.connectToBus(QStringLiteral("portal-bench"))),
          sink(session),
          pointer(session) {
        session.start({});
        stack.answerDialog(test::DialogAnswer::Allow);
        test::runEventsUntil([this] { return session.state() != PortalSession::State::Starting; },
                             answerDeadlineMs);
        drain();
    }
    void drain() {
        test::runEventsUntil([this] { return session.pendingCalls() == 0; }, answerDeadlineMs);
    }
    test::WaylandStack stack;
    PortalSession session;
    PortalEventSink sink;
    PortalPointerLocation pointer;
};

Desktop& desktop() {
    static Desktop instance;
    return instance;
}

// The desktop once its session is granted; absent, with the run skipped, when it was not.
Desktop* grantedDesktop(benchmark::State& state) {
    Desktop& d = desktop();
    if (d.session.state() == PortalSession::State::Granted) return &d;
    state.SkipWithError("the portal did not grant the session");
    return nullptr;
}

SyntheticEvent moveTo(int i) {
    SyntheticEvent move;
    move.kind = EventKind::Move;
    move.position = {static_cast<double>(i % 1280), static_cast<double>(i % 800)};
    return move;
}

void portalSinkPost(benchmark::State& state) {
    Desktop* granted = grantedDesktop(state);
    if (!granted) return;
    Desktop& d = *granted;
    int i = 0;
    for (auto _ : state) {
        d.sink.post(moveTo(i++));
    }
    d.drain();
    state.SetItemsProcessed(state.iterations());
}
// A fixed count: every post is answered before the next run, and answers take far longer.
BENCHMARK(portalSinkPost)->Iterations(1000);

void portalSinkMoveAnswered(benchmark::State& state) {
    Desktop* granted = grantedDesktop(state);
    if (!granted) return;
    Desktop& d = *granted;
    int i = 0;
    for (auto _ : state) {
        d.sink.post(moveTo(i++));
        d.drain();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(portalSinkMoveAnswered)->UseRealTime()->Iterations(2000);

void portalMoveSeenByTheScreenCast(benchmark::State& state) {
    Desktop* granted = grantedDesktop(state);
    if (!granted) return;
    Desktop& d = *granted;
    if (!d.session.cursorMetadata()) {
        state.SkipWithError("the portal gives no pointer in its screen cast");
        return;
    }
    int i = 1;
    for (auto _ : state) {
        const SyntheticEvent move = moveTo(i++);
        d.sink.post(move);
        if (!test::runEventsUntil([&] { return d.pointer.current() == move.position; },
                                  answerDeadlineMs)) {
            state.SkipWithError("the screen cast did not show the pointer where it went");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(portalMoveSeenByTheScreenCast)->UseRealTime()->Iterations(300);

}  // namespace
}  // namespace vornik

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
