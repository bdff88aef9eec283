// The helper's side of the guardian test: starts the guardian named by its argument, holds
// keys and a button through it, writes the guardian's process id and waits to be killed.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "adapters/win/guardian_reporting_send_input_calls.h"
#include "adapters/win/input_guardian.h"
#include "adapters/win/win32_input_calls.h"
#include "adapters/win/win_event_sink.h"
#include "core/input/key_codes.h"

int wmain(int argc, wchar_t** argv) {
    using namespace vornik;
    if (argc != 2) return 2;
    const std::unique_ptr<InputGuardian> guardian = InputGuardian::start(argv[1]);
    if (!guardian) return 3;
    Win32InputCalls real;
    GuardianReportingSendInputCalls calls(real, guardian->pipe());
    WinEventSink sink(calls);
    for (const char* name : {"ShiftLeft", "ControlRight", "KeyA"}) {
        SyntheticEvent press;
        press.kind = EventKind::KeyDown;
        press.key = keyNamed(name).value();
        if (!sink.post(press)) return 4;
    }
    SyntheticEvent click;
    click.kind = EventKind::ButtonDown;
    click.button = PhysicalButton::Left;
    click.position = {100, 100};
    if (!sink.post(click)) return 4;
    std::printf("%lu\n", ::GetProcessId(guardian->process()));
    std::fflush(stdout);
    ::Sleep(INFINITE);
    return 0;
}
