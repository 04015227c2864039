// The repository of the trash, onboarding, assistant keys and feedback.
// Every method takes the signed-in user's id and touches only that user's records.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/date.hpp"
#include "domain/error.hpp"
#include "domain/onboarding.hpp"
#include "domain/trash.hpp"
#include "store/store.hpp"

namespace orbela::store {

struct TrashItem {
  std::string kind;  // "task", "note", ...
  std::string id;    // the deleted record's id, as clients know it
  std::string title;
  std::string deleted_at;
};

// What the onboarding request created (ids as clients know them) and the account's new onboardedAt.
struct OnboardingDone {
  std::string onboarded_at;
  std::vector<std::string> role_ids;  // in the order of the request's roles, repeated names merged
  std::vector<std::string> task_ids;
  std::vector<std::string> tag_ids;
  std::vector<std::string> ambition_ids;
};

struct ApiKey {
  std::string id;
  std::string name;
  std::string prefix;
  std::string created_at;
  std::optional<std::string> last_used_at;
};

// The owner of a key presented by an assistant.
struct ApiKeyUse {
  std::int64_t user_id = 0;
  std::string key_id;
};

class AccountDataRepository {
 public:
  virtual ~AccountDataRepository() = default;

  // Trash items, newest first.
  virtual Result<std::vector<TrashItem>> list_trash(std::int64_t user_id) = 0;
  // Brings back everything the item's delete moved. not_found when the user has no such item; conflict when a
  // live role, project or tag now holds the name of one of them (nothing changes then).
  virtual Result<void> restore(std::int64_t user_id, domain::TrashKind kind, const std::string& id) = 0;
  // Deletes the item and everything its delete moved, for good.
  virtual Result<void> purge(std::int64_t user_id, domain::TrashKind kind, const std::string& id) = 0;
  virtual Result<void> empty_trash(std::int64_t user_id) = 0;

  // Checks the request against the user's records and creates everything in one transaction, then sets the
  // account's onboardedAt (kept when already set). A request the user's records refuse (a name taken twice...)
  // is invalid naming its field, and nothing is written.
  virtual Result<OnboardingDone> onboard(std::int64_t user_id, const domain::OnboardingRequest& request,
                                         domain::Date today, int seconds_of_day) = 0;

  // Assistant keys. Only the hash of a key is stored, with its first characters for display.
  virtual Result<std::vector<ApiKey>> list_api_keys(std::int64_t user_id) = 0;
  virtual Result<ApiKey> create_api_key(std::int64_t user_id, const std::string& name, const std::string& prefix,
                                        const std::string& key_hash) = 0;
  // not_found when the user has no key of that id.
  virtual Result<void> delete_api_key(std::int64_t user_id, std::int64_t id) = 0;
  // The key with that hash, whose lastUsedAt becomes now; not_found for an unknown (or revoked) key.
  virtual Result<ApiKeyUse> use_api_key(const std::string& key_hash) = 0;

  virtual Result<void> add_feedback(std::int64_t user_id, const std::string& message) = 0;
};

}  // namespace orbela::store
