// Posting pointer moves on a Windows desktop: our sink next to the bare SendInput calls it
// makes, one input per call and a hundred per call. No Google Benchmark for mingw builds, so a
// small harness that prints the best mean of a few timed runs of each case.
//   wine-desktop run STATE win_sink_bench.exe   (or on Windows, plainly)
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "adapters/win/win32_input_calls.h"
#include "adapters/win/win_event_sink.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds per move of `step`, which makes `perStep` moves: the best of five runs of at
// least 200 ms each, so that a busy machine shows less.
double nanosecondsPerMove(const std::function<void(int)>& step, int perStep) {
    double best = 0;
    int i = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        long long moves = 0;
        while (Clock::now() - start < std::chrono::milliseconds(200)) {
            for (int k = 0; k < 100; ++k) step(i++);
            moves += 100LL * perStep;
        }
        const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
        const double mean = spent.count() / static_cast<double>(moves);
        if (run == 0 || mean < best) best = mean;
    }
    return best;
}

// The i-th move of every case: along the diagonal of the virtual desktop, pixel by pixel.
INPUT absoluteMove(const vornik::VirtualDesktop& desktop, int i) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((i % desktop.width) * 65536LL / desktop.width);
    input.mi.dy = static_cast<LONG>((i % desktop.height) * 65536LL / desktop.height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    return input;
}

}  // namespace

int main() {
    vornik::Win32InputCalls calls;
    vornik::WinEventSink sink(calls);
    const vornik::VirtualDesktop desktop = calls.virtualDesktop();
    vornik::SyntheticEvent move;
    move.kind = vornik::EventKind::Move;

    const double ours = nanosecondsPerMove(
        [&](int i) {
            move.position = {static_cast<double>(desktop.left + i % desktop.width),
                             static_cast<double>(desktop.top + i % desktop.height)};
            sink.post(move);
        },
        1);
    const double raw = nanosecondsPerMove(
        [&](int i) {
            INPUT input = absoluteMove(desktop, i);
            ::SendInput(1, &input, sizeof input);
        },
        1);
    std::vector<INPUT> batch(100);
    const double batched = nanosecondsPerMove(
        [&](int i) {
            for (int k = 0; k < 100; ++k)
                batch[static_cast<std::size_t>(k)] = absoluteMove(desktop, i * 100 + k);
            ::SendInput(static_cast<UINT>(batch.size()), batch.data(), sizeof(INPUT));
        },
        100);
    const double query =
        nanosecondsPerMove([&](int) { static_cast<void>(calls.virtualDesktop()); }, 1);
    std::printf("virtual desktop query:   %8.0f ns\n", query);
    std::printf("win sink move:           %8.0f ns per move\n", ours);
    std::printf("raw SendInput move:      %8.0f ns per move\n", raw);
    std::printf("SendInput, 100 per call: %8.0f ns per move\n", batched);
    return 0;
}
