/*
 * Lets adapter code build against plain C declarations of CoreFoundation strings, dictionaries and
 * bundles. Handles are pointers to structs left incomplete here, so a caller can do no more than
 * pass them back to these functions. A handle obtained from a Create call has to be given to
 * CFRelease once, while one from a Get call or CFSTR stays unowned.
 */
#pragma once

// Test-only stand-in: the part of CoreFoundation the macOS adapters call, written from the
// public documentation, so that they compile unchanged where no macOS SDK exists. The
// functions are implemented by the recording in testing/mac_standin/recording.cpp.

#include <stdint.h>

extern "C" {

typedef unsigned char Boolean;
typedef long CFIndex;
typedef uint16_t UniChar;
typedef unsigned long UniCharCount;
typedef unsigned long CFTypeID;
typedef uint32_t CFStringEncoding;
typedef const void* CFTypeRef;

// A separate struct for each kind keeps the compiler from mixing up handles, yet they still
// convert to CFTypeRef for CFRelease and CFGetTypeID.
typedef const struct StandinCFAllocator* CFAllocatorRef;
typedef const struct StandinCFString* CFStringRef;
typedef const struct StandinCFBoolean* CFBooleanRef;
typedef const struct StandinCFDictionary* CFDictionaryRef;
typedef struct StandinCFBundle* CFBundleRef;

enum : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };

void CFRelease(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);

// The real macro makes a compile-time constant; here each text maps to one string object.
CFStringRef StandinConstantString(const char* text);
// The empty literals on both sides make anything but a string literal fail to compile.
#define CFSTR(cStr) StandinConstantString("" cStr "")

CFTypeID CFStringGetTypeID(void);
// Counts UTF-16 units, not bytes; size a UTF-8 buffer with the next function, plus one byte for
// the NUL.
CFIndex CFStringGetLength(CFStringRef theString);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);

extern const CFBooleanRef kCFBooleanTrue;

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
typedef unsigned long (*CFDictionaryHashCallBack)(const void* value);

typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;

typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;

extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);

CFBundleRef CFBundleGetMainBundle(void);
// The value may be of another type than string, so check CFGetTypeID before using it as a
// CFStringRef.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);

}  // extern "C"
