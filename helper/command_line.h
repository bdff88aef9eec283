#pragma once

#include <string>

namespace vornik {

struct CommandLine {
    enum class Action { Run, PrintVersion, PrintHelp, Refuse };
    Action action = Action::Run;
    std::string problem;  // for Refuse: the argument that was not understood
};

// Only the helper's own options are looked at; anything else is left to Qt.
CommandLine readCommandLine(int argc, const char* const* argv);

std::string helpText(const std::string& version);

}  // namespace vornik
