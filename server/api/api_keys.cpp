// /tokens: the assistant and calendar keys. The whole key appears only in the answer that creates it.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/account/api_keys.hpp"

namespace orbela::api {

namespace {
using http::Status;
namespace out = json_out;

// Lists, creates and revokes the caller's keys, with one JSON form for a key wherever it is shown.
// This function adds the scope to the shared key record, and both the list and the create answer
// go through it. The secret is not part of that form; the create handler adds it afterwards.
boost::json::object key_record(const store::ApiKey& key) {
  auto written = out::api_key(key);
  written["scope"] = key.scope;
  return written;
}
}  // namespace

void register_api_key_routes(http::Router& router, Services& services) {
  app::ApiKeyOperations keys{services.store};

  router.get("/api/tokens", [keys](http::RequestContext& ctx) {
    return answer(Status::ok, out::list(unwrap(keys.list(caller(ctx))), key_record));
  });
  router.post("/api/tokens", [keys](http::RequestContext& ctx) {
    auto body = ctx.body();
    const auto name = body.string("name");
    const auto expires_at = body.optional_string("expiresAt");
    const auto scope = body.optional_string("scope");
    auto created = unwrap(keys.create(caller(ctx), name, expires_at, scope));
    auto written = key_record(created.key);
    // `created.secret` is put in here and not in key_record, which also writes the list; moving it
    // there would break the rule that the whole key is shown once.
    written["token"] = created.secret;
    return answer(Status::created, written);
  });
  router.del("/api/tokens/{id}", [keys](http::RequestContext& ctx) {
    unwrap(keys.revoke(caller(ctx), ctx.path_id("id")));
    return no_content();
  });
}

}  // namespace orbela::api
