// Routes of the trash, onboarding, assistant keys and feedback.
#include "api/app.hpp"
#include "api/common.hpp"
#include "api/routes.hpp"

namespace orbela::api {

void register_account_data_routes(http::Router& /*router*/, Services& /*services*/) {}

}  // namespace orbela::api
