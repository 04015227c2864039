// The trash: every delete moves a record, with what hangs on it, into the trash; a restore brings all of it
// back, unless a live record of the same kind now holds the name of one of them (409); purge and empty delete
// for good. The list is newest first; each item has a kind and a title for display.
//
// What moves with a record (the promise of the delete confirmations):
// - a role: its tasks, projects and goals (ambitions), that is the tasks and projects whose live roles are
//   this role alone, the ambitions in this role, and the tasks and notes of those projects. Tasks and projects
//   that also serve another role stay and show without this role while it is in the trash.
// - a project: its tasks and notes.
// - a task: its bindings and rules (they live and die with their task).
// - a note, a tag, an ambition, a date: nothing else. Tag links of tasks and notes stay and are hidden while
//   the tag is in the trash; tasks a date already created stay.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbela::domain {

enum class TrashKind { Task, Note, Project, Role, Tag, Ambition, Anniversary };

// "task", "note", "project", "role", "tag", "ambition", "anniversary".
std::string_view trashKindName(TrashKind kind);
// None for any other text (the API answers 404: no such item).
std::optional<TrashKind> parseTrashKind(std::string_view text);
// Roles, projects and tags have names unique per user among live records.
bool hasUniqueName(TrashKind kind);

inline constexpr std::size_t kMaxTrashTitle = 200;
// The title shown for an item: the name, title or text of the record, trimmed and cut to kMaxTrashTitle
// characters; for a note its first line with text, without leading Markdown marks ("# ", "- [ ] ", "> "...).
std::string trashTitle(TrashKind kind, std::string_view nameOrText);

// A live record that may hang on a role or a project; pass only live role ids.
struct Linked {
  std::string id;
  std::vector<std::string> roleIds;
  std::optional<std::string> lifeRoleId;  // tasks: read when roleIds is empty; ambitions and notes: their role
  std::optional<std::string> projectId;
};
struct Cascade {
  std::vector<std::string> taskIds;
  std::vector<std::string> projectIds;
  std::vector<std::string> ambitionIds;
  std::vector<std::string> noteIds;
};
Cascade cascadeOfRole(std::string_view roleId, std::span<const Linked> tasks, std::span<const Linked> projects,
                      std::span<const Linked> ambitions, std::span<const Linked> notes);
Cascade cascadeOfProject(std::string_view projectId, std::span<const Linked> tasks, std::span<const Linked> notes);

// A record a restore would bring back, with its name key when its kind has unique names.
struct RestoredRecord {
  TrashKind kind;
  std::string id;
  std::string nameKey;
};
// The first record of the batch whose name a live record of the same kind holds now; none when the restore
// may go ahead. takenByLive(kind, key) asks the store.
std::optional<RestoredRecord> restoreConflict(std::span<const RestoredRecord> batch,
                                              const std::function<bool(TrashKind, std::string_view)>& takenByLive);

}  // namespace orbela::domain
