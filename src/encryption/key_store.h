#pragma once

// The key material a window's encrypted commands work with: derived from the code
// text in the code window, withdrawn by a rejected code, and taken once by each
// encrypted open or save as it starts.

#include <memory>
#include <utility>

namespace scrivlet {

class KeyMaterial;
class ZeksCode;

/// The key derived from the code text for one window, and whether it is in force.
class KeyStore {
public:
  /// True while a key is in force: one was taken and no code was rejected since.
  bool hasKey() const { return m_inForce; }

  /// The key in force, or nothing. A transform takes it once as it starts: the key is
  /// shared and immutable, so a key taken meanwhile does not change a running one.
  std::shared_ptr<const KeyMaterial> currentKey() const { return m_inForce ? m_key : nullptr; }

  /// The code in force as ".zeks" keys come from it, or nothing. Shared like the
  /// key: a transfer takes it once as it starts and keeps there the key it derives.
  std::shared_ptr<ZeksCode> currentZeksCode() const { return m_inForce ? m_zeksCode : nullptr; }

  /// Puts a newly derived key, and the code it came from, in force in place of any
  /// earlier ones; taking no key leaves none in force. The earlier key's digits and
  /// code are wiped as the store lets go of them, or, when a running transform still
  /// holds them, as that ends. A new code derives its ".zeks" keys anew, each save
  /// with a fresh salt.
  void takeKey(std::shared_ptr<const KeyMaterial> key, std::shared_ptr<ZeksCode> zeksCode = nullptr) {
    m_inForce = key != nullptr;
    m_key = std::move(key);
    m_zeksCode = std::move(zeksCode);
  }

  /// Withdraws the key in force, as a rejected code does. Its digits stay held, no
  /// longer handed out, until a later key replaces them.
  void withdrawKey() { m_inForce = false; }

private:
  std::shared_ptr<const KeyMaterial> m_key; ///< the key taken last
  std::shared_ptr<ZeksCode> m_zeksCode;     ///< the code it came from, for ".zeks"
  bool m_inForce = false;                   ///< whether m_key is handed out
};

} // namespace scrivlet
