#pragma once

// The one error type of the program: a failure that the user sees in the standard
// error report (a message box with the error's text). Cores and platform operations
// throw it; handlers let it pass; the guard at the event-loop boundary shows it.

#include <stdexcept>
#include <string>

namespace scrivlet {

/// A failure with a user-facing message. what() is UTF-8 text; paths inside it have
/// been converted from 1251 by the code-page table.
class ScrivletError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace scrivlet
