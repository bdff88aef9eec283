#include "adapters/win/guardian_reporting_send_input_calls.h"

#include <vector>

#include "adapters/win/input_changes.h"

namespace vornik {
namespace {

// A guardian that is gone must not stop the helper: failures are ignored.
void tell(HANDLE pipe, const std::vector<HeldChange>& changes, bool presses) {
    std::vector<std::uint8_t> bytes;
    for (const HeldChange& change : changes) {
        if (change.press != presses) continue;
        const auto encoded = change.encode();
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    if (bytes.empty()) return;
    DWORD written = 0;
    ::WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

unsigned int GuardianReportingSendInputCalls::send(std::span<const INPUT> inputs) {
    // Presses are told before they happen and releases after, so the guardian never misses
    // something held.
    const std::vector<HeldChange> changes = changesOf(inputs);
    tell(pipe_, changes, true);
    const unsigned int inserted = calls_.send(inputs);
    tell(pipe_, changes, false);
    return inserted;
}

}  // namespace vornik
