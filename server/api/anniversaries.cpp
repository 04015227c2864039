// /anniversaries (dates): list, create, update, delete, and the years whose occurrence is hidden.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/notes_dates/notes_dates.hpp"

namespace orbela::api {

namespace {

using http::Status;
namespace out = json_out;

// The writable form of a date (hiddenYears, when sent, are ignored: they have their own endpoints).
domain::AnniversaryRequest read_anniversary(const http::JsonFields& body) {
  // The request is built whole, not as a set of changes: a PUT that leaves out `sortOrder` carries
  // 0, not the stored value. Clients therefore have to send every field they want to keep.
  domain::AnniversaryRequest req;
  req.title = body.string("title");
  req.month = body.integer("month");
  req.day = body.integer("day");
  req.year = body.optional_integer("year");
  req.kind = body.optional_integer("kind").value_or(0);
  req.note = body.optional_string("note");
  req.sortOrder = body.optional_number("sortOrder").value_or(0);
  req.lifeRoleId = body.optional_string("lifeRoleId");
  // Tasks keep the order of the array. Each needs `leadDays`, while a missing `text`, `priority`
  // or `sortOrder` becomes empty or 0.
  for (const auto& t : body.objects("tasks")) {
    domain::ReminderTaskRequest r;
    // The id stays nullopt when the client sends none, so the operation behind can tell such a
    // task from one that names an id.
    r.id = t.optional_string("id");
    r.leadDays = t.integer("leadDays");
    r.text = t.optional_string("text").value_or("");
    r.priority = t.optional_integer("priority").value_or(0);
    r.sortOrder = t.optional_number("sortOrder").value_or(0);
    req.tasks.push_back(std::move(r));
  }
  return req;
}

}  // namespace

void register_anniversary_routes(http::Router& router, Services& services) {
  // Copied into each handler below, since the handlers outlive this local.
  app::NoteOperations dates{services.store};

  router.get("/api/anniversaries", [dates](http::RequestContext& ctx) {
    return answer(Status::ok, out::list(unwrap(dates.list_anniversaries(caller(ctx))), out::anniversary));
  });
  router.post("/api/anniversaries", [dates](http::RequestContext& ctx) {
    const auto request = read_anniversary(ctx.body());
    return answer(Status::created, out::anniversary(unwrap(dates.create_anniversary(caller(ctx), request))));
  });
  router.put("/api/anniversaries/{id}", [dates](http::RequestContext& ctx) {
    // Path and body are both read before the update starts, so a bad id or field stops the request
    // with the date unchanged.
    const auto id = ctx.path_id("id");
    const auto request = read_anniversary(ctx.body());
    return answer(Status::ok, out::anniversary(unwrap(dates.update_anniversary(caller(ctx), id, request))));
  });
  router.del("/api/anniversaries/{id}", [dates](http::RequestContext& ctx) {
    unwrap(dates.delete_anniversary(caller(ctx), ctx.path_id("id")));
    return no_content();
  });
  // One handler body serves both methods: PUT hides the year and DELETE shows it again. PUT on
  // .../hidden/2025 calls set_year_hidden with 2025 and true, DELETE with 2025 and false.
  for (bool hidden : {true, false}) {
    // `hidden` is captured by value, so each registered handler keeps the flag of its own pass
    // through the loop.
    auto set_hidden = [dates, hidden](http::RequestContext& ctx) {
      const auto id = ctx.path_id("id");
      const auto year = ctx.path_integer("year");
      unwrap(dates.set_year_hidden(caller(ctx), id, year, hidden));
      return no_content();
    };
    if (hidden) {
      router.put("/api/anniversaries/{id}/hidden/{year}", set_hidden);
    } else {
      router.del("/api/anniversaries/{id}/hidden/{year}", set_hidden);
    }
  }
}

}  // namespace orbela::api
