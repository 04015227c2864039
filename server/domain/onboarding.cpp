/*
 * Turns an onboarding request into a plan of records, or into an error for the first bad field.
 * planOnboarding goes through profile, roles, tags, habits, dreams and weekly review in that
 * order, checking and converting as it goes. Two callbacks tell it which role and tag keys are
 * already held. Planned tasks refer to roles by position in plan.roles, so that order must be kept
 * until the tasks have their role ids.
 */
#include "domain/onboarding.hpp"

#include <algorithm>

#include "domain/text.hpp"

namespace orbela::domain {

namespace {

// Builds the error path of a list entry: "roles", 1, "name" gives roles[1].name, and "tags", 0
// without a field gives tags[0].
std::string at(std::string_view list, std::size_t i, std::string_view field = {}) {
  std::string s = std::string(list) + "[" + std::to_string(i) + "]";
  if (!field.empty()) s += "." + std::string(field);
  return s;
}

// Called before a list's loop, so 51 entries are refused under the list's own name before a single
// entry is checked.
Result<void> requireCount(std::size_t n, std::string_view field) {
  if (n > kMaxOnboardingItems) {
    return fail(std::string(field), "must hold at most " + std::to_string(kMaxOnboardingItems) + " entries");
  }
  return {};
}

// Role tasks, trackers and the review task all start here and so share creation time and start
// day; the caller adds what differs.
Task newTask(std::string text, Date today, int secondsOfDay) {
  Task t;
  t.text = std::move(text);
  t.createdAt = localTimestamp(today, secondsOfDay);
  t.startAt = today.key();
  return t;
}

}  // namespace

Result<OnboardingPlan> planOnboarding(const OnboardingRequest& req, Date today, int secondsOfDay,
                                      const std::function<std::optional<std::string>(std::string_view)>& existingRoleId,
                                      const std::function<bool(std::string_view)>& existingTag) {
  OnboardingPlan plan;

  // Profile.
  if (auto g = requireRange(req.profile.gender, 0, 2, "profile.gender"); !g) return std::unexpected(g.error());
  plan.profile.gender = static_cast<int>(req.profile.gender);
  if (req.profile.birthYear) {
    // The upper bound follows today's year. Narrowing to int comes after the range check, so no
    // digits are lost.
    auto y = requireRange(*req.profile.birthYear, 1900, today.year(), "profile.birthYear");
    if (!y) return std::unexpected(y.error());
    plan.profile.birthYear = static_cast<int>(*y);
  }
  const std::string_view locale = req.profile.locale;
  if (locale != "en" && locale != "ru" && locale != "it") return fail("profile.locale", "must be en, ru or it");
  plan.profile.locale = std::string(locale);

  // Roles and their first tasks.
  if (auto c = requireCount(req.roles.size(), "roles"); !c) return std::unexpected(c.error());
  for (std::size_t i = 0; i < req.roles.size(); ++i) {
    const auto& in = req.roles[i];
    auto name = requireName(in.name, at("roles", i, "name"));
    if (!name) return std::unexpected(name.error());
    // Blank is allowed for icon and color because defaults replace it below.
    auto icon = requireTitle(in.iconName, at("roles", i, "iconName"), kMaxShortText, Blank::Allow);
    if (!icon) return std::unexpected(icon.error());
    auto color = requireTitle(in.color, at("roles", i, "color"), kMaxShortText, Blank::Allow);
    if (!color) return std::unexpected(color.error());
    std::optional<std::string> taskText;
    if (in.task) {
      auto t = requireTitle(*in.task, at("roles", i, "task"), kMaxTitle, Blank::Allow);
      if (!t) return std::unexpected(t.error());
      if (!t->empty()) taskText = std::move(*t);
    }
    // Compares keys, not text, so "Work" and "  WORK " match, and the text, icon and color of the
    // first are kept.
    auto same = std::find_if(plan.roles.begin(), plan.roles.end(),
                             [&](const OnboardingPlan::Role& r) { return r.name.key == name->key; });
    std::size_t index = static_cast<std::size_t>(same - plan.roles.begin());
    if (same == plan.roles.end()) {
      // name is moved from here, so the lookup below reads the key from role.
      OnboardingPlan::Role role{std::move(*name), icon->empty() ? "star" : std::move(*icon),
                                color->empty() ? "#cbd5e1" : std::move(*color), std::nullopt};
      role.existingId = existingRoleId(role.name.key);
      plan.roles.push_back(std::move(role));
      index = plan.roles.size() - 1;
    }
    // Also reached for a repeated role, whose task then gets the earlier role's index: "Work",
    // "WORK", "Città" give 0, 0, 1.
    if (taskText) plan.tasks.push_back({index, newTask(std::move(*taskText), today, secondsOfDay)});
  }

  // Tags.
  if (auto c = requireCount(req.tags.size(), "tags"); !c) return std::unexpected(c.error());
  for (std::size_t i = 0; i < req.tags.size(); ++i) {
    auto name = requireName(req.tags[i], at("tags", i));
    if (!name) return std::unexpected(name.error());
    // Tags planned in this loop are not live yet, so repeats within the request need their own
    // search.
    const bool repeated = std::any_of(plan.tags.begin(), plan.tags.end(), [&](const Name& n) { return n.key == name->key; });
    if (!repeated && !existingTag(name->key)) plan.tags.push_back(std::move(*name));
  }

  // Habits become trackers.
  if (auto c = requireCount(req.habits.size(), "habits"); !c) return std::unexpected(c.error());
  for (std::size_t i = 0; i < req.habits.size(); ++i) {
    const auto& in = req.habits[i];
    auto text = requireTitle(in.text, at("habits", i, "text"), kMaxTitle, Blank::Allow);
    if (!text) return std::unexpected(text.error());
    auto times = requireRange(in.timesPerWeek, 1, 7, at("habits", i, "timesPerWeek"));
    if (!times) return std::unexpected(times.error());
    // Skipped only after the range check: a blank habit with timesPerWeek 0 is still an error.
    if (text->empty()) continue;
    Task t = newTask(std::move(*text), today, secondsOfDay);
    t.flags = kRegularTarget;
    t.targetCount = static_cast<int>(*times);
    plan.tasks.push_back({std::nullopt, std::move(t)});
  }

  // Dreams.
  if (auto c = requireCount(req.dreams.size(), "dreams"); !c) return std::unexpected(c.error());
  for (std::size_t i = 0; i < req.dreams.size(); ++i) {
    auto text = requireTitle(req.dreams[i], at("dreams", i), kMaxTitle, Blank::Allow);
    if (!text) return std::unexpected(text.error());
    if (!text->empty()) plan.dreams.push_back(std::move(*text));
  }

  // The weekly review task.
  if (req.weeklyReview) {
    const auto& in = *req.weeklyReview;
    auto text = requireTitle(in.text, "weeklyReview.text", kMaxTitle, Blank::Allow);
    if (!text) return std::unexpected(text.error());
    // The days are a bit mask, so 0 would name no day and is refused.
    auto days = requireRange(in.days, 1, kEveryDay, "weeklyReview.days");
    if (!days) return std::unexpected(days.error());
    auto time = requireTimeKey(in.timeOfDay, "weeklyReview.timeOfDay");
    if (!time) return std::unexpected(time.error());
    // As with habits, blank text drops the task only once days and time have passed their checks.
    if (!text->empty()) {
      Task t = newTask(std::move(*text), today, secondsOfDay);
      BindingRepeat rule;
      rule.kind = RepeatKind::Weekly;
      rule.days = static_cast<int>(*days);
      rule.timeOfDay = *time;
      rule.durationMinutes = kReviewDurationMinutes;
      rule.showInPlan = true;
      rule.startsOn = today;
      t.repeats.push_back(rule);
      plan.tasks.push_back({std::nullopt, std::move(t)});
    }
  }
  return plan;
}

}  // namespace orbela::domain
