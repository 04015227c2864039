// /onboarding: everything the first start chose, in one transaction; then the account counts as onboarded.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/account/onboarding.hpp"

namespace orbela::api {

namespace {

using http::Status;

// Reads the whole body into one request before anything is stored, filling absent optional fields
// with neutral defaults.
domain::OnboardingRequest read_onboarding(const http::JsonFields& body) {
  domain::OnboardingRequest req;
  const auto profile = body.object("profile");
  // A missing gender becomes 0 and can't be told from a sent 0, while a missing birthYear stays
  // absent.
  req.profile.gender = profile.optional_integer("gender").value_or(0);
  req.profile.birthYear = profile.optional_integer("birthYear");
  req.profile.locale = profile.string("locale");
  for (const auto& r : body.objects("roles")) {
    req.roles.push_back({r.string("name"), r.optional_string("iconName").value_or(""),
                         r.optional_string("color").value_or(""), r.optional_string("task")});
  }
  // A missing list and an empty one end up the same, here and for dreams.
  req.tags = body.optional_strings("tags").value_or(std::vector<std::string>{});
  for (const auto& h : body.objects("habits")) req.habits.push_back({h.string("text"), h.integer("timesPerWeek")});
  req.dreams = body.optional_strings("dreams").value_or(std::vector<std::string>{});
  // Without this object the request's weeklyReview stays unset; with one that names no days, the
  // review falls on kSundayBit alone.
  if (auto review = body.optional_object("weeklyReview")) {
    req.weeklyReview = domain::OnboardingRequest::WeeklyReview{
        review->string("text"), review->optional_integer("days").value_or(domain::kSundayBit),
        review->string("timeOfDay")};
  }
  return req;
}

}  // namespace

void register_onboarding_routes(http::Router& router, Services& services) {
  // The handler captures this by value, because the local is gone once registration returns.
  app::OnboardingOperations onboarding{services.store};

  router.post("/api/onboarding", [onboarding](http::RequestContext& ctx) {
    // Reading finishes before onboard is called, so an error thrown by a bad field leaves nothing
    // written.
    const auto request = read_onboarding(ctx.body());
    return answer(Status::ok, json_out::onboarding_done(unwrap(onboarding.onboard(caller(ctx), request))));
  });
}

}  // namespace orbela::api
