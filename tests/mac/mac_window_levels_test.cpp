/*
 * Checks which native windows the window adapter touches when it sets a level or activates the
 * application. Real Qt widgets in different states supply the windows, and a Recording collects
 * the AppKit calls as text. The widgets are set up before the Recording, and each expected call is
 * built from a widget's native id. Calls on windows are compared after sorting, while the calls on
 * the application must come first and in order.
 */
#include "adapters/mac/mac_window_levels.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mac_standin/recording.h"

namespace vornik {
namespace {

using standin::Recording;
using Calls = std::vector<std::string>;

// internalWinId() gives 0 for a widget without a native window, where winId() would create one and
// so change what is tested. The outer bracket stays open for the caller to finish: id 7 with "
// setLevel:3]" gives "[[view 7 window] setLevel:3]".
std::string windowOf(const QWidget& widget) {
    return "[[view " + std::to_string(widget.internalWinId()) + " window]";
}

// Qt lists its top-level widgets in no particular order.
Calls sorted(Calls calls) {
    std::ranges::sort(calls);
    return calls;
}

// The helper's window and a dialog of it, a window hidden again after it was shown, a window
// never shown, and the popups Qt places above them all: a menu and a tooltip.
struct Widgets {
    Widgets() {
        main.show();
        dialog.show();
        hiddenAgain.show();
        // Hiding keeps the native window, so this widget still gets a level but is not brought
        // forward.
        hiddenAgain.hide();
        menu.addAction("Copy");
        menu.popup({10, 10});
        tooltip.show();
    }
    // The order matters: `dialog` takes the address of `main` as its parent, and being destroyed
    // before it, leaves no child for `main` to delete.
    QWidget main;
    QDialog dialog{&main};
    QWidget hiddenAgain;
    QWidget neverShown;
    QMenu menu;
    QWidget tooltip{nullptr, Qt::ToolTip};
};

TEST(MacWindowLevels, SetsTheLevelOfTheHelpersOwnWindowsOnly) {
    struct Case {
        std::string name;
        WindowLevel level;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"floating", WindowLevel::Floating, "3"},
        {"normal", WindowLevel::Normal, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Widgets widgets;
        // The popups must really have windows here; otherwise their absence from the log would
        // prove nothing.
        ASSERT_TRUE(widgets.menu.isVisible());
        ASSERT_NE(widgets.tooltip.internalWinId(), 0U);
        Recording recording;
        MacWindowLevels levels;
        levels.setLevel(c.level);
        EXPECT_EQ(sorted(recording.calls()),
                  sorted({windowOf(widgets.main) + " setLevel:" + c.value + "]",
                          windowOf(widgets.dialog) + " setLevel:" + c.value + "]",
                          windowOf(widgets.hiddenAgain) + " setLevel:" + c.value + "]"}));
    }
}

TEST(MacWindowLevels, ActivatesAndBringsTheShownWindowsForwardAskingForAttentionWhenInactive) {
    struct Case {
        std::string name;
        bool active;
        Calls first;
    };
    const std::vector<Case> cases = {
        {"already active", true, {"[NSApp isActive] -> YES", "[NSApp activate]"}},
        {"another application active",
         false,
         {"[NSApp isActive] -> NO", "[NSApp requestUserAttention:NSCriticalRequest]",
          "[NSApp activate]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Widgets widgets;
        Recording recording;
        recording.applicationActive = c.active;
        MacWindowLevels levels;
        levels.activate();
        const Calls& calls = recording.calls();
        // Without this check, the iterators below could run past the end of a shorter log.
        ASSERT_GE(calls.size(), c.first.size());
        // The attention request has to precede the activation and appears only when another
        // application is active, so this part is compared unsorted.
        EXPECT_EQ(Calls(calls.begin(), calls.begin() + std::ssize(c.first)), c.first);
        EXPECT_EQ(sorted(Calls(calls.begin() + std::ssize(c.first), calls.end())),
                  sorted({windowOf(widgets.main) + " orderFrontRegardless]",
                          windowOf(widgets.dialog) + " orderFrontRegardless]"}));
    }
}

// With no widgets alive, setting the level records nothing, and activation still makes its calls
// on the application.
TEST(MacWindowLevels, WithoutWindowsStillActivates) {
    Recording recording;
    recording.applicationActive = false;
    MacWindowLevels levels;
    levels.setLevel(WindowLevel::Floating);
    levels.activate();
    EXPECT_EQ(recording.calls(),
              (Calls{"[NSApp isActive] -> NO", "[NSApp requestUserAttention:NSCriticalRequest]",
                     "[NSApp activate]"}));
}

}  // namespace
}  // namespace vornik
