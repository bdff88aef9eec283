/*
 * Turns the reason code for an ended control session into the sentence shown to the user.
 */
#include <array>
#include <utility>

#include "session/controller.h"

namespace vornik {

std::string Controller::reasonText(std::string_view reason, std::string_view tech) {
    // Handled apart from the table because its sentence is built with the technician's name.
    if (reason == "tech-stopped") return std::string(tech) + " stopped controlling this Mac.";
    // Several codes share one sentence on purpose of the lookup: each code needs its own row, and
    // the array size must grow with the rows.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> sentences{{
        {"customer-stopped", "You stopped control."},
        {"tech-left", "Screen sharing ended, so control stopped."},
        {"customer-offline", "Screen sharing ended, so control stopped."},
        {"customer-stopped-sharing", "Screen sharing ended, so control stopped."},
        {"customer-reloaded", "Screen sharing ended, so control stopped."},
        {"expired", "The Vornik session ended."},
        {"ended", "The Vornik session ended."},
        {"closed-by-tech", "The Vornik session ended."},
    }};
    for (const auto& [code, sentence] : sentences) {
        if (reason == code) return std::string(sentence);
    }
    // A code without a row still gets a neutral sentence, never an empty one.
    return "Control ended.";
}

}  // namespace vornik
