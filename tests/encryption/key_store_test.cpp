// The key store: which key is in force, and that a key once taken stays what it was.

#include "encryption/key_schedule.h"
#include "encryption/key_store.h"
#include "test_keys.h"

#include <gtest/gtest.h>

#include <memory>

namespace scrivlet::testing {
namespace {

TEST(KeyStore, HoldsNoKeyUntilOneIsTaken) {
  KeyStore keys;
  EXPECT_FALSE(keys.hasKey());
  EXPECT_EQ(keys.currentKey(), nullptr);

  // Taking null is allowed and leaves an empty store empty.
  keys.takeKey(nullptr);
  EXPECT_FALSE(keys.hasKey()) << "taking nothing puts no key in force";
  EXPECT_EQ(keys.currentKey(), nullptr);

  keys.takeKey(firstKey());
  EXPECT_TRUE(keys.hasKey());
  EXPECT_EQ(keys.currentKey(), firstKey());
}

TEST(KeyStore, AKeyTakenByATransformStaysWhenANewKeyIsTakenMeanwhile) {
  KeyStore keys;
  keys.takeKey(firstKey());
  // This copy shares ownership, as a running transform would, so the digits outlive the store's
  // switch to the second key.
  const std::shared_ptr<const KeyMaterial> takenByTransform = keys.currentKey();

  keys.takeKey(secondKey());
  EXPECT_EQ(keys.currentKey(), secondKey());
  ASSERT_NE(takenByTransform, nullptr);
  EXPECT_EQ(takenByTransform->digits(), firstKey()->digits());
}

TEST(KeyStore, AWithdrawnKeyIsNoLongerHandedOutUntilANewOneIsTaken) {
  KeyStore keys;
  // Derives a fresh key instead of using firstKey(), whose static pointer would keep the digits
  // alive and stop the weak pointer below from expiring.
  keys.takeKey(deriveOrFail(firstCodeText()));
  std::shared_ptr<const KeyMaterial> takenByTransform = keys.currentKey();
  // Watches the digits without owning them, so it shows when the last owner lets go.
  const std::weak_ptr<const KeyMaterial> withdrawnDigits = takenByTransform;

  keys.withdrawKey();
  EXPECT_FALSE(keys.hasKey());
  EXPECT_EQ(keys.currentKey(), nullptr);
  ASSERT_NE(takenByTransform, nullptr);
  EXPECT_EQ(takenByTransform->digits(), firstKey()->digits()) << "a running transform keeps its key";
  keys.withdrawKey();
  EXPECT_FALSE(keys.hasKey()) << "withdrawing twice changes nothing";

  // The store keeps the withdrawn digits, unused, until a new key replaces them.
  takenByTransform.reset();
  // The store is the only owner left here, so withdrawing hides the key without freeing it.
  EXPECT_FALSE(withdrawnDigits.expired());
  keys.takeKey(secondKey());
  EXPECT_TRUE(keys.hasKey());
  EXPECT_EQ(keys.currentKey(), secondKey());
  // Taking the second key dropped the store's hold on the withdrawn one, which was the last.
  EXPECT_TRUE(withdrawnDigits.expired());
}

} // namespace
} // namespace scrivlet::testing
