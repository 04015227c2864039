/*
 * Lists, creates, changes and deletes an account's roles, projects, tags, goals and week reviews.
 * Change requests carry optional fields: a create lays them over defaults, an update over the
 * stored record, and the rules then check the complete result. A failed lookup or check returns
 * before the record is written. Listing a tag's items does more than read, since it first makes
 * the reminder tasks that are due.
 */
#include "app/areas/areas.hpp"

#include <algorithm>
#include <iterator>

#include "domain/records.hpp"
#include "domain/text.hpp"

namespace orbela::app {

namespace {

// Overwrites the field with a sent value and leaves it alone when nothing was sent. Both arguments
// must agree on T, so a field that is itself optional needs a change that is optional twice: an
// outer value holding nullopt clears the field, an empty outer one keeps it.
template <typename T>
void apply(const std::optional<T>& sent, T& field) {
  if (sent) field = *sent;
}

// The fields passed in are the base of the merge: defaults for a create, stored values for an
// update. The result is not yet checked, so callers run it through validateRole before saving. The
// project and ambition versions below work the same way.
domain::RoleFields role_fields(domain::RoleFields f, const RoleChanges& c) {
  apply(c.name, f.name);
  apply(c.iconName, f.iconName);
  apply(c.color, f.color);
  apply(c.description, f.description);
  return f;
}

domain::ProjectFields project_fields(domain::ProjectFields f, const ProjectChanges& c) {
  apply(c.name, f.name);
  apply(c.description, f.description);
  apply(c.roleIds, f.roleIds);
  apply(c.isPaused, f.isPaused);
  apply(c.startedAt, f.startedAt);
  apply(c.completedAt, f.completedAt);
  return f;
}

domain::AmbitionFields ambition_fields(domain::AmbitionFields f, const AmbitionChanges& c) {
  apply(c.title, f.title);
  apply(c.stage, f.stage);
  apply(c.description, f.description);
  apply(c.deadline, f.deadline);
  apply(c.outcome, f.outcome);
  apply(c.obstacle, f.obstacle);
  apply(c.plan, f.plan);
  apply(c.lifeRoleId, f.lifeRoleId);
  return f;
}

// The tag's tasks in creation order, each with the bindings the role lists give it: an open task its stored
// bindings and the occurrences of its rules around today, a closed one its stored bindings.
std::vector<domain::ListedTask> listed_by_creation(const std::vector<domain::Task>& tasks, domain::Date today) {
  auto open = domain::roleList(tasks, std::nullopt, domain::RoleListKind::Open, today, {}).goals;
  auto closed = domain::roleList(tasks, std::nullopt, domain::RoleListKind::Closed, today, {}).goals;
  std::vector<domain::ListedTask> all;
  all.reserve(open.size() + closed.size());
  // Moved, not copied, as neither list is read again after this.
  std::move(open.begin(), open.end(), std::back_inserter(all));
  std::move(closed.begin(), closed.end(), std::back_inserter(all));
  // The closed tasks were appended behind the open ones, so a sort on `task` is needed to mix the
  // two into one sequence.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.task < b.task; });
  return all;
}

// What a week without a saved review looks like: keyed by its Monday, with an empty JSON array for
// the ratings.
store::Review empty_review(domain::Date monday) { return store::Review{monday.key(), "", "[]"}; }

}  // namespace

// ---- Roles ----

Result<std::vector<store::Role>> AreaOperations::list_roles(const Caller& caller,
                                                            std::optional<domain::Date> active_in_week) const {
  std::optional<std::string> created_by;
  // The week is reduced to one date, its Sunday, which the store takes as the bound on creation.
  // Without a week no bound is passed.
  if (active_in_week) created_by = domain::sundayOf(*active_in_week).key();
  return lift(store_.areas().list_roles(caller.user_id, created_by));
}

Result<store::Role> AreaOperations::create_role(const Caller& caller, const RoleChanges& changes) const {
  auto role = domain::validateRole(role_fields(domain::RoleFields{}, changes));
  if (!role) return fail(role.error());
  // The caller's own date goes along with the time stamp, because around midnight the caller's
  // calendar day can differ from the day elsewhere.
  return lift(store_.areas().create_role(caller.user_id, *role, caller.today.key(), stamp(caller)));
}

Result<store::Role> AreaOperations::update_role(const Caller& caller, const std::string& id,
                                                const RoleChanges& changes) const {
  auto current = store_.areas().find_role(caller.user_id, id);
  if (!current) return fail(current.error());
  // With the stored values as the base, a request that sends only a colour is checked together
  // with the stored name and does not fail for lack of one.
  auto role = domain::validateRole(role_fields(
      domain::RoleFields{current->name, current->icon_name, current->color, current->description}, changes));
  if (!role) return fail(role.error());
  return lift(store_.areas().update_role(caller.user_id, id, *role, stamp(caller)));
}

Result<void> AreaOperations::delete_role(const Caller& caller, const std::string& id) const {
  return lift(store_.areas().delete_role(caller.user_id, id, stamp(caller)));
}

// ---- Projects ----

Result<std::vector<store::Project>> AreaOperations::list_projects(const Caller& caller) const {
  return lift(store_.areas().list_projects(caller.user_id));
}

Result<store::Project> AreaOperations::create_project(const Caller& caller, const ProjectChanges& changes) const {
  domain::ProjectFields fresh;
  // Set before the merge, so that it serves as the default: a startedAt in the request replaces
  // it, otherwise the project starts on the caller's today.
  fresh.startedAt = caller.today.key();
  auto project = domain::validateProject(project_fields(std::move(fresh), changes));
  if (!project) return fail(project.error());
  return lift(store_.areas().create_project(caller.user_id, *project, stamp(caller)));
}

Result<store::Project> AreaOperations::update_project(const Caller& caller, const std::string& id,
                                                      const ProjectChanges& changes) const {
  auto c = store_.areas().find_project(caller.user_id, id);
  if (!c) return fail(c.error());
  // Filled by position, so the order must follow the fields of ProjectFields. A new field there
  // has to be added here as well, or an update would start from its default instead of the stored
  // value.
  domain::ProjectFields current{c->name, c->description, c->role_ids, c->is_paused, c->started_at, c->completed_at};
  auto project = domain::validateProject(project_fields(std::move(current), changes));
  if (!project) return fail(project.error());
  return lift(store_.areas().update_project(caller.user_id, id, *project, stamp(caller)));
}

Result<void> AreaOperations::reorder_projects(const Caller& caller, const std::vector<std::string>& ids) const {
  return lift(store_.areas().reorder_projects(caller.user_id, ids, stamp(caller)));
}

Result<void> AreaOperations::delete_project(const Caller& caller, const std::string& id) const {
  return lift(store_.areas().delete_project(caller.user_id, id, stamp(caller)));
}

// ---- Tags ----

Result<std::vector<store::Tag>> AreaOperations::list_tags(const Caller& caller) const {
  return lift(store_.areas().list_tags(caller.user_id));
}

Result<store::Tag> AreaOperations::create_tag(const Caller& caller, const TagChanges& changes) const {
  // The kind is optional twice. For a new tag, a kind not sent and one sent as nullopt come to the
  // same: validateTag gets nullopt and decides.
  auto tag = domain::validateTag(changes.name.value_or(""), changes.kind.value_or(std::nullopt));
  if (!tag) return fail(tag.error());
  return lift(store_.areas().create_tag(caller.user_id, *tag, stamp(caller)));
}

Result<store::Tag> AreaOperations::update_tag(const Caller& caller, const std::string& id,
                                              const TagChanges& changes) const {
  auto current = store_.areas().find_tag(caller.user_id, id);
  if (!current) return fail(current.error());
  // For an update the two cases differ: a kind not sent keeps the stored one, while one sent as
  // nullopt still reaches validateTag as nullopt.
  auto tag = domain::validateTag(changes.name.value_or(current->name),
                                 changes.kind.value_or(std::optional<std::int64_t>(current->kind)));
  if (!tag) return fail(tag.error());
  return lift(store_.areas().update_tag(caller.user_id, id, *tag, stamp(caller)));
}

Result<void> AreaOperations::delete_tag(const Caller& caller, const std::string& id) const {
  return lift(store_.areas().delete_tag(caller.user_id, id, stamp(caller)));
}

Result<TagItemList> AreaOperations::tag_items(const Caller& caller, const std::string& id) const {
  // Must come before the read below, so that reminder tasks due by now are part of the list. If
  // making them fails, the call fails too and does not return a list that lacks them.
  if (auto made = make_due_reminder_tasks(store_, caller); !made) return fail(made.error());
  auto items = store_.areas().tag_items(caller.user_id, id);
  if (!items) return fail(items.error());
  TagItemList out{TaskList{std::move(items->tasks), {}}, std::move(items->notes)};
  // Built only after the tasks have moved into the result, and from that copy, since the list they
  // came from may no longer be used.
  out.tasks.listed = listed_by_creation(out.tasks.tasks, caller.today);
  return out;
}

// ---- Goals and dreams ----

Result<std::vector<store::Ambition>> AreaOperations::list_ambitions(const Caller& caller) const {
  return lift(store_.areas().list_ambitions(caller.user_id));
}

Result<store::Ambition> AreaOperations::create_ambition(const Caller& caller, const AmbitionChanges& changes) const {
  auto fields = domain::validateAmbition(ambition_fields(domain::AmbitionFields{}, changes));
  if (!fields) return fail(fields.error());
  return lift(store_.areas().create_ambition(caller.user_id, *fields, stamp(caller)));
}

Result<store::Ambition> AreaOperations::update_ambition(const Caller& caller, const std::string& id,
                                                        const AmbitionChanges& changes) const {
  auto a = store_.areas().find_ambition(caller.user_id, id);
  if (!a) return fail(a.error());
  // Also filled by position. Here the description comes before the stage, unlike the order of the
  // merge in ambition_fields, so the two lists cannot be copied from each other.
  auto fields = domain::validateAmbition(ambition_fields(
      domain::AmbitionFields{a->title, a->description, a->stage, a->deadline, a->outcome, a->obstacle, a->plan,
                             a->life_role_id},
      changes));
  if (!fields) return fail(fields.error());
  return lift(store_.areas().update_ambition(caller.user_id, id, *fields, stamp(caller)));
}

Result<void> AreaOperations::delete_ambition(const Caller& caller, const std::string& id) const {
  return lift(store_.areas().delete_ambition(caller.user_id, id, stamp(caller)));
}

// ---- Week reviews ----

Result<std::vector<store::Review>> AreaOperations::list_reviews(const Caller& caller) const {
  return lift(store_.areas().list_reviews(caller.user_id));
}

Result<store::Review> AreaOperations::find_review(const Caller& caller, domain::Date monday) const {
  // The date is used as given and not moved to the start of its week, so callers must pass a
  // Monday to meet the key a review is saved under.
  auto found = store_.areas().find_review(caller.user_id, monday.key());
  if (!found) return fail(found.error());
  // A successful lookup can still hold nothing, which means no review is saved for the week. The
  // caller then gets an empty one, and nothing is written.
  return found->value_or(empty_review(monday));
}

Result<store::Review> AreaOperations::save_review(const Caller& caller, domain::Date monday,
                                                  const ReviewChanges& changes) const {
  // Starts from the saved review or an empty one. A request with only a text therefore keeps the
  // stored ratings, and the first save of a week needs no create of its own.
  auto review = find_review(caller, monday);
  if (!review) return review;
  if (changes.text) {
    auto text = domain::validateReviewText(*changes.text);
    if (!text) return fail(text.error());
    review->text = std::move(*text);
  }
  if (changes.roleRatings) {
    // The ratings are handled as text and not parsed here. This check and the one on the text both
    // run before the save, so one refused field leaves the stored review as it was.
    if (changes.roleRatings->size() > domain::kMaxMarkdown) {
      return fail(Error::invalid("roleRatings", "roleRatings must be at most 100000 characters of JSON."));
    }
    review->role_ratings = *changes.roleRatings;
  }
  // Text and ratings are written together as one review, including the part the request did not
  // send.
  return lift(store_.areas().save_review(caller.user_id, *review, stamp(caller)));
}

}  // namespace orbela::app
