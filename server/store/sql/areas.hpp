// The AreaRepository of both databases, with the small helpers its source files (one per family of records) have
// in common. Writes run behind the account's write (Db::write(account, …)), which keeps the checks before a write
// (a name not taken, a role of the user, the live records a delete takes along) true until it commits; the
// live-name unique indexes stay the last word: a write that still meets one is a conflict.
#pragma once

#include <cstdint>
#include <memory>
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

// Whether `id` names a role of the user, live or in the trash (links to a role in the trash are kept).
bool is_users_role(Tx& tx, std::int64_t user_id, std::string_view id);
// Invalid naming `field` when `id` is not a role of the user.
Result<void> check_role_id(Tx& tx, std::int64_t user_id, const std::optional<std::string>& id,
                           const std::string& field);
// The first id of the list that does not name a role of the user, as invalid naming `field[i]`.
Result<void> check_role_ids(Tx& tx, std::int64_t user_id, const std::vector<std::string>& ids, std::string_view field);

// Whether a live record of `table` ("roles", "projects" or "tags") other than `except_id` holds the name key.
bool name_taken(Tx& tx, std::string_view table, std::int64_t user_id, const std::string& name_key,
                std::optional<std::int64_t> except_id);

// Inserts the trash row of a deleted record and returns its id.
std::int64_t insert_trash(Tx& tx, std::int64_t user_id, std::string_view kind, const std::string& record_id,
                          const std::string& title, const std::string& now);

// The name of the user's live record `key` of `table` ("roles", "projects" or "tags"), if there is one.
std::optional<std::string> live_name(Tx& tx, std::string_view table, std::int64_t user_id, std::int64_t key);

// Moves the user's live records of `table` ("tasks", "projects", "ambitions" or "notes") named by `ids` into the
// trash row `trash_id`, beside the record whose delete took them along.
void trash_along(Tx& tx, std::string_view table, std::int64_t user_id, std::int64_t trash_id,
                 const std::vector<std::string>& ids);

// The user's live projects (all, or the one with `only_id`), by sortOrder then creation, with their live roles.
std::vector<Project> load_projects(Tx& tx, std::int64_t user_id, std::optional<std::int64_t> only_id = {});

}  // namespace areas

std::unique_ptr<store::AreaRepository> make_area_repository(Db& db);

class AreaRepository final : public store::AreaRepository {
 public:
  explicit AreaRepository(Db& db) : db_(db) {}

  Result<std::vector<Role>> list_roles(std::int64_t user_id, const std::optional<std::string>& created_by) override;
  Result<Role> find_role(std::int64_t user_id, const std::string& id) override;
  Result<Role> create_role(std::int64_t user_id, const domain::CheckedRole& role, const std::string& created_on,
                           const std::string& now) override;
  Result<Role> update_role(std::int64_t user_id, const std::string& id, const domain::CheckedRole& role,
                           const std::string& now) override;
  Result<void> delete_role(std::int64_t user_id, const std::string& id, const std::string& now) override;

  Result<std::vector<Tag>> list_tags(std::int64_t user_id) override;
  Result<Tag> create_tag(std::int64_t user_id, const domain::CheckedTag& tag, const std::string& now) override;
  Result<Tag> update_tag(std::int64_t user_id, const std::string& id, const domain::CheckedTag& tag,
                         const std::string& now) override;
  Result<Tag> find_tag(std::int64_t user_id, const std::string& id) override;
  Result<void> delete_tag(std::int64_t user_id, const std::string& id, const std::string& now) override;
  Result<TagItems> tag_items(std::int64_t user_id, const std::string& id) override;

  Result<std::vector<Project>> list_projects(std::int64_t user_id) override;
  Result<Project> find_project(std::int64_t user_id, const std::string& id) override;
  Result<Project> create_project(std::int64_t user_id, const domain::CheckedProject& project,
                                 const std::string& now) override;
  Result<Project> update_project(std::int64_t user_id, const std::string& id, const domain::CheckedProject& project,
                                 const std::string& now) override;
  Result<void> reorder_projects(std::int64_t user_id, const std::vector<std::string>& ids,
                                const std::string& now) override;
  Result<void> delete_project(std::int64_t user_id, const std::string& id, const std::string& now) override;

  Result<std::vector<Ambition>> list_ambitions(std::int64_t user_id) override;
  Result<Ambition> find_ambition(std::int64_t user_id, const std::string& id) override;
  Result<Ambition> create_ambition(std::int64_t user_id, const domain::AmbitionFields& fields,
                                   const std::string& now) override;
  Result<Ambition> update_ambition(std::int64_t user_id, const std::string& id, const domain::AmbitionFields& fields,
                                   const std::string& now) override;
  Result<void> delete_ambition(std::int64_t user_id, const std::string& id, const std::string& now) override;

  Result<std::vector<Review>> list_reviews(std::int64_t user_id) override;
  Result<std::optional<Review>> find_review(std::int64_t user_id, const std::string& week_key) override;
  Result<Review> save_review(std::int64_t user_id, const Review& review, const std::string& now) override;

 private:
  Db& db_;
};

}  // namespace orbela::store::sql
