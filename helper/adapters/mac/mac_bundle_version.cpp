#include "adapters/mac/mac_bundle_version.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <cstring>

namespace vornik {
namespace {

std::string utf8(CFStringRef text) {
    // One more byte for the terminating NUL that CFStringGetCString writes.
    const CFIndex size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const bool copied = CFStringGetCString(text, bytes.data(), size, kCFStringEncodingUTF8) != 0;
    bytes.resize(copied ? std::strlen(bytes.c_str()) : 0);
    return bytes;
}

}  // namespace

std::string macBundleVersion() {
    // Both follow the get rule: the bundle owns them, so neither is released here.
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (bundle == nullptr) return "dev";
    CFTypeRef value =
        CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString"));
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return "dev";
    std::string version = utf8(static_cast<CFStringRef>(value));
    return version.empty() ? "dev" : version;
}

}  // namespace vornik
