#pragma once

// A document's text and its encoding as the user meets them: the encoding's caption,
// and whether the lines of a document keep their own line ends when it is saved.

#include "platform/text_encoding.h"

#include <QString>

namespace scrivlet {

/// True when the lines of a document in the format keep their own line ends.
/// Windows-1251 documents are written with CR LF after every line, whatever their
/// file had.
bool keepsOwnLineEnds(const TextFileFormat& format);

/// The encoding's name as the user sees it (encodingName).
QString encodingCaption(TextEncoding encoding);

} // namespace scrivlet
