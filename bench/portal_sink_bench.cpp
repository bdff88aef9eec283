// Posting pointer moves through the remote-desktop portal of a private headless GNOME
// desktop: what one post costs the helper's main thread, and one move's trip until the portal
// has answered it (the sink sends one call at a time).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

#include "platform/portal/portal_event_sink.h"
#include "platform/portal/portal_session.h"
#include "support/wayland_stack.h"

namespace vornik {
namespace {

constexpr int answerDeadlineMs = 30000;

struct Desktop {
    Desktop() : session(stack.connectToBus(QStringLiteral("portal-bench"))), sink(session) {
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
};

Desktop& desktop() {
    static Desktop instance;
    return instance;
}

SyntheticEvent moveTo(int i) {
    SyntheticEvent move;
    move.type = EventType::MouseMoved;
    move.position = {static_cast<double>(i % 1280), static_cast<double>(i % 800)};
    return move;
}

void portalSinkPost(benchmark::State& state) {
    Desktop& d = desktop();
    if (d.session.state() != PortalSession::State::Granted) {
        state.SkipWithError("the portal did not grant the session");
        return;
    }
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
    Desktop& d = desktop();
    if (d.session.state() != PortalSession::State::Granted) {
        state.SkipWithError("the portal did not grant the session");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        d.sink.post(moveTo(i++));
        d.drain();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(portalSinkMoveAnswered)->UseRealTime()->Iterations(2000);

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
