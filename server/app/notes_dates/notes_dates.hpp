// The operations on notes and dates (anniversaries) with their hidden years.
//
// Notes carry the client's UUID: a create that repeats an id the user already has gives back the stored note, so
// a write retried after a lost answer never makes a second one. Dates are listed after the reminder tasks that
// are due have been made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/error.hpp"
#include "domain/reminders.hpp"
#include "store/notes.hpp"
#include "store/store.hpp"

namespace orbela::app {

// The fields of a note write, each sent or not; on an update a field not sent keeps its stored value.
struct NoteChanges {
  std::optional<std::string> text;
  std::optional<std::optional<std::string>> lifeRoleId;
  std::optional<std::optional<std::string>> projectId;
  std::optional<double> sortOrder;
  std::optional<std::vector<std::string>> tagIds;
};

class NoteOperations {
 public:
  explicit NoteOperations(store::Store& store) : store_(store) {}

  Result<std::vector<store::Note>> list_notes(const Caller& caller) const;
  // `id` is the client's UUID (refused, naming "id", when it is not one).
  Result<store::NoteCreated> create_note(const Caller& caller, const std::string& id, const NoteChanges& changes) const;
  // An id that is not a UUID names no note.
  Result<store::Note> update_note(const Caller& caller, const std::string& id, const NoteChanges& changes) const;
  Result<void> delete_note(const Caller& caller, const std::string& id) const;

  Result<std::vector<domain::Anniversary>> list_anniversaries(const Caller& caller) const;
  // hiddenYears of the request are not written: they have their own operation.
  Result<domain::Anniversary> create_anniversary(const Caller& caller, const domain::AnniversaryRequest& request) const;
  Result<domain::Anniversary> update_anniversary(const Caller& caller, std::int64_t id,
                                                 const domain::AnniversaryRequest& request) const;
  Result<void> delete_anniversary(const Caller& caller, std::int64_t id) const;
  Result<void> set_year_hidden(const Caller& caller, std::int64_t id, std::int64_t year, bool hidden) const;

 private:
  store::Store& store_;
};

}  // namespace orbela::app
