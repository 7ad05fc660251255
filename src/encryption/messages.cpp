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
  case Derivation::NoUsableDigits:
    return "Из этого кода нельзя получить ключ. Введите другой код.";
  }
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

} // namespace scrivlet
