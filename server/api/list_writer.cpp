/*
 * Writes task lists as JSON by appending to one string, from small value writers up through
 * binding, repeat and task to whole lists. The writers share no state but the output string, and
 * each appends one complete value, so callers place the commas and keys. Key order and escaping
 * are part of the contract, because the text must equal what the value tree serialises to. A field
 * added to the tree's version has to be added here at the same position.
 */
#include "api/list_writer.hpp"

#include <charconv>
#include <optional>
#include <string_view>

#include "domain/task.hpp"

namespace orbela::api::list_writer {

namespace {

// A JSON string as Boost.JSON writes it: quotes, backslashes and control characters escaped, the rest as is.
void string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Start of the stretch not yet copied. Clean bytes just extend it; an escape flushes it and
  // restarts it one byte later, so a"b is written as a, then \", then b.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The unsigned cast matters: with a signed char, UTF-8 bytes from 0x80 up would be negative,
    // fall below 0x20 and be escaped one by one.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
  }
  // Flushes the tail after the last escape, or the whole text when nothing was escaped.
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

void integer(std::string& out, std::int64_t v) {
  // The longest 64-bit value, sign included, takes 20 characters, so to_chars cannot run out of
  // room and its error code is not read.
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}

void boolean(std::string& out, bool v) { out += v ? "true" : "false"; }

void optional_string(std::string& out, const std::optional<std::string>& v) {
  if (v) string(out, *v);
  else out += "null";
}

void optional_integer(std::string& out, const std::optional<int>& v) {
  if (v) integer(out, *v);
  else out += "null";
}

void date_key(std::string& out, const std::optional<domain::Date>& d) {
  if (d) string(out, d->key());
  else out += "null";
}

// Tests for presence, not for a nonzero value: minute 0 is midnight and is written as a time,
// while an unset time is null.
void time_key(std::string& out, const std::optional<int>& t) {
  if (t) string(out, domain::formatTimeKey(*t));
  else out += "null";
}

void strings(std::string& out, const std::vector<std::string>& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    string(out, values[i]);
  }
  out += ']';
}

void binding(std::string& out, const domain::CalendarBinding& b) {
  out += "{\"id\":";
  string(out, b.id);
  out += ",\"date\":";
  string(out, b.date.key());
  out += ",\"time\":";
  time_key(out, b.time);
  out += ",\"durationMinutes\":";
  integer(out, b.durationMinutes);
  out += ",\"reminderMinutes\":";
  optional_integer(out, b.reminderMinutes);
  out += ",\"completed\":";
  boolean(out, b.completed);
  out += ",\"repeatId\":";
  optional_string(out, b.repeatId);
  out += ",\"occurrenceDate\":";
  date_key(out, b.occurrenceDate);
  out += ",\"isVirtual\":";
  boolean(out, b.isVirtual);
  out += '}';
}

void repeat(std::string& out, const domain::BindingRepeat& r) {
  out += "{\"id\":";
  string(out, r.id);
  out += ",\"kind\":";
  // The kind goes out as its enum number, so renumbering domain::RepeatKind would change the JSON
  // that clients read.
  integer(out, static_cast<int>(r.kind));
  out += ",\"days\":";
  integer(out, r.days);
  out += ",\"dayOfMonth\":";
  optional_integer(out, r.dayOfMonth);
  out += ",\"timeOfDay\":";
  time_key(out, r.timeOfDay);
  out += ",\"durationMinutes\":";
  integer(out, r.durationMinutes);
  out += ",\"reminderMinutes\":";
  optional_integer(out, r.reminderMinutes);
  out += ",\"untilDate\":";
  date_key(out, r.untilDate);
  out += ",\"showMissed\":";
  boolean(out, r.showMissed);
  out += ",\"showInPlan\":";
  boolean(out, r.showInPlan);
  out += '}';
}

void task(std::string& out, const domain::ListedTask& l) {
  const domain::Task& t = *l.task;
  // normalizeRoles edits its arguments, and the task is const, so it works on copies. A task with
  // life role "7" and no role ids is written with "7" in roleIds, while the stored record stays as
  // it was.
  auto role_ids = t.roleIds;
  auto life_role_id = t.lifeRoleId;
  domain::normalizeRoles(role_ids, life_role_id);
  out += "{\"id\":";
  string(out, t.id);
  out += ",\"text\":";
  string(out, t.text);
  out += ",\"description\":";
  optional_string(out, t.description);
  out += ",\"done\":";
  // done and the bindings below come from the listed entry, not from the task: they belong to this
  // listing, and the same task may appear differently in another.
  boolean(out, l.done);
  out += ",\"closedAt\":";
  optional_string(out, t.closedAt);
  out += ",\"createdAt\":";
  string(out, t.createdAt);
  out += ",\"startAt\":";
  string(out, t.startAt);
  out += ",\"deadlineAt\":";
  optional_string(out, t.deadlineAt);
  out += ",\"flags\":";
  integer(out, t.flags);
  out += ",\"priority\":";
  integer(out, t.priority);
  out += ",\"targetCount\":";
  integer(out, t.targetCount);
  out += ",\"roleIds\":";
  strings(out, role_ids);
  out += ",\"lifeRoleId\":";
  optional_string(out, life_role_id);
  out += ",\"projectId\":";
  optional_string(out, t.projectId);
  out += ",\"tagIds\":";
  strings(out, t.tagIds);
  out += ",\"calendarBindings\":[";
  for (std::size_t i = 0; i < l.bindings.size(); ++i) {
    if (i) out += ',';
    binding(out, l.bindings[i]);
  }
  out += "],\"bindingRepeats\":[";
  for (std::size_t i = 0; i < t.repeats.size(); ++i) {
    if (i) out += ',';
    repeat(out, t.repeats[i]);
  }
  out += "]}";
}

}  // namespace

void listed_tasks(std::string& out, const std::vector<domain::ListedTask>& listed) {
  // About 700 bytes a task: one allocation for most lists.
  out.reserve(out.size() + 2 + listed.size() * 768);
  out += '[';
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (i) out += ',';
    task(out, listed[i]);
  }
  out += ']';
}

std::string role_list(const std::vector<domain::ListedTask>& listed, std::int64_t closed_count) {
  std::string out = "{\"goals\":";
  listed_tasks(out, listed);
  out += ",\"closedCount\":";
  integer(out, closed_count);
  out += '}';
  return out;
}

// Takes the text by value and moves it into the body, so a caller that passes a temporary or moves
// its string avoids copying a large list. The 11 is Beast's notation for HTTP/1.1.
http::Response answer(std::string json) {
  http::Response res{http::Status::ok, 11};
  res.set(http::bhttp::field::content_type, "application/json; charset=utf-8");
  res.body() = std::move(json);
  return res;
}

}  // namespace orbela::api::list_writer
