// Every resource registers its routes here; one function per api/<resource>.cpp.
#pragma once

#include "http/router.hpp"

namespace orbela::api {

struct Services;

void register_ping_routes(http::Router& router, Services& services);
void register_auth_routes(http::Router& router, Services& services);
void register_me_routes(http::Router& router, Services& services);
// Tasks and the week and role lists.
void register_task_routes(http::Router& router, Services& services);
// Roles, projects, tags, goals and dreams, week reviews.
void register_role_routes(http::Router& router, Services& services);
void register_project_routes(http::Router& router, Services& services);
void register_tag_routes(http::Router& router, Services& services);
void register_ambition_routes(http::Router& router, Services& services);
void register_review_routes(http::Router& router, Services& services);
// Notes and dates.
void register_note_routes(http::Router& router, Services& services);
void register_anniversary_routes(http::Router& router, Services& services);
// The account's trash, first start, assistant keys and feedback.
void register_trash_routes(http::Router& router, Services& services);
void register_onboarding_routes(http::Router& router, Services& services);
void register_api_key_routes(http::Router& router, Services& services);
void register_feed_routes(http::Router& router, Services& services);
void register_feedback_routes(http::Router& router, Services& services);
// The whole account out and in.
void register_exchange_routes(http::Router& router, Services& services);

// Calls all of the above.
void register_routes(http::Router& router, Services& services);

}  // namespace orbela::api
