// The guardian process: its one argument is the inherited handle of the pipe's read end.
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "adapters/win/input_guardian.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    char* end = nullptr;
    const auto value = std::strtoull(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0') return 2;
    // The helper's console signals are the helper's: the guardian outlives them until the pipe
    // closes.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    return vornik::guardHeldInput(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value)));
}
