/*
 * Gives the adapters plain C declarations for making and posting input events and for reading the
 * display layout. An event starts from an optional source and a Create call, is adjusted by the
 * setters, goes to CGEventPost and then to CFRelease, as posting does not take it over. Display
 * ids are plain numbers with nothing to release, but a display mode is a handle that its reader
 * has to release.
 */
#pragma once

// Test-only stand-in: the part of CoreGraphics the macOS adapters call, written from the
// public documentation, with the documented values. Implemented by the recording in
// testing/mac_standin/recording.cpp.

#include <stddef.h>
#include <stdint.h>

#include <CoreFoundation/CoreFoundation.h>

extern "C" {

typedef double CGFloat;

struct CGPoint {
    CGFloat x;
    CGFloat y;
};

struct CGSize {
    CGFloat width;
    CGFloat height;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
};

typedef uint32_t CGDirectDisplayID;
typedef uint16_t CGKeyCode;
typedef uint64_t CGEventFlags;

// The device-independent modifier masks, NX_SHIFTMASK and its siblings in IOKit's IOLLEvent.h.
enum : CGEventFlags {
    // Each mask is a single bit, so modifiers combine by OR: shift with command is 0x00120000.
    kCGEventFlagMaskAlphaShift = 0x00010000,
    kCGEventFlagMaskShift = 0x00020000,
    kCGEventFlagMaskControl = 0x00040000,
    kCGEventFlagMaskAlternate = 0x00080000,
    kCGEventFlagMaskCommand = 0x00100000,
};

enum CGError : int32_t { kCGErrorSuccess = 0, kCGErrorFailure = 1000 };

typedef struct StandinCGEvent* CGEventRef;
typedef struct StandinCGEventSource* CGEventSourceRef;
typedef struct StandinCGDisplayMode* CGDisplayModeRef;

enum CGEventType : uint32_t {
    kCGEventLeftMouseDown = 1,
    kCGEventLeftMouseUp = 2,
    kCGEventRightMouseDown = 3,
    kCGEventRightMouseUp = 4,
    kCGEventMouseMoved = 5,
    // While a button is held, movement has its own type per button; kCGEventMouseMoved is for
    // movement with none down.
    kCGEventLeftMouseDragged = 6,
    kCGEventRightMouseDragged = 7,
    kCGEventKeyDown = 10,
    kCGEventKeyUp = 11,
    kCGEventFlagsChanged = 12,
    kCGEventScrollWheel = 22,
    kCGEventOtherMouseDown = 25,
    kCGEventOtherMouseUp = 26,
    kCGEventOtherMouseDragged = 27,
};

enum CGMouseButton : uint32_t {
    kCGMouseButtonLeft = 0,
    kCGMouseButtonRight = 1,
    kCGMouseButtonCenter = 2,
};

enum CGEventField : uint32_t {
    kCGMouseEventClickState = 1,
    kCGMouseEventButtonNumber = 3,
};

enum CGScrollEventUnit : uint32_t { kCGScrollEventUnitPixel = 0 };

enum CGEventTapLocation : uint32_t { kCGHIDEventTap = 0 };

enum CGEventSourceStateID : int32_t { kCGEventSourceStateHIDSystemState = 1 };

CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID stateID);

CGEventRef CGEventCreate(CGEventSourceRef source);
CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType mouseType,
                                   CGPoint mouseCursorPosition, CGMouseButton mouseButton);
CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown);
// wheelCount says how many of the wheel values count; wheel1 is the vertical amount and wheel2 the
// horizontal one.
CGEventRef CGEventCreateScrollWheelEvent2(CGEventSourceRef source, CGScrollEventUnit units,
                                          uint32_t wheelCount, int32_t wheel1, int32_t wheel2,
                                          int32_t wheel3);
void CGEventSetType(CGEventRef event, CGEventType type);
void CGEventSetFlags(CGEventRef event, CGEventFlags flags);
void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value);
void CGEventKeyboardSetUnicodeString(CGEventRef event, UniCharCount stringLength,
                                     const UniChar* unicodeString);
CGPoint CGEventGetLocation(CGEventRef event);
void CGEventPost(CGEventTapLocation tap, CGEventRef event);

// With a null activeDisplays the call just reports how many displays there are, which lets a
// caller size its array first.
CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays,
                               uint32_t* displayCount);
CGDirectDisplayID CGMainDisplayID(void);
// Bounds are in points of the global display space, while a mode's pixel sizes are not: a display
// of 1440x900 points at double density has 2880x1800 pixels.
CGRect CGDisplayBounds(CGDirectDisplayID display);
CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID display);
size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode);
size_t CGDisplayModeGetPixelHeight(CGDisplayModeRef mode);
void CGDisplayModeRelease(CGDisplayModeRef mode);

}  // extern "C"
