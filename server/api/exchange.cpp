// /export, /export/notes.zip and /import: the whole account out as one document, its notes as Markdown files,
// and a document (an export, a calendar file, a Todoist CSV file) in.
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/json/serialize.hpp>

#include <cstdio>

#include <cctype>

#include <map>
#include <utility>

#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/exchange/exchange.hpp"
#include "app/exchange/zip.hpp"
#include "domain/date.hpp"
#include "http/request_rules.hpp"

namespace orbela::api {

namespace {

using http::Status;
namespace json = boost::json;
namespace out = json_out;

// The export written as text while it is read: each record is written as it comes, never the whole document as
// values.
class JsonExport final : public app::ExportSink {
 public:
  // Both values are kept for later calls: the timestamp goes into the header, while today is
  // needed only for trashed tasks.
  JsonExport(std::string exported_at, domain::Date today) : exported_at_(std::move(exported_at)), today_(today) {}
  // The text written since the last call.
  std::string take() { return std::exchange(text_, std::string()); }

  // Must be the first call. It opens the root object and leaves it open until end(), and open()
  // starts with a comma that needs these members before it. The onboarding time is only remembered
  // here, as trash() writes it.
  void account(const store::Account& a) override {
    text_ += R"({"format":"orbela-export","version":1,"exportedAt":)";
    text_ += json::serialize(json::value(exported_at_));
    text_ += R"(,"account":)";
    text_ += json::serialize(json::object{{"email", a.username}});
    onboarded_at_ = a.onboarded_at;
  }
  // Leaves the "tasks" array open when it returns, so that tasks() can append page after page;
  // projects() closes it. The calls therefore have to come in the order account, roles, tasks,
  // projects.
  void roles(const std::vector<store::Role>& roles) override {
    open("roles");
    for (const auto& r : roles) {
      auto o = out::role(r);
      o["createdOn"] = r.created_on;
      item(o);
    }
    close();
    open("tasks");
  }
  // May run once per page, or not at all, which leaves an empty array. first_ carries over between
  // pages, so the first task of a second page still gets its comma. done runs parallel to page and
  // needs an entry for each task.
  void tasks(const std::vector<domain::Task>& page, const std::vector<bool>& done) override {
    for (std::size_t i = 0; i < page.size(); ++i) item(task(page[i], done[i]));
  }
  void projects(const std::vector<store::Project>& projects) override {
    // Ends the "tasks" array that roles() opened, so this call is needed even for an account
    // without projects.
    close();
    section("projects", projects, out::project);
  }
  void tags(const std::vector<store::Tag>& tags) override { section("tags", tags, out::tag); }
  // One list becomes two arrays by stage: records with stages 2, 0, 1 give "goals" the first and
  // third and "dreams" the second, each keeping the order of the list.
  void ambitions(const std::vector<store::Ambition>& ambitions) override {
    open("goals");
    for (const auto& a : ambitions)
      if (a.stage != 0) item(out::ambition(a));
    close();
    open("dreams");
    for (const auto& a : ambitions)
      if (a.stage == 0) item(out::ambition(a));
    close();
  }
  void notes(const std::vector<store::Note>& notes) override { section("notes", notes, out::note); }
  void reviews(const std::vector<store::Review>& reviews) override { section("reviews", reviews, out::review); }
  void dates(const std::vector<domain::Anniversary>& dates) override { section("dates", dates, out::anniversary); }
  // Each item with the records its delete moved, so that an import can bring it back whole.
  void trash(const store::Trashed& trash) override {
    text_ += R"(,"onboarding":)";
    text_ += onboarded_at_ ? json::serialize(json::object{{"onboardedAt", *onboarded_at_}}) : "null";
    // Records arrive as one list per type, so they are first grouped by the trash item they belong
    // to. An item 7 that took a role and two tasks with it ends up as
    // {"roles":[r],"tasks":[t1,t2]}.
    std::map<std::int64_t, json::object> records;
    // Creates the array with its first record, so a type that has no records under an item has no
    // key there.
    auto put = [&](std::int64_t trash_id, const char* list, json::object record) {
      auto& lists = records[trash_id];
      if (!lists.contains(list)) lists[list] = json::array();
      lists[list].as_array().push_back(std::move(record));
    };
    for (const auto& r : trash.roles) {
      auto o = out::role(r.record);
      o["createdOn"] = r.record.created_on;
      put(r.trash_id, "roles", std::move(o));
    }
    for (const auto& p : trash.projects) put(p.trash_id, "projects", out::project(p.record));
    for (const auto& t : trash.tags) {
      auto o = out::tag(t.record);
      o.erase("taskCount");
      o.erase("noteCount");
      put(t.trash_id, "tags", std::move(o));
    }
    // Trashed tasks come without the done flags that tasks() receives, so the state is worked out
    // here against the caller's today.
    for (const auto& t : trash.tasks) put(t.trash_id, "tasks", task(t.record, domain::isDone(t.record, today_)));
    for (const auto& a : trash.ambitions) put(a.trash_id, "ambitions", out::ambition(a.record));
    for (const auto& n : trash.notes) put(n.trash_id, "notes", out::note(n.record));
    for (const auto& d : trash.dates) put(d.trash_id, "dates", out::anniversary(d.record));
    open("trash");
    for (const auto& i : trash.items) {
      auto o = out::trash_item(store::TrashItem{i.kind, i.record_id, i.title, i.deleted_at});
      // Items that moved no other records are written without a "records" key.
      if (auto it = records.find(i.id); it != records.end()) o["records"] = std::move(it->second);
      item(o);
    }
    close();
  }
  void end() override { text_ += "}"; }

 private:
  // Starts an array member of the root object. There is a single first_ flag, so one array must be
  // closed before the next is opened. The name is written unescaped and has to be a plain key.
  void open(const char* name) {
    text_ += ",\"";
    text_ += name;
    text_ += "\":[";
    first_ = true;
  }
  void item(const json::object& o) {
    if (!first_) text_ += ',';
    first_ = false;
    text_ += json::serialize(o);
  }
  void close() { text_ += ']'; }
  // Writes a complete array in one go, for lists that arrive whole; an empty list gives [].
  template <typename T, typename W>
  void section(const char* name, const std::vector<T>& items, W write) {
    open(name);
    for (const auto& i : items) item(write(i));
    close();
  }

  // A task with every stored binding: hidden occurrences and each rule's start go with it, so that an import
  // rebuilds it whole.
  static json::object task(const domain::Task& t, bool done) {
    // Passes all of the task's stored bindings to be written. The loops below add to the result by
    // index, so out::task has to write one entry per binding and one per repeat rule, in the same
    // order.
    auto o = out::task(t, done, t.bindings);
    auto& bindings = o["calendarBindings"].as_array();
    for (std::size_t j = 0; j < t.bindings.size(); ++j)
      if (t.bindings[j].hidden) bindings[j].as_object()["hidden"] = true;
    auto& rules = o["bindingRepeats"].as_array();
    for (std::size_t j = 0; j < t.repeats.size(); ++j) rules[j].as_object()["startsOn"] = t.repeats[j].startsOn.key();
    return o;
  }

  // Text written but not yet taken; take() empties it, which keeps memory to about one part at a
  // time.
  std::string text_;
  std::string exported_at_;
  domain::Date today_;
  std::optional<std::string> onboarded_at_;
  // Whether the open array is still without items, and so whether the next item goes without a
  // comma.
  bool first_ = true;
};

// The export sent a part at a time: each part is read when the client has taken the one before.
class ExportStream final : public http::BodyStream, public std::enable_shared_from_this<ExportStream> {
 public:
  // With `workers`, each part is read there (a database across the network is never waited for on an I/O thread).
  ExportStream(app::ExportCursor cursor, JsonExport sink, boost::asio::thread_pool* workers)
      : cursor_(std::move(cursor)), sink_(std::move(sink)), workers_(workers) {}
  // Reads the first part: a failure there is still answered as an error.
  app::Result<void> start() {
    // The text of this first step stays in the sink until the first next() takes it.
    auto more = cursor_.next(sink_);
    if (!more) return std::unexpected(more.error());
    done_ = !*more;
    return {};
  }
  // Hands over waiting text before looking at done_. A small export may finish within start(),
  // with done_ already true and its whole text still in the sink; testing done_ first would lose
  // it. After that, each call reads one more part until the cursor reports the end.
  void next(Done done) override {
    auto piece = sink_.take();
    if (!piece.empty()) return done(std::move(piece), false);
    if (done_) return done(std::nullopt, false);
    if (!workers_) return read(std::move(done));
    // The posted work holds a shared pointer to the stream, so the stream outlives the wait even
    // if the connection lets go of it. This requires the stream to be owned by a std::shared_ptr.
    boost::asio::post(*workers_, [self = shared_from_this(), done = std::move(done)]() mutable {
      self->read(std::move(done));
    });
  }

 private:
  // Runs on a worker or on the calling thread. The successful answer has already been handed over
  // by now, so a failure can no longer become an error status: it is logged, and the true passed
  // to done marks the stream as failed.
  void read(Done done) {
    auto more = cursor_.next(sink_);
    if (!more) {
      std::fprintf(stderr, "orbela-server: export failed: %s\n", more.error().message.c_str());
      return done(std::nullopt, true);
    }
    // Set before done is called, so that a next() made from inside it already sees the end.
    done_ = !*more;
    done(sink_.take(), false);
  }

  app::ExportCursor cursor_;
  JsonExport sink_;
  // Not owned; null means that parts are read on the thread that calls next().
  boost::asio::thread_pool* workers_;
  bool done_ = false;
};

// A YAML scalar in double quotes.
std::string yaml(const std::string& s) { return json::serialize(json::value(s)); }

// A file name from a note's first line: path separators and control characters left out, at most 80 bytes.
std::string file_name(const store::Note& n) {
  // Without a line break find gives npos, and substr then takes the whole text. A first line "#
  // Plan: a/b" ends up as "Plan ab".
  std::string line = n.text.substr(0, n.text.find('\n'));
  while (!line.empty() && (line.front() == '#' || line.front() == ' ')) line.erase(0, 1);
  std::string name;
  for (unsigned char c : line) {
    if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|')
      continue;
    name += static_cast<char>(c);
  }
  // The limit counts bytes and may cut through a UTF-8 character, so trailing continuation bytes
  // are dropped and then their lead byte. With 79 ASCII letters followed by a two-byte letter, the
  // cut leaves a lone lead byte, which is removed, and 79 bytes remain.
  if (name.size() > 80) {
    name.resize(80);
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  // A line with nothing usable, such as "###", falls back to the note's id.
  return name.empty() ? n.id : name;
}

// The notes as Markdown files with their tags, role, project and times in front matter.
class NotesZip final : public app::ExportSink {
 public:
  void account(const store::Account&) override {}
  // Roles, projects and tags only fill the name maps here. They have to arrive before notes(),
  // which looks the names up and leaves out a role, project or tag whose id it can't find.
  void roles(const std::vector<store::Role>& roles) override {
    for (const auto& r : roles) role_names_[r.id] = r.name;
  }
  void tasks(const std::vector<domain::Task>&, const std::vector<bool>&) override {}
  void projects(const std::vector<store::Project>& projects) override {
    for (const auto& p : projects) project_names_[p.id] = p.name;
  }
  void tags(const std::vector<store::Tag>& tags) override {
    for (const auto& t : tags) tag_names_[t.id] = t.name;
  }
  void ambitions(const std::vector<store::Ambition>&) override {}
  void notes(const std::vector<store::Note>& notes) override {
    // Counts names within this one call, so the numbering relies on all notes arriving together.
    std::map<std::string, int> used;
    for (const auto& n : notes) {
      std::string md = "---\n";
      if (!n.tag_ids.empty()) {
        md += "tags:\n";
        for (const auto& t : n.tag_ids)
          if (auto it = tag_names_.find(t); it != tag_names_.end()) md += "  - " + yaml(it->second) + "\n";
      }
      if (n.life_role_id)
        if (auto it = role_names_.find(*n.life_role_id); it != role_names_.end()) md += "role: " + yaml(it->second) + "\n";
      if (n.project_id)
        if (auto it = project_names_.find(*n.project_id); it != project_names_.end())
          md += "project: " + yaml(it->second) + "\n";
      // Names and times go through yaml(), so a colon or quote in them can't break the front
      // matter; the note's text follows unchanged.
      md += "created: " + yaml(n.created_at) + "\nupdated: " + yaml(n.updated_at) + "\n---\n\n" + n.text;
      if (!md.ends_with('\n')) md += '\n';
      auto base = file_name(n);
      // Three notes whose first line is "Plan" see 0, 1 and 2 here and become "Plan.md", "Plan
      // (2).md" and "Plan (3).md".
      const int seen = used[base]++;
      zip_.add((seen == 0 ? base : base + " (" + std::to_string(seen + 1) + ")") + ".md", md);
    }
  }
  void reviews(const std::vector<store::Review>&) override {}
  void dates(const std::vector<domain::Anniversary>&) override {}
  void trash(const store::Trashed&) override {}
  void end() override {}
  std::string finish() { return zip_.finish(); }

 private:
  std::map<std::string, std::string> role_names_, project_names_, tag_names_;
  app::exchange_zip::ZipWriter zip_;
};

// Compares the media type without its parameters and without regard to case: "Text/CSV;
// charset=utf-8" matches "text/csv". Only the header's side is lowered, so type has to be given in
// lower case.
bool is_type(std::string_view content_type, std::string_view type) {
  auto base = content_type.substr(0, content_type.find(';'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  if (base.size() != type.size()) return false;
  for (std::size_t i = 0; i < base.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(base[i])) != type[i]) return false;
  return true;
}

// Only the exact values "1" and "true" switch a flag on; an absent parameter or "TRUE" leaves it
// off.
bool flag(const http::RequestContext& ctx, std::string_view name) {
  auto v = ctx.query(name);
  return v && (*v == "1" || *v == "true");
}

json::object report_json(const app::ImportReport& r) {
  json::object counts;
  // Zero counts are left out, so an import that found nothing reports an empty "counts" object.
  auto put = [&](const char* name, std::size_t n) {
    if (n) counts[name] = n;
  };
  put("roles", r.counts.roles);
  put("tasks", r.counts.tasks);
  put("projects", r.counts.projects);
  put("tags", r.counts.tags);
  put("goals", r.counts.goals);
  put("dreams", r.counts.dreams);
  put("notes", r.counts.notes);
  put("reviews", r.counts.reviews);
  put("dates", r.counts.dates);
  put("trash", r.counts.trash);
  json::array warnings;
  for (const auto& w : r.warnings) warnings.push_back(json::object{{"path", w.path}, {"message", w.message}});
  return json::object{{"dryRun", r.dry_run},
                      {"kind", app::importKindName(r.kind)},
                      {"counts", std::move(counts)},
                      {"warnings", std::move(warnings)}};
}

}  // namespace

void register_exchange_routes(http::Router& router, Services& services) {
  app::ExchangeOperations exchange{services.store};

  // Stays null for a local store, whose parts are then read directly on the thread that asks for
  // them.
  boost::asio::thread_pool* workers = services.remote_store ? services.workers : nullptr;
  router.get("/api/export", [exchange, workers](http::RequestContext& ctx) {
    auto body = std::make_shared<ExportStream>(exchange.export_cursor(caller(ctx)),
                                               JsonExport(domain::utcTimestamp(ctx.now), ctx.today), workers);
    // Reads the first part before the response is built, so that a failure here is thrown as a
    // proper error answer instead of breaking off a 200.
    unwrap(body->start());
    http::Response res{Status::ok, 11};
    res.set(http::bhttp::field::content_type, "application/json");
    res.set(http::bhttp::field::content_disposition,
            "attachment; filename=\"orbela-" + ctx.today.key() + ".json\"");
    http::stream_body(res, std::move(body));
    return res;
  });

  // Unlike the JSON export, the archive is built completely in memory before it is answered.
  router.get("/api/export/notes.zip", [exchange](http::RequestContext& ctx) {
    NotesZip sink;
    unwrap(exchange.export_account(caller(ctx), sink));
    http::Response res{Status::ok, 11};
    res.set(http::bhttp::field::content_type, "application/zip");
    res.set(http::bhttp::field::content_disposition,
            "attachment; filename=\"orbela-notes-" + ctx.today.key() + ".zip\"");
    res.body() = sink.finish();
    return res;
  });

  router.post("/api/import", [exchange](http::RequestContext& ctx) {
    const auto type = std::string(ctx.request[http::bhttp::field::content_type]);
    app::ImportKind kind;
    // The Content-Type alone decides how the body is read; the content isn't examined to guess its
    // kind.
    if (http::is_json_media_type(type)) kind = app::ImportKind::orbela_export;
    else if (is_type(type, "text/calendar")) kind = app::ImportKind::icalendar;
    else if (is_type(type, "text/csv")) kind = app::ImportKind::todoist_csv;
    else
      throw http::Error(Status::unsupported_media_type,
                        "An import takes an export (application/json), a calendar (text/calendar) or a Todoist CSV "
                        "file (text/csv).");
    const bool dry_run = flag(ctx, "dryRun");
    auto report = exchange.import_document(caller(ctx), kind, ctx.request.body(), dry_run, flag(ctx, "copy"));
    // Refusals name the part of the document at fault beside the sentence.
    if (!report && report.error().kind == app::Error::Kind::conflict && report.error().field == "copy")
      return answer(Status::conflict, json::object{{"error", report.error().message}, {"field", "copy"}});
    if (!report && report.error().kind == app::Error::Kind::invalid)
      return answer(Status::bad_request, json::object{{"error", report.error().message}, {"field", report.error().field}});
    // Errors not answered above are thrown by unwrap. A dry run answers 200, a real import 201.
    return answer(dry_run ? Status::ok : Status::created, report_json(unwrap(std::move(report))));
  });
}

}  // namespace orbela::api
