/*
 * Checks what a caller sends for notes and anniversaries, then hands it to the store under the
 * caller's user id; a failed check returns before the store is touched. Note writes share one
 * helper that turns partial changes into a partial write, so creating and updating follow the same
 * field rules. Listing anniversaries has a write of its own first, for due reminder tasks.
 */
#include "app/notes_dates/notes_dates.hpp"

#include "app/tasks/tasks.hpp"
#include "domain/records.hpp"

namespace orbela::app {

namespace {

// The checked fields of a write; only those sent are written.
Result<store::NoteWrite> note_write(const NoteChanges& c) {
  // The validator takes a whole note, so fields not sent get neutral values just for the check.
  domain::NoteFields f;
  f.text = c.text.value_or("");
  // The outer optional says whether the field was sent, the inner one whether it has a value. Not
  // sent and sent as null look alike from here on.
  f.lifeRoleId = c.lifeRoleId.value_or(std::nullopt);
  f.projectId = c.projectId.value_or(std::nullopt);
  f.sortOrder = c.sortOrder.value_or(0);
  f.tagIds = c.tagIds.value_or(std::vector<std::string>{});
  auto checked = domain::validateNote(std::move(f));
  if (!checked) return fail(checked.error());
  store::NoteWrite w;
  // Each test asks the request, not the checked note, which also holds the fill-in values.
  // Otherwise a change of text alone would also write sort order 0 and an empty tag list.
  if (c.text) w.text = checked->text;
  if (c.lifeRoleId) w.life_role_id = checked->lifeRoleId;
  if (c.projectId) w.project_id = checked->projectId;
  if (c.sortOrder) w.sort_order = checked->sortOrder;
  if (c.tagIds) w.tag_ids = checked->tagIds;
  return w;
}

}  // namespace

Result<std::vector<store::Note>> NoteOperations::list_notes(const Caller& caller) const {
  return lift(store_.notes().list_notes(caller.user_id));
}

Result<store::NoteCreated> NoteOperations::create_note(const Caller& caller, const std::string& id,
                                                       const NoteChanges& changes) const {
  // The id is checked before the fields, so with both wrong the caller hears about the id.
  auto uuid = domain::requireNoteId(id);
  if (!uuid) return fail(uuid.error());
  auto write = note_write(changes);
  if (!write) return fail(write.error());
  return lift(store_.notes().create_note(caller.user_id, *uuid, *write, stamp(caller)));
}

Result<store::Note> NoteOperations::update_note(const Caller& caller, const std::string& id,
                                                const NoteChanges& changes) const {
  auto uuid = domain::requireNoteId(id);
  // Unlike in create_note, a malformed id gives the same answer as an unknown one.
  if (!uuid) return fail(Error::not_found());
  auto write = note_write(changes);
  if (!write) return fail(write.error());
  return lift(store_.notes().update_note(caller.user_id, *uuid, *write, stamp(caller)));
}

Result<void> NoteOperations::delete_note(const Caller& caller, const std::string& id) const {
  auto uuid = domain::requireNoteId(id);
  if (!uuid) return fail(Error::not_found());
  return lift(store_.notes().delete_note(caller.user_id, *uuid, stamp(caller)));
}

Result<std::vector<domain::Anniversary>> NoteOperations::list_anniversaries(const Caller& caller) const {
  // If making the reminder tasks fails, the list fails too.
  if (auto made = make_due_reminder_tasks(store_, caller); !made) return fail(made.error());
  return lift(store_.notes().list_anniversaries(caller.user_id));
}

Result<domain::Anniversary> NoteOperations::create_anniversary(const Caller& caller,
                                                               const domain::AnniversaryRequest& request) const {
  auto date = domain::validateAnniversary(request);
  if (!date) return fail(date.error());
  return lift(store_.notes().create_anniversary(caller.user_id, *date, stamp(caller)));
}

// Takes a full request, not a partial one: it passes the same check as a new date.
Result<domain::Anniversary> NoteOperations::update_anniversary(const Caller& caller, std::int64_t id,
                                                               const domain::AnniversaryRequest& request) const {
  auto date = domain::validateAnniversary(request);
  if (!date) return fail(date.error());
  return lift(store_.notes().update_anniversary(caller.user_id, id, *date, stamp(caller)));
}

Result<void> NoteOperations::delete_anniversary(const Caller& caller, std::int64_t id) const {
  return lift(store_.notes().delete_anniversary(caller.user_id, id, stamp(caller)));
}

Result<void> NoteOperations::set_year_hidden(const Caller& caller, std::int64_t id, std::int64_t year,
                                             bool hidden) const {
  // The store gets the year as the check returned it.
  auto checked = domain::requireHiddenYear(year);
  if (!checked) return fail(checked.error());
  return lift(store_.notes().set_year_hidden(caller.user_id, id, *checked, hidden));
}

}  // namespace orbela::app
