/*
 * Checks the fields a client sends for roles, projects, tags, ambitions, notes and a few single
 * texts, and returns them in normalised form. A validator stops at the first bad field and returns
 * an error carrying its name; the helpers at the top hold the rules that several validators share.
 * Other functions work out sort positions and an ambition's completion time. No state is kept
 * between calls, so what they need to know about existing records comes in as arguments.
 */
#include "domain/records.hpp"

#include <algorithm>
#include <cmath>

#include "domain/text.hpp"

namespace orbela::domain {

namespace {

// Drops repeats and keeps the order of first occurrence: a, b, a gives a, b. The limit counts the
// ids as sent, repeats included.
Result<std::vector<std::string>> idList(std::vector<std::string> ids, std::string_view field) {
  if (ids.size() > kMaxIdList) return fail(std::string(field), "must hold at most " + std::to_string(kMaxIdList) + " ids");
  std::vector<std::string> out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i].empty() || ids[i].size() > 200) return fail(std::string(field) + "[" + std::to_string(i) + "]", "must be an id");
    if (std::find(out.begin(), out.end(), ids[i]) == out.end()) out.push_back(std::move(ids[i]));
  }
  return out;
}

Result<void> optionalId(const std::optional<std::string>& id, std::string_view field) {
  if (id && (id->empty() || id->size() > 200)) return fail(std::string(field), "must be an id or null");
  return {};
}

// On success text becomes what optionalMarkdown returns, which is null for blank input; on an
// error it is left as it was.
Result<void> markdownInPlace(std::optional<std::string>& text, std::string_view field) {
  auto r = optionalMarkdown(text ? std::optional<std::string_view>(*text) : std::nullopt, field);
  if (!r) return std::unexpected(r.error());
  text = std::move(*r);
  return {};
}

// Blank text is no error here; the fallback takes its place.
Result<std::string> shortText(std::string_view text, std::string_view field, std::string fallback) {
  auto r = requireTitle(text, field, kMaxShortText, Blank::Allow);
  if (!r) return std::unexpected(r.error());
  return r->empty() ? fallback : std::move(*r);
}

}  // namespace

Result<CheckedRole> validateRole(const RoleFields& in) {
  CheckedRole out;
  auto name = requireName(in.name, "name");
  if (!name) return std::unexpected(name.error());
  out.name = std::move(*name);
  auto icon = shortText(in.iconName, "iconName", "star");
  if (!icon) return std::unexpected(icon.error());
  out.iconName = std::move(*icon);
  auto color = shortText(in.color, "color", "#cbd5e1");
  if (!color) return std::unexpected(color.error());
  out.color = std::move(*color);
  // Copied first because markdownInPlace rewrites its argument and in is const.
  out.description = in.description;
  if (auto r = markdownInPlace(out.description, "description"); !r) return std::unexpected(r.error());
  return out;
}

Result<CheckedProject> validateProject(const ProjectFields& in) {
  CheckedProject out;
  auto name = requireName(in.name, "name");
  if (!name) return std::unexpected(name.error());
  out.name = std::move(*name);
  out.description = in.description;
  if (auto r = markdownInPlace(out.description, "description"); !r) return std::unexpected(r.error());
  auto roles = idList(in.roleIds, "roleIds");
  if (!roles) return std::unexpected(roles.error());
  out.roleIds = std::move(*roles);
  out.isPaused = in.isPaused;
  auto started = requireDateKey(in.startedAt, "startedAt");
  if (!started) return std::unexpected(started.error());
  out.startedAt = *started;
  // An absent completedAt leaves the checked field unset; a present one must be a valid date key.
  if (in.completedAt) {
    auto completed = requireDateKey(*in.completedAt, "completedAt");
    if (!completed) return std::unexpected(completed.error());
    out.completedAt = *completed;
  }
  return out;
}

// Gives the whole number after the largest floor: 0 and 2.5 give 3. Starting from -1 makes an
// empty list give 0 and keeps the result from falling below 0.
double nextSortOrder(std::span<const double> existing) {
  double last = -1;
  for (double v : existing) last = std::max(last, std::floor(v));
  return last + 1;
}

// Shares out the positions that the named projects already hold, so projects not named keep
// theirs. With A at 1, B at 2 and C at 5, the ids C, A put C at 1 and A at 5, and B stays at 2.
Result<std::vector<std::pair<std::string, double>>> reorderProjects(
    std::span<const std::string> ids, std::span<const std::pair<std::string, double>> current) {
  if (ids.size() > 10'000) return fail("ids", "holds too many ids");
  std::vector<double> slots;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) != ids.begin() + static_cast<std::ptrdiff_t>(i)) {
      return fail("ids[" + std::to_string(i) + "]", "is given twice");
    }
    const auto it = std::find_if(current.begin(), current.end(), [&](const auto& p) { return p.first == ids[i]; });
    if (it == current.end()) return fail("ids[" + std::to_string(i) + "]", "is not one of your projects");
    slots.push_back(it->second);
  }
  std::sort(slots.begin(), slots.end());
  // Equal positions would leave the order to chance: spread them.
  for (std::size_t i = 1; i < slots.size(); ++i) {
    // Compares with the neighbour already raised, so 1, 1, 2 becomes 1, 2, 3.
    if (slots[i] <= slots[i - 1]) slots[i] = slots[i - 1] + 1;
  }
  std::vector<std::pair<std::string, double>> out;
  // slots now ascends and ids is in the wanted order, so pairing by index gives the first id the
  // lowest position.
  for (std::size_t i = 0; i < ids.size(); ++i) out.emplace_back(ids[i], slots[i]);
  return out;
}

Result<CheckedTag> validateTag(std::string_view name, std::optional<std::int64_t> kind) {
  CheckedTag out;
  auto n = requireName(name, "name");
  if (!n) return std::unexpected(n.error());
  out.name = std::move(*n);
  // A missing kind counts as 0.
  auto k = requireRange(kind.value_or(0), 0, 2, "kind");
  if (!k) return std::unexpected(k.error());
  out.kind = static_cast<int>(*k);
  return out;
}

// Works on its own copy, which is normalised in place and returned; a blank title is allowed.
Result<AmbitionFields> validateAmbition(AmbitionFields in) {
  auto title = requireTitle(in.title, "title", kMaxTitle, Blank::Allow);
  if (!title) return std::unexpected(title.error());
  in.title = std::move(*title);
  // The pairs hold pointers into in, so markdownInPlace changes the fields themselves.
  for (auto [text, field] : {std::pair{&in.description, "description"}, std::pair{&in.outcome, "outcome"},
                             std::pair{&in.obstacle, "obstacle"}, std::pair{&in.plan, "plan"}}) {
    if (auto r = markdownInPlace(*text, field); !r) return std::unexpected(r.error());
  }
  if (auto r = requireRange(in.stage, kStageDream, kStageReleased, "stage"); !r) return std::unexpected(r.error());
  if (in.deadline) {
    // The date is only checked; the deadline stays the text that was sent.
    if (auto r = requireDateKey(*in.deadline, "deadline"); !r) return std::unexpected(r.error());
  }
  if (auto r = optionalId(in.lifeRoleId, "lifeRoleId"); !r) return std::unexpected(r.error());
  return in;
}

// An unfinished new stage clears the time. Moving between completed and released keeps the earlier
// time, while entering a finished stage, or being in one without a time, takes now.
std::optional<std::string> ambitionCompletedAt(int oldStage, const std::optional<std::string>& oldCompletedAt,
                                               int newStage, const std::string& now) {
  const auto finished = [](int s) { return s == kStageCompleted || s == kStageReleased; };
  if (!finished(newStage)) return std::nullopt;
  if (finished(oldStage) && oldCompletedAt) return oldCompletedAt;
  return now;
}

Result<NoteFields> validateNote(NoteFields in) {
  const auto len = utf8Length(in.text);
  if (!len) return fail("text", "must be valid UTF-8 text");
  if (*len > kMaxMarkdown) return fail("text", "must be at most " + std::to_string(kMaxMarkdown) + " characters");
  if (auto r = optionalId(in.lifeRoleId, "lifeRoleId"); !r) return std::unexpected(r.error());
  if (auto r = optionalId(in.projectId, "projectId"); !r) return std::unexpected(r.error());
  // NaN compares false with every number, so it could not be sorted; infinities are refused as
  // well.
  if (!std::isfinite(in.sortOrder)) return fail("sortOrder", "must be a number");
  auto tags = idList(std::move(in.tagIds), "tagIds");
  if (!tags) return std::unexpected(tags.error());
  in.tagIds = std::move(*tags);
  return in;
}

Result<std::string> requireNoteId(std::string_view id) { return requireUuid(id, "id"); }

// Applies the same limit as a note's text, counted in characters, and returns the text untrimmed.
Result<std::string> validateReviewText(std::string_view text) {
  const auto len = utf8Length(text);
  if (!len) return fail("text", "must be valid UTF-8 text");
  if (*len > kMaxMarkdown) return fail("text", "must be at most " + std::to_string(kMaxMarkdown) + " characters");
  return std::string(text);
}

// Blank::Allow is not passed, so a blank name is refused, as in requireName.
Result<std::string> validateApiKeyName(std::string_view name) { return requireTitle(name, "name", kMaxKeyName); }

Result<std::string> validateFeedback(std::string_view message) { return requireTitle(message, "message", kMaxFeedback); }

}  // namespace orbela::domain
