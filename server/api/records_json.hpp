// The JSON writing kit: every record the API answers with, written one way. Handlers (and any other caller that
// speaks JSON) build their answers from these.
#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "auth/service.hpp"
#include "domain/lists.hpp"
#include "domain/reminders.hpp"
#include "domain/task.hpp"
#include "store/api_keys.hpp"
#include "store/areas.hpp"
#include "store/notes.hpp"
#include "store/onboarding.hpp"
#include "store/trash.hpp"

namespace orbela::api::json_out {

// ---- Values. ----
// An absent value is null.
boost::json::value nullable(const std::optional<std::string>& value);
boost::json::value nullable(const std::optional<int>& value);
// A number as JSON carries it: whole numbers as integers, others as they are.
boost::json::value number(double value);
boost::json::array strings(const std::vector<std::string>& values);

template <typename T, typename Write>
boost::json::array list(const std::vector<T>& items, Write write) {
  boost::json::array out;
  out.reserve(items.size());
  for (const auto& item : items) out.push_back(write(item));
  return out;
}

// ---- Tasks. ----
boost::json::object binding(const domain::CalendarBinding& binding);
boost::json::object repeat(const domain::BindingRepeat& rule);
// A task with the given bindings (a list's choice) and all its rules. Roles are written normalised: roleIds
// holds lifeRoleId when it is the only role, lifeRoleId is the first role when not set. `done` is given by
// the caller (closed on or before the user's today).
boost::json::object task(const domain::Task& task, bool done, std::span<const domain::CalendarBinding> bindings);
boost::json::array listed_tasks(const std::vector<domain::ListedTask>& listed);

// ---- Areas. ----
boost::json::object role(const store::Role& role);
boost::json::object project(const store::Project& project);
boost::json::object tag(const store::Tag& tag);
boost::json::object ambition(const store::Ambition& ambition);
boost::json::object review(const store::Review& review);

// ---- Notes and dates. ----
boost::json::object note(const store::Note& note);
boost::json::object anniversary(const domain::Anniversary& date);

// ---- Account. ----
boost::json::object trash_item(const store::TrashItem& item);
boost::json::object api_key(const store::ApiKey& key);
boost::json::object onboarding_done(const store::OnboardingDone& done);
boost::json::object session(const auth::Session& session);
boost::json::object account(const store::Account& account);

}  // namespace orbela::api::json_out
