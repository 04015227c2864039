/*
 * Runs the export and import of an account between the store and the document formats. An export
 * is a cursor moving through the stages start, tasks, rest and done, handing each part it reads to
 * the sink; export_account simply drives it to the end. An import picks a reader by kind, refuses
 * a document whose digest the account already has unless a copy is asked for, and then either
 * estimates the counts for a dry run or hands the plan to the store to write.
 */
#include "app/exchange/exchange.hpp"

#include <sodium.h>

#include <algorithm>
#include <set>

#include "domain/date.hpp"
#include "domain/names.hpp"
#include "store/exchange.hpp"

namespace orbela::app {

std::string_view importKindName(ImportKind kind) {
  switch (kind) {
    case ImportKind::orbela_export:
      return "orbela-export";
    case ImportKind::icalendar:
      return "icalendar";
    case ImportKind::todoist_csv:
      return "todoist-csv";
  }
  // Reached only by a value outside the enumerators; every named kind returns above.
  return "orbela-export";
}

namespace {

// What identifies a document: a digest of its bytes.
std::string digest_of(std::string_view body) {
  // An unkeyed 32-byte hash, written as 64 lowercase hex digits: the byte 0xA7 becomes "a7". Any
  // change in the bytes, even in spacing, makes it a different document.
  unsigned char out[32];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(body.data()), body.size(), nullptr, 0);
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : out) {
    text += hex[c >> 4];
    text += hex[c & 15];
  }
  return text;
}

}  // namespace

Result<bool> ExportCursor::next(ExportSink& sink) {
  const auto user = caller_.user_id;
  // A failed read returns before stage_ moves on, so another call would start the same part again,
  // including what the sink already received from it.
  switch (stage_) {
    case Stage::start: {
      auto account = store_.find_account(user);
      if (!account) return fail(account.error());
      sink.account(*account);
      auto roles = store_.areas().list_roles(user, std::nullopt);
      if (!roles) return fail(roles.error());
      sink.roles(*roles);
      stage_ = Stage::tasks;
      return true;
    }
    case Stage::tasks: {
      auto page = store_.exchange().tasks_after(user, after_, kExportPage);
      if (!page) return fail(page.error());
      // A short page is the last one. With exactly 1000 tasks and pages of 500, a third read comes
      // back empty: it moves the stage on and returns true without calling the sink.
      if (page->size() < kExportPage) stage_ = Stage::rest;
      if (page->empty()) return true;
      std::vector<bool> done;
      done.reserve(page->size());
      for (const auto& t : *page) done.push_back(domain::isDone(t, caller_.today));
      sink.tasks(*page, done);
      // The last id of this page is where the next read continues, so ids must be decimal numbers.
      after_ = std::stoll(page->back().id);
      return true;
    }
    case Stage::rest: {
      auto projects = store_.areas().list_projects(user);
      if (!projects) return fail(projects.error());
      sink.projects(*projects);
      auto tags = store_.areas().list_tags(user);
      if (!tags) return fail(tags.error());
      sink.tags(*tags);
      auto ambitions = store_.areas().list_ambitions(user);
      if (!ambitions) return fail(ambitions.error());
      sink.ambitions(*ambitions);
      auto notes = store_.notes().list_notes(user);
      if (!notes) return fail(notes.error());
      sink.notes(*notes);
      auto reviews = store_.areas().list_reviews(user);
      if (!reviews) return fail(reviews.error());
      sink.reviews(*reviews);
      auto dates = store_.notes().list_anniversaries(user);
      if (!dates) return fail(dates.error());
      sink.dates(*dates);
      auto trash = store_.exchange().trashed(user);
      if (!trash) return fail(trash.error());
      sink.trash(*trash);
      sink.end();
      stage_ = Stage::done;
      return false;
    }
    case Stage::done:
      break;
  }
  return false;
}

Result<void> ExchangeOperations::export_account(const Caller& caller, ExportSink& sink) const {
  ExportCursor cursor(store_, caller);
  for (;;) {
    auto more = cursor.next(sink);
    if (!more) return fail(more.error());
    if (!*more) return {};
  }
}

Result<ImportReport> ExchangeOperations::import_document(const Caller& caller, ImportKind kind, std::string_view body,
                                                         bool dry_run, bool copy) const {
  // One timestamp serves both as the reader's default for missing times and as the time given to
  // the store.
  const std::string now = domain::utcTimestamp(caller.now);
  Result<ImportDocument> doc = [&] {
    switch (kind) {
      case ImportKind::icalendar:
        return readCalendar(body, caller.today, now);
      case ImportKind::todoist_csv:
        return readTodoistCsv(body, caller.today, now);
      case ImportKind::orbela_export:
        break;
    }
    return readExportDocument(body, caller.today, now);
  }();
  if (!doc) return fail(doc.error());

  const std::string digest = digest_of(body);
  // Asking for a copy skips the check and also leaves the plan's digest unset. A dry run goes
  // through the same check, so it reports the conflict too.
  if (!copy) {
    auto seen = store_.exchange().imported_before(caller.user_id, digest);
    if (!seen) return fail(seen.error());
    if (*seen)
      return fail(Error{Error::Kind::conflict, "copy",
                        "This document was already imported into this account. Send copy=1 to import it again."});
    doc->plan.digest = digest;
  }

  ImportReport report;
  report.dry_run = dry_run;
  report.kind = kind;
  report.warnings = std::move(doc->warnings);
  const auto& plan = doc->plan;
  if (dry_run) {
    // Tests whether trash is set, not its value: a record of trash item 0 is in the trash as well.
    auto live = [](const auto& list) {
      return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const auto& r) { return !r.trash; }));
    };
    // Live roles, projects and tags whose name the account already holds would not be added: their links go there.
    auto taken = [](const auto& mine, const auto& theirs) {
      std::set<std::string> keys;
      for (const auto& r : theirs) keys.insert(domain::nameKey(r.name));
      // Counts only live records, a subset of what live() counts, so the subtractions below cannot
      // go under zero. Three live roles with one name already held give 3 - 1 = 2.
      return static_cast<std::size_t>(std::count_if(mine.begin(), mine.end(), [&](const auto& r) {
        return !r.trash && keys.contains(r.name_key);
      }));
    };
    auto roles = store_.areas().list_roles(caller.user_id, std::nullopt);
    if (!roles) return fail(roles.error());
    auto projects = store_.areas().list_projects(caller.user_id);
    if (!projects) return fail(projects.error());
    auto tags = store_.areas().list_tags(caller.user_id);
    if (!tags) return fail(tags.error());
    // A week already reviewed keeps its review.
    auto reviews = store_.areas().list_reviews(caller.user_id);
    if (!reviews) return fail(reviews.error());
    std::set<std::string> weeks;
    for (const auto& r : *reviews) weeks.insert(r.week_key);
    const auto new_reviews = static_cast<std::size_t>(
        std::count_if(plan.reviews.begin(), plan.reviews.end(), [&](const auto& r) { return !weeks.contains(r.week_key); }));
    // Filled by position, so the order must follow the members of ImportCounts.
    report.counts = {live(plan.roles) - taken(plan.roles, *roles),
                     live(plan.tasks),
                     live(plan.projects) - taken(plan.projects, *projects),
                     live(plan.tags) - taken(plan.tags, *tags),
                     doc->goals,
                     doc->dreams,
                     live(plan.notes),
                     new_reviews,
                     live(plan.anniversaries),
                     plan.trash.size()};
    return report;
  }
  auto added = store_.exchange().import_plan(caller.user_id, plan, now);
  if (!added) {
    // The store can refuse a repeated document as well; its error is passed on as the same kind of
    // conflict as the check above.
    if (added.error().field == "copy")
      return fail(Error{Error::Kind::conflict, "copy", added.error().message});
    return fail(added.error());
  }
  // Goals and dreams come from the reader's own tally, the other counts from what the store
  // reports as added.
  report.counts = {added->roles, added->tasks, added->projects, added->tags, doc->goals, doc->dreams, added->notes,
                   added->reviews, added->anniversaries, added->trash};
  return report;
}

}  // namespace orbela::app
