// Assistant keys as the assistant endpoint will use them: found by the hash of the presented key, scoped to
// their owner, marked with the time of their last use.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <unistd.h>

#include "store/api_keys.hpp"
#include "store/sqlite/open.hpp"

namespace orbela::store {
namespace {

// Gives each test a new store in a directory of its own, so accounts and keys from one test cannot
// show up in another.
class ApiKeyStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number and the process id together keep test processes running at the same time
    // out of each other's directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("orbela-keys-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    auto opened = open_sqlite_store((dir_ / "test.db").string());
    ASSERT_TRUE(opened) << opened.error();
    store_ = std::move(*opened);
  }
  void TearDown() override {
    // The store goes first, so that the database is closed before its files are deleted.
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::int64_t account(const std::string& name) {
    return store_->create_account(NewAccount{name, name, std::nullopt, std::nullopt}).value().id;
  }

  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
};

// Both times share one fixed-width UTC form, in which alphabetical order is also time order.
constexpr const char* kMade = "2026-03-01T08:00:00Z";
constexpr const char* kUsed = "2026-03-02T09:30:00Z";

TEST_F(ApiKeyStore, AKeyIsFoundByItsHashAndRecordsItsUse) {
  auto& keys = store_->api_keys();
  const auto ann = account("ann");
  const auto bob = account("bob");
  auto key = keys.create_api_key(ann, "Claude", "orb_abcdefgh", "hash-of-ann", kMade).value();
  keys.create_api_key(bob, "Codex", "orb_12345678", "hash-of-bob", kMade).value();
  EXPECT_FALSE(keys.list_api_keys(ann).value().at(0).last_used_at);

  // The lookup passes no user id: the hash alone has to lead to the owner and the key.
  auto use = keys.use_api_key("hash-of-ann", kUsed);
  ASSERT_TRUE(use);
  EXPECT_EQ(use->user_id, ann);
  EXPECT_EQ(use->key_id, key.id);
  auto listed = keys.list_api_keys(ann).value();
  ASSERT_EQ(listed.size(), 1u) << "Bob's key is not Ann's";
  ASSERT_TRUE(listed[0].last_used_at);
  EXPECT_TRUE(listed[0].last_used_at->ends_with("Z"));
  EXPECT_EQ(*listed[0].last_used_at, kUsed);
  EXPECT_EQ(listed[0].created_at, kMade);
  EXPECT_FALSE(keys.list_api_keys(bob).value().at(0).last_used_at) << "using Ann's key marks only hers";

  EXPECT_EQ(keys.use_api_key("no-such-hash", kUsed).error().kind, StoreError::Kind::not_found);
  // Bob cannot revoke Ann's key; once she does, it opens nothing.
  EXPECT_EQ(keys.delete_api_key(bob, std::stoll(key.id)).error().kind, StoreError::Kind::not_found);
  // This also shows that the refused attempt above left the key in place.
  ASSERT_TRUE(keys.delete_api_key(ann, std::stoll(key.id)));
  EXPECT_EQ(keys.use_api_key("hash-of-ann", kUsed).error().kind, StoreError::Kind::not_found);
}

// The expiry moment itself is already too late: with expiry at 09:30:00, use at 09:29:59 succeeds
// and use at 09:30:00 is refused.
TEST_F(ApiKeyStore, AKeyIsRefusedFromItsExpiryOn) {
  auto& keys = store_->api_keys();
  const auto ann = account("ann");
  auto key = keys.create_api_key(ann, "Brief", "orb_brief", "hash-of-brief", kMade, "2026-03-02T09:30:00Z").value();
  EXPECT_EQ(key.expires_at, "2026-03-02T09:30:00Z");
  EXPECT_TRUE(keys.use_api_key("hash-of-brief", "2026-03-02T09:29:59Z"));
  // kUsed equals the expiry to the second, so the first round tests the boundary and the second a
  // time well past it.
  for (const char* later : {kUsed, "2026-03-03T00:00:00Z"}) {
    auto refused = keys.use_api_key("hash-of-brief", later);
    ASSERT_FALSE(refused) << later;
    EXPECT_EQ(refused.error().kind, StoreError::Kind::not_found);
  }
  // An expired key stops working but stays in its owner's list.
  EXPECT_EQ(keys.list_api_keys(ann).value().at(0).expires_at, "2026-03-02T09:30:00Z");
}

// A rotated refresh token presented again: the same replacement within the grace after the rotation, a reuse
// (the chain ends) after it or with another replacement.
TEST_F(ApiKeyStore, ARotatedRefreshTokenHasABriefGraceForItsOwnReplacement) {
  const auto ann = account("ann");
  constexpr std::int64_t t0 = 1'800'000'000;
  // Starts a chain whose first token, such as a-0, has already been exchanged for a-1 at t0.
  auto chain = [&](const std::string& id) {
    ASSERT_TRUE(store_->add_refresh_token({ann, id, id + "-0", t0, t0 + 86400}));
    ASSERT_EQ(store_->rotate_refresh_token(id + "-0", {0, "", id + "-1", t0, t0 + 86400}, t0)->outcome,
              RotateOutcome::rotated);
  };
  // Presents the used first token once more, at a chosen time and with a chosen replacement.
  auto again = [&](const std::string& id, const std::string& replacement, std::int64_t at) {
    return store_->rotate_refresh_token(id + "-0", {0, "", replacement, at, at + 86400}, at)->outcome;
  };
  chain("a");
  // The last second of the grace still counts, and the answer is the same as for the first
  // rotation.
  EXPECT_EQ(again("a", "a-1", t0 + kRenewalGrace), RotateOutcome::rotated);
  // a-1 can still be rotated, so the repeated request neither used it up nor ended the chain.
  EXPECT_EQ(store_->rotate_refresh_token("a-1", {0, "", "a-2", t0, t0 + 86400}, t0 + 1)->outcome,
            RotateOutcome::rotated) << "the grace stored no second token";
  chain("b");
  // One second past the grace, even the right replacement counts as reuse.
  EXPECT_EQ(again("b", "b-1", t0 + kRenewalGrace + 1), RotateOutcome::reused);
  // b-1 was never presented before, yet it is revoked: the reuse of b-0 ended the whole chain.
  EXPECT_EQ(store_->rotate_refresh_token("b-1", {0, "", "b-2", t0, t0 + 86400}, t0 + 12)->outcome,
            RotateOutcome::revoked);
  chain("c");
  // Well inside the grace, at one second, a different replacement is enough to count as reuse.
  EXPECT_EQ(again("c", "somebody-else", t0 + 1), RotateOutcome::reused);
}

}  // namespace
}  // namespace orbela::store
