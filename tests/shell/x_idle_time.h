#pragma once

// The X server's idle time as its screen-saver extension (MIT-SCREEN-SAVER) counts
// it: the time since the last user input or screen-saver reset. Kept apart so that
// no test source sees the X headers and their macros.

#include <chrono>
#include <optional>
#include <string>

namespace scrivlet::testing {

/// Whether the test was built with the X libraries it needs for this.
bool canMeasureXIdleTime();

/// The idle time of the X server at display (":5", say), or nothing when the
/// server cannot be reached or lacks the extension.
std::optional<std::chrono::milliseconds> xIdleTime(const std::string& display);

} // namespace scrivlet::testing
