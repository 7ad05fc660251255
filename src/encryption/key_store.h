#pragma once

// The key material a window's encrypted commands work with: derived from the code
// text in the code window, withdrawn by a rejected code, and taken once by each
// encrypted open or save as it starts.

#include <memory>
#include <utility>

namespace scrivlet {

class KeyMaterial;

/// The key derived from the code text for one window, and whether it is in force.
class KeyStore {
public:
  /// True while a key is in force: one was taken and no code was rejected since.
  bool hasKey() const { return m_inForce; }

  /// The key in force, or nothing. A transform takes it once as it starts: the key is
  /// shared and immutable, so a key taken meanwhile does not change a running one.
  std::shared_ptr<const KeyMaterial> currentKey() const { return m_inForce ? m_key : nullptr; }

  /// Puts a newly derived key in force in place of any earlier one; taking nothing
  /// leaves no key in force. The earlier key's digits are wiped as the store lets
  /// go of them, or, when a running transform still holds them, as that ends.
  void takeKey(std::shared_ptr<const KeyMaterial> key) {
    m_inForce = key != nullptr;
    m_key = std::move(key);
  }

  /// Withdraws the key in force, as a rejected code does. Its digits stay held, no
  /// longer handed out, until a later key replaces them.
  void withdrawKey() { m_inForce = false; }

private:
  std::shared_ptr<const KeyMaterial> m_key; ///< the key taken last
  bool m_inForce = false;                   ///< whether m_key is handed out
};

} // namespace scrivlet
