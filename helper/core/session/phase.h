#pragma once

#include <optional>
#include <string>
#include <variant>

#include "core/session/text.h"

namespace vornik {

// The one piece of session state the user sees; the window draws one screen per case.
namespace phase {

struct Connecting {
    friend bool operator==(const Connecting&, const Connecting&) = default;
};
struct NeedCode {
    std::optional<Text> error;  // absent and empty are different values
    friend bool operator==(const NeedCode&, const NeedCode&) = default;
};
struct Offer {
    std::string tech;
    std::string customer;
    std::string code;
    friend bool operator==(const Offer&, const Offer&) = default;
};
struct NeedsPermission {
    friend bool operator==(const NeedsPermission&, const NeedsPermission&) = default;
};
struct Starting {
    friend bool operator==(const Starting&, const Starting&) = default;
};
struct Active {
    std::string tech;
    std::string note;
    // Why the system drops the technician's input, as the person is told; empty while it goes
    // through.
    Text blocked;
    friend bool operator==(const Active&, const Active&) = default;
};
struct Ended {
    Text text;
    friend bool operator==(const Ended&, const Ended&) = default;
};
struct Failed {
    Text text;
    friend bool operator==(const Failed&, const Failed&) = default;
};

}  // namespace phase

using Phase = std::variant<phase::Connecting, phase::NeedCode, phase::Offer, phase::NeedsPermission,
                           phase::Starting, phase::Active, phase::Ended, phase::Failed>;

}  // namespace vornik
