// Reading an export of this service into an import plan.
#include <sodium.h>

#include <unordered_map>

#include "app/exchange/document_reader.hpp"
#include "app/exchange/exchange.hpp"
#include "domain/date.hpp"
#include "domain/names.hpp"
#include "domain/text.hpp"

namespace orbela::app {

namespace {

namespace json = boost::json;
using namespace exchange_doc;

// A fresh note id (a version 4 UUID).
std::string new_uuid() {
  // The bytes come from libsodium's random generator; six bits are then fixed, which leaves 122
  // random ones.
  unsigned char b[16];
  randombytes_buf(b, sizeof b);
  // The high half of this byte carries the version: 0xAB becomes 0x4B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  // The top two bits carry the variant and must be 10: 0xFF becomes 0xBF.
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the usual groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 15];
  }
  return out;
}

// Ids of one kind as the document names them, to the place of each in the plan.
class RefMap {
 public:
  // The pointer is kept, not the text, so it must outlive the map; the members of Reader pass
  // literals.
  explicit RefMap(const char* what) : what_(what) {}
  // The ref is the record's index in its plan list, so callers pass that list's size just before
  // they append to it. Live and trashed records of a kind that are added here share one set of
  // ids, and the refusal names the second use.
  void add(const std::string& id, store::Ref ref, const std::string& path) {
    if (!refs_.emplace(id, ref).second) refuse(path, path + ": the id " + id + " is used twice.");
  }
  // An id resolves only if its record was added earlier, which is why the order of reading
  // matters.
  store::Ref ref(const std::string& id, const std::string& path) const {
    auto it = refs_.find(id);
    if (it == refs_.end()) refuse(path, path + ": no such " + std::string(what_) + " in the document.");
    return it->second;
  }
  // An absent or null field means no link, but an id that is given must resolve.
  std::optional<store::Ref> optional(const Fields& f, std::string_view key) const {
    auto id = f.optional_string(key);
    if (!id) return std::nullopt;
    return ref(*id, f.path(key));
  }
  // Keeps the document's order and any repeats. A bad entry is refused by its own position, as in
  // "tasks[3].roleIds[1]".
  std::vector<store::Ref> list(const Fields& f, std::string_view key) const {
    std::vector<store::Ref> out;
    const auto& items = f.array(key);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto p = at(f.path(key), i);
      if (!items[i].is_string()) refuse(p, p + " must be a text.");
      out.push_back(ref(std::string(items[i].as_string()), p));
    }
    return out;
  }
  // For links that may be dropped: the caller decides what an unknown id means, as read_reviews
  // does with ratings.
  std::optional<store::Ref> find(const std::string& id) const {
    auto it = refs_.find(id);
    if (it == refs_.end()) return std::nullopt;
    return it->second;
  }

 private:
  const char* what_;
  std::unordered_map<std::string, store::Ref> refs_;
};

std::optional<std::string> markdown(const Fields& f, std::string_view key) {
  auto text = f.optional_string(key);
  // The view points into text, so text has to stay a named local until the check is done.
  return must(domain::optionalMarkdown(text ? std::optional<std::string_view>(*text) : std::nullopt, f.path(key)),
              f.path(key));
}

std::string date_key(const Fields& f, std::string_view key) {
  return must(domain::requireDateKey(f.string(key), f.path(key)), f.path(key)).key();
}
std::optional<std::string> optional_date_key(const Fields& f, std::string_view key) {
  if (!f.has(key)) return std::nullopt;
  return date_key(f, key);
}
std::optional<domain::Date> optional_date(const Fields& f, std::string_view key) {
  if (!f.has(key)) return std::nullopt;
  return must(domain::requireDateKey(f.string(key), f.path(key)), f.path(key));
}
// A date key or a timestamp, kept as written.
std::string moment(const Fields& f, std::string_view key) {
  auto text = f.string(key);
  must(domain::requireDateOrTimestamp(text, f.path(key)), f.path(key));
  return text;
}
std::optional<std::string> optional_moment(const Fields& f, std::string_view key) {
  if (!f.has(key)) return std::nullopt;
  return moment(f, key);
}
std::optional<int> optional_time(const Fields& f, std::string_view key) {
  if (!f.has(key)) return std::nullopt;
  return must(domain::requireTimeKey(f.string(key), f.path(key)), f.path(key));
}
// The range is checked on the 64-bit value before it is narrowed. 4294967297 would narrow to 1,
// but against a limit of 4 it is refused first. The fallback goes through the same check, so it
// must lie within lo and hi.
int ranged(const Fields& f, std::string_view key, std::int64_t fallback, std::int64_t lo, std::int64_t hi) {
  return static_cast<int>(must(domain::requireRange(f.integer(key, fallback), lo, hi, f.path(key)), f.path(key)));
}
std::optional<int> optional_ranged(const Fields& f, std::string_view key, std::int64_t lo, std::int64_t hi) {
  if (!f.has(key)) return std::nullopt;
  // The fallback 0 is never used here, so it does no harm that lo may be above it, as with
  // dayOfMonth.
  return ranged(f, key, 0, lo, hi);
}
std::string title(const Fields& f, std::string_view key, domain::Blank blank = domain::Blank::Refuse) {
  // An absent title is checked as an empty one, so a single rule, chosen by blank, decides on
  // both.
  return must(domain::requireTitle(f.has(key) ? f.string(key) : std::string(), f.path(key), domain::kMaxTitle, blank),
              f.path(key));
}

// Builds the import plan from a parsed export. Each read_ method checks one list, appends its
// records to out.plan and resolves links through the maps below, which turn the document's ids
// into places in the plan. The optional trash argument is the index of the trash item a record
// belongs to, and is unset for live records. The methods must run in the order readExportDocument
// calls them, since a link to a record not yet read is refused.
struct Reader {
  domain::Date today;
  std::string now;
  ImportDocument out;
  // These three take live and trashed records alike, since live records may link to either.
  RefMap roles{"role"}, projects{"project"}, tags{"tag"};
  // Records in the trash that a trash item may name.
  RefMap tasks{"task"}, ambitions{"goal"}, notes{"note"}, dates{"date"};

  // The records of each trash item, in the order their links need.
  void read_trash(const Fields& doc, bool first) {
    // Called twice: first for roles alone, which projects link to, and later for the records that
    // may link to roles, projects and tags.
    const auto& items = doc.array("trash");
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields item(items[i], at("trash", i));
      // An item without records adds nothing, yet read_trash_items still lists it and needs its id
      // to resolve.
      if (!item.has("records")) continue;
      Fields records(*item.find("records"), item.path("records"));
      auto part = [&](const char* key) -> const json::array& { return records.array(key); };
      if (first) {
        read_roles(part("roles"), records.path("roles"), i);
      } else {
        read_tasks(part("tasks"), records.path("tasks"), i);
        read_ambitions(part("ambitions"), records.path("ambitions"), false, i);
        read_notes(part("notes"), records.path("notes"), i);
        read_dates(part("dates"), records.path("dates"), i);
      }
    }
  }
  // Kept apart from read_trash because these must come after every role and before the live tasks
  // and notes, which may name a trashed project or tag.
  void read_trashed_projects_and_tags(const Fields& doc) {
    const auto& items = doc.array("trash");
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields item(items[i], at("trash", i));
      if (!item.has("records")) continue;
      Fields records(*item.find("records"), item.path("records"));
      read_projects(records.array("projects"), records.path("projects"), i);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields item(items[i], at("trash", i));
      if (!item.has("records")) continue;
      Fields records(*item.find("records"), item.path("records"));
      read_tags(records.array("tags"), records.path("tags"), i);
    }
  }
  // The items themselves, each naming the record its delete was about.
  void read_trash_items(const Fields& doc) {
    const auto& items = doc.array("trash");
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields f(items[i], at("trash", i));
      store::ImportTrash t;
      t.kind = f.string("kind");
      const auto id = f.string("id");
      // The map is picked by kind, so the same id may be used by a task and a note without
      // confusion.
      const RefMap* map = t.kind == "task"          ? &tasks
                          : t.kind == "note"        ? &notes
                          : t.kind == "project"     ? &projects
                          : t.kind == "role"        ? &roles
                          : t.kind == "tag"         ? &tags
                          : t.kind == "ambition"    ? &ambitions
                          : t.kind == "anniversary" ? &dates
                                                    : nullptr;
      if (!map) refuse(f.path("kind"), f.path("kind") + ": no such kind of record.");
      // The maps of tasks, goals, notes and dates hold trashed records only, so an item naming a
      // live one of these is refused.
      t.record = map->ref(id, f.path("id"));
      t.title = f.has("title") ? f.string("title") : std::string();
      t.deleted_at = moment(f, "deletedAt");
      // Each item is either appended or refused, none skipped, so its place in plan.trash equals
      // the index i that its records carry as their trash.
      out.plan.trash.push_back(std::move(t));
    }
  }

  void read_roles(const json::array& items, const std::string& list, std::optional<store::Ref> trash = std::nullopt) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields f(items[i], at(list, i));
      store::ImportRole r;
      auto name = must(domain::requireName(f.string("name"), f.path("name")), f.path("name"));
      r.name = name.text;
      // The key comes from the same check as the text; a dry run compares it with the keys of
      // names the account already holds.
      r.name_key = name.key;
      r.icon_name = f.has("iconName") ? title(f, "iconName") : "star";
      r.color = f.has("color") ? title(f, "color") : "#cbd5e1";
      r.description = markdown(f, "description");
      r.created_on = f.has("createdOn") ? date_key(f, "createdOn") : today.key();
      r.trash = trash;
      // The size before the append is the index this role is about to get: with two roles in the
      // plan, the next is 2.
      roles.add(f.string("id"), out.plan.roles.size(), f.path("id"));
      out.plan.roles.push_back(std::move(r));
    }
  }

  void read_projects(const json::array& items, const std::string& list, std::optional<store::Ref> trash = std::nullopt) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields f(items[i], at(list, i));
      store::ImportProject p;
      auto name = must(domain::requireName(f.string("name"), f.path("name")), f.path("name"));
      p.name = name.text;
      p.name_key = name.key;
      p.description = markdown(f, "description");
      p.is_paused = f.boolean("isPaused", false);
      p.started_at = f.has("startedAt") ? date_key(f, "startedAt") : today.key();
      p.completed_at = optional_date_key(f, "completedAt");
      // Without a sortOrder the position in the list is used, so the third project gets 2 and the
      // document's order is kept.
      p.sort_order = f.number("sortOrder", static_cast<double>(i));
      // Refuses a role not read yet, so live and trashed roles must both be in the map by now.
      p.roles = roles.list(f, "roleIds");
      p.trash = trash;
      projects.add(f.string("id"), out.plan.projects.size(), f.path("id"));
      out.plan.projects.push_back(std::move(p));
    }
  }

  void read_tags(const json::array& items, const std::string& list, std::optional<store::Ref> trash = std::nullopt) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields f(items[i], at(list, i));
      store::ImportTag t;
      auto name = must(domain::requireName(f.string("name"), f.path("name")), f.path("name"));
      t.name = name.text;
      t.name_key = name.key;
      t.kind = ranged(f, "kind", 0, 0, 2);
      t.trash = trash;
      tags.add(f.string("id"), out.plan.tags.size(), f.path("id"));
      out.plan.tags.push_back(std::move(t));
    }
  }

  void read_tasks(const json::array& items, const std::string& list, std::optional<store::Ref> trash = std::nullopt) {
    out.plan.tasks.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields f(items[i], at(list, i));
      store::ImportTask it;
      auto& t = it.task;
      t.text = title(f, "text");
      t.description = markdown(f, "description");
      t.createdAt = f.has("createdAt") ? moment(f, "createdAt") : now;
      t.startAt = f.has("startAt") ? f.string("startAt") : std::string("0001-01-01");
      // An absent startAt becomes 0001-01-01, the one value that goes in without the date check.
      if (t.startAt != "0001-01-01") must(domain::requireDateOrTimestamp(t.startAt, f.path("startAt")), f.path("startAt"));
      t.closedAt = optional_moment(f, "closedAt");
      t.deadlineAt = optional_date_key(f, "deadlineAt");
      t.flags = must(domain::requireRange(f.integer("flags", 0), 0, domain::kMaxFlags, f.path("flags")), f.path("flags"));
      t.priority = ranged(f, "priority", 0, 0, 4);
      // The range alone would let 1 and 3 through; this leaves only the three named levels.
      if (t.priority != domain::kPriorityNormal && t.priority != domain::kPriorityImportant &&
          t.priority != domain::kPriorityNotImportant)
        refuse(f.path("priority"), f.path("priority") + " must be 0, 2 or 4.");
      t.targetCount = ranged(f, "targetCount", domain::kDefaultTargetCount, 1, domain::kMaxTargetCount);
      it.roles = roles.list(f, "roleIds");
      it.life_role = roles.optional(f, "lifeRoleId");
      it.project = projects.optional(f, "projectId");
      it.tags = tags.list(f, "tagIds");

      // Rule ids are local to one task, so two tasks may use the same one.
      std::unordered_map<std::string, std::size_t> repeat_index;
      const auto& repeats = f.array("bindingRepeats");
      for (std::size_t j = 0; j < repeats.size(); ++j) {
        Fields r(repeats[j], at(f.path("bindingRepeats"), j));
        domain::BindingRepeat rule;
        rule.kind = static_cast<domain::RepeatKind>(ranged(r, "kind", 0, 0, 1));
        // At most seven bits: 127 has all of them set.
        rule.days = ranged(r, "days", 0, 0, 127);
        rule.dayOfMonth = optional_ranged(r, "dayOfMonth", 1, 31);
        rule.timeOfDay = optional_time(r, "timeOfDay");
        rule.durationMinutes = ranged(r, "durationMinutes", 0, 0, domain::kMaxDurationMinutes);
        rule.reminderMinutes = optional_ranged(r, "reminderMinutes", 0, domain::kMaxReminderMinutes);
        rule.untilDate = optional_date(r, "untilDate");
        rule.showMissed = r.boolean("showMissed", false);
        rule.showInPlan = r.boolean("showInPlan", true);
        rule.startsOn = r.has("startsOn") ? *optional_date(r, "startsOn") : today;
        // A rule without an id is kept, but no binding can name it. As every rule read is
        // appended, j is also its index in it.repeats.
        if (r.has("id") && !repeat_index.emplace(r.string("id"), j).second)
          refuse(r.path("id"), r.path("id") + ": the id is used twice.");
        it.repeats.push_back(rule);
      }
      const auto& bindings = f.array("calendarBindings");
      for (std::size_t j = 0; j < bindings.size(); ++j) {
        Fields b(bindings[j], at(f.path("calendarBindings"), j));
        // Skipped before its other fields are looked at, so a fault in them refuses nothing. The
        // index j still counts it, which keeps paths true to the document.
        if (b.boolean("isVirtual", false)) continue;
        store::ImportBinding ib;
        auto& cb = ib.binding;
        cb.date = must(domain::requireDateKey(b.string("date"), b.path("date")), b.path("date"));
        cb.time = optional_time(b, "time");
        cb.durationMinutes = ranged(b, "durationMinutes", 0, 0, domain::kMaxDurationMinutes);
        cb.reminderMinutes = optional_ranged(b, "reminderMinutes", 0, domain::kMaxReminderMinutes);
        cb.completed = b.boolean("completed", false);
        cb.hidden = b.boolean("hidden", false);
        if (auto rid = b.optional_string("repeatId")) {
          auto found = repeat_index.find(*rid);
          if (found == repeat_index.end())
            refuse(b.path("repeatId"), b.path("repeatId") + ": no such repeat rule on this task.");
          // An index into this task's own repeats, not a place in the plan as the other links are.
          ib.repeat = found->second;
          // Read only beside a repeatId; on a binding without one the field is ignored.
          cb.occurrenceDate = optional_date(b, "occurrenceDate");
        }
        // Runs after the link is resolved, because a hidden binding is accepted only when both the
        // rule and the date it replaces are known.
        if (cb.hidden && (!ib.repeat || !cb.occurrenceDate))
          refuse(b.path("hidden"), b.path("hidden") + ": a hidden occurrence needs its repeatId and occurrenceDate.");
        it.bindings.push_back(std::move(ib));
      }
      it.trash = trash;
      // Only a trashed task is ever looked up, by its trash item; a live task's id is neither kept
      // nor checked for repeats.
      if (trash && f.has("id")) tasks.add(f.string("id"), out.plan.tasks.size(), f.path("id"));
      out.plan.tasks.push_back(std::move(it));
    }
  }

  // The dreams flag only sets the default stage, 0 for dreams and 1 otherwise; a stage given in
  // the document wins.
  void read_ambitions(const json::array& items, const std::string& list, bool dreams,
                      std::optional<store::Ref> trash = std::nullopt) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields f(items[i], at(list, i));
      store::ImportAmbition a;
      a.title = title(f, "title", domain::Blank::Allow);
      a.description = markdown(f, "description");
      a.stage = ranged(f, "stage", dreams ? 0 : 1, 0, 3);
      a.deadline = optional_date_key(f, "deadline");
      a.outcome = markdown(f, "outcome");
      a.obstacle = markdown(f, "obstacle");
      a.plan = markdown(f, "plan");
      a.life_role = roles.optional(f, "lifeRoleId");
      a.created_at = f.has("createdAt") ? moment(f, "createdAt") : now;
      a.completed_at = optional_moment(f, "completedAt");
      a.trash = trash;
      // Counts by stage rather than by list, so an entry under "goals" with stage 0 counts as a
      // dream. Trashed ones are left out, as the report counts them with the trash.
      if (!trash) (a.stage == 0 ? out.dreams : out.goals)++;
      if (trash && f.has("id")) ambitions.add(f.string("id"), out.plan.ambitions.size(), f.path("id"));
      out.plan.ambitions.push_back(std::move(a));
    }
  }

  void read_notes(const json::array& items, const std::string& list, std::optional<store::Ref> trash = std::nullopt) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields f(items[i], at(list, i));
      store::ImportNote n;
      // A note gets its new id here, before anything is written; the document's id serves only to
      // link a trash item to it.
      n.id = new_uuid();
      n.text = markdown(f, "text").value_or("");
      n.life_role = roles.optional(f, "lifeRoleId");
      n.project = projects.optional(f, "projectId");
      n.sort_order = f.number("sortOrder", 0);
      n.created_at = f.has("createdAt") ? moment(f, "createdAt") : now;
      // Falls back to the note's own creation time, not to the time of the import.
      n.updated_at = f.has("updatedAt") ? moment(f, "updatedAt") : n.created_at;
      n.tags = tags.list(f, "tagIds");
      n.trash = trash;
      if (trash && f.has("id")) notes.add(f.string("id"), out.plan.notes.size(), f.path("id"));
      out.plan.notes.push_back(std::move(n));
    }
  }

  // Needs every role read, trashed ones included, so that a rating of a trashed role still finds
  // it and is kept.
  void read_reviews(const Fields& doc) {
    const auto& items = doc.array("reviews");
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields f(items[i], at("reviews", i));
      store::ImportReview r;
      r.week_key = must(domain::parseWeekKey(f.string("weekKey"), f.path("weekKey")), f.path("weekKey")).key();
      r.text = markdown(f, "text").value_or("");
      // A copy of its own: the document's arena is gone by the time the ratings are written.
      json::array ratings(f.array("roleRatings"), json::storage_ptr());
      // Ratings name roles by id: each such id is written again through the role's new id.
      std::vector<std::pair<std::size_t, store::Ref>> named;
      for (std::size_t j = 0; j < ratings.size(); ++j) {
        // Entries that are not objects, or have no text roleId, are not linked to a role and get
        // no warning.
        if (!ratings[j].is_object()) continue;
        auto* id = ratings[j].as_object().if_contains("roleId");
        if (!id || !id->is_string()) continue;
        auto ref = roles.find(std::string(id->as_string()));
        if (!ref) {
          out.warnings.push_back({at(at(f.path("roleRatings"), j), "roleId"), "A rating of a role not in the document was left out."});
          // Nulled rather than erased, so the positions already stored in named stay right.
          ratings[j] = nullptr;
          continue;
        }
        named.emplace_back(j, *ref);
      }
      // Called once new role ids are known, when the reader and the parsed document may be gone,
      // so it captures both lists by value. It returns the ratings as JSON text, without the null
      // entries.
      r.role_ratings = [ratings, named](const store::RoleIdOf& id_of) {
        json::array copy;
        for (std::size_t j = 0; j < ratings.size(); ++j)
          if (!ratings[j].is_null()) copy.push_back(ratings[j]);
        // Positions shift by the left-out ratings before each.
        std::vector<std::size_t> shift(ratings.size(), 0);
        std::size_t gone = 0;
        for (std::size_t j = 0; j < ratings.size(); ++j) {
          shift[j] = gone;
          if (ratings[j].is_null()) ++gone;
        }
        // With ratings for roles A, X and B, where X is unknown, named holds positions 0 and 2 and
        // shift is 0, 0, 1, so B's new id goes into copy[1].
        for (auto [j, ref] : named) copy[j - shift[j]].as_object()["roleId"] = id_of(ref);
        return json::serialize(copy);
      };
      out.plan.reviews.push_back(std::move(r));
    }
  }

  void read_dates(const json::array& items, const std::string& list, std::optional<store::Ref> trash = std::nullopt) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      Fields f(items[i], at(list, i));
      store::ImportAnniversary ia;
      auto& a = ia.date;
      a.title = title(f, "title");
      a.month = ranged(f, "month", 1, 1, 12);
      // The month must be read first, as it sets the limit. The year 2000 is a leap year, so 29
      // February is accepted, while 31 April is refused.
      a.day = ranged(f, "day", 1, 1, domain::daysInMonth(2000, a.month));
      a.year = optional_ranged(f, "year", 1, 9999);
      a.kind = static_cast<domain::AnniversaryKind>(ranged(f, "kind", 0, 0, 2));
      a.note = markdown(f, "note");
      a.sortOrder = f.number("sortOrder", 0);
      ia.life_role = roles.optional(f, "lifeRoleId");
      const auto& reminders = f.array("tasks");
      // A date's "tasks" are its reminders, stored inside the date; they never enter the plan's
      // task list.
      for (std::size_t j = 0; j < reminders.size(); ++j) {
        Fields r(reminders[j], at(f.path("tasks"), j));
        domain::ReminderTask rt;
        rt.leadDays = ranged(r, "leadDays", 0, 0, 365);
        rt.text = title(r, "text", domain::Blank::Allow);
        rt.priority = ranged(r, "priority", 0, 0, 4);
        rt.sortOrder = r.number("sortOrder", 0);
        a.tasks.push_back(std::move(rt));
      }
      const auto& years = f.array("hiddenYears");
      for (std::size_t j = 0; j < years.size(); ++j) {
        const auto p = at(f.path("hiddenYears"), j);
        if (!years[j].is_int64()) refuse(p, p + " must be a year.");
        a.hiddenYears.push_back(static_cast<int>(years[j].as_int64()));
      }
      ia.trash = trash;
      if (trash && f.has("id")) dates.add(f.string("id"), out.plan.anniversaries.size(), f.path("id"));
      out.plan.anniversaries.push_back(std::move(ia));
    }
  }
};

}  // namespace

// Checks the envelope, then lets Reader build the whole plan in memory. Nothing is written here,
// so a refusal halfway only drops the partial plan.
Result<ImportDocument> readExportDocument(std::string_view text, domain::Date today, std::string_view now) {
  // The document's values live in one arena, given back whole once the plan is made.
  json::monotonic_resource arena;
  // The arena is declared before root so that it is destroyed after it. The plan must hold no
  // pointer into it, which is why Fields::string returns copies and the ratings get their own
  // storage.
  boost::system::error_code ec;
  json::value root = json::parse(text, ec, &arena);
  if (ec) return fail(Error::invalid("format", "The document is not complete JSON."));
  if (!root.is_object()) return fail(Error::invalid("format", "The document is not an export of this service."));
  // The format is checked before the version, so some other JSON file is told it is not an export
  // rather than that its version is wrong.
  const auto* format = root.as_object().if_contains("format");
  if (!format || !format->is_string() || format->as_string() != "orbela-export")
    return fail(Error::invalid("format", "The document is not an export of this service (format)."));
  const auto* version = root.as_object().if_contains("version");
  if (!version || !version->is_int64() || version->as_int64() != 1)
    return fail(Error::invalid("version", "This version of the export cannot be read (version 1 can)."));
  Reader reader{today, std::string(now), {}};
  try {
    // The empty path makes every refusal start at a field name, such as "tasks[3].text".
    Fields doc(root, "");
    // Records are read in the order their links need: what is linked to comes first.
    reader.read_roles(doc.array("roles"), "roles");
    // Trashed roles come before the live projects, because a live project may still name one.
    reader.read_trash(doc, true);
    reader.read_projects(doc.array("projects"), "projects");
    reader.read_tags(doc.array("tags"), "tags");
    reader.read_trashed_projects_and_tags(doc);
    reader.read_tasks(doc.array("tasks"), "tasks");
    reader.read_ambitions(doc.array("goals"), "goals", false);
    reader.read_ambitions(doc.array("dreams"), "dreams", true);
    reader.read_notes(doc.array("notes"), "notes");
    reader.read_reviews(doc);
    reader.read_dates(doc.array("dates"), "dates");
    // The second pass over the trash, now that the roles, projects and tags its records link to
    // are all known.
    reader.read_trash(doc, false);
    // Last, because an item may name a record of any kind and all the maps must be full.
    reader.read_trash_items(doc);
    if (doc.has("onboarding")) {
      Fields onboarding(*doc.find("onboarding"), "onboarding");
      if (onboarding.has("onboardedAt")) reader.out.plan.onboarded_at = moment(onboarding, "onboardedAt");
    }
  } catch (const Refusal& r) {
    // The refusal's path becomes the error's field, so the caller learns which part of the
    // document was at fault.
    return fail(Error::invalid(r.path, r.message));
  }
  return std::move(reader.out);
}

}  // namespace orbela::app
