#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mac_standin/recording.h"
#include "adapters/mac/mac_bundle_version.h"
#include "adapters/mac/mac_input_permission.h"
#include "adapters/mac/mac_pointer_location.h"

namespace vornik {
namespace {

using standin::BundleVersion;
using standin::Recording;
using Calls = std::vector<std::string>;

// The opener holds a reference to `opened`, so that vector must outlive the returned object. The
// tests declare it first, which destroys it last.
MacInputPermission permissionOpening(std::vector<std::string>& opened) {
    return MacInputPermission([&opened](const std::string& url) { opened.push_back(url); });
}

TEST(MacInputPermission, AsksTheAccessibilityTrustOfTheProcess) {
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        Recording recording;
        recording.trusted = trusted;
        std::vector<std::string> opened;
        MacInputPermission permission = permissionOpening(opened);
        EXPECT_EQ(permission.isGranted(), trusted);
        // The whole log is compared, so a second call, or the variant that prompts the user, would
        // fail here. Reading the state must not disturb the user.
        EXPECT_EQ(recording.calls(),
                  Calls{std::string("AXIsProcessTrusted() -> ") + (trusted ? "true" : "false")});
        EXPECT_EQ(opened, Calls{});
    }
}

TEST(MacInputPermission, PromptsWithAOneEntryOptionDictionaryItReleases) {
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        Recording recording;
        recording.trusted = trusted;
        std::vector<std::string> opened;
        MacInputPermission permission = permissionOpening(opened);
        permission.requestPrompt();
        // The prompt is requested even when the process is already trusted, with no separate query
        // before it. The release must come last, since the trust call still reads the dictionary.
        EXPECT_EQ(recording.calls(),
                  (Calls{"CFDictionaryCreate(NULL, {kAXTrustedCheckOptionPrompt: kCFBooleanTrue}, "
                         "kCFTypeDictionaryKeyCallBacks, kCFTypeDictionaryValueCallBacks) -> dict1",
                         std::string("AXIsProcessTrustedWithOptions(dict1) -> ") +
                             (trusted ? "true" : "false"),
                         "CFRelease(dict1)"}));
        // A Create function hands ownership to its caller, so one creation has to be matched by
        // the one CFRelease in the log above.
        EXPECT_EQ(recording.creations("dict"), 1);
        EXPECT_EQ(recording.faults(), Calls{});
        EXPECT_EQ(opened, Calls{});
    }
}

TEST(MacInputPermission, OpensTheAccessibilityPaneOfTheSecuritySettings) {
    Recording recording;
    std::vector<std::string> opened;
    MacInputPermission permission = permissionOpening(opened);
    permission.openSettings();
    // The address must match to the letter: the part after the question mark selects the pane
    // within the security settings.
    EXPECT_EQ(
        opened,
        Calls{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"});
    // Opening goes through the injected function alone and neither asks for trust nor prompts.
    EXPECT_EQ(recording.calls(), Calls{});
}

TEST(MacPointerLocation, ReadsTheLocationOfAFreshEvent) {
    struct Case {
        std::string name;
        bool creationFails;
        CGPoint pointer;
        std::optional<Point> expected;
        Calls calls;
    };
    // Global coordinates start at the top left of the main display, so a display to the left or
    // above gives negative values. The fractions .5 and .75 are exact in binary, which lets the
    // points be compared for equality. When no event can be made, the log ends after the attempt:
    // no location is read, and nothing is released, as CFRelease must not be given NULL.
    const std::vector<Case> cases = {
        {"on the main display",
         false,
         {812.5, 40},
         Point{812.5, 40},
         {"CGEventCreate(NULL) -> event1", "CGEventGetLocation(event1)", "CFRelease(event1)"}},
        {"left of and above the main display",
         false,
         {-300, -20.75},
         Point{-300, -20.75},
         {"CGEventCreate(NULL) -> event1", "CGEventGetLocation(event1)", "CFRelease(event1)"}},
        {"no event", true, {812.5, 40}, std::nullopt, {"CGEventCreate(NULL) -> NULL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        recording.eventCreationFails = c.creationFails;
        recording.pointer = c.pointer;
        MacPointerLocation pointer;
        EXPECT_EQ(pointer.current(), c.expected);
        EXPECT_EQ(recording.calls(), c.calls);
        EXPECT_EQ(recording.faults(), Calls{});
    }
}

TEST(MacBundleVersion, IsTheShortVersionStringOrDev) {
    struct Case {
        std::string name;
        BundleVersion version;
        std::string text;
        std::string expected;
    };
    // The row beyond ASCII takes 11 bytes in UTF-8 but 8 units in UTF-16, so a buffer sized by the
    // string's UTF-16 length would be too short. The last two rows carry 1.2.3 yet expect "dev",
    // so the text must not be used when the value is no string or there is no bundle.
    const std::vector<Case> cases = {
        {"a version", BundleVersion::Text, "1.2.3", "1.2.3"},
        {"beyond ASCII, as UTF-8", BundleVersion::Text, "2.0 \u03b2 \U0001F680",
         "2.0 \u03b2 \U0001F680"},
        {"empty", BundleVersion::Text, "", "dev"},
        {"absent", BundleVersion::Absent, "", "dev"},
        {"not a string", BundleVersion::NotText, "1.2.3", "dev"},
        {"outside a bundle", BundleVersion::NoBundle, "1.2.3", "dev"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        recording.bundleVersion = c.version;
        recording.versionText = c.text;
        EXPECT_EQ(macBundleVersion(), c.expected);
        // The bundle and its value follow the get rule: releasing either would be a fault.
        EXPECT_EQ(recording.faults(), Calls{});
    }
}

TEST(MacBundleVersion, AsksTheMainBundleForItsShortVersionString) {
    Recording recording;
    recording.bundleVersion = BundleVersion::Text;
    recording.versionText = "1.2.3";
    macBundleVersion();
    // Guards the two indexed reads below. The bound is a minimum, because the calls that turn the
    // value into text are left open here.
    ASSERT_GE(recording.calls().size(), 2U);
    EXPECT_EQ(recording.calls()[0], "CFBundleGetMainBundle() -> bundle");
    EXPECT_EQ(recording.calls()[1],
              "CFBundleGetValueForInfoDictionaryKey(bundle, \"CFBundleShortVersionString\") -> "
              "version");
}

}  // namespace
}  // namespace vornik
