// Checks and small rules of the other planning records: roles, projects, tags, goals and dreams, notes, week
// reviews, assistant keys and feedback. Each check takes what the client sent (already read from JSON) and
// gives what to store, or an error naming the field.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "domain/date.hpp"
#include "domain/error.hpp"
#include "domain/names.hpp"

namespace orbela::domain {

// POST /roles, PUT /roles/{id}
struct RoleFields {
  std::string name;
  std::string iconName = "star";
  std::string color = "#cbd5e1";
  std::optional<std::string> description;
};
struct CheckedRole {
  Name name;
  std::string iconName;  // empty: "star"
  std::string color;     // empty: "#cbd5e1"
  std::optional<std::string> description;
};
Result<CheckedRole> validateRole(const RoleFields& in);

// POST /projects, PUT /projects/{id}
struct ProjectFields {
  std::string name;
  std::optional<std::string> description;
  std::vector<std::string> roleIds;
  bool isPaused = false;
  std::string startedAt;                  // date key
  std::optional<std::string> completedAt;  // date key
};
struct CheckedProject {
  Name name;
  std::optional<std::string> description;
  std::vector<std::string> roleIds;  // repeated ids dropped, order kept
  bool isPaused = false;
  Date startedAt;
  std::optional<Date> completedAt;
};
Result<CheckedProject> validateProject(const ProjectFields& in);
// The sortOrder of a new project: after every other one.
double nextSortOrder(std::span<const double> existing);
// PUT /projects/reorder: the projects named take, in the order given, the sort positions they hold now
// (smallest first); projects not named keep theirs. Ids must be the user's live projects, each once.
// current: (id, sortOrder) of the user's live projects. Gives the new (id, sortOrder) of the named ones.
Result<std::vector<std::pair<std::string, double>>> reorderProjects(
    std::span<const std::string> ids, std::span<const std::pair<std::string, double>> current);

// POST /tags, PUT /tags/{id}
struct CheckedTag {
  Name name;
  int kind = 0;  // 0 other, 1 person, 2 place
};
Result<CheckedTag> validateTag(std::string_view name, std::optional<std::int64_t> kind);

// POST /ambitions, PUT /ambitions/{id}: the eight writable fields.
inline constexpr int kStageDream = 0, kStageActive = 1, kStageCompleted = 2, kStageReleased = 3;
struct AmbitionFields {
  std::string title;
  std::optional<std::string> description;
  std::int64_t stage = kStageActive;
  std::optional<std::string> deadline;  // date key
  std::optional<std::string> outcome;
  std::optional<std::string> obstacle;
  std::optional<std::string> plan;
  std::optional<std::string> lifeRoleId;
};
// Title trimmed (may be empty), long texts blank → null, stage 0..3, deadline a date key.
Result<AmbitionFields> validateAmbition(AmbitionFields in);
// completedAt after a write: set to `now` when the goal becomes Completed or Released, kept while it stays
// so, cleared when it goes back to Dream or Active.
std::optional<std::string> ambitionCompletedAt(int oldStage, const std::optional<std::string>& oldCompletedAt,
                                               int newStage, const std::string& now);

// POST /notes, PUT /notes/{id}
struct NoteFields {
  std::string text;  // Markdown, may be empty
  std::optional<std::string> lifeRoleId;
  std::optional<std::string> projectId;
  double sortOrder = 0;
  std::vector<std::string> tagIds;
};
Result<NoteFields> validateNote(NoteFields in);
// The client's id of a new note: a UUID, lower-cased.
Result<std::string> requireNoteId(std::string_view id);

// PUT /reviews/{weekKey}: the text (kept as written, up to the Markdown limit).
Result<std::string> validateReviewText(std::string_view text);

// POST /tokens: the key's name, trimmed, 1..80 characters.
Result<std::string> validateApiKeyName(std::string_view name);
// POST /feedback: the message, trimmed, 1..2000 characters.
Result<std::string> validateFeedback(std::string_view message);

}  // namespace orbela::domain
