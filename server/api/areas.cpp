// Routes of roles, projects, tags and a tag's items, goals and dreams (ambitions), week reviews.
#include "api/app.hpp"
#include "api/common.hpp"
#include "api/routes.hpp"

namespace orbela::api {

void register_area_routes(http::Router& /*router*/, Services& /*services*/) {}

}  // namespace orbela::api
