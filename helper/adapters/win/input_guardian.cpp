/*
 * Holds both sides of the guardian. In the helper, start() creates a pipe, launches the guardian
 * program with the read end and keeps the write end in the returned object. In the guardian,
 * guardHeldInput() keeps a record of what is held from the bytes it reads, and takes the closing
 * of the pipe as the order to release it. A normal quit and a crash therefore lead to the same
 * release code.
 */
#include "adapters/win/input_guardian.h"

#include <string>
#include <vector>

#include "adapters/win/input_changes.h"
#include "adapters/win/win32_input_calls.h"

namespace vornik {
namespace {

// Long enough for the few SendInput calls it makes; short enough not to hold up a quit.
constexpr DWORD exitWaitMilliseconds = 5000;

// Only the read end may reach the guardian: any other inheritable handle of the helper stays.
bool startInheritingOnly(const std::filesystem::path& program, HANDLE readEnd,
                         PROCESS_INFORMATION& started) {
    // The first call has no buffer and only reports the size needed, so its failure is expected.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
    // The attribute list keeps a pointer to this variable, which must therefore live until the
    // list is deleted.
    HANDLE inherited = readEnd;
    bool ok = ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                          &inherited, sizeof inherited, nullptr, nullptr) != 0;
    if (ok) {
        // The quotes keep a path with spaces in one argument. The handle is passed as a decimal
        // number, as an inherited handle has the same value in the child.
        std::wstring commandLine = L"\"" + program.wstring() + L"\" " +
                                   std::to_wstring(reinterpret_cast<std::uintptr_t>(readEnd));
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        // Inheritance must be on for the handle list to work; the list then narrows it to the read
        // end.
        ok = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                              EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                              &startup.StartupInfo, &started) != 0;
    }
    ::DeleteProcThreadAttributeList(attributes);
    return ok;
}

}  // namespace

std::unique_ptr<InputGuardian> InputGuardian::start(const std::filesystem::path& program) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return nullptr;
    UniqueHandle read(readEnd);
    UniqueHandle write(writeEnd);
    // CreatePipe made both ends inheritable. A copy of the write end in a child process would keep
    // the pipe open after the helper is gone, and the guardian would go on waiting.
    if (!::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0)) return nullptr;
    PROCESS_INFORMATION started{};
    if (!startInheritingOnly(program, readEnd, started)) return nullptr;
    ::CloseHandle(started.hThread);
    // On return `read` closes the helper's copy of the read end; the guardian has its own.
    return std::make_unique<InputGuardian>(Key{}, std::move(write), UniqueHandle(started.hProcess));
}

InputGuardian::~InputGuardian() {
    // Must come before the wait: the guardian exits only after the pipe closes, so waiting first
    // would use up the whole timeout.
    pipe_.reset();
    ::WaitForSingleObject(process_.get(), exitWaitMilliseconds);
}

int guardHeldInput(HANDLE pipe) {
    GuardedInput held;
    std::vector<std::uint8_t> pending;
    std::uint8_t buffer[256];
    for (;;) {
        DWORD n = 0;
        // Fails with ERROR_BROKEN_PIPE once every write end is closed.
        if (!::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
        // A read may end in the middle of a change; the bytes applyAll() did not use stay in front
        // for the next read.
        pending.insert(pending.end(), buffer, buffer + n);
        const std::size_t used = held.applyAll(pending);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
    ::CloseHandle(pipe);
    Win32InputCalls calls;
    const std::vector<INPUT> releases = releasesOf(held, calls);
    if (releases.empty()) return 0;
    // The exit code is 1 when Windows inserted fewer releases than were asked for.
    return calls.send(releases) == releases.size() ? 0 : 1;
}

}  // namespace vornik
