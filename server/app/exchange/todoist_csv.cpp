// Reading a Todoist CSV export: sections become projects, tasks go into the project of the section above them,
// @labels in a task's content become tags, priorities map to ours (their 4 is their most urgent), and a plain date
// becomes the deadline.
#include <algorithm>
#include <cctype>
#include <map>

#include "app/exchange/csv.hpp"
#include "app/exchange/exchange.hpp"
#include "domain/date.hpp"
#include "domain/names.hpp"
#include "domain/text.hpp"

namespace orbela::app {

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  // std::toupper is undefined for negative values, and the bytes of non-ASCII text can be negative
  // as plain char, hence the cast to unsigned char first.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The index counts records with the header as 0, so the first row below the header is rows[1].
std::string row_path(std::size_t index) { return "rows[" + std::to_string(index) + "]"; }

// The content without its @labels, and the labels.
std::pair<std::string, std::vector<std::string>> split_labels(std::string_view content) {
  std::string text;
  std::vector<std::string> labels;
  std::size_t i = 0;
  while (i < content.size()) {
    // An @ opens a label only at the start or after a space, so "bob@home" stays in the text; an @
    // at the very end or before a space stays too.
    const bool starts_word = i == 0 || content[i - 1] == ' ';
    if (content[i] == '@' && starts_word && i + 1 < content.size() && content[i + 1] != ' ') {
      std::size_t end = content.find(' ', i);
      if (end == std::string_view::npos) end = content.size();
      // In "Buy @shop milk" the @ is at 4 and the next space at 9, so the label is the 4
      // characters from 5, "shop". Going on from 9 keeps that space, and the text becomes "Buy
      // milk" with two blanks.
      labels.emplace_back(content.substr(i + 1, end - i - 1));
      i = end;
      continue;
    }
    text += content[i++];
  }
  // Blanks left where labels stood.
  std::string squeezed;
  // Runs of spaces that were in the content from the start shrink to one as well.
  for (char c : text)
    if (!(c == ' ' && (squeezed.empty() || squeezed.back() == ' '))) squeezed += c;
  while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
  return {squeezed, labels};
}

}  // namespace

// One pass over the rows fills the plan. A bad section name, task title or description fails the
// whole import; an unknown row type or unreadable date only adds a warning.
Result<ImportDocument> readTodoistCsv(std::string_view text, domain::Date today, std::string_view now) {
  (void)today;
  auto records = csv::parse(text);
  if (records.empty()) return fail(Error::invalid("format", "The CSV file is empty."));
  std::map<std::string, std::size_t> column;
  // Header names match in any letter case, and emplace keeps the first of two equal columns.
  for (std::size_t i = 0; i < records[0].size(); ++i) column.emplace(upper(records[0][i]), i);
  if (!column.contains("TYPE") || !column.contains("CONTENT"))
    return fail(Error::invalid("format", "The CSV file has no TYPE and CONTENT columns (a Todoist export has)."));
  // A missing column or a row too short to reach it reads as empty, so the columns other than TYPE
  // and CONTENT are optional.
  auto cell = [&](const csv::Record& r, const char* name) -> std::string {
    auto it = column.find(name);
    if (it == column.end() || it->second >= r.size()) return {};
    return r[it->second];
  };

  ImportDocument doc;
  auto& plan = doc.plan;
  // Both maps go from a name's key to its position in plan.projects or plan.tags.
  std::map<std::string, store::Ref> projects, tags;
  std::optional<store::Ref> current;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const auto& r = records[i];
    const auto path = row_path(i);
    const auto type = upper(cell(r, "TYPE"));
    const auto content = cell(r, "CONTENT");
    if (type == "SECTION") {
      auto name = domain::requireName(content, path + ".CONTENT");
      if (!name) return fail(Error::invalid(path + ".CONTENT", path + ".CONTENT: " + name.error().message));
      // The size is taken before the push, so it is the new project's position. Sections Home,
      // Work, Home give 0, 1, 0: a repeated section continues the first one's project.
      auto [it, added] = projects.emplace(name->key, plan.projects.size());
      if (added) {
        store::ImportProject p;
        p.name = name->text;
        p.name_key = name->key;
        p.started_at = today.key();
        p.sort_order = static_cast<double>(plan.projects.size());
        plan.projects.push_back(std::move(p));
      }
      current = it->second;
      continue;
    }
    if (type != "TASK") {
      // Rows with neither type nor content are skipped without a warning.
      if (!type.empty() || !content.empty())
        doc.warnings.push_back({path, "A row of type \"" + cell(r, "TYPE") + "\" was left out."});
      continue;
    }
    auto [task_text, labels] = split_labels(content);
    auto checked = domain::requireTitle(task_text, path + ".CONTENT");
    if (!checked) return fail(Error::invalid(path + ".CONTENT", path + ".CONTENT: " + checked.error().message));
    store::ImportTask it;
    it.task.text = *checked;
    auto description = cell(r, "DESCRIPTION");
    auto md = domain::optionalMarkdown(description, path + ".DESCRIPTION");
    if (!md) return fail(Error::invalid(path + ".DESCRIPTION", path + ".DESCRIPTION: " + md.error().message));
    it.task.description = *md;
    it.task.createdAt = std::string(now);
    it.task.startAt = "0001-01-01";
    const auto priority = cell(r, "PRIORITY");
    // Priorities 2 and 3, or none, leave the task's default.
    if (priority == "4") it.task.priority = domain::kPriorityImportant;
    else if (priority == "1") it.task.priority = domain::kPriorityNotImportant;
    const auto date = cell(r, "DATE");
    if (!date.empty()) {
      if (auto d = domain::parseDateKey(date)) it.task.deadlineAt = d->key();
      else doc.warnings.push_back({path + ".DATE", "The date \"" + date + "\" is not a plain date and was left out."});
    }
    for (const auto& label : labels) {
      auto name = domain::requireName(label, path + ".CONTENT");
      // A label that is not a valid name is skipped and does not stop the import.
      if (!name) continue;
      auto [tag, added] = tags.emplace(name->key, plan.tags.size());
      if (added) plan.tags.push_back({name->text, name->key, 0, std::nullopt});
      // Labels with the same key share one tag, and the task refers to it once.
      if (std::find(it.tags.begin(), it.tags.end(), tag->second) == it.tags.end()) it.tags.push_back(tag->second);
    }
    // Tasks above the first section get no project.
    it.project = current;
    plan.tasks.push_back(std::move(it));
  }
  return doc;
}

}  // namespace orbela::app
