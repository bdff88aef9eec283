/*
 * Reads the pointer's position from a newly created CoreGraphics event, or gives nullopt when that
 * event cannot be created.
 */
#include "adapters/mac/mac_pointer_location.h"

#include <CoreGraphics/CoreGraphics.h>

#include "adapters/mac/cf_owner.h"

namespace vornik {

std::optional<Point> MacPointerLocation::current() {
    const CFOwner<CGEventRef> event(CGEventCreate(nullptr));
    if (!event) return std::nullopt;
    const CGPoint location = CGEventGetLocation(event.get());
    return Point{location.x, location.y};
}

}  // namespace vornik
