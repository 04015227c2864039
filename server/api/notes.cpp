// /notes: list, create (idempotent by the client's UUID), update, delete.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/notes_dates/notes_dates.hpp"

namespace orbela::api {

namespace {

using http::Status;
namespace out = json_out;

// The note fields of a create or an update; a field left out is left unset (an update keeps it).
app::NoteChanges read_note(const http::JsonFields& body) {
  app::NoteChanges c;
  if (body.has("text")) c.text = body.string("text");
  if (body.has("lifeRoleId")) c.lifeRoleId = body.optional_string("lifeRoleId");
  if (body.has("projectId")) c.projectId = body.optional_string("projectId");
  c.sortOrder = body.optional_number("sortOrder");
  c.tagIds = body.optional_strings("tagIds");
  return c;
}

}  // namespace

void register_note_routes(http::Router& router, Services& services) {
  app::NoteOperations notes{services.store};

  router.get("/api/notes", [notes](http::RequestContext& ctx) {
    return answer(Status::ok, out::list(unwrap(notes.list_notes(caller(ctx))), out::note));
  });
  router.post("/api/notes", [notes](http::RequestContext& ctx) {
    auto body = ctx.body();
    const auto id = body.string("id");
    const auto result = unwrap(notes.create_note(caller(ctx), id, read_note(body)));
    return answer(result.created ? Status::created : Status::ok, out::note(result.note));
  });
  router.put("/api/notes/{id}", [notes](http::RequestContext& ctx) {
    const auto changes = read_note(ctx.body());
    return answer(Status::ok, out::note(unwrap(notes.update_note(caller(ctx), ctx.param("id"), changes))));
  });
  router.del("/api/notes/{id}", [notes](http::RequestContext& ctx) {
    unwrap(notes.delete_note(caller(ctx), ctx.param("id")));
    return no_content();
  });
}

}  // namespace orbela::api
