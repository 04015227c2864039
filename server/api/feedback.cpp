// /feedback: a message about the planner.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/account/feedback.hpp"

namespace orbela::api {

void register_feedback_routes(http::Router& router, Services& services) {
  app::FeedbackOperations feedback{services.store};

  // The handler keeps its own copy of the operations, as it outlives this function. A failed send
  // leaves through unwrap as its error answer; success answers 204.
  router.post("/api/feedback", [feedback](http::RequestContext& ctx) {
    const auto message = ctx.body().string("message");
    unwrap(feedback.send(caller(ctx), message));
    return no_content();
  });
}

}  // namespace orbela::api
