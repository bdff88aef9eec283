#include "core/session/texts.h"

#include <array>
#include <utility>

#include "core/session/protocol.h"

#ifndef VORNIK_THIS_COMPUTER
#error "the build must define VORNIK_THIS_COMPUTER"
#endif

namespace vornik::text {

namespace {

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

}  // namespace

std::string_view thisComputer() {
    return VORNIK_THIS_COMPUTER;
}

std::string reasonText(std::string_view reason, std::string_view tech) {
    if (reason == protocol::reason::techStopped)
        return joined({tech, " stopped controlling ", thisComputer(), "."});
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> sentences{{
        {protocol::reason::customerStopped, stopped},
        {protocol::reason::techLeft, "Screen sharing ended, so control stopped."},
        {protocol::reason::customerOffline, "Screen sharing ended, so control stopped."},
        {protocol::reason::customerStoppedSharing, "Screen sharing ended, so control stopped."},
        {protocol::reason::customerReloaded, "Screen sharing ended, so control stopped."},
        {protocol::reason::expired, "The Vornik session ended."},
        {protocol::reason::ended, "The Vornik session ended."},
        {protocol::reason::closedByTech, "The Vornik session ended."},
    }};
    for (const auto& [code, sentence] : sentences) {
        if (reason == code) return std::string(sentence);
    }
    return "Control ended.";
}

std::string_view refused(PermissionRefusal why) {
    switch (why) {
        case PermissionRefusal::Declined:
            return declined;
        case PermissionRefusal::InputNotShared:
            return inputNotShared;
        case PermissionRefusal::NotOffered:
            break;
    }
    return inputNotOffered;
}

std::string inputBlocked(InputBlock why, std::string_view tech) {
    switch (why) {
        case InputBlock::ElevatedWindow:
            return joined({"Windows doesn't let ", tech,
                           " control programs that run as administrator. To go on, click another "
                           "window, or close that program."});
    }
    return {};
}

std::string wantsToControl(std::string_view tech) {
    return joined({tech, " wants to control ", thisComputer()});
}

std::string offerExplanation(std::string_view tech, std::string_view customer,
                             std::string_view code) {
    return joined({tech, " will be able to move your mouse and type on ", thisComputer(),
                   " until you stop it. Session for ", customer, ", reference number ", code, "."});
}

std::string isControlling(std::string_view tech) {
    return joined({tech, " is controlling ", thisComputer()});
}

std::string activeExplanation(std::string_view note) {
    std::string explanation = "Click Stop control, or close this window, to stop at any time.";
    if (!note.empty()) explanation += joined({" Controlling the ", note, "."});
    return explanation;
}

}  // namespace vornik::text
