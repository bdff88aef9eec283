#pragma once

namespace vornik::e2e {

// How long any one awaited thing may take, also with sanitizers.
inline constexpr int deadlineMs = 10000;

}  // namespace vornik::e2e
