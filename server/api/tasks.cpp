// Routes of tasks, their calendar bindings and repeat rules, the week and role lists, reminder tasks of dates.
#include "api/app.hpp"
#include "api/common.hpp"
#include "api/routes.hpp"

namespace orbela::api {

void register_task_routes(http::Router& /*router*/, Services& /*services*/) {}

}  // namespace orbela::api
