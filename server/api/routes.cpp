#include "api/routes.hpp"

namespace orbela::api {

void register_routes(http::Router& router, Services& services) {
  register_ping_routes(router, services);
  register_auth_routes(router, services);
  register_me_routes(router, services);
  register_task_routes(router, services);
  register_area_routes(router, services);
  register_note_routes(router, services);
  register_account_data_routes(router, services);
}

}  // namespace orbela::api
