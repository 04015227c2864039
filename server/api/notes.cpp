// Routes of notes and dates (anniversaries) with their hidden years.
#include "api/app.hpp"
#include "api/common.hpp"
#include "api/routes.hpp"

namespace orbela::api {

void register_note_routes(http::Router& /*router*/, Services& /*services*/) {}

}  // namespace orbela::api
