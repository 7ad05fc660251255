#pragma once

// The name question that every document format asks.

#include "documents/document_format.h"

#include <string_view>

namespace scrivlet {

/// True when the extension of path (from the last dot of its file name on) is
/// extension, compared as nameCase says; extension is given in lower case.
bool hasExtension(std::string_view path, std::string_view extension, NameCase nameCase);

} // namespace scrivlet
