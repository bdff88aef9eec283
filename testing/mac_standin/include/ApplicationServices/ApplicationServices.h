#pragma once

// Test-only stand-in: the accessibility trust calls of ApplicationServices, written from the
// public documentation. Implemented by the recording in testing/mac_standin/recording.cpp.

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

extern "C" {

extern const CFStringRef kAXTrustedCheckOptionPrompt;

Boolean AXIsProcessTrusted(void);
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options);

}  // extern "C"
