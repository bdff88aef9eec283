/*
 * Builds the sentences that depend on a value: a reason code, a refusal, a display note or the
 * names in a session. The functions pick a whole literal and return it as a Text with its %1, %2,
 * ... unfilled and the values beside it in args. The literal has to stay as written because it
 * identifies the translation, so no sentence is joined from parts at run time. Sentences that
 * mention the computer come in two wordings, chosen by the name the build sets.
 */
#include "core/session/texts.h"

#include <array>
#include <utility>

#include "core/session/protocol.h"

#ifndef VORNIK_THIS_COMPUTER
#error "the build must define VORNIK_THIS_COMPUTER"
#endif

namespace vornik::text {

namespace {

// A sentence that names the computer is written twice, once per name, so that a translation
// can give the name the grammatical case its sentence needs.
std::string_view perComputer(std::string_view computer, std::string_view mac) {
    // The match is exact: a build name other than "this Mac" gets the "computer" wording.
    return thisComputer() == "this Mac" ? mac : computer;
}

// Values fill the pattern by position, the first %1, the second %2, so callers list them in that
// order. Pattern and values are copied into the Text, which may therefore outlive the views it was
// made from.
Text named(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::vector<std::string> args;
    for (std::string_view value : values) args.emplace_back(value);
    return {pattern, std::move(args)};
}

}  // namespace

std::string_view thisComputer() {
    return VORNIK_THIS_COMPUTER;
}

Text needsSixDigits() {
    // The 6 is the count for %Ln, so english() gives "The reference number has 6 digits."; the
    // empty braces are the unused args.
    return {VORNIK_TEXT_N("The reference number has %Ln digits."), {}, 6};
}

Text reasonText(std::string_view reason, std::string_view tech) {
    // Tested ahead of the table because this sentence takes an argument, while the table's rows
    // hold bare literals.
    if (reason == protocol::reason::techStopped)
        return named(perComputer(VORNIK_TEXT("%1 stopped controlling this computer."),
                                 VORNIK_TEXT("%1 stopped controlling this Mac.")),
                     {tech});
    constexpr Source sharingEnded =
        VORNIK_TEXT("Screen sharing ended, so control stopped.");
    constexpr Source sessionEnded = VORNIK_TEXT("The Vornik session ended.");
    // Several codes share a sentence. Keep the 8 equal to the number of rows: more rows do not
    // compile, and fewer leave empty pairs at the end, which would match an empty reason and
    // return an empty text.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> sentences{{
        {protocol::reason::customerStopped, stopped},
        {protocol::reason::techLeft, sharingEnded},
        {protocol::reason::customerOffline, sharingEnded},
        {protocol::reason::customerStoppedSharing, sharingEnded},
        {protocol::reason::customerReloaded, sharingEnded},
        {protocol::reason::expired, sessionEnded},
        {protocol::reason::ended, sessionEnded},
        {protocol::reason::closedByTech, sessionEnded},
    }};
    for (const auto& [code, sentence] : sentences) {
        if (reason == code) return sentence;
    }
    // A code the table does not list ends here, so the person still reads a sentence and not the
    // raw code.
    return VORNIK_TEXT("Control ended.");
}

Text refused(PermissionRefusal why) {
    switch (why) {
        case PermissionRefusal::Declined:
            return declined;
        case PermissionRefusal::InputNotShared:
            return inputNotShared;
        case PermissionRefusal::NotOffered:
            // Leaves the switch for the last return, which also answers for a value outside the
            // enumerators.
            break;
    }
    return inputNotOffered;
}

Text inputBlocked(InputBlock why, std::string_view tech) {
    switch (why) {
        case InputBlock::ElevatedWindow:
            return named(VORNIK_TEXT("Windows doesn't let %1 control programs that run as "
                                     "administrator. To go on, click another window, or close "
                                     "that program."),
                         {tech});
    }
    // Reached only by a value the switch has no case for; the empty Text then answers true to
    // empty().
    return {};
}

Text wantsToControl(std::string_view tech) {
    return named(perComputer(VORNIK_TEXT("%1 wants to control this computer"),
                             VORNIK_TEXT("%1 wants to control this Mac")),
                 {tech});
}

Text offerExplanation(std::string_view tech, std::string_view customer, std::string_view code) {
    // In both wordings tech is %1, customer %2 and code %3.
    return named(perComputer(VORNIK_TEXT("%1 will be able to move your mouse and type on this "
                                         "computer until you stop it. Session for %2, reference "
                                         "number %3."),
                             VORNIK_TEXT("%1 will be able to move your mouse and type on this "
                                         "Mac until you stop it. Session for %2, reference "
                                         "number %3.")),
                 {tech, customer, code});
}

Text isControlling(std::string_view tech) {
    return named(perComputer(VORNIK_TEXT("%1 is controlling this computer"),
                             VORNIK_TEXT("%1 is controlling this Mac")),
                 {tech});
}

Text activeExplanation(std::string_view note) {
    // The note selects the sentence by its exact spelling, so a change to a note's wording where
    // it is made must be repeated here, or it falls through to the last return.
    if (note.empty())
        return VORNIK_TEXT("Click Stop control, or close this window, to stop at any time.");
    // The notes name the main display, a display by its size ("display 2560×1440"), or the
    // shared display while it is looked for; each has a sentence of its own so that the whole
    // sentence translates.
    if (note == "main display")
        return VORNIK_TEXT("Click Stop control, or close this window, to stop at any time. "
                           "Controlling the main display.");
    if (note == findingDisplay)
        return VORNIK_TEXT("Click Stop control, or close this window, to stop at any time. "
                           "Controlling the shared display, once it is found.");
    if (note == displayNotFound)
        return VORNIK_TEXT("Click Stop control, or close this window, to stop at any time. "
                           "Controlling the shared display, which could not be found, so no "
                           "input goes through.");
    // The trailing space belongs to the prefix: "display 2560×1440" leaves "2560×1440" as the
    // argument.
    constexpr std::string_view bySize = "display ";
    if (note.starts_with(bySize))
        return named(VORNIK_TEXT("Click Stop control, or close this window, to stop at any "
                                 "time. Controlling the display %1."),
                     {note.substr(bySize.size())});
    // Another note is put in as it stands, so its words stay untranslated within the sentence.
    return named(VORNIK_TEXT("Click Stop control, or close this window, to stop at any time. "
                             "Controlling the %1."),
                 {note});
}

}  // namespace vornik::text
