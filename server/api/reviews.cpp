// /reviews: the week reviews, one per week.
#include <boost/json/serialize.hpp>

#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/areas/areas.hpp"

namespace orbela::api {

namespace {

using http::Status;
namespace out = json_out;

// The week's text and role ratings (kept as the JSON sent); a field left out keeps what was saved, null clears it.
app::ReviewChanges read_review(const http::JsonFields& body) {
  app::ReviewChanges c;
  if (body.has("text")) c.text = body.optional_string("text").value_or("");
  if (body.has("roleRatings")) {
    c.roleRatings = body.present("roleRatings") ? boost::json::serialize(body.array("roleRatings")) : "[]";
  }
  return c;
}

}  // namespace

void register_review_routes(http::Router& router, Services& services) {
  app::AreaOperations areas{services.store};

  router.get("/api/reviews", [areas](http::RequestContext& ctx) {
    return answer(Status::ok, out::list(unwrap(areas.list_reviews(caller(ctx))), out::review));
  });
  router.get("/api/reviews/{weekKey}", [areas](http::RequestContext& ctx) {
    const auto monday = ctx.path_week("weekKey");
    return answer(Status::ok, out::review(unwrap(areas.find_review(caller(ctx), monday))));
  });
  router.put("/api/reviews/{weekKey}", [areas](http::RequestContext& ctx) {
    const auto monday = ctx.path_week("weekKey");
    const auto changes = read_review(ctx.body());
    return answer(Status::ok, out::review(unwrap(areas.save_review(caller(ctx), monday, changes))));
  });
}

}  // namespace orbela::api
