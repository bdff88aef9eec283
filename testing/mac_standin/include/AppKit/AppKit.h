#pragma once

// Test-only stand-in: the AppKit declarations helper/adapters/mac/appkit_calls.mm uses, written from
// the public documentation, with the documented values and availability. Objective-C++ that
// clang only parses here, for a Mac of the deployment target; nothing is linked.

// As objc.h has it: a bool on Apple silicon, a signed char on Intel.
#if defined(__arm64__)
typedef bool BOOL;
#else
typedef signed char BOOL;
#endif
#define YES __objc_yes
#define NO __objc_no

typedef long NSInteger;

typedef NSInteger NSWindowLevel;
static const NSWindowLevel NSNormalWindowLevel = 0;
static const NSWindowLevel NSFloatingWindowLevel = 3;

typedef enum : unsigned long {
    NSCriticalRequest = 0,
    NSInformationalRequest = 10,
} NSRequestUserAttentionType;

@interface NSObject
@end

@interface NSWindow : NSObject
- (void)setLevel:(NSWindowLevel)level;
- (void)orderFrontRegardless;
@end

@interface NSView : NSObject
- (NSWindow*)window;
@end

@interface NSApplication : NSObject
- (BOOL)isActive;
- (NSInteger)requestUserAttention:(NSRequestUserAttentionType)requestType;
- (void)activate __attribute__((availability(macos, introduced = 14.0)));
- (void)activateIgnoringOtherApps:(BOOL)ignoreOtherApps
    __attribute__((availability(macos, introduced = 10.0, deprecated = 14.0)));
@end

extern NSApplication* NSApp;
