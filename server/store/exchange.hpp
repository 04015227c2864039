// The repository of whole-account reads and writes: the pages an export walks, and an import written in one
// transaction. Every method takes the signed-in user's id and touches only that user's records.
//
// An import names its records by their place in the plan (`ref`: an index into the plan's list of that kind);
// the store gives each a new id as it inserts it and writes every link through those ids.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/reminders.hpp"
#include "domain/task.hpp"
#include "store/areas.hpp"
#include "store/notes.hpp"
#include "store/store.hpp"

namespace orbela::store {

using Ref = std::size_t;

// What the account's trash holds: its items, newest first, and every record in it with the id of its item. Links
// are as stored (to live records and to records in the trash alike).
struct TrashRow {
  std::int64_t id = 0;
  std::string kind, record_id, title, deleted_at;
};
template <typename T>
struct InTrash {
  std::int64_t trash_id = 0;
  T record;
};
struct Trashed {
  std::vector<TrashRow> items;
  std::vector<InTrash<Role>> roles;  // without their projects
  std::vector<InTrash<Project>> projects;
  std::vector<InTrash<Tag>> tags;  // without counts
  std::vector<InTrash<domain::Task>> tasks;
  std::vector<InTrash<Ambition>> ambitions;
  std::vector<InTrash<Note>> notes;
  std::vector<InTrash<domain::Anniversary>> dates;
};

// An item of the trash to write: the record its delete named (its kind and its place in that kind's list) and the
// records that went with it (those whose `trash` is this item's place in ImportPlan::trash).
struct ImportTrash {
  std::string kind;  // "task", "note", "project", "role", "tag", "ambition", "anniversary"
  Ref record = 0;
  std::string title, deleted_at;
};

struct ImportRole {
  std::string name, name_key, icon_name, color;
  std::optional<std::string> description;
  std::string created_on;
  std::optional<Ref> trash;  // the trash item it is in
};

struct ImportProject {
  std::string name, name_key;
  std::optional<std::string> description;
  bool is_paused = false;
  std::string started_at;
  std::optional<std::string> completed_at;
  double sort_order = 0;
  std::vector<Ref> roles;
  std::optional<Ref> trash;  // the trash item it is in
};

struct ImportTag {
  std::string name, name_key;
  int kind = 0;
  std::optional<Ref> trash;  // the trash item it is in
};

struct ImportBinding {
  domain::CalendarBinding binding;  // its id and repeatId are not read
  std::optional<std::size_t> repeat;  // index into the task's repeats
};

struct ImportTask {
  domain::Task task;  // ids and links are not read
  std::vector<Ref> roles;
  std::optional<Ref> life_role;
  std::optional<Ref> project;
  std::vector<Ref> tags;
  std::vector<domain::BindingRepeat> repeats;
  std::vector<ImportBinding> bindings;
  std::optional<Ref> trash;  // the trash item it is in
};

struct ImportAmbition {
  std::string title;
  std::optional<std::string> description;
  int stage = 0;
  std::optional<std::string> deadline, outcome, obstacle, plan;
  std::optional<Ref> life_role;
  std::string created_at;
  std::optional<std::string> completed_at;
  std::optional<Ref> trash;  // the trash item it is in
};

struct ImportNote {
  std::string id;  // a fresh UUID
  std::string text;
  std::optional<Ref> life_role;
  std::optional<Ref> project;
  double sort_order = 0;
  std::string created_at, updated_at;
  std::vector<Ref> tags;
  std::optional<Ref> trash;  // the trash item it is in
};

// A role's new id by its ref, for texts that name roles.
using RoleIdOf = std::function<std::string(Ref)>;

struct ImportReview {
  std::string week_key;
  std::string text;
  // The ratings' JSON text, with the roles it names written through their new ids.
  std::function<std::string(const RoleIdOf&)> role_ratings;
};

struct ImportAnniversary {
  domain::Anniversary date;  // ids and lifeRoleId are not read
  std::optional<Ref> life_role;
  std::optional<Ref> trash;  // the trash item it is in
};

struct ImportPlan {
  std::vector<ImportRole> roles;
  std::vector<ImportProject> projects;
  std::vector<ImportTag> tags;
  std::vector<ImportTask> tasks;
  std::vector<ImportAmbition> ambitions;
  std::vector<ImportNote> notes;
  std::vector<ImportReview> reviews;
  std::vector<ImportAnniversary> anniversaries;
  std::vector<ImportTrash> trash;  // newest first
  std::optional<std::string> onboarded_at;  // set when the account has none
  std::optional<std::string> digest;        // what identifies the imported document (refused when seen before)
};

// What an import added. Live roles, projects and tags whose name a live record of the account already holds are not
// added: their links go to that record.
struct ImportAdded {
  std::size_t trash = 0;  // items; the records in them are not counted with the live ones
  std::size_t roles = 0, projects = 0, tags = 0, tasks = 0, ambitions = 0, notes = 0, reviews = 0, anniversaries = 0;
};

class ExchangeRepository {
 public:
  virtual ~ExchangeRepository() = default;

  // Up to `limit` live tasks with an id above `after` (0: from the first), by id, each with its live links, all
  // its stored bindings (hidden markers included) and rules.
  virtual Result<std::vector<domain::Task>> tasks_after(std::int64_t user_id, std::int64_t after, std::size_t limit) = 0;

  // Everything in the account's trash.
  virtual Result<Trashed> trashed(std::int64_t user_id) = 0;

  // Whether a document with this digest was imported into the account before.
  virtual Result<bool> imported_before(std::int64_t user_id, const std::string& digest) = 0;

  // Writes the whole plan in one transaction: everything or nothing. A digest seen before is a conflict naming
  // "copy" (nothing written); a review of a week the account already reviewed keeps the stored one.
  virtual Result<ImportAdded> import_plan(std::int64_t user_id, const ImportPlan& plan, const std::string& now) = 0;
};

}  // namespace orbela::store
