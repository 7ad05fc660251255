#pragma once

// A code text as the code window holds it after loading a code-text file.

#include <string>
#include <string_view>

namespace scrivlet {

/// The code text of a code-text file's bytes: 8-bit text without any conversion,
/// where CR LF, a lone CR and a lone LF each end a line and become CR LF. Line ends
/// matter to the derivation only through the 13000-character cut. The text is built
/// in one buffer that never grows, so a caller that wipes it leaves no copy behind.
std::string codeTextFromFileBytes(std::string_view bytes);

} // namespace scrivlet
