// Calendars: the account's plan as two collections of iCalendar objects that CalDAV clients and feeds read and
// write. The events collection holds one object per calendar binding of a task (a one-off binding) or per repeat
// rule (the rule, its hidden occurrences and its changed occurrences in one object); the task list holds one VTODO
// object per task. An object's name is stable for the record's life ("b-<bindingId>.ics", "r-<repeatId>.ics",
// "t-<taskId>.ics"); its ETag is a digest of its text, so it changes exactly when its text does.
//
// A client's CATEGORIES set the task's roles and tags by name (compared as names are: trimmed, without regard to
// case): a live role of that name, else a live tag of that name, else a new tag of that name is made (tags are
// the user's own data; a name no tag may have is refused as valid-calendar-object-resource, naming it). Roles
// and tags in the trash stay on the task. A VTODO's PRIORITY 1-4 is Important, 6-9 NotImportant, 5 or none
// Normal. An object sent back as the service wrote it changes nothing, and so does one sent back with no
// CATEGORIES at all (clients that neither show nor keep them must not take a task out of its roles).
//
// A client's series starts on its DTSTART's date (ahead or in the past, as sent); a DTSTART sent back as written
// (the first occurrence from the rule's start) leaves the start alone.
//
// The WebDAV side (dav/) speaks XML and HTTP; everything it knows of the account comes through these operations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/error.hpp"
#include "domain/date.hpp"
#include "store/store.hpp"

namespace orbela::app {

enum class CalendarCollection { events, tasks };

struct CalendarObject {
  std::string name;  // "b-12.ics"
  std::string etag;  // quoted, as sent in ETag and getetag: "\"3f2a…\""
  std::string text;  // the whole VCALENDAR
};

// What a collection is now: its sync token (an opaque URI, "https://orbela.app/sync/<…>") and a ctag for clients
// that poll it; both change whenever any object of the collection changes, through any writer, on any node.
struct CalendarState {
  std::string sync_token;
  std::string ctag;
  std::string display_name;
  std::string color;  // "#RRGGBBFF"
};

struct CalendarChanges {
  std::vector<CalendarObject> changed;   // created or changed since the token
  std::vector<std::string> removed;      // names gone since the token
  std::string sync_token;                // the token for the next sync
};

// An inclusive-exclusive range of local dates for calendar-query time ranges.
struct CalendarRange {
  domain::Date from;
  domain::Date to;
};

// Why a write is refused, as CalDAV preconditions name it.
enum class CalendarRefusal {
  none,
  stale,                 // If-Match / If-None-Match does not hold: 412
  unsupported_data,      // not one VCALENDAR with one kind of component: CALDAV:supported-calendar-data
  unsupported_component, // a component this collection does not hold: CALDAV:supported-calendar-component
  not_representable,     // valid iCalendar that Orbela cannot hold (a rule it has no kind for…): CALDAV:valid-calendar-object-resource
  uid_conflict,          // another object of the collection has that UID: CALDAV:no-uid-conflict
};

class CalendarOperations {
 public:
  virtual ~CalendarOperations() = default;

  // The account of an e-mail address and a calendar key (HTTP Basic), or of a calendar key alone (bearer);
  // unauthorized for anything else (an assistant key, an access token, a revoked key, another account's key).
  virtual Result<std::int64_t> sign_in(std::string_view email, std::string_view key, std::int64_t now) const = 0;
  virtual Result<std::int64_t> sign_in_key(std::string_view key, std::int64_t now) const = 0;

  virtual Result<CalendarState> state(std::int64_t user, CalendarCollection collection) const = 0;
  // Every object, or those with an occurrence (events) or a due date (tasks; tasks without a due date always
  // match) in the range.
  virtual Result<std::vector<CalendarObject>> objects(std::int64_t user, CalendarCollection collection,
                                                      const std::optional<CalendarRange>& range) const = 0;
  // The objects of objects(range) with each repeating event written as its occurrences in `expand` (one event
  // per occurrence with RECURRENCE-ID, no rule, as the planner shows them), those with no occurrence in `expand`
  // left out; the ETag stays the object's own.
  virtual Result<std::vector<CalendarObject>> expanded_objects(std::int64_t user, CalendarCollection collection,
                                                               const std::optional<CalendarRange>& range,
                                                               const CalendarRange& expand) const = 0;
  virtual Result<std::optional<CalendarObject>> object(std::int64_t user, CalendarCollection collection,
                                                       std::string_view name) const = 0;
  // invalid with field "sync-token" when the token is unknown or older than what is kept (valid-sync-token).
  virtual Result<CalendarChanges> changes_since(std::int64_t user, CalendarCollection collection,
                                                std::string_view sync_token) const = 0;

  struct Write {
    CalendarRefusal refusal = CalendarRefusal::none;
    std::string message;          // for the precondition's body
    bool created = false;         // 201 rather than 204
    std::optional<CalendarObject> object;  // the object as stored now
  };
  // `if_match`: the ETag the client expects ("*" for any); `if_none_match_any`: the object must not exist.
  virtual Result<Write> put(std::int64_t user, CalendarCollection collection, std::string_view name,
                            std::string_view text, const std::optional<std::string>& if_match,
                            bool if_none_match_any, domain::Date today) = 0;
  virtual Result<Write> remove(std::int64_t user, CalendarCollection collection, std::string_view name,
                               const std::optional<std::string>& if_match, domain::Date today) = 0;
};

// The operations over the store; writes go through the task operations. `clock` gives the moment writes are
// stamped with (Unix seconds; none: the service's clock).
std::unique_ptr<CalendarOperations> make_calendar_operations(store::Store& store,
                                                             std::function<std::int64_t()> clock = {});

// The events collection as one VCALENDAR (a feed): every event, or those of the tasks of one role (not_found for
// a role that is not one of the account's live roles).
Result<std::string> calendar_feed(store::Store& store, std::int64_t user, const std::optional<std::string>& role);

}  // namespace orbela::app
