// Yearly dates (birthdays, anniversaries, memorials): their occurrences, and the reminder tasks the service
// creates ahead of each occurrence.
//
// 29 February falls on 28 February in common years: the date stays in the same month, before the day it
// stands for rather than after it, which is what people keep for such birthdays and what the dates screen shows.
//
// Reminder tasks: a reminder with leadDays n is due from n days before an occurrence up to the occurrence
// itself. When the service sees a due reminder (at any request that lists tasks or dates) it creates one task
// for it: in the date's role, with the reminder's text (the date's title when empty), its priority, created
// today, with the occurrence as its deadline. Each (reminder, occurrence year) is created once and only once:
// the store records the pair under a unique key, kept even when the task is later deleted, so neither repeated
// fetches nor racing requests nor a purged task ever bring a second one. A hidden year gets no new reminder
// tasks; tasks already created stay, as does everything else of the date.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/date.hpp"
#include "domain/error.hpp"

namespace orbela::domain {

inline constexpr int kMaxLeadDays = 365;

struct ReminderTask {
  std::optional<std::string> id;  // none until stored
  int leadDays = 0;
  std::string text;  // may be empty: the title stands in
  int priority = 0;
  double sortOrder = 0;
};

enum class AnniversaryKind { Birthday = 0, Anniversary = 1, Memorial = 2 };

struct Anniversary {
  std::string id;
  std::string title;
  int month = 1;
  int day = 1;
  std::optional<int> year;  // year of origin
  AnniversaryKind kind = AnniversaryKind::Birthday;
  std::optional<std::string> note;
  double sortOrder = 0;
  std::optional<std::string> lifeRoleId;
  std::vector<ReminderTask> tasks;
  std::vector<int> hiddenYears;
};

// The date in a given year (29 February becomes 28 February in common years).
Date occurrenceInYear(const Anniversary& a, int year);
bool isHiddenYear(const Anniversary& a, int year);
// Years since the year of origin, when known.
std::optional<int> ageInYear(const Anniversary& a, int year);
// The next occurrence on or after today (hidden years not considered).
Date nextOccurrence(const Anniversary& a, Date today);

struct Occurrence {
  const Anniversary* anniversary = nullptr;
  Date date;
  int year = 0;
  std::optional<int> age;
};
// The occurrences within [from, to] that are not hidden, earliest first; equal dates keep the list order.
std::vector<Occurrence> occurrencesInRange(std::span<const Anniversary> list, Date from, Date to);

// A reminder of a stored reminder task that is due today and not hidden. The caller creates its task unless
// the pair (reminderId, occurrenceYear) has been recorded already.
struct DueReminder {
  std::string reminderId;
  int occurrenceYear = 0;
  Date occurrenceDate;
  Date remindOn;  // occurrenceDate - leadDays
  const ReminderTask* reminder = nullptr;  // points into the Anniversary given
};
std::vector<DueReminder> dueReminders(const Anniversary& a, Date today);

// The task to create for a due reminder.
struct ReminderTaskPlan {
  std::string text;
  int priority = 0;
  std::vector<std::string> roleIds;  // [lifeRoleId] or none
  std::optional<std::string> lifeRoleId;
  std::string createdAt;   // today with the given time of day
  std::string startAt;     // today's date key
  std::string deadlineAt;  // the occurrence's date key
};
ReminderTaskPlan planReminderTask(const Anniversary& a, const DueReminder& due, Date today, int secondsOfDay);

// ---- What clients send. ----

struct ReminderTaskRequest {
  std::optional<std::string> id;
  std::int64_t leadDays = 0;
  std::string text;
  std::int64_t priority = 0;
  double sortOrder = 0;
};
struct AnniversaryRequest {
  std::string title;
  std::int64_t month = 1;
  std::int64_t day = 1;
  std::optional<std::int64_t> year;
  std::int64_t kind = 0;
  std::optional<std::string> note;
  double sortOrder = 0;
  std::optional<std::string> lifeRoleId;
  std::vector<ReminderTaskRequest> tasks;
};
// Checks the writable form (400 naming the field, e.g. "tasks[1].leadDays"): title trimmed and not empty,
// month 1..12, day within the month of a leap year, note trimmed and null when empty, lead days 0..365,
// priorities 0, 2 or 4. hiddenYears are left empty: they change through their own endpoints.
Result<Anniversary> validateAnniversary(const AnniversaryRequest& req);
Result<int> requireHiddenYear(std::int64_t year, std::string_view field = "year");

// An update's reminder tasks against the stored ones: those whose id is stored are updated, the others
// (no id, or an id this date does not have) are inserted, and stored ones not sent any more are deleted.
struct ReminderChanges {
  std::vector<std::size_t> update;  // indexes into the requested tasks
  std::vector<std::size_t> insert;
  std::vector<std::string> remove;  // stored ids
};
ReminderChanges diffReminders(std::span<const std::string> storedIds, std::span<const ReminderTask> requested);

}  // namespace orbela::domain
