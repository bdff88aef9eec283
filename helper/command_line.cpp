/*
 * Scans the arguments for the helper's own options and builds the help text. The first argument
 * that is recognised or refused settles the result, and the ones after it are not read.
 */
#include "command_line.h"

#include <string_view>

namespace vornik {

CommandLine readCommandLine(int argc, const char* const* argv) {
    // argv[0] is the program itself. Order matters: `--version --bogus` gives PrintVersion,
    // `--bogus --version` gives Refuse.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") return {CommandLine::Action::PrintVersion, {}};
        if (argument == "--help" || argument == "-h") return {CommandLine::Action::PrintHelp, {}};
        // Comes after the known options, which also begin with two dashes. A single dash passes,
        // so `-platform xcb` still ends in Run.
        if (argument.starts_with("--")) return {CommandLine::Action::Refuse, std::string(argument)};
    }
    return {};
}

std::string helpText(const std::string& version) {
    return "Vornik Helper " + version +
           "\n"
           "\n"
           "Lets a Vornik technician control this computer for one support visit, once you\n"
           "have typed the reference number from the Vornik page and allowed it. Control ends\n"
           "when you press Stop control or close the window; every key and mouse button the\n"
           "technician held is let go.\n"
           "\n"
           "Usage: vornik-helper [--version] [--help]\n"
           "\n"
           "Environment:\n"
           "  VORNIK_SERVER  the service's WebSocket address, used instead of the built-in one\n"
           "                 when it is a wss:// address, or a ws:// address on this machine\n"
           "  DISPLAY        the X11 display to run on\n";
}

}  // namespace vornik
