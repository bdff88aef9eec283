#pragma once

#include <string>
#include <string_view>

#include "ports/input_permission.h"

namespace vornik::text {

// How the texts name the person's computer: "this Mac" on the macOS build, "this computer"
// on every other.
std::string_view thisComputer();

inline constexpr std::string_view cantReach =
    "Can't reach Vornik. Check your internet connection and try again.";
inline constexpr std::string_view connectionLost =
    "The connection to Vornik was lost, so control stopped.";
inline constexpr std::string_view needsSixDigits = "The reference number has 6 digits.";
inline constexpr std::string_view declined = "You didn't allow control. Nothing was changed.";
inline constexpr std::string_view stopped = "You stopped control.";
inline constexpr std::string_view inputNotShared =
    "Control didn't start: \u201cAllow remote interaction\u201d was off. Nothing was changed.";
inline constexpr std::string_view inputNotOffered =
    "This desktop doesn't allow remote control, so control can't start. Nothing was changed.";

// Notes of the active screen while the shared display is not known, read after "Controlling the".
inline constexpr std::string_view findingDisplay = "shared display, once it is found";
inline constexpr std::string_view displayNotFound =
    "shared display, which could not be found, so no input goes through";

// The permission screen's steps where the desktop shows a dialog of its own.
inline constexpr std::string_view desktopDialogSteps =
    "In the window that opened, switch on \u201cAllow remote interaction\u201d, then click "
    "\u201cShare\u201d. This window continues by itself once you have.";

// The window's own words, screen by screen.
inline constexpr std::string_view productName = "Vornik Helper";
inline constexpr std::string_view connecting = "Connecting to Vornik\u2026";
inline constexpr std::string_view enterCode = "Enter the reference number";
inline constexpr std::string_view whereTheCodeIs =
    "You'll find it on the Vornik page in your browser.";
inline constexpr std::string_view codeFieldName = "Reference number";
inline constexpr std::string_view codePlaceholder = "123 456";
inline constexpr std::string_view continueButton = "Continue";
inline constexpr std::string_view allowButton = "Allow";
inline constexpr std::string_view dontAllowButton = "Don't Allow";
inline constexpr std::string_view oneMoreStep = "One more step";
// Rich text, the window's only other than its header: a fixed literal with no outside value.
inline constexpr std::string_view accessibilitySettingsSteps =
    "macOS needs your permission. In <b>System Settings \u203a Privacy &amp; Security \u203a "
    "Accessibility</b>, turn on <b>Vornik Helper</b>. This window continues by itself once "
    "it's on.";
inline constexpr std::string_view openSystemSettings = "Open System Settings";
inline constexpr std::string_view waiting = "Waiting\u2026";
inline constexpr std::string_view starting = "Starting\u2026";
inline constexpr std::string_view stopControlButton = "Stop control";
inline constexpr std::string_view quitButton = "Quit";
inline constexpr std::string_view tryAgainButton = "Try again";

// The sentence for a permission the system refused after the user's "Allow".
std::string_view refused(PermissionRefusal why);

// The active screen's line while the system drops the technician's input.
std::string inputBlocked(InputBlock why, std::string_view tech);

// The sentence for the reason code of the service's "unbound".
std::string reasonText(std::string_view reason, std::string_view tech);

// The offer screen's title and explanation; `code` as it is to be shown.
std::string wantsToControl(std::string_view tech);
std::string offerExplanation(std::string_view tech, std::string_view customer,
                             std::string_view code);
// The active screen's title, and its explanation with the note naming the display, if any.
std::string isControlling(std::string_view tech);
std::string activeExplanation(std::string_view note);

}  // namespace vornik::text
