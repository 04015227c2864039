/*
 * Expands a task's repeat rules into dates and gives each date without a stored binding a virtual
 * one. virtualBindings limits the range to the closing date, takes each rule's dates from
 * occurrenceDates and drops those that sameOccurrence finds stored. occursOn answers for a single
 * date and must agree with occurrenceDates. The task is never changed here: removalOf and
 * planRuleRemoval only return what the caller has to do.
 */
#include "domain/repeat.hpp"

#include <algorithm>

namespace orbela::domain {

namespace {

// Compares occurrenceDate, not date, so an occurrence moved to another day still counts as taken.
bool sameOccurrence(const CalendarBinding& b, std::string_view repeatId, Date d) {
  return b.repeatId && *b.repeatId == repeatId && b.occurrenceDate && *b.occurrenceDate == d;
}

}  // namespace

std::string virtualBindingId(std::string_view repeatId, Date occurrence) {
  return "virtual-" + std::string(repeatId) + "-" + occurrence.key();
}

std::optional<VirtualRef> parseVirtualBindingId(std::string_view id) {
  constexpr std::string_view kPrefix = "virtual-";
  if (!id.starts_with(kPrefix)) return std::nullopt;
  id.remove_prefix(kPrefix.size());
  // "<rule id>-YYYY-MM-DD" with a rule id of at least one character.
  if (id.size() < 12 || id[id.size() - 11] != '-') return std::nullopt;
  // Splitting from the end lets the rule id hold hyphens: "r1-2026-03-02" has 13 characters, so
  // index 2 is the separator and "r1" the id.
  const auto date = parseDateKey(id.substr(id.size() - 10));
  if (!date) return std::nullopt;
  return VirtualRef{std::string(id.substr(0, id.size() - 11)), *date};
}

bool occursOn(const BindingRepeat& rule, Date d) {
  if (d < rule.startsOn || (rule.untilDate && d > *rule.untilDate)) return false;
  if (rule.kind == RepeatKind::Weekly) return (rule.days & weekdayBit(d)) != 0;
  if (!rule.dayOfMonth) return false;
  return Date::fromCivilClamped(d.year(), d.month(), *rule.dayOfMonth) == d;
}

std::vector<Date> occurrenceDates(const BindingRepeat& rule, Date from, Date to) {
  std::vector<Date> out;
  const Date lo = std::max(from, rule.startsOn);
  const Date hi = rule.untilDate ? std::min(to, *rule.untilDate) : to;
  if (lo > hi) return out;
  if (rule.kind == RepeatKind::Weekly) {
    if ((rule.days & kEveryDay) == 0) return out;
    for (Date d = lo; d <= hi; d = d.plusDays(1)) {
      if (rule.days & weekdayBit(d)) out.push_back(d);
    }
    return out;
  }
  if (!rule.dayOfMonth) return out;
  int y = lo.year();
  int m = lo.month();
  for (;;) {
    // Clamped anew from dayOfMonth for each month, so 31 gives 28 February and then 31 March
    // again.
    const Date d = Date::fromCivilClamped(y, m, *rule.dayOfMonth);
    if (d > hi) break;
    // The first month's day may lie before lo: day 5 with a start on 20 March skips 5 March and
    // begins on 5 April.
    if (d >= lo) out.push_back(d);
    if (++m > 12) m = 1, ++y;
  }
  return out;
}

std::vector<CalendarBinding> virtualBindings(const Task& task, Date from, Date to) {
  std::vector<CalendarBinding> out;
  if (const auto closed = closedOn(task)) to = std::min(to, *closed);
  for (const BindingRepeat& rule : task.repeats) {
    for (Date d : occurrenceDates(rule, from, to)) {
      const bool taken = std::any_of(task.bindings.begin(), task.bindings.end(),
                                     [&](const CalendarBinding& b) { return sameOccurrence(b, rule.id, d); });
      if (taken) continue;
      CalendarBinding v;
      v.id = virtualBindingId(rule.id, d);
      v.date = d;
      // A monthly occurrence keeps no time and a duration of 0, even if its rule has a duration.
      if (rule.kind == RepeatKind::Weekly && rule.timeOfDay) {
        v.time = rule.timeOfDay;
        v.durationMinutes = rule.durationMinutes;
      }
      v.reminderMinutes = rule.reminderMinutes;
      v.repeatId = rule.id;
      v.occurrenceDate = d;
      v.isVirtual = true;
      out.push_back(std::move(v));
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const CalendarBinding& a, const CalendarBinding& b) {
    if (a.date != b.date) return a.date < b.date;
    // -1 puts all-day bindings before one at midnight, which is 0.
    return a.time.value_or(-1) < b.time.value_or(-1);
  });
  return out;
}

std::vector<CalendarBinding> visibleBindings(const Task& task, std::optional<Date> from, std::optional<Date> to) {
  std::vector<CalendarBinding> out;
  for (const CalendarBinding& b : task.bindings) {
    if (b.hidden || (from && b.date < *from) || (to && b.date > *to)) continue;
    out.push_back(b);
  }
  return out;
}

// The pointer refers into task.bindings, so it is valid only while that vector is left unchanged.
const CalendarBinding* bindingForOccurrence(const Task& task, std::string_view repeatId, Date occurrenceDate) {
  for (const CalendarBinding& b : task.bindings) {
    if (sameOccurrence(b, repeatId, occurrenceDate)) return &b;
  }
  return nullptr;
}

BindingRemoval removalOf(const CalendarBinding& b) {
  return b.repeatId && b.occurrenceDate ? BindingRemoval::KeepAsHidden : BindingRemoval::Delete;
}

RuleRemoval planRuleRemoval(const Task& task, std::string_view repeatId) {
  RuleRemoval r;
  for (const CalendarBinding& b : task.bindings) {
    if (!b.repeatId || *b.repeatId != repeatId) continue;
    (b.hidden ? r.deleteBindingIds : r.detachBindingIds).push_back(b.id);
  }
  return r;
}

}  // namespace orbela::domain
