#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <type_traits>

namespace vornik {

struct CFReleaser {
    void operator()(CFTypeRef object) const noexcept { CFRelease(object); }
};

// Owns one object the caller created or copied; CFRelease runs once, and never on NULL, which
// CoreFoundation does not accept.
template <typename Ref>
using CFOwner = std::unique_ptr<std::remove_pointer_t<Ref>, CFReleaser>;

}  // namespace vornik
