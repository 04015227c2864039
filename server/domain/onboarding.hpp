// The onboarding request: checked and turned into the records to create, which the store applies in one
// transaction (all or nothing) before setting the account's onboardedAt.
//
// Roles are created in the order sent. Two roles with the same name (trimmed, case-insensitive) become one,
// holding the tasks of both; a role whose name a live role of the user already holds is not created again:
// its tasks go to that role. Each role's task is a task in the user's current week (created today). Each
// habit becomes a tracker wanted timesPerWeek times a week; each dream an ambition in stage Dream; the weekly
// review a task with a weekly rule (the given days, Sunday from the client, at the given time, 18:00) starting
// today. Blank dreams, role tasks and habit texts are left out; tag names already taken are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/date.hpp"
#include "domain/error.hpp"
#include "domain/names.hpp"
#include "domain/task.hpp"

namespace orbela::domain {

inline constexpr std::size_t kMaxOnboardingItems = 50;  // roles, habits, dreams, tags each
inline constexpr int kReviewDurationMinutes = 30;

struct OnboardingRequest {
  struct Profile {
    std::int64_t gender = 0;  // 0 unspecified, 1 female, 2 male
    std::optional<std::int64_t> birthYear;
    std::string locale;  // "en", "ru" or "it"
  };
  struct Role {
    std::string name;
    std::string iconName;
    std::string color;
    std::optional<std::string> task;
  };
  struct Habit {
    std::string text;
    std::int64_t timesPerWeek = 0;
  };
  struct WeeklyReview {
    std::string text;
    std::int64_t days = kSundayBit;
    std::string timeOfDay;
  };
  Profile profile;
  std::vector<Role> roles;
  std::vector<std::string> tags;
  std::vector<Habit> habits;
  std::vector<std::string> dreams;
  std::optional<WeeklyReview> weeklyReview;
};

struct OnboardingPlan {
  struct Profile {
    int gender = 0;
    std::optional<int> birthYear;
    std::string locale;
  };
  struct Role {
    Name name;
    std::string iconName;
    std::string color;
    std::optional<std::string> existingId;  // a live role of that name: reuse it, create nothing
  };
  // A task to create; roleIndex names the role (in `roles`) whose id goes into roleIds and lifeRoleId.
  struct PlannedTask {
    std::optional<std::size_t> roleIndex;
    Task task;  // no id; trackers have RegularTarget, the review task one weekly rule
  };
  Profile profile;
  std::vector<Role> roles;
  std::vector<Name> tags;  // new tags, kind Other
  std::vector<PlannedTask> tasks;
  std::vector<std::string> dreams;  // ambition titles, stage Dream
};

// existingRoleId / existingTag: the user's live role id for a name key (none when free) and whether a live tag
// holds a name key.
Result<OnboardingPlan> planOnboarding(const OnboardingRequest& req, Date today, int secondsOfDay,
                                      const std::function<std::optional<std::string>(std::string_view)>& existingRoleId,
                                      const std::function<bool(std::string_view)>& existingTag);

}  // namespace orbela::domain
