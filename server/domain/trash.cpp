/*
 * Names the kinds of trashed records, builds their display titles, and works out which records
 * follow a deleted role or project and what blocks a restore. Nothing here changes a store: the
 * cascades only collect ids from the records passed in, and live names are looked up through a
 * callback.
 */
#include "domain/trash.hpp"

#include <algorithm>
#include <array>

#include "domain/text.hpp"

namespace orbela::domain {

namespace {

// Both name lookups read this table. A kind left out of it would get an empty name and could not
// be parsed.
constexpr std::array<std::pair<TrashKind, std::string_view>, 7> kKinds{{
    {TrashKind::Task, "task"},
    {TrashKind::Note, "note"},
    {TrashKind::Project, "project"},
    {TrashKind::Role, "role"},
    {TrashKind::Tag, "tag"},
    {TrashKind::Ambition, "ambition"},
    {TrashKind::Anniversary, "anniversary"},
}};

// Removes the Markdown marks a note's first line may begin with.
std::string_view stripLineMarks(std::string_view line) {
  // Marks can be nested, so passes repeat until one removes nothing: "> - [ ] 1. Buy milk" ends as
  // "Buy milk".
  for (bool changed = true; changed;) {
    changed = false;
    line = trimSpace(line);
    // Checkbox marks come before "- " and "* ": the first match wins, and a bare "- " would leave
    // "[ ] " in the title.
    for (std::string_view mark : {"- [ ] ", "- [x] ", "- [X] ", "* [ ] ", "* [x] ", "# ", "## ", "### ", "#### ",
                                  "##### ", "###### ", "- ", "* ", "+ ", "> "}) {
      if (line.starts_with(mark)) {
        line.remove_prefix(mark.size());
        changed = true;
        break;
      }
    }
    // "1. " or "12) "
    std::size_t digits = 0;
    while (digits < line.size() && digits < 9 && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits > 0 && digits + 1 < line.size() && (line[digits] == '.' || line[digits] == ')') &&
        line[digits + 1] == ' ') {
      line.remove_prefix(digits + 2);
      changed = true;
    }
  }
  return line;
}

bool contains(std::span<const std::string> ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The roles a record serves: roleIds, else its lifeRoleId.
bool onlyServes(const Linked& r, std::string_view roleId) {
  // The empty list must be handled first, because all_of is true for an empty range and would
  // claim records without roles.
  if (r.roleIds.empty()) return r.lifeRoleId && *r.lifeRoleId == roleId;
  return std::all_of(r.roleIds.begin(), r.roleIds.end(), [&](const std::string& id) { return id == roleId; });
}

}  // namespace

std::string_view trashKindName(TrashKind kind) {
  for (const auto& [k, name] : kKinds) {
    if (k == kind) return name;
  }
  return {};
}

std::optional<TrashKind> parseTrashKind(std::string_view text) {
  for (const auto& [k, name] : kKinds) {
    if (name == text) return k;
  }
  return std::nullopt;
}

bool hasUniqueName(TrashKind kind) {
  return kind == TrashKind::Role || kind == TrashKind::Project || kind == TrashKind::Tag;
}

std::string trashTitle(TrashKind kind, std::string_view text) {
  std::string_view title = trimSpace(text);
  if (kind == TrashKind::Note) {
    std::string_view rest = text;
    title = {};
    // Lines that are blank after stripping are passed over: "\n## Plan\nText" gives "Plan". A note
    // without any text gives an empty title.
    while (!rest.empty() && title.empty()) {
      const std::size_t nl = rest.find('\n');
      title = stripLineMarks(rest.substr(0, nl));
      rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    }
  }
  return std::string(utf8Prefix(title, kMaxTrashTitle));
}

Cascade cascadeOfRole(std::string_view roleId, std::span<const Linked> tasks, std::span<const Linked> projects,
                      std::span<const Linked> ambitions, std::span<const Linked> notes) {
  Cascade c;
  // Projects are collected first because the task and note loops look them up in c.projectIds.
  for (const Linked& p : projects) {
    if (!p.roleIds.empty() && onlyServes(p, roleId)) c.projectIds.push_back(p.id);
  }
  for (const Linked& t : tasks) {
    // A task inside a collected project goes along even if it also serves another role. The single
    // condition adds it once when both reasons hold.
    if (onlyServes(t, roleId) || (t.projectId && contains(c.projectIds, *t.projectId))) c.taskIds.push_back(t.id);
  }
  for (const Linked& a : ambitions) {
    if (a.lifeRoleId && *a.lifeRoleId == roleId) c.ambitionIds.push_back(a.id);
  }
  // Notes follow only through their project; their own role is not consulted.
  for (const Linked& n : notes) {
    if (n.projectId && contains(c.projectIds, *n.projectId)) c.noteIds.push_back(n.id);
  }
  return c;
}

Cascade cascadeOfProject(std::string_view projectId, std::span<const Linked> tasks, std::span<const Linked> notes) {
  Cascade c;
  for (const Linked& t : tasks) {
    if (t.projectId && *t.projectId == projectId) c.taskIds.push_back(t.id);
  }
  for (const Linked& n : notes) {
    if (n.projectId && *n.projectId == projectId) c.noteIds.push_back(n.id);
  }
  return c;
}

std::optional<RestoredRecord> restoreConflict(std::span<const RestoredRecord> batch,
                                              const std::function<bool(TrashKind, std::string_view)>& takenByLive) {
  for (const RestoredRecord& r : batch) {
    // Kinds without unique names are skipped before the lookup, so their nameKey is never used.
    if (hasUniqueName(r.kind) && takenByLive(r.kind, r.nameKey)) return r;
  }
  return std::nullopt;
}

}  // namespace orbela::domain
