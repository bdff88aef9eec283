// Posting pointer moves through the remote-desktop portal of a private headless GNOME
// desktop: what one post costs the helper's main thread, one move's trip until the portal
// has answered it (the sink sends one call at a time), and until the screen cast shows the
// pointer there, which is what the helper reports back. And a burst of moves, as a network
// stall releases the console's queued input at once: how fast it passes through, and how long
// the key after it takes to reach a client.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "adapters/portal/portal_event_sink.h"
#include "adapters/portal/portal_pointer_location.h"
#include "adapters/portal/portal_session.h"
#include "core/input/key_codes.h"
#include "support/input_probe.h"
#include "support/wayland_stack.h"

namespace vornik {
namespace {

constexpr int answerDeadlineMs = 30000;

struct Desktop {
    Desktop()
        : probe(stack),
          session(stack.connectToBus(QStringLiteral("portal-bench"))),
          sink(session),
          pointer(session) {
        session.start({});
        stack.answerDialog(test::DialogAnswer::Allow);
        test::runEventsUntil([this] { return session.state() != PortalSession::State::Starting; },
                             answerDeadlineMs);
        // The dialog took the keyboard focus; keys sent before it returns reach nobody.
        probeFocused = probe.waitFor("focus in");
        drain();
    }
    void drain() {
        test::runEventsUntil([this] { return session.pendingCalls() == 0; }, answerDeadlineMs);
    }
    test::WaylandStack stack;
    test::InputProbe probe;
    bool probeFocused = false;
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

SyntheticEvent shift(bool down) {
    SyntheticEvent key;
    key.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
    key.key = keyNamed("ShiftLeft").value();
    return key;
}

// The client's line for Shift: its evdev code 42, plus 8.
std::string shiftLine(bool down) {
    return down ? "key press 50" : "key release 50";
}

// Each run: a burst of moves, then Shift down and up. Its time is from the burst's last move to
// Shift on the client; "moves/s" is the burst's length over the time until the portal has
// answered everything. 3,000 moves are fewer than the calls the session lets wait, so the key is
// taken even where moves are sent one by one.
void portalBurstThenKey(benchmark::State& state) {
    Desktop* granted = grantedDesktop(state);
    if (!granted) return;
    Desktop& d = *granted;
    if (!d.probeFocused) {
        state.SkipWithError("the client did not get the keyboard focus");
        return;
    }
    const auto moves = static_cast<int>(state.range(0));
    double movesPerSecond = 0;
    for (auto _ : state) {
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; i < moves; ++i) d.sink.post(moveTo(i));
        QElapsedTimer afterBurst;
        afterBurst.start();
        d.sink.post(shift(true));
        d.sink.post(shift(false));
        if (d.probe.nextStartingWith(shiftLine(true), answerDeadlineMs).empty()) {
            state.SkipWithError("Shift did not reach the client");
            return;
        }
        state.SetIterationTime(static_cast<double>(afterBurst.nsecsElapsed()) * 1e-9);
        d.drain();
        movesPerSecond +=
            static_cast<double>(moves) / (static_cast<double>(burst.nsecsElapsed()) * 1e-9);
        if (d.probe.nextStartingWith(shiftLine(false), answerDeadlineMs).empty()) {
            state.SkipWithError("the release of Shift did not reach the client");
            return;
        }
    }
    state.counters["moves/s"] =
        benchmark::Counter(movesPerSecond / static_cast<double>(state.iterations()));
}
BENCHMARK(portalBurstThenKey)
    ->Arg(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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
