// The real helper as a screen reader reads it: through the accessibility bus, on a private
// Xvfb, driven by a scripted service through the screens of a visit.
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "helper_on_xvfb.h"
#include "support/timeouts.h"

#include <X11/keysym.h>

namespace vornik::e2e {
namespace {

using nlohmann::json;
using test::AccessibleNode;
using test::FocusEvent;

class ReadByScreenReader;

// The window as the application's child: a frame named by the window's title.
const std::string frame = "frame: Vornik Helper";

// One screen of a walk: the step that leads to it from the one before, what a screen reader
// then reads in the window in order, and the object that has the focus.
struct Screenful {
    const char* screen;
    std::function<void(ReadByScreenReader&)> step;
    std::vector<std::string> reading;
    std::string focused;
    std::string focusedDescription;
};

struct Walk {
    const char* name;
    std::vector<Screenful> screens;
};

void PrintTo(const Walk& walk, std::ostream* out) {
    *out << walk.name;
}

std::string describe(const FocusEvent& event) {
    return event.role + ": " + event.name +
           (event.description.empty() ? "" : " (" + event.description + ")");
}

// One helper process with its own service and its own accessibility bus, on an Xvfb the suite
// shares.
class ReadByScreenReader : public ::testing::TestWithParam<Walk>, public HelperOnXvfb {
  public:
    void focusWindow() { ASSERT_NO_FATAL_FAILURE(focusOn(*window_)); }

    void send(const json& message) { service_.send(message); }

    using HelperOnXvfb::typeAndSubmit;

    // Submits the code, and the service refuses it with a retry error.
    void submitRefused(const char* typed, const std::string& holds, const char* error) {
        const std::size_t from = service_.received().size();
        ASSERT_NO_FATAL_FAILURE(typeAndSubmit(typed, holds));
        ASSERT_TRUE(service_.waitForMessage(ofType("code"), from)) << log();
        send({{"type", "error"}, {"message", error}, {"retry", true}});
    }

    void allowWithReturn() {
        tapKey(display(), XK_Return);
        ASSERT_TRUE(service_.waitForMessage(ofType("bind"))) << log();
    }

  protected:
    static void SetUpTestSuite() { startServer(1280, 800, {}); }
    static void TearDownTestSuite() { stopServer(); }

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startHelper()); }

    // The focus events from index `from` on, for failure messages.
    std::string focusesSince(std::size_t from) const {
        std::string text;
        const std::vector<FocusEvent>& events = bus_->focusEvents();
        for (std::size_t i = from; i < events.size(); ++i) text += "\n  " + describe(events[i]);
        return text.empty() ? " none" : text;
    }
};

TEST_P(ReadByScreenReader, AnnouncesEachScreenAndReadsItInOrder) {
    for (const Screenful& screen : GetParam().screens) {
        SCOPED_TRACE(screen.screen);
        const std::size_t from = bus_->focusEvents().size();
        ASSERT_NO_FATAL_FAILURE(screen.step(*this));

        // A screen reader speaks what takes the focus, so that is how a change is told.
        const auto announced = [&] {
            const std::vector<FocusEvent>& events = bus_->focusEvents();
            for (std::size_t i = from; i < events.size(); ++i) {
                const FocusEvent& e = events[i];
                if (e.role + ": " + e.name == screen.focused &&
                    e.description == screen.focusedDescription) {
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor(announced, deadlineMs))
            << "no focus event for " << screen.focused
            << "; the focus went to:" << focusesSince(from) << log();
        // Nothing without a name is announced on the way.
        for (std::size_t i = from; i < bus_->focusEvents().size(); ++i) {
            EXPECT_FALSE(bus_->focusEvents()[i].name.empty()) << focusesSince(from);
        }

        const std::optional<AccessibleNode> window = readWindow();
        ASSERT_TRUE(window) << "no single showing window" << log();
        // Tools that look for the program's window look for a frame with its title.
        EXPECT_EQ(test::spoken(*window), frame);
        EXPECT_EQ(test::readingOrder(*window), screen.reading);
        std::vector<std::string> focused;
        for (const AccessibleNode* node : test::focusedObjects(*window)) {
            focused.push_back(test::spoken(*node));
        }
        EXPECT_EQ(focused, std::vector<std::string>{screen.focused});
    }
    // With the accessibility bridge at work to the end, the helper still ends cleanly.
    helper_->signal(SIGTERM);
    ASSERT_TRUE(helper_->waitForEnd()) << log();
    EXPECT_EQ(describeStatus(*helper_->status()), "exited with 0") << log();
}

const std::string header = "label: Vornik Helper";
// Qt describes the field by its placeholder.
const std::string placeholder = "123 456";

json offer() {
    return {
        {"type", "offer"}, {"techName", "Dana"}, {"customer", "Sam Weller"}, {"code", "123456"}};
}

// The reference-number screen, with the error line when there is one.
std::vector<std::string> needCodeReading(const std::string& error = "") {
    std::vector<std::string> reading{header, "label: Enter the reference number",
                                     "label: You'll find it on the Vornik page in your browser.",
                                     "text: Reference number", "push button: Continue"};
    if (!error.empty()) reading.push_back("label: " + error);
    return reading;
}

// Where every walk starts: the window takes the focus while the helper connects, then the
// service asks for the number.
const Screenful connecting{"connecting",
                           &ReadByScreenReader::focusWindow,
                           {header, "label: Connecting to Vornik…", "progress bar: "},
                           "label: Connecting to Vornik…",
                           ""};
const Screenful needCode{"need code",
                         [](ReadByScreenReader& t) {
                             t.send({{"type", "need-code"}});
                         },
                         needCodeReading(), "text: Reference number", placeholder};

const Walk visit{
    "Visit",
    {
        connecting,
        needCode,
        {"code too short", [](ReadByScreenReader& t) { t.typeAndSubmit("123", "123"); },
         needCodeReading("The reference number has 6 digits."), "text: Reference number",
         "The reference number has 6 digits."},
        {"code refused by the service",
         [](ReadByScreenReader& t) {
             t.submitRefused("456", "123456", "No visit has this reference number.");
         },
         needCodeReading("No visit has this reference number."), "text: Reference number",
         "No visit has this reference number."},
        {"offer",
         [](ReadByScreenReader& t) { t.send(offer()); },
         {header, "label: Dana wants to control this computer",
          "label: Dana will be able to move your mouse and type on this computer until you stop "
          "it. Session for Sam Weller, reference number 123 456.",
          "push button: Allow", "push button: Don't Allow"},
         "label: Dana wants to control this computer",
         ""},
        {"starting",
         &ReadByScreenReader::allowWithReturn,
         {header, "label: Starting…", "progress bar: "},
         "label: Starting…",
         ""},
        {"active",
         [](ReadByScreenReader& t) {
             t.send({{"type", "bound"}, {"screen", {{"width", 1280}, {"height", 800}}}});
         },
         {header, "label: Dana is controlling this computer",
          "label: Click Stop control, or close this window, to stop at any time.",
          "push button: Stop control"},
         "label: Dana is controlling this computer",
         ""},
        {"ended",
         [](ReadByScreenReader& t) {
             t.send({{"type", "unbound"}, {"reason", "tech-stopped"}});
         },
         {header, "label: Dana stopped controlling this computer.", "push button: Quit"},
         "label: Dana stopped controlling this computer.",
         ""},
    }};

// From a focused field to the failure sentence.
const Walk failure{
    "Failure",
    {
        connecting,
        needCode,
        {"failed",
         [](ReadByScreenReader& t) {
             t.send({{"type", "error"}, {"message", "Visit closed."}});
         },
         {header, "label: Visit closed.", "push button: Try again", "push button: Quit"},
         "label: Visit closed.",
         ""},
    }};

INSTANTIATE_TEST_SUITE_P(Walks, ReadByScreenReader, testing::Values(visit, failure),
                         [](const testing::TestParamInfo<Walk>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace vornik::e2e
