/*
 * Gives each resource's route function, and that of the MCP endpoint, the same router and
 * services.
 */
#include "api/routes.hpp"

#include "mcp/endpoint.hpp"

namespace orbela::api {

void register_routes(http::Router& router, Services& services) {
  // The functions run in list order and must share one signature for auto* to deduce.
  for (auto* register_family :
       {register_ping_routes, register_auth_routes, register_me_routes, register_task_routes, register_role_routes,
        register_project_routes, register_tag_routes, register_ambition_routes, register_review_routes,
        register_note_routes, register_anniversary_routes, register_trash_routes, register_onboarding_routes,
        register_api_key_routes, register_feed_routes, register_feedback_routes, register_exchange_routes,
        mcp::register_mcp_routes}) {
    register_family(router, services);
  }
}

}  // namespace orbela::api
