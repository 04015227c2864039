/*
 * Works out on which days yearly dates fall, which reminders are due on a given day and what task
 * each one gives, using only the values passed in. A client's form goes through
 * validateAnniversary, whose tasks diffReminders can then match with the stored ids; dueReminders
 * feeds planReminderTask. Nothing here remembers earlier calls, so asking again on the same day
 * gives the same reminders, and the caller has to record the pairs already used. Occurrence and
 * DueReminder point into the Anniversary given, which must outlive them unmoved.
 */
#include "domain/reminders.hpp"

#include <algorithm>
#include <cmath>

#include "domain/task.hpp"
#include "domain/text.hpp"

namespace orbela::domain {

// The other functions here build their dates through this one, so the rule for 29 February is kept
// in a single place.
Date occurrenceInYear(const Anniversary& a, int year) { return Date::fromCivilClamped(year, a.month, a.day); }

bool isHiddenYear(const Anniversary& a, int year) {
  return std::find(a.hiddenYears.begin(), a.hiddenYears.end(), year) != a.hiddenYears.end();
}

std::optional<int> ageInYear(const Anniversary& a, int year) {
  if (!a.year) return std::nullopt;
  return year - *a.year;
}

Date nextOccurrence(const Anniversary& a, Date today) {
  const Date thisYear = occurrenceInYear(a, today.year());
  // The day is clamped anew for the following year: for 29 February, 2027-03-01 gives 2028-02-29,
  // while 2025-03-01 gives 2026-02-28.
  return thisYear >= today ? thisYear : occurrenceInYear(a, today.year() + 1);
}

std::vector<Occurrence> occurrencesInRange(std::span<const Anniversary> list, Date from, Date to) {
  std::vector<Occurrence> out;
  for (const Anniversary& a : list) {
    // Tries each calendar year the range touches. For 2025-12-28 to 2026-01-03, a 1 January date
    // is tried in both years and the bounds check drops 2025-01-01. A range whose end precedes its
    // start gives nothing.
    for (int y = from.year(); y <= to.year(); ++y) {
      if (isHiddenYear(a, y)) continue;
      const Date date = occurrenceInYear(a, y);
      if (date < from || date > to) continue;
      out.push_back({&a, date, y, ageInYear(a, y)});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Occurrence& x, const Occurrence& y) { return x.date < y.date; });
  return out;
}

std::vector<DueReminder> dueReminders(const Anniversary& a, Date today) {
  std::vector<DueReminder> out;
  // With at most 365 lead days, a due occurrence lies within a year from today.
  for (int y = today.year(); y <= today.year() + 1; ++y) {
    // The hidden year is that of the occurrence, not of today: hiding 2027 also stops a reminder
    // that would come up in December 2026 for January 2027.
    if (isHiddenYear(a, y)) continue;
    const Date occurrence = occurrenceInYear(a, y);
    for (const ReminderTask& r : a.tasks) {
      // Without an id there is no (reminder, year) pair to record, so a repeated request could not
      // be told from the first.
      if (!r.id) continue;
      // The clamp upholds the two-year search above, and turns a negative lead into 0, which would
      // otherwise start the reminder after its own occurrence.
      const Date remindOn = occurrence.plusDays(-std::clamp(r.leadDays, 0, kMaxLeadDays));
      // Both ends count. With 365 lead days, 5 January 2027 is the last due day for 2027 and also
      // the first for 2028, so one reminder can appear twice with different years.
      if (today < remindOn || today > occurrence) continue;
      out.push_back({*r.id, y, occurrence, remindOn, &r});
    }
  }
  return out;
}

ReminderTaskPlan planReminderTask(const Anniversary& a, const DueReminder& due, Date today, int secondsOfDay) {
  ReminderTaskPlan p;
  const std::string_view text = due.reminder ? trimSpace(due.reminder->text) : std::string_view{};
  p.text = text.empty() ? a.title : std::string(text);
  p.priority = due.reminder && isPriority(due.reminder->priority) ? due.reminder->priority : kPriorityNormal;
  p.lifeRoleId = a.lifeRoleId;
  if (a.lifeRoleId) p.roleIds.push_back(*a.lifeRoleId);
  p.createdAt = localTimestamp(today, secondsOfDay);
  // The start is the day the task is made, not remindOn: a reminder due from 3 March but first
  // seen on 9 March starts on 9 March.
  p.startAt = today.key();
  p.deadlineAt = due.occurrenceDate.key();
  return p;
}

// Stops at the first bad field. The month has to be checked before the day, whose upper limit
// depends on it.
Result<Anniversary> validateAnniversary(const AnniversaryRequest& req) {
  Anniversary a;
  auto title = requireTitle(req.title, "title");
  if (!title) return std::unexpected(title.error());
  a.title = std::move(*title);
  auto month = requireRange(req.month, 1, 12, "month");
  if (!month) return std::unexpected(month.error());
  a.month = static_cast<int>(*month);
  // 2024 is a leap year, so 29 February passes whatever the year of origin; occurrenceInYear
  // settles the actual day later.
  auto day = requireRange(req.day, 1, daysInMonth(2024, a.month), "day");
  if (!day) return std::unexpected(day.error());
  a.day = static_cast<int>(*day);
  if (req.year) {
    auto year = requireRange(*req.year, 1, 9999, "year");
    if (!year) return std::unexpected(year.error());
    a.year = static_cast<int>(*year);
  }
  auto kind = requireRange(req.kind, 0, 2, "kind");
  if (!kind) return std::unexpected(kind.error());
  a.kind = static_cast<AnniversaryKind>(*kind);
  if (req.note) {
    auto note = requireTitle(*req.note, "note", kMaxMarkdown, Blank::Allow);
    if (!note) return std::unexpected(note.error());
    if (!note->empty()) a.note = std::move(*note);
  }
  // NaN and infinity are refused because positions must be comparable numbers.
  if (!std::isfinite(req.sortOrder)) return fail("sortOrder", "must be a number");
  a.sortOrder = req.sortOrder;
  if (req.lifeRoleId && req.lifeRoleId->empty()) return fail("lifeRoleId", "must be an id or null");
  a.lifeRoleId = req.lifeRoleId;
  if (req.tasks.size() > 50) return fail("tasks", "must hold at most 50 reminder tasks");
  for (std::size_t i = 0; i < req.tasks.size(); ++i) {
    const auto& in = req.tasks[i];
    const std::string at = "tasks[" + std::to_string(i) + "].";
    ReminderTask r;
    if (in.id && in.id->empty()) return fail(at + "id", "must be an id or null");
    r.id = in.id;
    auto lead = requireRange(in.leadDays, 0, kMaxLeadDays, at + "leadDays");
    if (!lead) return std::unexpected(lead.error());
    r.leadDays = static_cast<int>(*lead);
    auto text = requireTitle(in.text, at + "text", kMaxTitle, Blank::Allow);
    if (!text) return std::unexpected(text.error());
    r.text = std::move(*text);
    if (!isPriority(in.priority)) return fail(at + "priority", "must be 0, 2 or 4");
    r.priority = static_cast<int>(in.priority);
    if (!std::isfinite(in.sortOrder)) return fail(at + "sortOrder", "must be a number");
    r.sortOrder = in.sortOrder;
    a.tasks.push_back(std::move(r));
  }
  return a;
}

Result<int> requireHiddenYear(std::int64_t year, std::string_view field) {
  auto y = requireRange(year, 1, 9999, field);
  if (!y) return std::unexpected(y.error());
  return static_cast<int>(*y);
}

ReminderChanges diffReminders(std::span<const std::string> storedIds, std::span<const ReminderTask> requested) {
  ReminderChanges c;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < requested.size(); ++i) {
    const auto& id = requested[i].id;
    const bool stored = id && std::find(storedIds.begin(), storedIds.end(), *id) != storedIds.end();
    // Only the first task with a given stored id updates it; a second would overwrite the first.
    // With a, b, c stored and b, none, zz, b requested, index 0 is an update, 1 to 3 are inserts,
    // and a and c are removed.
    const bool repeated = id && std::find(kept.begin(), kept.end(), *id) != kept.end();
    if (stored && !repeated) {
      c.update.push_back(i);
      kept.push_back(*id);
    } else {
      c.insert.push_back(i);
    }
  }
  // An empty request therefore removes every stored reminder.
  for (const auto& id : storedIds) {
    if (std::find(kept.begin(), kept.end(), id) == kept.end()) c.remove.push_back(id);
  }
  return c;
}

}  // namespace orbela::domain
