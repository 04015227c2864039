// The SQLite AreaRepository: the shared one of store/sql/areas.hpp, and the items of a tag read here until the
// task loader is shared too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/record_id.hpp"
#include "store/areas.hpp"
#include "store/sqlite/sqlite_db.hpp"
#include "store/sql/areas.hpp"
#include "store/sqlite/sqlite.hpp"

namespace orbela::store::areas_sqlite {

using domain::parseRecordId;
// The key of an id this repository wrote itself.
inline std::int64_t stored_key(const std::string& id) { return parseRecordId(id).value_or(0); }

// Adapts the shared sql::AreaRepository to a SQLite Database. Every override passes its arguments
// on unchanged and hands back the shared result, errors included, except tag_items, which queries
// the connection itself.
class SqliteAreaRepository final : public AreaRepository {
 public:
  // The initialisers run in the order the fields are declared: sql_db_ wraps the database and
  // shared_ is then built on sql_db_. Moving shared_ above sql_db_ would hand it an object not yet
  // constructed.
  explicit SqliteAreaRepository(Database& db) : db_(db), sql_db_(db), shared_(sql_db_) {}

  // An empty created_by and one holding an empty string stay distinct here; neither is turned into
  // the other.
  Result<std::vector<Role>> list_roles(std::int64_t user_id, const std::optional<std::string>& created_by) override {
    return shared_.list_roles(user_id, created_by);
  }
  Result<Role> find_role(std::int64_t user_id, const std::string& id) override {
    return shared_.find_role(user_id, id);
  }
  // The role comes as a domain::CheckedRole and created_on as plain text, and this layer examines
  // neither.
  Result<Role> create_role(std::int64_t user_id, const domain::CheckedRole& role, const std::string& created_on) override {
    return shared_.create_role(user_id, role, created_on);
  }
  Result<Role> update_role(std::int64_t user_id, const std::string& id, const domain::CheckedRole& role) override {
    return shared_.update_role(user_id, id, role);
  }
  Result<void> delete_role(std::int64_t user_id, const std::string& id) override {
    return shared_.delete_role(user_id, id);
  }

  Result<std::vector<Project>> list_projects(std::int64_t user_id) override {
    return shared_.list_projects(user_id);
  }
  // Ids travel as text through the forwarding methods; only tag_items parses one in this class.
  Result<Project> find_project(std::int64_t user_id, const std::string& id) override {
    return shared_.find_project(user_id, id);
  }
  Result<Project> create_project(std::int64_t user_id, const domain::CheckedProject& project) override {
    return shared_.create_project(user_id, project);
  }
  Result<Project> update_project(std::int64_t user_id, const std::string& id, const domain::CheckedProject& project) override {
    return shared_.update_project(user_id, id, project);
  }
  // The ids go on in the order given; duplicates or ids left out are not looked for at this level.
  Result<void> reorder_projects(std::int64_t user_id, const std::vector<std::string>& ids) override {
    return shared_.reorder_projects(user_id, ids);
  }
  Result<void> delete_project(std::int64_t user_id, const std::string& id) override {
    return shared_.delete_project(user_id, id);
  }

  Result<std::vector<Tag>> list_tags(std::int64_t user_id) override { return shared_.list_tags(user_id); }
  Result<Tag> create_tag(std::int64_t user_id, const domain::CheckedTag& tag) override {
    return shared_.create_tag(user_id, tag);
  }
  Result<Tag> update_tag(std::int64_t user_id, const std::string& id, const domain::CheckedTag& tag) override {
    return shared_.update_tag(user_id, id, tag);
  }
  Result<Tag> find_tag(std::int64_t user_id, const std::string& id) override { return shared_.find_tag(user_id, id); }
  Result<void> delete_tag(std::int64_t user_id, const std::string& id) override {
    return shared_.delete_tag(user_id, id);
  }
  // Kept out of the forwarding because it needs task_rows, which works on a SQLite Connection and
  // Statement rather than on sql::Tx.
  Result<TagItems> tag_items(std::int64_t user_id, const std::string& id) override;

  Result<std::vector<Ambition>> list_ambitions(std::int64_t user_id) override {
    return shared_.list_ambitions(user_id);
  }
  Result<Ambition> find_ambition(std::int64_t user_id, const std::string& id) override {
    return shared_.find_ambition(user_id, id);
  }
  // Takes domain::AmbitionFields, where roles, projects and tags take a Checked type.
  Result<Ambition> create_ambition(std::int64_t user_id, const domain::AmbitionFields& fields) override {
    return shared_.create_ambition(user_id, fields);
  }
  Result<Ambition> update_ambition(std::int64_t user_id, const std::string& id, const domain::AmbitionFields& fields) override {
    return shared_.update_ambition(user_id, id, fields);
  }
  Result<void> delete_ambition(std::int64_t user_id, const std::string& id) override {
    return shared_.delete_ambition(user_id, id);
  }

  Result<std::vector<Review>> list_reviews(std::int64_t user_id) override {
    return shared_.list_reviews(user_id);
  }
  // The answer has two layers: test the Result for a failure first, then the optional for a
  // review.
  Result<std::optional<Review>> find_review(std::int64_t user_id, const std::string& week_key) override {
    return shared_.find_review(user_id, week_key);
  }
  // Reviews have no create and update pair; the whole record comes in one call, without a separate
  // id.
  Result<Review> save_review(std::int64_t user_id, const Review& review) override {
    return shared_.save_review(user_id, review);
  }

 private:
  // Borrowed, so the Database must outlive this repository. Used directly only by tag_items.
  Database& db_;
  // The runner that shared_ works through; it refers to the same Database as db_, so both paths
  // see the same data.
  SqliteDb sql_db_;
  sql::AreaRepository shared_;
};

}  // namespace orbela::store::areas_sqlite
