// Export and import of a whole account.
//
// An export walks every repository of the account in the document's order and hands what it reads to a sink,
// tasks a page at a time, so a large account is never held whole. An import reads a document (an export of this
// service, an iCalendar file or a Todoist CSV file), checks all of it before anything is written (the first bad
// part is refused, naming its path), and then writes it in one transaction with new ids and every link kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/error.hpp"
#include "domain/reminders.hpp"
#include "domain/task.hpp"
#include "store/areas.hpp"
#include "store/exchange.hpp"
#include "store/notes.hpp"
#include "store/store.hpp"
#include "store/trash.hpp"

namespace orbela::app {

// Where an export's records go, called in this order: account, roles, tasks (once per page, with each task's
// done), projects, tags, ambitions, notes, reviews, dates, trash, then end.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  virtual void account(const store::Account& account) = 0;
  virtual void roles(const std::vector<store::Role>& roles) = 0;
  virtual void tasks(const std::vector<domain::Task>& page, const std::vector<bool>& done) = 0;
  virtual void projects(const std::vector<store::Project>& projects) = 0;
  virtual void tags(const std::vector<store::Tag>& tags) = 0;
  virtual void ambitions(const std::vector<store::Ambition>& ambitions) = 0;
  virtual void notes(const std::vector<store::Note>& notes) = 0;
  virtual void reviews(const std::vector<store::Review>& reviews) = 0;
  virtual void dates(const std::vector<domain::Anniversary>& dates) = 0;
  virtual void trash(const store::Trashed& trash) = 0;
  virtual void end() = 0;
};

// What an import reads: the kinds of document it takes.
enum class ImportKind { orbela_export, icalendar, todoist_csv };
std::string_view importKindName(ImportKind kind);

struct ImportWarning {
  std::string path;
  std::string message;
};

struct ImportCounts {
  std::size_t roles = 0, tasks = 0, projects = 0, tags = 0, goals = 0, dreams = 0, notes = 0, reviews = 0,
              dates = 0, trash = 0;
};

struct ImportReport {
  bool dry_run = false;
  ImportKind kind = ImportKind::orbela_export;
  ImportCounts counts;
  std::vector<ImportWarning> warnings;
};

// A document read and checked, ready to write.
struct ImportDocument {
  store::ImportPlan plan;
  std::vector<ImportWarning> warnings;
  std::size_t goals = 0, dreams = 0;
};

// Tasks an export reads at a time.
inline constexpr std::size_t kExportPage = 500;

// Reads an export of this service (refusing the first bad part, naming its path: "tasks[3].bindings[0].date").
Result<ImportDocument> readExportDocument(std::string_view text, domain::Date today, std::string_view now);
// Reads a Todoist CSV export.
Result<ImportDocument> readTodoistCsv(std::string_view text, domain::Date today, std::string_view now);
// Reads an iCalendar file: events become tasks with bindings or repeat rules, to-dos become tasks.
Result<ImportDocument> readCalendar(std::string_view text, domain::Date today, std::string_view now);

// An export read a part at a time: the account and its roles, then each page of tasks, then the rest.
class ExportCursor {
 public:
  ExportCursor(store::Store& store, Caller caller) : store_(store), caller_(caller) {}
  // Reads the next part into the sink; false once the export is complete (the sink's end() was called).
  Result<bool> next(ExportSink& sink);

 private:
  enum class Stage { start, tasks, rest, done };
  store::Store& store_;
  Caller caller_;
  Stage stage_ = Stage::start;
  std::int64_t after_ = 0;
};

class ExchangeOperations {
 public:
  explicit ExchangeOperations(store::Store& store) : store_(store) {}

  // The whole export at once (the cursor gives it a part at a time).
  Result<void> export_account(const Caller& caller, ExportSink& sink) const;
  ExportCursor export_cursor(const Caller& caller) const { return ExportCursor(store_, caller); }

  // A dry run checks and counts without writing. `copy` imports a document already imported before.
  Result<ImportReport> import_document(const Caller& caller, ImportKind kind, std::string_view body, bool dry_run,
                                       bool copy) const;

 private:
  store::Store& store_;
};

}  // namespace orbela::app
