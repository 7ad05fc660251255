/*
 * Maps the outcomes of key derivation, header checks and .zeks reads to the sentences shown to the
 * user, with an empty text for success.
 */
#include "encryption/messages.h"

namespace scrivlet {

std::string_view derivationMessage(Derivation outcome) {
  switch (outcome) {
  case Derivation::Derived:
    return {};
  case Derivation::NoCode:
    return "Нет кода";
  case Derivation::TooFewCharacters:
    return "Мало символов кода. Должно быть боле 30 символов.";
  // Also covers a text whose folded digits from position 30867 on sum to less than 7.
  case Derivation::NoUsableDigits:
    return "Из этого кода нельзя получить ключ. Введите другой код.";
  }
  // Reached only by a value outside the enumerators; with no default label, compilers can warn
  // about an outcome lacking a case.
  return {};
}

std::string_view headerCheckMessage(HeaderCheck outcome) {
  switch (outcome) {
  case HeaderCheck::Good:
    return {};
  case HeaderCheck::NotEncrypted:
    return "Этот файл не зашифрован";
  case HeaderCheck::WrongCode:
    return "С этим кодом файл не дешифруется";
  case HeaderCheck::NotText:
    return "ЭТО НЕ ТЕКСТОВЫЙ ФАЙЛ";
  }
  return {};
}

// Returns an owned string, not a view of a literal, because the damaged-chunk sentence is
// assembled at run time.
std::string zeksReadMessage(const ZeksFailure& failure) {
  switch (failure.outcome) {
  case ZeksRead::Good:
    return {};
  case ZeksRead::NotZeks:
    return "Это не файл формата .zeks";
  case ZeksRead::DamagedHeader:
    return "Заголовок файла повреждён";
  case ZeksRead::NewerVersion:
    return "Файл записан более новой версией программы";
  case ZeksRead::OverCaps:
    return "Файл требует для ключа больше памяти или проходов, чем допустимо";
  case ZeksRead::WrongCode:
    return "С этим кодом файл не дешифруется";
  case ZeksRead::DamagedChunk:
    // Chunk 3 at offset 200 reads "блок 3 (с байта 200)"; no other case uses these two fields.
    return "Файл повреждён: блок " + std::to_string(failure.chunkNumber) + " (с байта " +
           std::to_string(failure.chunkOffset) + ") не проходит проверку";
  case ZeksRead::CutFile:
    return "Файл обрезан: его конец утерян";
  case ZeksRead::BytesAfterEnd:
    return "После конца зашифрованного текста в файле лишние байты";
  }
  return {};
}

} // namespace scrivlet
