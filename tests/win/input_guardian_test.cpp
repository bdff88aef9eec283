/*
 * Runs the real guardian program and watches the system-wide key state to see that held input is
 * let go. One test kills a separate process that holds keys and a button, the other ends the
 * guardian from this process with nothing held. Both wait on a handle to the guardian before
 * reading its exit code and the keys. Since the key state is shared by the whole desktop, a key
 * held by anything else makes these tests fail.
 */
#include "adapters/win/input_guardian.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adapters/win/guardian_reporting_send_input_calls.h"
#include "adapters/win/unique_handle.h"
#include "adapters/win/win32_input_calls.h"
#include "adapters/win/win_event_sink.h"
#include "core/input/key_codes.h"
#include "held_keys.h"

namespace vornik {
namespace {

// A bound for a broken run, not a pause: the guardian ends as soon as it has released.
constexpr DWORD patienceMilliseconds = 20000;

// GetModuleFileNameW returns the length without the terminator, so the resize cuts the buffer to
// the path itself.
std::filesystem::path besideThisTest(const wchar_t* name) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return std::filesystem::path(path).parent_path() / name;
}

std::filesystem::path guardianProgram() {
    return besideThisTest(L"vornik-input-guardian.exe");
}

DWORD exitCodeOf(HANDLE process) {
    // A process that still runs also reports STILL_ACTIVE, so a code means something only after a
    // wait on the process has succeeded.
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process, &code);
    return code;
}

// The helper's side, in a process of its own, with its output on a pipe.
struct HelperSide {
    UniqueHandle process;
    UniqueHandle output;
};

HelperSide startHelperSide() {
    // Both pipe ends start out inheritable. The read end is then taken back, so that the child
    // inherits just the end it writes to.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return {};
    UniqueHandle read(readEnd);
    // This copy of the write end closes on return. If it stayed open, a read would block for good
    // after the child had died, instead of reporting the end of the pipe.
    UniqueHandle write(writeEnd);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    const std::filesystem::path program = besideThisTest(L"held_keys_process.exe");
    // CreateProcessW may write into the command line, so it needs a mutable buffer. The quotes
    // keep paths with spaces whole, which gives the helper side exactly one argument.
    std::wstring commandLine =
        L"\"" + program.wstring() + L"\" \"" + guardianProgram().wstring() + L"\"";
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &startup, &started)) {
        return {};
    }
    ::CloseHandle(started.hThread);
    return {UniqueHandle(started.hProcess), std::move(read)};
}

// The line the helper side writes once it holds everything; empty if it ended first.
std::string firstLine(HANDLE output) {
    // Reads byte by byte, blocking until a newline, an error or the end of the pipe. A carriage
    // return before the newline would stay in the line; `std::stoul` stops at it.
    std::string line;
    char c = 0;
    DWORD n = 0;
    while (::ReadFile(output, &c, 1, &n, nullptr) && n == 1 && c != '\n') line += c;
    return line;
}

TEST(InputGuardianTest, ReleasesWhatAKilledHelperHeld) {
    // Without a clean start, a key left down earlier would be mistaken for one the guardian failed
    // to release.
    ASSERT_EQ(test::heldKeys(), std::vector<int>{});
    HelperSide helper = startHelperSide();
    ASSERT_TRUE(helper.process);
    const std::string guardianId = firstLine(helper.output.get());
    ASSERT_FALSE(guardianId.empty())
        << "the helper side ended with " << exitCodeOf(helper.process.get());
    // Opened before the kill: the handle keeps the process object alive, so the exit code can
    // still be read once the guardian has ended.
    const UniqueHandle guardian(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                                              FALSE, std::stoul(guardianId)));
    ASSERT_TRUE(guardian);
    // Three keys and a button show up as six entries, because Windows reports ShiftLeft and
    // ControlRight both under their general code and under their sided one.
    EXPECT_EQ(test::heldKeys(),
              (std::vector<int>{VK_LBUTTON, VK_SHIFT, VK_CONTROL, 'A', VK_LSHIFT, VK_RCONTROL}));

    // Termination runs no destructors in the helper side, so it cannot release anything itself.
    ASSERT_TRUE(::TerminateProcess(helper.process.get(), 9));
    ASSERT_EQ(::WaitForSingleObject(guardian.get(), patienceMilliseconds), WAIT_OBJECT_0);
    EXPECT_EQ(exitCodeOf(guardian.get()), 0u);
    EXPECT_EQ(test::heldKeys(), std::vector<int>{});
}

TEST(InputGuardianTest, PressesNothingOfItsOwn) {
    std::unique_ptr<InputGuardian> guardian = InputGuardian::start(guardianProgram());
    ASSERT_NE(guardian, nullptr);
    Win32InputCalls real;
    GuardianReportingSendInputCalls calls(real, guardian->pipe());
    WinEventSink sink(calls);
    SyntheticEvent key;
    key.kind = EventKind::KeyDown;
    key.key = keyNamed("KeyA").value();
    ASSERT_TRUE(sink.post(key));
    key.kind = EventKind::KeyUp;
    ASSERT_TRUE(sink.post(key));
    // A handle of the test's own stays valid when `guardian` is destroyed, so the process can
    // still be waited for afterwards.
    HANDLE duplicate = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), guardian->process(), ::GetCurrentProcess(),
                                  &duplicate, SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                                  FALSE, 0));
    const UniqueHandle kept(duplicate);
    guardian.reset();
    ASSERT_EQ(::WaitForSingleObject(kept.get(), patienceMilliseconds), WAIT_OBJECT_0);
    EXPECT_EQ(exitCodeOf(kept.get()), 0u);
    EXPECT_EQ(test::heldKeys(), std::vector<int>{});
}

// A failed start is told by a null pointer, not an exception; `held_keys_process.cpp` relies on
// this to exit with 3.
TEST(InputGuardianTest, NoProgramNoGuardian) {
    EXPECT_EQ(InputGuardian::start(besideThisTest(L"no-such-program.exe")), nullptr);
}

}  // namespace
}  // namespace vornik
