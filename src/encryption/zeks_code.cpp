/*
 * Cuts and strips a code text into a password in guarded memory and runs Argon2id on it when
 * asked; derive stores nothing, so callers pass its result to keep.
 */
#include "encryption/zeks_code.h"

#include "encryption/key_schedule_steps.h"

#include <algorithm>
#include <string>

namespace scrivlet {

// An empty code text still gets one byte of room, with m_passwordLength 0.
ZeksCode::ZeksCode(std::string_view codeText, bool exactIn1251)
    : m_password(std::max<std::size_t>(1, std::min(codeText.size(), key_schedule::kCodeTextLimit))),
      m_exactIn1251(exactIn1251) {
  // The cut comes first, so blanks count towards the limit.
  std::string password = key_schedule::stripBlanks(codeText.substr(0, key_schedule::kCodeTextLimit));
  const WipeOnExit wipe(password);
  std::ranges::copy(password, m_password.bytes().begin());
  m_passwordLength = password.size();
}

std::shared_ptr<const ZeksKey> ZeksCode::keptKeyFor(const ZeksSalt& salt, const ZeksKdfParameters& parameters) const {
  if (m_keptKey && m_keptKey->derivedWith(salt, parameters)) {
    return m_keptKey;
  }
  return nullptr;
}

std::shared_ptr<const ZeksKey> ZeksCode::derive(const ZeksSalt& salt, const ZeksKdfParameters& parameters) const {
  return ZeksKey::derive(m_password.bytes().first(m_passwordLength), salt, parameters);
}

} // namespace scrivlet
