#pragma once

#include <functional>

namespace scrivlet {

/// Runs one entry from the event loop (menu command, click, key, tick, drop,
/// close). Any error it raises is shown as the standard error report, a message
/// box with the error's text; no exception ever reaches Qt.
/// Returns true when the handler finished without an error.
bool runGuarded(const std::function<void()>& handler) noexcept;

} // namespace scrivlet
