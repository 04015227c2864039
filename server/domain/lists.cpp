/*
 * Selects the tasks for the week and role lists and attaches the bindings each list sends. Every
 * list is one pass over the candidates, which keeps their order, and gets its bindings from one
 * helper that merges stored and virtual ones for the windows it is given. The listed tasks are
 * pointers into the caller's span, so that storage must outlive the result. Whether a task is done
 * is judged against today, even when the week asked for is another one.
 */
#include "domain/lists.hpp"

#include <algorithm>

#include "domain/repeat.hpp"

namespace orbela::domain {

namespace {

// Visible stored bindings (optionally within a range) and virtual occurrences within `virtuals`, merged.
std::vector<CalendarBinding> bindingsFor(const Task& t, std::optional<DateRange> stored, std::optional<DateRange> virtuals) {
  // Without a range, all visible stored bindings are taken, whatever their date.
  std::vector<CalendarBinding> out = stored ? visibleBindings(t, stored->from, stored->to) : visibleBindings(t);
  if (virtuals) {
    auto v = virtualBindings(t, virtuals->from, virtuals->to);
    out.insert(out.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  }
  // The stable sort keeps a stored binding ahead of a virtual one with the same date and time,
  // because the virtual ones were appended.
  std::stable_sort(out.begin(), out.end(), [](const CalendarBinding& a, const CalendarBinding& b) {
    if (a.date != b.date) return a.date < b.date;
    // No time sorts as -1, ahead of midnight, which is 0.
    return a.time.value_or(-1) < b.time.value_or(-1);
  });
  return out;
}

bool hasOccurrenceIn(const Task& t, DateRange r) {
  // Asks the rules alone, without the task's stored bindings, so an occurrence that was moved
  // elsewhere still counts on its original date.
  return std::any_of(t.repeats.begin(), t.repeats.end(),
                     [&](const BindingRepeat& rule) { return !occurrenceDates(rule, r.from, r.to).empty(); });
}

// Open at some point of the week: created by its Sunday and not closed before its Monday.
bool openDuring(const Task& t, DateRange week) {
  const auto closed = closedOn(t);
  // Both ends are inclusive: a task closed on the Monday itself was still open during that week.
  return createdOn(t) <= week.to && !(closed && *closed < week.from);
}

}  // namespace

// Trusts the caller to pass a Monday; any other date gives seven days starting there.
DateRange weekRange(Date monday) { return {monday, monday.plusDays(6)}; }

// 38 days in all: 7 before, today, and 30 after.
DateRange planRange(Date today) { return {today.plusDays(-kPlanDaysBack), today.plusDays(kPlanDaysAhead)}; }

std::vector<ListedTask> weekCalendar(std::span<const Task> tasks, Date monday, Date today) {
  const DateRange week = weekRange(monday);
  std::vector<ListedTask> out;
  for (const Task& t : tasks) {
    auto bindings = bindingsFor(t, week, week);
    if (bindings.empty()) continue;
    out.push_back({&t, isDone(t, today), std::move(bindings)});
  }
  return out;
}

std::vector<ListedTask> weekTasks(std::span<const Task> tasks, Date monday, Date today) {
  const DateRange week = weekRange(monday);
  std::vector<ListedTask> out;
  for (const Task& t : tasks) {
    auto bindings = bindingsFor(t, week, week);
    const Date created = createdOn(t);
    const bool createdInWeek = created >= week.from && created <= week.to;
    // Creation or a binding in the week is enough, even for a task closed since. Trackers and
    // tasks with only a rule occurrence must also have been open during the week.
    const bool listed = createdInWeek || !bindings.empty() ||
                        (openDuring(t, week) && (isTracker(t) || hasOccurrenceIn(t, week)));
    if (!listed) continue;
    out.push_back({&t, isDone(t, today), std::move(bindings)});
  }
  return out;
}

Result<RoleListKind> parseRoleListQuery(std::optional<std::string_view> closed, std::optional<std::string_view> tab) {
  // Refused before either value is read, so even a valid pair is an error.
  if (closed && tab) return fail("tab", "give either closed or tab, not both");
  if (tab) {
    if (*tab == "plan") return RoleListKind::Plan;
    if (*tab == "paused") return RoleListKind::Paused;
    if (*tab == "regular") return RoleListKind::Regular;
    return fail("tab", "must be plan, paused or regular");
  }
  // Values are matched exactly, including case.
  if (!closed || *closed == "false") return RoleListKind::Open;
  if (*closed == "true") return RoleListKind::Closed;
  return fail("closed", "must be true or false");
}

RoleList roleList(std::span<const Task> tasks, std::optional<std::string_view> roleId, RoleListKind kind, Date today,
                  std::span<const std::string> pausedProjectIds) {
  const auto inPausedProject = [&](const Task& t) {
    // A task without a project is never in a paused one; the test also guards the dereference.
    return t.projectId &&
           std::find(pausedProjectIds.begin(), pausedProjectIds.end(), *t.projectId) != pausedProjectIds.end();
  };
  const DateRange plan = planRange(today);
  const DateRange thisWeek = weekRange(mondayOf(today));
  RoleList list;
  for (const Task& t : tasks) {
    if (roleId && !belongsToRole(t, *roleId)) continue;
    const bool done = isDone(t, today);
    // Counted before the kind is looked at but after the role filter, so the count is the same for
    // every kind within one scope.
    if (done) ++list.closedCount;
    switch (kind) {
      case RoleListKind::Open:
      case RoleListKind::Plan:
        if (!done) list.goals.push_back({&t, false, bindingsFor(t, std::nullopt, plan)});
        break;
      case RoleListKind::Closed:
        if (done) list.goals.push_back({&t, true, bindingsFor(t, std::nullopt, std::nullopt)});
        break;
      case RoleListKind::Paused:
        // Either reason is enough, and a closed task is left out whichever applies.
        if (!done && (inPausedProject(t) || isPostponedAhead(t, today))) {
          list.goals.push_back({&t, false, bindingsFor(t, std::nullopt, std::nullopt)});
        }
        break;
      case RoleListKind::Regular:
        if (!done && isTracker(t)) list.goals.push_back({&t, false, bindingsFor(t, thisWeek, thisWeek)});
        break;
    }
  }
  return list;
}

}  // namespace orbela::domain
