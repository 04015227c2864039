// The repository of roles, projects, tags and a tag's items, goals and dreams (ambitions), week reviews.
// Every method takes the signed-in user's id and touches only that user's records.
//
// Ids are the records' INTEGER keys written as text; an id that is not a number, or names a record of another
// user or one in the trash, is not_found. Names of live roles, projects and tags are unique per user by their
// name key: taking a name another live record holds is a conflict. Links to a role or tag in the trash stay
// stored and are left out of what these methods return. Deleting moves the record, with what goes with it,
// into the trash (one trash row, its id set on every record that moves). A write that names, in a field, a role
// the user does not have is invalid naming that field ("roleIds[1]").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/records.hpp"
#include "domain/task.hpp"
#include "store/notes.hpp"
#include "store/store.hpp"

namespace orbela::store {

struct Project {
  std::string id;
  std::string name;
  std::optional<std::string> description;
  std::vector<std::string> role_ids;  // live roles, in the order given
  bool is_paused = false;
  std::string started_at;  // date key
  std::optional<std::string> completed_at;
  double sort_order = 0;
};

struct Role {
  std::string id;
  std::string name;
  std::string icon_name;
  std::string color;
  std::optional<std::string> description;
  std::string created_on;          // the user's date of creation
  std::vector<Project> projects;  // its live projects, by sort_order
};

struct Tag {
  std::string id;
  std::string name;
  int kind = 0;
  std::int64_t task_count = 0;  // live tasks carrying it
  std::int64_t note_count = 0;  // live notes carrying it
};

struct Ambition {
  std::string id;
  std::string title;
  std::optional<std::string> description;
  int stage = domain::kStageActive;
  std::optional<std::string> deadline;
  std::optional<std::string> outcome;
  std::optional<std::string> obstacle;
  std::optional<std::string> plan;
  std::optional<std::string> life_role_id;  // null while that role is in the trash
  std::string created_at;
  std::optional<std::string> completed_at;
};

struct Review {
  std::string week_key;
  std::string text;
  std::string role_ratings = "[]";  // JSON array text, kept as sent
};

struct TagItems {
  std::vector<domain::Task> tasks;  // live tasks in creation order, with all stored bindings and rules
  std::vector<Note> notes;          // live notes, newest first
};

class AreaRepository {
 public:
  virtual ~AreaRepository() = default;

  // Roles, in creation order; with created_by (a date key), only those created on or before that date.
  virtual Result<std::vector<Role>> list_roles(std::int64_t user_id, const std::optional<std::string>& created_by) = 0;
  virtual Result<Role> find_role(std::int64_t user_id, const std::string& id) = 0;
  virtual Result<Role> create_role(std::int64_t user_id, const domain::CheckedRole& role, const std::string& created_on,
                                   const std::string& now) = 0;
  virtual Result<Role> update_role(std::int64_t user_id, const std::string& id, const domain::CheckedRole& role,
                                   const std::string& now) = 0;
  // Moves the role to the trash with the tasks and projects whose only live role it is, its ambitions, and
  // those projects' tasks and notes.
  virtual Result<void> delete_role(std::int64_t user_id, const std::string& id, const std::string& now) = 0;

  // Projects, by sortOrder then creation. A new project goes after every other one.
  virtual Result<std::vector<Project>> list_projects(std::int64_t user_id) = 0;
  virtual Result<Project> find_project(std::int64_t user_id, const std::string& id) = 0;
  virtual Result<Project> create_project(std::int64_t user_id, const domain::CheckedProject& project,
                                         const std::string& now) = 0;
  virtual Result<Project> update_project(std::int64_t user_id, const std::string& id,
                                         const domain::CheckedProject& project, const std::string& now) = 0;
  // The projects named take the order given (see domain::reorderProjects).
  virtual Result<void> reorder_projects(std::int64_t user_id, const std::vector<std::string>& ids,
                                        const std::string& now) = 0;
  // Moves the project to the trash with its tasks and notes.
  virtual Result<void> delete_project(std::int64_t user_id, const std::string& id, const std::string& now) = 0;

  // Tags, in creation order, with their counts.
  virtual Result<std::vector<Tag>> list_tags(std::int64_t user_id) = 0;
  virtual Result<Tag> create_tag(std::int64_t user_id, const domain::CheckedTag& tag, const std::string& now) = 0;
  virtual Result<Tag> update_tag(std::int64_t user_id, const std::string& id, const domain::CheckedTag& tag,
                                 const std::string& now) = 0;
  virtual Result<Tag> find_tag(std::int64_t user_id, const std::string& id) = 0;
  // Moves the tag alone to the trash; its links stay, hidden until it comes back.
  virtual Result<void> delete_tag(std::int64_t user_id, const std::string& id, const std::string& now) = 0;
  virtual Result<TagItems> tag_items(std::int64_t user_id, const std::string& id) = 0;

  // Goals and dreams, in creation order. completed_at follows domain::ambitionCompletedAt with `now`.
  virtual Result<std::vector<Ambition>> list_ambitions(std::int64_t user_id) = 0;
  virtual Result<Ambition> find_ambition(std::int64_t user_id, const std::string& id) = 0;
  virtual Result<Ambition> create_ambition(std::int64_t user_id, const domain::AmbitionFields& fields,
                                           const std::string& now) = 0;
  virtual Result<Ambition> update_ambition(std::int64_t user_id, const std::string& id,
                                           const domain::AmbitionFields& fields, const std::string& now) = 0;
  virtual Result<void> delete_ambition(std::int64_t user_id, const std::string& id, const std::string& now) = 0;

  // Week reviews: the stored ones newest week first; one week's, or nothing when none was saved.
  virtual Result<std::vector<Review>> list_reviews(std::int64_t user_id) = 0;
  virtual Result<std::optional<Review>> find_review(std::int64_t user_id, const std::string& week_key) = 0;
  virtual Result<Review> save_review(std::int64_t user_id, const Review& review, const std::string& now) = 0;
};

}  // namespace orbela::store
