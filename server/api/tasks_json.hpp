// Tasks, calendar bindings and repeat rules as the API writes them.
#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <span>

#include "domain/task.hpp"

namespace orbela::api {

boost::json::object binding_json(const domain::CalendarBinding& binding);
boost::json::object repeat_json(const domain::BindingRepeat& rule);
// A task with the given bindings (a list's choice) and all its rules. Roles are written normalised: roleIds
// holds lifeRoleId when it is the only role, lifeRoleId is the first role when not set. `done` is given by
// the caller (closed on or before the user's today).
boost::json::object task_json(const domain::Task& task, bool done, std::span<const domain::CalendarBinding> bindings);

}  // namespace orbela::api
