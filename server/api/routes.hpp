// Every resource registers its routes here; one function per api/<resource>.cpp.
#pragma once

#include "http/router.hpp"

namespace orbela::api {

struct Services;

void register_ping_routes(http::Router& router, Services& services);
void register_auth_routes(http::Router& router, Services& services);
void register_me_routes(http::Router& router, Services& services);
// Planning data: tasks and weeks; roles, projects, tags, goals and dreams, reviews; notes and dates;
// trash, onboarding, assistant keys and feedback.
void register_task_routes(http::Router& router, Services& services);
void register_area_routes(http::Router& router, Services& services);
void register_note_routes(http::Router& router, Services& services);
void register_account_data_routes(http::Router& router, Services& services);

// Calls all of the above.
void register_routes(http::Router& router, Services& services);

}  // namespace orbela::api
