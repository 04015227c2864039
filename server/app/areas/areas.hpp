// The operations on roles, projects, tags and a tag's items, goals and dreams (ambitions) and week reviews.
// Writes take "changes": each field sent or not; a field not sent keeps its stored value on an update and its
// default on a create. The inner optional of a nullable field is a value sent as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/error.hpp"
#include "app/tasks/tasks.hpp"
#include "store/areas.hpp"
#include "store/store.hpp"

namespace orbela::app {

struct RoleChanges {
  std::optional<std::string> name;
  std::optional<std::string> iconName;  // "" for the default icon
  std::optional<std::string> color;     // "" for the default colour
  std::optional<std::optional<std::string>> description;
};

struct ProjectChanges {
  std::optional<std::string> name;
  std::optional<std::optional<std::string>> description;
  std::optional<std::vector<std::string>> roleIds;
  std::optional<bool> isPaused;
  std::optional<std::string> startedAt;  // a new project starts on the caller's today
  std::optional<std::optional<std::string>> completedAt;
};

struct TagChanges {
  std::optional<std::string> name;
  std::optional<std::optional<std::int64_t>> kind;
};

struct AmbitionChanges {
  std::optional<std::string> title;  // "" for an untitled one
  std::optional<std::int64_t> stage;
  std::optional<std::optional<std::string>> description;
  std::optional<std::optional<std::string>> deadline;
  std::optional<std::optional<std::string>> outcome;
  std::optional<std::optional<std::string>> obstacle;
  std::optional<std::optional<std::string>> plan;
  std::optional<std::optional<std::string>> lifeRoleId;
};

struct ReviewChanges {
  std::optional<std::string> text;
  std::optional<std::string> roleRatings;  // a JSON array as text
};

// A tag's live tasks in creation order, each with the bindings the role lists give it, and its live notes.
struct TagItemList {
  TaskList tasks;
  std::vector<store::Note> notes;
};

class AreaOperations {
 public:
  explicit AreaOperations(store::Store& store) : store_(store) {}

  // All roles, or with a week's Monday those that existed in that week.
  Result<std::vector<store::Role>> list_roles(const Caller& caller, std::optional<domain::Date> active_in_week) const;
  Result<store::Role> create_role(const Caller& caller, const RoleChanges& changes) const;
  Result<store::Role> update_role(const Caller& caller, const std::string& id, const RoleChanges& changes) const;
  Result<void> delete_role(const Caller& caller, const std::string& id) const;

  Result<std::vector<store::Project>> list_projects(const Caller& caller) const;
  Result<store::Project> create_project(const Caller& caller, const ProjectChanges& changes) const;
  Result<store::Project> update_project(const Caller& caller, const std::string& id,
                                        const ProjectChanges& changes) const;
  Result<void> reorder_projects(const Caller& caller, const std::vector<std::string>& ids) const;
  Result<void> delete_project(const Caller& caller, const std::string& id) const;

  Result<std::vector<store::Tag>> list_tags(const Caller& caller) const;
  Result<store::Tag> create_tag(const Caller& caller, const TagChanges& changes) const;
  Result<store::Tag> update_tag(const Caller& caller, const std::string& id, const TagChanges& changes) const;
  Result<void> delete_tag(const Caller& caller, const std::string& id) const;
  Result<TagItemList> tag_items(const Caller& caller, const std::string& id) const;

  Result<std::vector<store::Ambition>> list_ambitions(const Caller& caller) const;
  Result<store::Ambition> create_ambition(const Caller& caller, const AmbitionChanges& changes) const;
  Result<store::Ambition> update_ambition(const Caller& caller, const std::string& id,
                                          const AmbitionChanges& changes) const;
  Result<void> delete_ambition(const Caller& caller, const std::string& id) const;

  Result<std::vector<store::Review>> list_reviews(const Caller& caller) const;
  // A week without a saved review has an empty one.
  Result<store::Review> find_review(const Caller& caller, domain::Date monday) const;
  Result<store::Review> save_review(const Caller& caller, domain::Date monday, const ReviewChanges& changes) const;

 private:
  store::Store& store_;
};

}  // namespace orbela::app
