#pragma once

// The sentences the program shows for the refusals of the encryption core, in UTF-8.
// The code window, the encrypted open and the command-line tool all take them from
// here, so the user reads the same words everywhere.

#include "encryption/cipher.h"
#include "encryption/key_schedule.h"
#include "encryption/zeks_header.h"

#include <string>

#include <string_view>

namespace scrivlet {

/// The sentence for a derivation that failed; empty for Derivation::Derived.
std::string_view derivationMessage(Derivation outcome);

/// The sentence for a header check that failed; empty for HeaderCheck::Good.
std::string_view headerCheckMessage(HeaderCheck outcome);

/// The sentence for a refused ".zeks" read, naming the chunk and its offset for a
/// damaged one; empty for ZeksRead::Good.
std::string zeksReadMessage(const ZeksFailure& failure);

/// The encrypted open and save refuse while no key is in force.
inline constexpr std::string_view kNoCodeMessage = "Нет кода, откройте окно - Код";

/// A ".zeks" file is refused under a code text that lost characters to '?': two
/// different codes would give the same key.
inline constexpr std::string_view kCodeBeyond1251Message =
    "В коде есть символы, которых нет в кодировке Windows-1251. Для файлов .zeks введите код без них";

} // namespace scrivlet
