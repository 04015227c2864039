// The repository of notes and dates (anniversaries) with their hidden years.
// Every method takes the signed-in user's id and touches only that user's records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/reminders.hpp"
#include "store/store.hpp"

namespace orbela::store {

// A note as clients see it. Links to a role, project or tag in the trash are left out.
struct Note {
  std::string id;  // the client's UUID, lower case
  std::string text;
  std::optional<std::string> life_role_id;
  std::optional<std::string> project_id;
  double sort_order = 0;
  std::string created_at;
  std::string updated_at;
  std::vector<std::string> tag_ids;
};

// What a create or an update writes. On an update, a field left unset keeps its stored value.
struct NoteWrite {
  std::optional<std::string> text;
  std::optional<std::optional<std::string>> life_role_id;
  std::optional<std::optional<std::string>> project_id;
  std::optional<double> sort_order;
  std::optional<std::vector<std::string>> tag_ids;
};

struct NoteCreated {
  Note note;
  bool created = false;  // false: the user already had a note with that id, which comes back unchanged
};

class NoteRepository {
 public:
  virtual ~NoteRepository() = default;

  // Live notes, newest first.
  virtual Result<std::vector<Note>> list_notes(std::int64_t user_id) = 0;
  // Creates the note, or gives back the live note the user already has under that id (a retried create).
  // Conflict when that id belongs to a note in the trash. Role, project and tag ids that name no record of the
  // user are dropped: a note written offline keeps its text even when what it pointed at is gone for good.
  virtual Result<NoteCreated> create_note(std::int64_t user_id, const std::string& id, const NoteWrite& note,
                                          const std::string& now) = 0;
  // not_found for a note the user does not have alive.
  virtual Result<Note> update_note(std::int64_t user_id, const std::string& id, const NoteWrite& note,
                                   const std::string& now) = 0;
  // Moves the note into the trash; not_found when the user has no live note of that id.
  virtual Result<void> delete_note(std::int64_t user_id, const std::string& id, const std::string& now) = 0;

  // Live dates, by month and day. Role links to a role in the trash are left out.
  virtual Result<std::vector<domain::Anniversary>> list_anniversaries(std::int64_t user_id) = 0;
  // The role must be one of the user's (invalid naming lifeRoleId otherwise). Hidden years are not written.
  virtual Result<domain::Anniversary> create_anniversary(std::int64_t user_id, const domain::Anniversary& a,
                                                         const std::string& now) = 0;
  // Rewrites the date and its reminder tasks: those sent with a stored id are updated, the others added, stored
  // ones not sent removed.
  virtual Result<domain::Anniversary> update_anniversary(std::int64_t user_id, std::int64_t id,
                                                         const domain::Anniversary& a, const std::string& now) = 0;
  // Moves the date into the trash; the tasks it created stay.
  virtual Result<void> delete_anniversary(std::int64_t user_id, std::int64_t id, const std::string& now) = 0;
  // Hides or shows one year's occurrence of a live date (idempotent).
  virtual Result<void> set_year_hidden(std::int64_t user_id, std::int64_t id, int year, bool hidden) = 0;
};

}  // namespace orbela::store
