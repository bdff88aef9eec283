// The program's answers that need no session: its options, and a display it cannot open.
#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helper_process.h"

namespace vornik::e2e {
namespace {

// Counts newlines, so a last line without one is not counted: "a\nb" gives 1.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Runs the real program once for each row and checks its exit and both output streams. The table
// pairs arguments and a display with the expected outcome; the service address is left to the
// default.
TEST(HelperCommandLine, AnswersWithoutASession) {
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
        std::optional<std::string> display;
        bool succeeds;
        std::function<void(const std::string& out, const std::string& err)> check;
    };
    const Row rows[] = {
        {"no X display",
         {},
         ":99999",
         false,
         [](const std::string& out, const std::string& err) {
             EXPECT_EQ(out, "");
             EXPECT_EQ(lineCount(err), 1U) << err;
             // With the single newline counted above, this means one non-empty line that is
             // properly ended; a lone newline would fail.
             EXPECT_TRUE(err.size() > 1 && err.back() == '\n') << err;
         }},
        {"--version",
         {"--version"},
         std::nullopt,
         true,
         [](const std::string& out, const std::string& err) {
             EXPECT_EQ(err, "");
             EXPECT_EQ(lineCount(out), 1U) << out;
             // Position 0 means that the very first character is a digit, so no program name may
             // come before the version.
             EXPECT_TRUE(out.size() > 1 && out.find_first_of("0123456789") == 0) << out;
         }},
        {"--help",
         {"--help"},
         std::nullopt,
         true,
         [](const std::string& out, const std::string& err) {
             EXPECT_EQ(err, "");
             EXPECT_NE(out.find("VORNIK_SERVER"), std::string::npos) << out;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> arguments{VORNIK_HELPER_PATH};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        HelperProcess helper(arguments, {{"DISPLAY", row.display},
                                         {"QT_QPA_PLATFORM", std::nullopt},
                                         {"VORNIK_SERVER", std::nullopt}});
        // The status is read through an optional and the output is complete only after the end, so
        // this has to come first.
        ASSERT_TRUE(helper.waitForEnd());
        const int status = *helper.status();
        // WEXITSTATUS has a meaning only after a normal exit, so a death by signal must fail here.
        ASSERT_TRUE(WIFEXITED(status)) << describeStatus(status);
        EXPECT_EQ(WEXITSTATUS(status) == 0, row.succeeds) << describeStatus(status);
        row.check(helper.standardOutput(), helper.standardError());
    }
}

}  // namespace
}  // namespace vornik::e2e
