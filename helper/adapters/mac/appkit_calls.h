#pragma once

#include <cstdint>

#include "ports/window_levels.h"

namespace vornik::appkit {

// A window as Qt knows it on macOS: the NSView that QWidget::winId() gives, whose window is
// the NSWindow.
using NativeView = std::uintptr_t;

// The AppKit calls the window adapter makes, one message each, as plain functions: the
// adapter's choices then compile and are tested anywhere, and appkit_calls.mm only forwards.
bool applicationIsActive();
// Bounces the Dock icon until the application becomes active.
void requestAttention();
// Asks to become the active application. From macOS 14 on, the active application may decline.
void activateApplication();
void setWindowLevel(NativeView view, WindowLevel level);
// Puts the view's window in front of other applications' windows, even while the helper is not
// the active application.
void orderFrontRegardless(NativeView view);

}  // namespace vornik::appkit
