// Test-only: the stand-in's functions, which answer from the active Recording and log each
// call to it.

#include "mac_standin/recording.h"

#include <ApplicationServices/ApplicationServices.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

using vornik::standin::BundleVersion;
using vornik::standin::Display;
using vornik::standin::Object;
using vornik::standin::Recording;

// These complete the opaque structs of the headers. They derive from Object, so a recording can
// keep them in one list and dynamic_cast can tell from a bare handle which kind it was given.
struct StandinCFString : Object {
    std::string text;
};
struct StandinCFBoolean : Object {};
struct StandinCFDictionary : Object {};
struct StandinCFBundle : Object {};
struct StandinCGEventSource : Object {};
// The location is the only property an event remembers; what the setters are given goes to the log
// alone.
struct StandinCGEvent : Object {
    CGPoint location{};
};
struct StandinCGDisplayMode : Object {
    Display::Mode mode;
};
struct StandinNumber : Object {};

namespace {

// The values only need to differ from each other, since a type id is meant for comparison with
// another one, such as CFStringGetTypeID().
constexpr CFTypeID stringTypeID = 7;
constexpr CFTypeID numberTypeID = 22;
constexpr CFTypeID otherTypeID = 1;

// The C functions have no parameter for a context, so they reach their recording through this
// pointer. The constructor sets it and the destructor clears it.
Recording* activeRecording = nullptr;

// The constants live as long as the program; each recording knows them afresh.
StandinCFBoolean trueObject;
StandinCFString promptKey;

const char* boolText(bool value) {
    return value ? "true" : "false";
}

std::string hex(std::uint64_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

// Default stream formatting drops trailing zeros and keeps six significant digits: 1920.0 becomes
// "1920" and 0.5 stays "0.5".
std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string point(CGPoint p) {
    return "(" + number(p.x) + ", " + number(p.y) + ")";
}

template <typename T>
T* make(std::string kind, bool owned, std::string name = {}) {
    // The raw pointer is taken before the move, because the recording owns the object afterwards.
    // An empty name leaves it to keep() to number the object.
    auto object = std::make_unique<T>();
    T* handle = object.get();
    Recording::active().keep(std::move(object), std::move(kind), owned, std::move(name));
    return handle;
}

std::string nameOf(const void* handle) {
    return Recording::active().nameOf(handle);
}

// Gives null for a handle the recording does not know as well as for an object of another kind.
// The handle itself is looked up and not dereferenced, so even a stray pointer can be passed.
template <typename T>
T* as(const void* handle) {
    return dynamic_cast<T*>(Recording::active().find(handle));
}

// The object a call needs; NULL or another kind is the caller's fault.
template <typename T>
T* require(const void* handle, const char* function) {
    T* object = as<T>(handle);
    if (object == nullptr) {
        // Passing NULL to CGEventPost, for example, adds the fault "CGEventPost given NULL". The
        // test goes on, so whoever uses the result has to cope with null.
        Recording::active().fault(std::string(function) + " given " + nameOf(handle));
    }
    return object;
}

void record(std::string call) {
    Recording::active().record(std::move(call));
}

template <typename Ref>
Ref created(Ref handle, std::string call) {
    // Logs, for example, "CGEventCreate(NULL) -> event1", or "-> NULL" when creation fails. The
    // object must already be registered, or the log would say "unknown".
    record(std::move(call) + " -> " + nameOf(handle));
    return handle;
}

CGEventRef createEvent(CGPoint location, std::string call) {
    if (Recording::active().eventCreationFails) return created<CGEventRef>(nullptr, call);
    StandinCGEvent* event = make<StandinCGEvent>("event", true);
    event->location = location;
    return created<CGEventRef>(event, std::move(call));
}

const Display* displayOf(CGDirectDisplayID id) {
    const auto& displays = Recording::active().displays;
    const auto found = std::ranges::find(displays, id, &Display::id);
    return found != displays.end() ? &*found : nullptr;
}

std::size_t utf16Length(const std::string& text) {
    std::size_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes have the form 10xxxxxx and are skipped, so each character counts
        // once, at its first byte. "é" (C3 A9) gives 1, and a four-byte emoji gives 2 through the
        // next line. The text has to be valid UTF-8.
        if ((byte & 0xC0) != 0x80) ++length;
        if ((byte & 0xF8) == 0xF0) ++length;  // outside the BMP: a surrogate pair
    }
    return length;
}

}  // namespace

namespace vornik::standin {

Recording::Recording() {
    // Two recordings at once would share the global pointer and the constant objects and mix up
    // their logs, so the second one ends the program.
    if (activeRecording != nullptr) {
        std::fprintf(stderr, "stand-in: a Recording is already active\n");
        std::abort();
    }
    activeRecording = this;
    // Registering the constants anew sets their release counts back to zero, so releases made
    // under an earlier recording do not show up in this one.
    know(trueObject, "boolean", "kCFBooleanTrue");
    promptKey.text = "AXTrustedCheckOptionPrompt";
    know(promptKey, "string", "kAXTrustedCheckOptionPrompt");
}

Recording::~Recording() {
    activeRecording = nullptr;
}

Recording& Recording::active() {
    if (activeRecording == nullptr) {
        std::fprintf(stderr, "stand-in: called without an active Recording\n");
        std::abort();
    }
    return *activeRecording;
}

void Recording::keep(std::unique_ptr<Object> object, std::string kind, bool owned,
                     std::string name) {
    // The serial runs per kind: events become event1 and event2, while the first source is still
    // source1. This has to come before kind is moved from below.
    if (name.empty()) name = kind + std::to_string(++serials_[kind]);
    Object& kept = *objects_.emplace_back(std::move(object));
    // A dynamic_cast to a void pointer yields the address of the whole object, which is also what
    // a typed handle turns into when it is passed as const void*. Lookup by handle depends on the
    // two being equal.
    add(kept, dynamic_cast<const void*>(&kept), std::move(kind), owned, std::move(name));
}

void Recording::know(Object& object, std::string kind, std::string name) {
    add(object, dynamic_cast<const void*>(&object), std::move(kind), false, std::move(name));
}

void Recording::add(Object& object, const void* handle, std::string kind, bool owned,
                    std::string name) {
    object.name = std::move(name);
    object.kind = std::move(kind);
    object.owned = owned;
    object.releases = 0;
    byHandle_[handle] = &object;
}

// Names need not be unique: each value read from the bundle is called "version". Looking up by
// name suits objects made once per recording, such as the string constants and the bundle.
Object* Recording::named(std::string_view name) const {
    const auto found = std::ranges::find_if(
        byHandle_, [name](const auto& entry) { return entry.second->name == name; });
    return found != byHandle_.end() ? found->second : nullptr;
}

Object* Recording::find(const void* handle) const {
    const auto found = byHandle_.find(handle);
    return found != byHandle_.end() ? found->second : nullptr;
}

std::string Recording::nameOf(const void* handle) const {
    if (handle == nullptr) return "NULL";
    const Object* object = find(handle);
    return object != nullptr ? object->name : "unknown";
}

void Recording::release(const void* handle) {
    Object* object = find(handle);
    if (object == nullptr) {
        fault("released " + nameOf(handle));
        return;
    }
    // The release is only counted. The object stays known, so a later call can still name it and a
    // second release shows as a count of two.
    ++object->releases;
}

// Counts owned objects, released or not, so a kind that is handed out unowned, such as "constant",
// gives 0.
int Recording::creations(std::string_view kind) const {
    return static_cast<int>(std::ranges::count_if(byHandle_, [kind](const auto& entry) {
        return entry.second->owned && entry.second->kind == kind;
    }));
}

// Includes releases of objects the caller did not own. The total can equal creations() while
// faults() still reports errors: one event leaked and another released twice also make 2 and 2.
int Recording::releases(std::string_view kind) const {
    int total = 0;
    for (const auto& [handle, object] : byHandle_) {
        if (object->kind == kind) total += object->releases;
    }
    return total;
}

// Call it once the tested code has dropped its handles: an owned object still in use counts as a
// fault, such as "event1 released 0 times". It adds to a copy of the list, so asking again does
// not report the same release errors twice.
std::vector<std::string> Recording::faults() const {
    std::vector<std::string> faults = faults_;
    for (const auto& object : objects_) {
        const int expected = object->owned ? 1 : 0;
        if (object->releases != expected) {
            faults.push_back(object->name + " released " + std::to_string(object->releases) +
                             " times");
        }
    }
    // The constants are static objects and not in objects_, so the loop above does not reach them.
    for (const Object* constant :
         {static_cast<const Object*>(&trueObject), static_cast<const Object*>(&promptKey)}) {
        if (constant->releases != 0) {
            faults.push_back(constant->name + " released " + std::to_string(constant->releases) +
                             " times");
        }
    }
    return faults;
}

}  // namespace vornik::standin

extern "C" {

const CFBooleanRef kCFBooleanTrue = &trueObject;
const CFStringRef kAXTrustedCheckOptionPrompt = &promptKey;
// Left all zero, because only the addresses of these two matter: CFDictionaryCreate compares
// pointers and does not call the callbacks.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{};

void CFRelease(CFTypeRef cf) {
    record("CFRelease(" + nameOf(cf) + ")");
    Recording::active().release(cf);
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    record("CFGetTypeID(" + nameOf(cf) + ")");
    const Object* object = require<Object>(cf, "CFGetTypeID");
    if (dynamic_cast<const StandinCFString*>(object) != nullptr) return stringTypeID;
    if (dynamic_cast<const StandinNumber*>(object) != nullptr) return numberTypeID;
    return otherTypeID;
}

CFStringRef StandinConstantString(const char* text) {
    // The quotes are part of the name, so CFSTR("bundle") cannot be confused with the object named
    // bundle. The search by name gives equal texts the same handle throughout a recording.
    const std::string name = "\"" + std::string(text) + "\"";
    if (const auto* known = dynamic_cast<const StandinCFString*>(Recording::active().named(name))) {
        return known;
    }
    StandinCFString* string = make<StandinCFString>("constant", false, name);
    string->text = text;
    return string;
}

CFTypeID CFStringGetTypeID(void) {
    record("CFStringGetTypeID()");
    return stringTypeID;
}

CFIndex CFStringGetLength(CFStringRef theString) {
    record("CFStringGetLength(" + nameOf(theString) + ")");
    const auto* string = require<const StandinCFString>(theString, "CFStringGetLength");
    return string != nullptr ? static_cast<CFIndex>(utf16Length(string->text)) : 0;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    record("CFStringGetMaximumSizeForEncoding(" + std::to_string(length) + ", " + hex(encoding) +
           ")");
    // UTF-8 takes at most three bytes for each UTF-16 unit.
    return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    record("CFStringGetCString(" + nameOf(theString) + ", " + std::to_string(bufferSize) + ", " +
           hex(encoding) + ")");
    const auto* string = require<const StandinCFString>(theString, "CFStringGetCString");
    if (string == nullptr || encoding != kCFStringEncodingUTF8) return false;
    // The text needs its bytes plus a NUL: "1.2.3" fits in 6 but not in 5. The sign is tested
    // first, as a negative size cast to size_t would turn into a huge one. On failure the buffer
    // is left untouched.
    if (bufferSize < 0 || string->text.size() + 1 > static_cast<std::size_t>(bufferSize)) {
        return false;
    }
    std::memcpy(buffer, string->text.c_str(), string->text.size() + 1);
    return true;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    // The entries survive only as text in the log; the dictionary object itself stores nothing and
    // does not retain its keys or values.
    std::string call = "CFDictionaryCreate(" + nameOf(allocator) + ", {";
    for (CFIndex i = 0; i < numValues; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (i > 0) call += ", ";
        call += nameOf(keys[at]) + ": " + nameOf(values[at]);
    }
    call += "}, ";
    call += keyCallBacks == &kCFTypeDictionaryKeyCallBacks ? "kCFTypeDictionaryKeyCallBacks"
                                                           : "other key callbacks";
    call += ", ";
    call += valueCallBacks == &kCFTypeDictionaryValueCallBacks ? "kCFTypeDictionaryValueCallBacks"
                                                               : "other value callbacks";
    call += ")";
    return created<CFDictionaryRef>(make<StandinCFDictionary>("dict", true), std::move(call));
}

CFBundleRef CFBundleGetMainBundle(void) {
    if (Recording::active().bundleVersion == BundleVersion::NoBundle) {
        return created<CFBundleRef>(nullptr, "CFBundleGetMainBundle()");
    }
    auto* bundle = dynamic_cast<StandinCFBundle*>(Recording::active().named("bundle"));
    // There is one bundle per recording, made on first use and unowned, as CoreFoundation's Get
    // rule has it; releasing it becomes a fault.
    if (bundle == nullptr) bundle = make<StandinCFBundle>("bundle", false, "bundle");
    return created<CFBundleRef>(bundle, "CFBundleGetMainBundle()");
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
    const std::string call =
        "CFBundleGetValueForInfoDictionaryKey(" + nameOf(bundle) + ", " + nameOf(key) + ")";
    // The key is checked ahead of the condition below, so a bad key and a bad bundle each leave
    // their own fault; the || alone would stop at the first.
    const auto* keyString =
        require<const StandinCFString>(key, "CFBundleGetValueForInfoDictionaryKey");
    const Recording& recording = Recording::active();
    if (require<StandinCFBundle>(bundle, "CFBundleGetValueForInfoDictionaryKey") == nullptr ||
        keyString == nullptr || keyString->text != "CFBundleShortVersionString") {
        return created<CFTypeRef>(nullptr, call);
    }
    switch (recording.bundleVersion) {
        case BundleVersion::Text: {
            // Every call that gets here makes a new string, named "version" and unowned, so
            // faults() reports a caller that releases it.
            StandinCFString* text = make<StandinCFString>("string", false, "version");
            text->text = recording.versionText;
            return created<CFTypeRef>(text, call);
        }
        case BundleVersion::NotText:
            return created<CFTypeRef>(make<StandinNumber>("number", false, "version"), call);
        case BundleVersion::Absent:
        case BundleVersion::NoBundle:
            break;
    }
    return created<CFTypeRef>(nullptr, call);
}

CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID stateID) {
    const std::string call = "CGEventSourceCreate(" + std::to_string(stateID) + ")";
    if (Recording::active().sourceCreationFails) return created<CGEventSourceRef>(nullptr, call);
    return created<CGEventSourceRef>(make<StandinCGEventSource>("source", true), call);
}

CGEventRef CGEventCreate(CGEventSourceRef source) {
    // An event made from nothing but a source carries the current pointer position, which
    // CGEventGetLocation then returns. A NULL source is logged and accepted, whereas a NULL event
    // is a fault in the functions below.
    return createEvent(Recording::active().pointer, "CGEventCreate(" + nameOf(source) + ")");
}

CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType mouseType,
                                   CGPoint mouseCursorPosition, CGMouseButton mouseButton) {
    return createEvent(mouseCursorPosition, "CGEventCreateMouseEvent(" + nameOf(source) + ", " +
                                                std::to_string(mouseType) + ", " +
                                                point(mouseCursorPosition) + ", " +
                                                std::to_string(mouseButton) + ")");
}

CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown) {
    return createEvent({}, "CGEventCreateKeyboardEvent(" + nameOf(source) + ", " +
                               std::to_string(virtualKey) + ", " + boolText(keyDown) + ")");
}

CGEventRef CGEventCreateScrollWheelEvent2(CGEventSourceRef source, CGScrollEventUnit units,
                                          uint32_t wheelCount, int32_t wheel1, int32_t wheel2,
                                          int32_t wheel3) {
    return createEvent({}, "CGEventCreateScrollWheelEvent2(" + nameOf(source) + ", " +
                               std::to_string(units) + ", " + std::to_string(wheelCount) + ", " +
                               std::to_string(wheel1) + ", " + std::to_string(wheel2) + ", " +
                               std::to_string(wheel3) + ")");
}

void CGEventSetType(CGEventRef event, CGEventType type) {
    record("CGEventSetType(" + nameOf(event) + ", " + std::to_string(type) + ")");
    require<StandinCGEvent>(event, "CGEventSetType");
}

void CGEventSetFlags(CGEventRef event, CGEventFlags flags) {
    record("CGEventSetFlags(" + nameOf(event) + ", " + hex(flags) + ")");
    require<StandinCGEvent>(event, "CGEventSetFlags");
}

void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value) {
    record("CGEventSetIntegerValueField(" + nameOf(event) + ", " + std::to_string(field) + ", " +
           std::to_string(value) + ")");
    require<StandinCGEvent>(event, "CGEventSetIntegerValueField");
}

void CGEventKeyboardSetUnicodeString(CGEventRef event, UniCharCount stringLength,
                                     const UniChar* unicodeString) {
    std::string units;
    // Each unit is logged in hex after the count: "é" gives "1: 0xe9", and U+1F600, a surrogate
    // pair, gives "2: 0xd83d 0xde00".
    for (UniCharCount i = 0; i < stringLength; ++i) units += " " + hex(unicodeString[i]);
    record("CGEventKeyboardSetUnicodeString(" + nameOf(event) + ", " +
           std::to_string(stringLength) + ":" + units + ")");
    require<StandinCGEvent>(event, "CGEventKeyboardSetUnicodeString");
}

CGPoint CGEventGetLocation(CGEventRef event) {
    record("CGEventGetLocation(" + nameOf(event) + ")");
    const StandinCGEvent* known = require<StandinCGEvent>(event, "CGEventGetLocation");
    return known != nullptr ? known->location : CGPoint{};
}

void CGEventPost(CGEventTapLocation tap, CGEventRef event) {
    record("CGEventPost(" + std::to_string(tap) + ", " + nameOf(event) + ")");
    // Posting does not count as a release; the caller still owns the event and has to release it.
    require<StandinCGEvent>(event, "CGEventPost");
}

CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays,
                               uint32_t* displayCount) {
    const Recording& recording = Recording::active();
    const std::string call = "CGGetActiveDisplayList(" + std::to_string(maxDisplays) + ")";
    if (recording.displayListFails) {
        // Nothing promises what a failed call leaves in the count: here, a count that lies.
        *displayCount = maxDisplays;
        record(call + " -> failure");
        return kCGErrorFailure;
    }
    // Without an array the count covers all displays. With one it is capped at maxDisplays: three
    // displays and room for two give two ids and a count of 2.
    const std::size_t listed = activeDisplays != nullptr
                                   ? std::min<std::size_t>(recording.displays.size(), maxDisplays)
                                   : recording.displays.size();
    for (std::size_t i = 0; activeDisplays != nullptr && i < listed; ++i) {
        activeDisplays[i] = recording.displays[i].id;
    }
    *displayCount = static_cast<uint32_t>(listed);
    record(call + " -> " + std::to_string(listed) + " displays");
    return kCGErrorSuccess;
}

CGDirectDisplayID CGMainDisplayID(void) {
    const CGDirectDisplayID id = Recording::active().mainDisplay;
    record("CGMainDisplayID() -> " + std::to_string(id));
    return id;
}

CGRect CGDisplayBounds(CGDirectDisplayID display) {
    record("CGDisplayBounds(" + std::to_string(display) + ")");
    const Display* known = displayOf(display);
    // An unknown id gives an empty rectangle and no fault, since ids, unlike handles, are not
    // tracked.
    return known != nullptr ? known->bounds : CGRect{};
}

CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID display) {
    const std::string call = "CGDisplayCopyDisplayMode(" + std::to_string(display) + ")";
    const Display* known = displayOf(display);
    if (known == nullptr || !known->mode) return created<CGDisplayModeRef>(nullptr, call);
    StandinCGDisplayMode* mode = make<StandinCGDisplayMode>("mode", true);
    mode->mode = *known->mode;
    return created<CGDisplayModeRef>(mode, call);
}

size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode) {
    record("CGDisplayModeGetPixelWidth(" + nameOf(mode) + ")");
    const auto* known = require<StandinCGDisplayMode>(mode, "CGDisplayModeGetPixelWidth");
    return known != nullptr ? known->mode.pixelWidth : 0;
}

size_t CGDisplayModeGetPixelHeight(CGDisplayModeRef mode) {
    record("CGDisplayModeGetPixelHeight(" + nameOf(mode) + ")");
    const auto* known = require<StandinCGDisplayMode>(mode, "CGDisplayModeGetPixelHeight");
    return known != nullptr ? known->mode.pixelHeight : 0;
}

void CGDisplayModeRelease(CGDisplayModeRef mode) {
    record("CGDisplayModeRelease(" + nameOf(mode) + ")");
    // Counts in the same place as CFRelease, so using both on one mode reports two releases.
    Recording::active().release(mode);
}

Boolean AXIsProcessTrusted(void) {
    const bool trusted = Recording::active().trusted;
    record(std::string("AXIsProcessTrusted() -> ") + boolText(trusted));
    return trusted;
}

Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options) {
    // The options are logged but not checked, and the answer is the same as that of
    // AXIsProcessTrusted().
    const bool trusted = Recording::active().trusted;
    record("AXIsProcessTrustedWithOptions(" + nameOf(options) + ") -> " + boolText(trusted));
    return trusted;
}

}  // extern "C"
