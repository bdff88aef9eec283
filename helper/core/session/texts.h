#pragma once

#include <string>
#include <string_view>

#include "core/session/text.h"
#include "ports/input_permission.h"

namespace vornik::text {

// Every text of the window, in English. The translators' tools read the marked literals here and
// in texts.cpp, so each is written out whole, with its characters as they are shown (the tools
// do not read \u escapes).

// A literal text. Spelled without "std::", which lupdate would take for the texts' context.
using Source = std::string_view;

// How the texts name the person's computer: "this Mac" on the macOS build, "this computer"
// on every other.
std::string_view thisComputer();

inline constexpr Source cantReach =
    VORNIK_TEXT("Can't reach Vornik. Check your internet connection and try again.");
inline constexpr Source connectionLost =
    VORNIK_TEXT("The connection to Vornik was lost, so control stopped.");
inline constexpr Source declined =
    VORNIK_TEXT("You didn't allow control. Nothing was changed.");
inline constexpr Source stopped = VORNIK_TEXT("You stopped control.");
inline constexpr Source inputNotShared = VORNIK_TEXT(
    "Control didn't start: “Allow remote interaction” was off. Nothing was changed.");
inline constexpr Source inputNotOffered = VORNIK_TEXT(
    "This desktop doesn't allow remote control, so control can't start. Nothing was changed.");

// Notes of the active screen while the shared display is not known, read after "Controlling the".
inline constexpr Source findingDisplay = "shared display, once it is found";
inline constexpr Source displayNotFound =
    "shared display, which could not be found, so no input goes through";

// The permission screen's steps where the desktop shows a dialog of its own.
inline constexpr Source desktopDialogSteps =
    VORNIK_TEXT("In the window that opened, switch on “Allow remote interaction”, then click "
                "“Share”. This window continues by itself once you have.");

// The window's own words, screen by screen. The product's name and the sample reference
// number read the same in every language.
inline constexpr Source productName = "Vornik Helper";
inline constexpr Source connecting = VORNIK_TEXT("Connecting to Vornik…");
inline constexpr Source enterCode = VORNIK_TEXT("Enter the reference number");
inline constexpr Source whereTheCodeIs =
    VORNIK_TEXT("You'll find it on the Vornik page in your browser.");
inline constexpr Source codeFieldName = VORNIK_TEXT("Reference number");
inline constexpr Source codePlaceholder = "123 456";
inline constexpr Source continueButton = VORNIK_TEXT("Continue");
inline constexpr Source allowButton = VORNIK_TEXT("Allow");
inline constexpr Source dontAllowButton = VORNIK_TEXT("Don't Allow");
inline constexpr Source oneMoreStep = VORNIK_TEXT("One more step");
// Rich text, the window's only other than its header: a fixed literal with no outside value.
inline constexpr Source accessibilitySettingsSteps =
    VORNIK_TEXT("macOS needs your permission. In <b>System Settings › Privacy &amp; Security › "
                "Accessibility</b>, turn on <b>Vornik Helper</b>. This window continues by itself "
                "once it's on.");
inline constexpr Source openSystemSettings = VORNIK_TEXT("Open System Settings");
inline constexpr Source waiting = VORNIK_TEXT("Waiting…");
inline constexpr Source starting = VORNIK_TEXT("Starting…");
inline constexpr Source stopControlButton = VORNIK_TEXT("Stop control");
inline constexpr Source quitButton = VORNIK_TEXT("Quit");
inline constexpr Source tryAgainButton = VORNIK_TEXT("Try again");

// The error for a reference number of the wrong length.
Text needsSixDigits();

// The sentence for a permission the system refused after the user's "Allow".
Text refused(PermissionRefusal why);

// The active screen's line while the system drops the technician's input.
Text inputBlocked(InputBlock why, std::string_view tech);

// The sentence for the reason code of the service's "unbound".
Text reasonText(std::string_view reason, std::string_view tech);

// The offer screen's title and explanation; `code` as it is to be shown.
Text wantsToControl(std::string_view tech);
Text offerExplanation(std::string_view tech, std::string_view customer, std::string_view code);
// The active screen's title, and its explanation with the note naming the display, if any.
Text isControlling(std::string_view tech);
Text activeExplanation(std::string_view note);

}  // namespace vornik::text
