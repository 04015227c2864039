// Repeat rules expanded into virtual occurrences for a range of dates.
//
// A weekly rule fires on each day of `days` at `timeOfDay`; a monthly rule on `dayOfMonth`, or on the last day
// of a shorter month, all day. A rule fires from the day it was created (`startsOn`) up to and including
// `untilDate`. A stored binding carrying the rule's id and an occurrence date stands for that occurrence:
// a visible one replaces it (materialised), a hidden one suppresses it; either way no virtual binding is made
// for it. The occurrences of a closed task stop after its closing date. A deleted rule makes nothing: its
// future occurrences vanish while the bindings that were materialised from it stay.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/date.hpp"
#include "domain/task.hpp"

namespace orbela::domain {

// Virtual binding ids: "virtual-" + rule id + "-" + occurrence date key, e.g. "virtual-r42-2026-03-02".
// Stable across fetches, so a client can send one back; the rule id may itself hold hyphens.
std::string virtualBindingId(std::string_view repeatId, Date occurrence);
struct VirtualRef {
  std::string repeatId;
  Date occurrenceDate;
};
std::optional<VirtualRef> parseVirtualBindingId(std::string_view id);
inline bool isVirtualBindingId(std::string_view id) { return id.starts_with("virtual-"); }

// Whether the rule fires on a date (its start and end included; stored bindings not considered).
bool occursOn(const BindingRepeat& rule, Date d);
// The rule's occurrence dates within [from, to], earliest first.
std::vector<Date> occurrenceDates(const BindingRepeat& rule, Date from, Date to);

// The virtual bindings of a task within [from, to] for all its rules, earliest first (equal dates by time,
// all-day first): occurrences without a stored binding standing for them, none after a closed task's closing date.
std::vector<CalendarBinding> virtualBindings(const Task& task, Date from, Date to);

// The stored bindings a client sees (hidden markers left out), optionally only those dated within [from, to].
std::vector<CalendarBinding> visibleBindings(const Task& task, std::optional<Date> from = std::nullopt,
                                             std::optional<Date> to = std::nullopt);

// The stored binding (visible or hidden) that stands for an occurrence, if any. Adding a binding for an
// occurrence that already has one updates that binding instead, so an occurrence never has two and a repeated
// request never duplicates (the schema's unique index on (repeat_id, occurrence_date) backs this).
const CalendarBinding* bindingForOccurrence(const Task& task, std::string_view repeatId, Date occurrenceDate);

// Removing a stored binding. A materialised occurrence must not come back as a virtual one, so it is kept as a
// hidden marker; any other binding is deleted.
enum class BindingRemoval { Delete, KeepAsHidden };
BindingRemoval removalOf(const CalendarBinding& binding);

// Removing a rule: the hidden markers of the rule are deleted; the materialised bindings stay as plain bindings
// (their repeatId cleared, since the rule is gone).
struct RuleRemoval {
  std::vector<std::string> deleteBindingIds;
  std::vector<std::string> detachBindingIds;
};
RuleRemoval planRuleRemoval(const Task& task, std::string_view repeatId);

}  // namespace orbela::domain
