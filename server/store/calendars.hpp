// The repository behind the calendar collections: the account's whole plan in one consistent read, the states of
// each collection that sync tokens name, and the names and UIDs that calendar clients gave to objects they made.
// Every method takes the signed-in user's id and touches only that user's rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/task.hpp"
#include "store/store.hpp"

namespace orbela::store {

struct CalendarRoleName {
  std::string id;
  std::string name;
  std::string color;
};
struct CalendarTagName {
  std::string id;
  std::string name;
};

// Every live task (all bindings, hidden markers included, and rules), the live roles and tags, and the data
// version all of it was read at.
struct CalendarData {
  std::int64_t data_version = 0;
  std::vector<domain::Task> tasks;
  std::vector<CalendarRoleName> roles;
  std::vector<CalendarTagName> tags;
};

// A state of a collection a sync token names: the data version it was taken at (moved on when a later version
// turned out to hold the same objects) and its "name etag" lines.
struct CalendarSnapshot {
  std::int64_t id = 0;
  std::int64_t data_version = 0;
  std::string entries;
};

// A record's object under a name or UID a client chose: `record` is the service's own name ("b-12.ics").
struct CalendarName {
  std::string name;
  std::string record;
  std::optional<std::string> uid;
};

class CalendarRepository {
 public:
  virtual ~CalendarRepository() = default;

  virtual Result<CalendarData> calendar_data(std::int64_t user_id) = 0;

  // `collection`: "events" or "tasks". The newest kept state, or a kept state by id (none when dropped).
  virtual Result<std::optional<CalendarSnapshot>> latest_snapshot(std::int64_t user_id,
                                                                  const std::string& collection) = 0;
  virtual Result<std::optional<CalendarSnapshot>> find_snapshot(std::int64_t user_id, const std::string& collection,
                                                                std::int64_t id) = 0;
  // Keeps a new state and drops all but the newest `keep` of the collection. Changes no answer of the account.
  virtual Result<CalendarSnapshot> add_snapshot(std::int64_t user_id, const std::string& collection,
                                                std::int64_t data_version, const std::string& entries, int keep) = 0;
  // The state holds the objects of a later data version too.
  virtual Result<void> move_snapshot(std::int64_t user_id, std::int64_t id, std::int64_t data_version) = 0;

  virtual Result<std::vector<CalendarName>> calendar_names(std::int64_t user_id, const std::string& collection) = 0;
  // Sets the client's name and UID of a record (replacing what the record had); conflict when the name or UID is
  // another record's. Advances the data version: the collection's objects change with it.
  virtual Result<void> set_calendar_name(std::int64_t user_id, const std::string& collection,
                                         const CalendarName& name) = 0;
  // Moves the day a rule of a live task starts on (its first possible occurrence): a client sets a series' start
  // with its DTSTART. not_found for a rule that is not one of the user's live tasks'.
  virtual Result<void> set_repeat_start(std::int64_t user_id, std::int64_t task_id, std::int64_t repeat_id,
                                        domain::Date starts_on, const std::string& now) = 0;
  virtual Result<void> drop_calendar_name(std::int64_t user_id, const std::string& collection,
                                          const std::string& record) = 0;
};

}  // namespace orbela::store
