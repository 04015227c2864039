// The AreaRepository of both databases, with the small helpers its source files (one per family of records) have
// in common. Writes run behind the account's write (Db::write(account, …)), which keeps the checks before a write
// (a name not taken, a role of the user, the live records a delete takes along) true until it commits; the
// live-name unique indexes stay the last word: a write that still meets one is a conflict.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/record_id.hpp"
#include "store/areas.hpp"
#include "store/sql/db.hpp"

namespace orbela::store::sql {

namespace areas {

using domain::parseRecordId;
// The key of an id this repository wrote itself.
inline std::int64_t stored_key(const std::string& id) { return parseRecordId(id).value_or(0); }

// Whether a live record of `table` ("roles", "projects" or "tags") other than `except_id` holds the name key.
bool name_taken(Tx& tx, std::string_view table, std::int64_t user_id, const std::string& name_key,
                std::optional<std::int64_t> except_id);

// Inserts the trash row of a deleted record and returns its id.
std::int64_t insert_trash(Tx& tx, std::int64_t user_id, std::string_view kind, const std::string& record_id,
                          const std::string& title);

// The name of the user's live record `key` of `table` ("roles", "projects" or "tags"), if there is one.
std::optional<std::string> live_name(Tx& tx, std::string_view table, std::int64_t user_id, std::int64_t key);

}  // namespace areas

class AreaRepository {
 public:
  explicit AreaRepository(Db& db) : db_(db) {}

  Result<std::vector<Tag>> list_tags(std::int64_t user_id);
  Result<Tag> create_tag(std::int64_t user_id, const domain::CheckedTag& tag);
  Result<Tag> update_tag(std::int64_t user_id, const std::string& id, const domain::CheckedTag& tag);
  Result<Tag> find_tag(std::int64_t user_id, const std::string& id);
  Result<void> delete_tag(std::int64_t user_id, const std::string& id);

 private:
  Db& db_;
};

}  // namespace orbela::store::sql
