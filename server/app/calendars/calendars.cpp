/*
 * Presents a user's plan as two calendar collections, events and tasks, and turns what a client
 * writes to them back into task operations. Reads go through build, which loads the stored data,
 * renders each record as iCalendar text and hashes that text into an etag. The list of names and
 * etags is kept as a numbered state, whose id serves as sync token and ctag. A put checks
 * preconditions, UID, name and content first, writes next, and then builds the collection again
 * for its answer.
 */
#include "app/calendars/calendars.hpp"

#include <algorithm>
#include <map>
#include <sstream>

#include "app/account/api_keys.hpp"
#include "app/areas/areas.hpp"
#include "app/calendars/calendar_text.hpp"
#include "app/tasks/tasks.hpp"
#include "auth/email.hpp"
#include "auth/encoding.hpp"
#include "dav/ical/ical.hpp"
#include "domain/names.hpp"
#include "domain/records.hpp"
#include "domain/repeat.hpp"
#include "domain/text.hpp"
#include "store/calendars.hpp"
#include "store/clock.hpp"
#include "store/tasks.hpp"

namespace orbela::app {

namespace {

// Handed to the store with each new state as the number to keep. A token whose state is no longer
// found is refused by changes_since.
constexpr int kKeptStates = 8;
// Tokens are this prefix followed by the id of a kept state. Clients hold on to them, so with
// another prefix changes_since would refuse the tokens already given out.
constexpr std::string_view kTokenBase = "https://orbela.app/sync/";

const char* collection_key(CalendarCollection c) { return c == CalendarCollection::events ? "events" : "tasks"; }

// The quotes are part of the etag, and precondition compares the whole string with them. As the
// hash covers the full text, renaming a role also changes the etag of the objects that show its
// name.
std::string etag_of(std::string_view text) { return "\"" + auth::to_hex(auth::sha256(text)) + "\""; }

// The record behind an object: its kind ('b', 'r' or 't') and id.
struct RecordRef {
  char kind = 0;
  std::int64_t id = 0;
  // For a 't' object this equals id; for 'b' and 'r' it is the task that holds the binding or
  // rule.
  std::int64_t task_id = 0;
};

std::string record_name(char kind, std::string_view id) { return std::string(1, kind) + "-" + std::string(id) + ".ics"; }
// The UID of an object the service named itself, as the iCalendar mapping writes it ("b-12@orbela").
std::string default_uid(std::string_view record) {
  // The id is what is left without the two leading characters and the four of ".ics": "b-12.ics"
  // has 8, so 8-6 = 2 characters from position 2 give "12". The argument must have the form
  // record_name makes.
  const auto kind = record[0] == 'b'   ? ical::ObjectKind::binding
                    : record[0] == 'r' ? ical::ObjectKind::repeat
                                       : ical::ObjectKind::task;
  return ical::uid_of(kind, record.substr(2, record.size() - 6));
}

// Takes plain digits only, so a sign or a space gives none. Eighteen digits fit into 64 bits
// whatever they are, so the sum below can't overflow. Leading zeros are accepted: "007" is 7.
std::optional<std::int64_t> parse_id(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// One object as built, with what writes need to know of it.
struct Built {
  // Name, etag and text as the client sees them; record is the service's own name for the same
  // thing, and the two differ once a client has chosen a name.
  CalendarObject object;
  std::string record;
  std::string uid;
  RecordRef ref;
  // These point into the data of the Collection that holds this object. For an event one of
  // binding and rule is set; for a to-do both stay null.
  const domain::Task* task = nullptr;
  const domain::CalendarBinding* binding = nullptr;
  const domain::BindingRepeat* rule = nullptr;
};

// A copy's objects would still point into the tasks of the original, so a Collection is to be
// moved or referred to, not copied.
struct Collection {
  store::CalendarData data;  // owns the tasks the objects point into
  std::vector<Built> objects;  // by name

  const Built* by_name(std::string_view name) const {
    for (const auto& b : objects)
      if (b.object.name == name) return &b;
    return nullptr;
  }
  // One line of name and etag for each object, in the order of the sorted list. keep_state
  // compares two such texts as strings to learn whether anything changed, so the order must not
  // vary between builds.
  std::string entries() const {
    std::string out;
    for (const auto& b : objects) out += b.object.name + " " + b.object.etag + "\n";
    return out;
  }
};

std::map<std::string, std::string> parse_entries(const std::string& entries) {
  std::map<std::string, std::string> out;
  std::istringstream in(entries);
  std::string line;
  while (std::getline(in, line)) {
    auto space = line.find(' ');
    if (space == std::string::npos) continue;
    out[line.substr(0, space)] = line.substr(space + 1);
  }
  return out;
}

// The range is half open: for 2 March to 9 March, the 8th is in and the 9th is out.
bool in_range(domain::Date d, const CalendarRange& r) { return !(d < r.from) && d < r.to; }

// A one-off binding is tested by its date alone. A rule counts when it has an occurrence in the
// range or when one of its changed occurrences was moved into it.
bool event_in_range(const Built& b, const CalendarRange& r) {
  if (b.binding) return in_range(b.binding->date, r);
  if (!b.rule) return false;
  // For a rule, an empty or reversed range matches nothing. The check comes before the last day is
  // worked out from its end.
  if (!(r.from < r.to)) return false;
  // The rule's occurrences the planner shows: none after a closed task's closing date.
  domain::Date last = r.to.plusDays(-1);
  // Takes the earlier of the range's last day and the closing date. For 2 to 9 March the last day
  // is the 8th; a task closed on the 4th brings it down to the 4th, and one closed before the 2nd
  // leaves no days to search.
  if (const auto closed = domain::closedOn(*b.task); closed && *closed < last) last = *closed;
  if (!(last < r.from) && !domain::occurrenceDates(*b.rule, r.from, last).empty()) return true;
  // An occurrence dragged from outside the range to a day within it isn't among the rule's own
  // dates, so the stored bindings are searched as well. Hidden ones don't count.
  for (const auto& binding : b.task->bindings) {
    if (binding.repeatId == b.rule->id && !binding.hidden && in_range(binding.date, r)) return true;
  }
  return false;
}

// A to-do without a deadline, or with one that can't be read as a date, is in whatever range is
// asked for, so that a client which filters by time still gets it.
bool todo_in_range(const Built& b, const CalendarRange& r) {
  if (!b.task->deadlineAt) return true;
  auto due = domain::parseDateOrTimestamp(*b.task->deadlineAt);
  return !due || in_range(*due, r);
}

// Names compare as role, project and tag names do: trimmed, without regard to case.
std::string folded(std::string_view s) { return domain::nameKey(domain::trimSpace(s)); }

// What a client's CATEGORIES make of a task's roles and tags.
struct CategoryPlan {
  std::vector<std::string> role_ids;  // the live roles named, in the order named
  std::vector<std::string> tag_ids;   // the live tags named
  std::vector<std::string> new_tags;  // names of neither: tags to make
};

// The names a task's object lists as CATEGORIES: its live roles' names, then its live tags' (each once).
std::vector<std::string> written_categories(const domain::Task& task, const store::CalendarData& data) {
  // Ids of roles and tags missing from the live data give no name and are passed over silently;
  // categorize later keeps those ids when the client's list replaces the others.
  std::vector<std::string> out;
  auto add = [&](const std::string& name) {
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  };
  for (const auto& id : domain::roleIdsOf(task)) {
    for (const auto& r : data.roles)
      if (r.id == id) add(r.name);
  }
  for (const auto& id : task.tagIds) {
    for (const auto& t : data.tags)
      if (t.id == id) add(t.name);
  }
  return out;
}

// None when the categories say what the task's object says now (an object sent back as written changes nothing),
// or when an existing task's object comes back with none at all: many clients neither show nor keep categories, and
// a time changed in one of them must not take the task out of its roles;
// else each name as a live role of that name (compared as names are; the task's own first when several match), and a
// live tag of that name too when the task has one; else a live tag of that name; else a tag to make.
std::optional<CategoryPlan> plan_categories(const std::vector<std::string>& categories, const domain::Task* task,
                                            const store::CalendarData& data) {
  // Both lists hold folded names without duplicates, so that "Health" and " health" count as one
  // when they are compared.
  std::vector<std::string> asked, now;
  for (const auto& c : categories) {
    auto f = folded(c);
    if (!f.empty() && std::find(asked.begin(), asked.end(), f) == asked.end()) asked.push_back(std::move(f));
  }
  if (task) {
    for (const auto& c : written_categories(*task, data)) {
      auto f = folded(c);
      if (std::find(now.begin(), now.end(), f) == now.end()) now.push_back(std::move(f));
    }
  }
  // For a new object without categories the two lists are both empty and the comparison below
  // gives none as well.
  if (task && asked.empty()) return std::nullopt;
  std::vector<std::string> a = asked, n = now;
  std::sort(a.begin(), a.end());
  std::sort(n.begin(), n.end());
  // Sorted copies are compared, so a client that only reorders the categories changes nothing.
  if (a == n) return std::nullopt;

  const auto has = [](const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  const std::vector<std::string> own_roles = task ? domain::roleIdsOf(*task) : std::vector<std::string>{};
  const std::vector<std::string> own_tags = task ? task->tagIds : std::vector<std::string>{};
  CategoryPlan plan;
  for (const auto& c : categories) {
    const auto name = folded(c);
    if (name.empty()) continue;
    std::optional<std::string> role, tag;
    for (const auto& r : data.roles) {
      if (folded(r.name) != name) continue;
      // The first match stands unless a later one is the task's own. With roles 4 and 7 both named
      // "Health" and the task in 7, the name means 7; without this, saving the object could move
      // the task to 4.
      if (!role || (has(own_roles, r.id) && !has(own_roles, *role))) role = r.id;
    }
    for (const auto& t : data.tags) {
      if (folded(t.name) != name) continue;
      if (!tag || (has(own_tags, t.id) && !has(own_tags, *tag))) tag = t.id;
    }
    if (role) {
      if (!has(plan.role_ids, *role)) plan.role_ids.push_back(*role);
      // A role and a tag of the same name are written as one category. The tag stays when the task
      // has it already, but is not added to a task that has only been given the role's name.
      if (tag && has(own_tags, *tag) && !has(plan.tag_ids, *tag)) plan.tag_ids.push_back(*tag);
    } else if (tag) {
      if (!has(plan.tag_ids, *tag)) plan.tag_ids.push_back(*tag);
    } else {
      // The new tag keeps the client's spelling apart from outer spaces, and duplicates are found
      // by the folded name: "Garden" and "garden " make one tag, "Garden".
      const std::string made(domain::trimSpace(c));
      if (std::none_of(plan.new_tags.begin(), plan.new_tags.end(), [&](const auto& t) { return folded(t) == name; }))
        plan.new_tags.push_back(made);
    }
  }
  return plan;
}

Error invalid_token() { return Error::invalid("sync-token", "The sync token is not known or no longer kept."); }

class Calendars final : public CalendarOperations {
 public:
  // An empty function falls back to the store's clock; calendar_feed relies on that.
  Calendars(store::Store& store, std::function<std::int64_t()> clock)
      : store_(store), clock_(clock ? std::move(clock) : std::function<std::int64_t()>(store::now_seconds)) {}

  // Needs an address and a key that belong to the same account. An unknown address gets the same
  // answer as a wrong pair, while another store error is passed on as such, so an outage doesn't
  // look like a wrong password.
  Result<std::int64_t> sign_in(std::string_view email, std::string_view key, std::int64_t now) const override {
    auto account = store_.find_account_by_key(auth::username_key(email));
    if (!account) {
      if (account.error().kind == store::StoreError::Kind::not_found) return unauthorized();
      return fail(account.error());
    }
    auto owner = sign_in_key(key, now);
    if (!owner) return owner;
    // The key may be valid and yet belong to someone else; it then doesn't open the account of the
    // given address.
    if (*owner != account->id) return unauthorized();
    return owner;
  }

  Result<std::int64_t> sign_in_key(std::string_view key, std::int64_t now) const override {
    if (key.empty()) return unauthorized();
    return ApiKeyOperations{store_}.calendar_owner_of(key, now);
  }

  // Sync token and ctag come from the same state id, so they change together. A write that leaves
  // the objects of this collection as they were changes neither.
  Result<CalendarState> state(std::int64_t user, CalendarCollection collection) const override {
    auto current = current_state(user, collection);
    if (!current) return fail(current.error());
    CalendarState out;
    out.sync_token = token(current->id);
    out.ctag = std::to_string(current->id);
    out.display_name = collection == CalendarCollection::events ? "Orbela" : "Orbela tasks";
    out.color = "#4F46E5FF";
    return out;
  }

  Result<std::vector<CalendarObject>> objects(std::int64_t user, CalendarCollection collection,
                                              const std::optional<CalendarRange>& range) const override {
    auto built = build(user, collection);
    if (!built) return fail(built.error());
    std::vector<CalendarObject> out;
    for (const auto& b : built->objects) {
      // The whole collection is built whether or not a range is given; the range only picks from
      // the result.
      if (range && !(collection == CalendarCollection::events ? event_in_range(b, *range) : todo_in_range(b, *range)))
        continue;
      out.push_back(b.object);
    }
    return out;
  }

  Result<std::vector<CalendarObject>> expanded_objects(std::int64_t user, CalendarCollection collection,
                                                       const std::optional<CalendarRange>& range,
                                                       const CalendarRange& expand) const override {
    auto built = build(user, collection);
    if (!built) return fail(built.error());
    const auto labels = labels_of(built->data);
    std::vector<CalendarObject> out;
    for (const auto& b : built->objects) {
      if (range && !(collection == CalendarCollection::events ? event_in_range(b, *range) : todo_in_range(b, *range)))
        continue;
      CalendarObject o = b.object;
      // Only the text of a repeating event is replaced; name and etag stay those of the full
      // object. The range's end is exclusive and rule_occurrences takes an inclusive one, hence
      // the day before.
      if (b.rule) {
        o.text = calendar_text::rule_occurrences(*b.task, *b.rule, labels, b.uid, expand.from, expand.to.plusDays(-1));
        if (o.text.find("BEGIN:VEVENT") == std::string::npos) continue;  // no occurrence there: not a calendar object
      }
      out.push_back(std::move(o));
    }
    return out;
  }

  Result<std::optional<CalendarObject>> object(std::int64_t user, CalendarCollection collection,
                                               std::string_view name) const override {
    auto built = build(user, collection);
    if (!built) return fail(built.error());
    if (const auto* b = built->by_name(name)) return std::optional<CalendarObject>(b->object);
    return std::optional<CalendarObject>();
  }

  // Compares the state the token names with the collection as it is now. A token of the wrong form
  // and one whose state is gone get the same refusal, while a store failure is passed on as its
  // own error.
  Result<CalendarChanges> changes_since(std::int64_t user, CalendarCollection collection,
                                        std::string_view sync_token) const override {
    if (!sync_token.starts_with(kTokenBase)) return fail(invalid_token());
    auto id = parse_id(sync_token.substr(kTokenBase.size()));
    if (!id) return fail(invalid_token());
    auto old = store_.calendars().find_snapshot(user, collection_key(collection), *id);
    if (!old) return fail(old.error());
    if (!*old) return fail(invalid_token());
    auto version = store_.data_version(user);
    if (!version) return fail(version.error());
    CalendarChanges out;
    if ((*old)->data_version == *version) {  // nothing was written since: no object needs building
      out.sync_token = token((*old)->id);
      return out;
    }
    auto built = build(user, collection);
    if (!built) return fail(built.error());
    // The new token and the lists below both come from this one build, so the token stands for
    // exactly the objects that are compared here.
    auto now = keep_state(user, collection, *built);
    if (!now) return fail(now.error());
    out.sync_token = token(now->id);
    const auto before = parse_entries((*old)->entries);
    // New names and names with another etag go out as changed. From a=1, b=2 to a=1, c=3, the
    // changed list holds c and the removed list holds b; a is left out.
    for (const auto& b : built->objects) {
      auto was = before.find(b.object.name);
      if (was == before.end() || was->second != b.object.etag) out.changed.push_back(b.object);
    }
    for (const auto& [name, etag] : before) {
      if (!built->by_name(name)) out.removed.push_back(name);
    }
    return out;
  }

  // The order matters: preconditions first, then parsing, UID, name and content, and the first
  // write only after these. Refusals the client can act on come back as a Write with a reason,
  // store failures as an error.
  Result<Write> put(std::int64_t user, CalendarCollection collection, std::string_view name, std::string_view text,
                    const std::optional<std::string>& if_match, bool if_none_match_any, domain::Date today) override {
    auto built = build(user, collection);
    if (!built) return fail(built.error());
    const Built* existing = built->by_name(name);
    if (auto refused = precondition(existing, if_match, if_none_match_any)) return *refused;

    auto parsed = calendar_text::parse(text, collection);
    if (auto* r = std::get_if<calendar_text::Refused>(&parsed)) return Write{r->refusal, r->message, false, {}};
    const std::string& uid = std::holds_alternative<calendar_text::Event>(parsed)
                                 ? std::get<calendar_text::Event>(parsed).uid
                                 : std::get<calendar_text::Todo>(parsed).uid;
    // A UID may stand for one object in the collection. The object under the requested name is
    // left out, or saving it again would conflict with itself.
    for (const auto& b : built->objects) {
      if (b.uid == uid && b.object.name != name) {
        return Write{CalendarRefusal::uid_conflict, "Another object of the calendar has this UID.", false, {}};
      }
    }
    if (existing && existing->uid != uid) {
      return Write{CalendarRefusal::uid_conflict, "An object keeps its UID.", false, {}};
    }
    if (!valid_name(name)) {
      return Write{CalendarRefusal::not_representable, "Object names end with .ics and hold no slash.", false, {}};
    }
    if (!existing && own_form(name)) {
      // Names of this form belong to the service's records: a new record might be given it later.
      return Write{CalendarRefusal::not_representable, "Names like b-1.ics, r-1.ics and t-1.ics are taken.", false,
                   {}};
    }

    const Caller caller{user, today, clock_()};
    // Everything the object asks for is checked before the first write, so that a refusal changes nothing.
    if (auto why = precheck(parsed, caller)) return Write{CalendarRefusal::not_representable, *why, false, {}};
    const auto& categories = std::holds_alternative<calendar_text::Event>(parsed)
                                 ? std::get<calendar_text::Event>(parsed).categories
                                 : std::get<calendar_text::Todo>(parsed).categories;
    // None means that roles and tags stay as they are, which for a new object means it gets none.
    auto plan = plan_categories(categories, existing ? existing->task : nullptr, built->data);
    if (plan) {
      for (const auto& name : plan->new_tags) {
        // Names are checked in a loop of their own before any tag is made, so a bad second name
        // doesn't leave the first behind as a tag.
        if (auto checked = domain::validateTag(name, std::nullopt); !checked) {
          return Write{CalendarRefusal::not_representable,
                       "The category \"" + name + "\" cannot be a tag: " + domain::sentence(checked.error()), false, {}};
        }
      }
    }
    TaskOperations tasks{store_};
    if (plan) {
      // A category that names no role and no tag becomes a tag of that name.
      AreaOperations areas{store_};
      // Tags are made before the object is written, because categorize needs their ids among the
      // plan's tag ids.
      for (const auto& name : plan->new_tags) {
        TagChanges tag;
        tag.name = name;
        auto made = areas.create_tag(caller, tag);
        if (!made) return fail(made.error());
        plan->tag_ids.push_back(made->id);
      }
    }
    // Becomes the service's own name of the record written, such as "b-12.ics", for a new object
    // as for an existing one.
    Result<std::string> record = std::string();
    if (auto* todo = std::get_if<calendar_text::Todo>(&parsed)) {
      record = write_todo(tasks, caller, existing, *todo, plan, built->data);
    } else {
      record = write_event(tasks, caller, existing, std::get<calendar_text::Event>(parsed), plan, built->data);
    }
    if (!record) {
      // A rule that only the write itself found broken is still an answer to the client, not a
      // failure of the service.
      if (record.error().kind == Error::Kind::invalid) {
        return Write{CalendarRefusal::not_representable, record.error().message, false, {}};
      }
      return fail(record.error());
    }
    if (record->empty()) return Write{CalendarRefusal::not_representable, "This change cannot be kept.", false, {}};
    // A name entry is stored only when the client's name or UID differs from the service's own,
    // and only when it isn't already in place. A new "gym.ics" that became binding 12 gets an
    // entry tying it to "b-12.ics"; saving it again writes none.
    if (std::string(name) != *record || uid != default_uid(*record)) {
      if (!existing || existing->uid != uid || existing->object.name != name || existing->record != *record) {
        auto named = store_.calendars().set_calendar_name(
            user, collection_key(collection), store::CalendarName{std::string(name), *record, uid});
        if (!named) return fail(named.error());
      }
    }
    // Read back through build, since the service writes its own text: the etag belongs to that
    // text and not to the bytes the client sent.
    auto after = object(user, collection, name);
    if (!after) return fail(after.error());
    return Write{CalendarRefusal::none, "", existing == nullptr, *after};
  }

  Result<Write> remove(std::int64_t user, CalendarCollection collection, std::string_view name,
                       const std::optional<std::string>& if_match, domain::Date today) override {
    auto built = build(user, collection);
    if (!built) return fail(built.error());
    const Built* existing = built->by_name(name);
    if (!existing) return fail(Error::not_found("No such object."));
    // Without a condition the removal goes ahead; with one, the etag must match the object as it
    // is now.
    if (auto refused = precondition(existing, if_match, false)) return *refused;
    const Caller caller{user, today, clock_()};
    TaskOperations tasks{store_};
    const auto task_id = existing->ref.task_id;
    Result<void> done;
    // Removing a to-do deletes the whole task. Removing an event takes away just the binding or
    // the rule, and the task remains.
    switch (existing->ref.kind) {
      case 't': done = tasks.delete_task(caller, task_id); break;
      case 'b': done = tasks.remove_binding(caller, task_id, existing->ref.id); break;
      case 'r': done = tasks.remove_repeat(caller, task_id, existing->ref.id); break;
      default: return fail(Error::internal("an object of no known record"));
    }
    if (!done) return fail(done.error());
    // Only objects with a name or UID of their own have an entry to drop.
    if (existing->object.name != existing->record || existing->uid != default_uid(existing->record)) {
      auto dropped = store_.calendars().drop_calendar_name(user, collection_key(collection), existing->record);
      if (!dropped) return fail(dropped.error());
    }
    return Write{};
  }

  // The events of the whole plan, or of the tasks in one role, as a single calendar. An unknown
  // role gives not_found and not an empty calendar, so the two can be told apart.
  Result<std::string> feed(std::int64_t user, const std::optional<std::string>& role) const {
    auto built = build(user, CalendarCollection::events);
    if (!built) return fail(built.error());
    if (role) {
      bool known = false;
      for (const auto& r : built->data.roles) known = known || r.id == *role;
      if (!known) return fail(Error::not_found("No such role."));
    }
    std::vector<domain::Task> tasks;
    for (const auto& t : built->data.tasks) {
      if (!role || domain::belongsToRole(t, *role)) tasks.push_back(t);
    }
    return calendar_text::one_calendar(tasks, labels_of(built->data), "Orbela");
  }

 private:
  static std::unexpected<Error> unauthorized() {
    return fail(Error{Error::Kind::unauthorized, "", "A calendar key and its account's e-mail address are needed."});
  }

  // More than four characters means that something stands before ".ics"; a bare ".ics" is refused.
  static bool valid_name(std::string_view name) {
    return name.size() > 4 && name.size() <= 200 && name.ends_with(".ics") &&
           name.find('/') == std::string_view::npos;
  }

  // Why the planning rules would refuse what a parsed object asks for, if they would.
  static std::optional<std::string> precheck(const calendar_text::Parsed& parsed, const Caller& caller) {
    const auto refusal = [](const domain::DomainError& e) { return std::optional(domain::sentence(e)); };
    const auto& summary = std::holds_alternative<calendar_text::Event>(parsed)
                              ? std::get<calendar_text::Event>(parsed).summary
                              : std::get<calendar_text::Todo>(parsed).summary;
    // The title is tested by planning a new task with it and dropping the plan, for an existing
    // object too, so both meet the same rules.
    domain::NewTaskRequest request;
    request.text = summary;
    if (auto plan = domain::planNewTask(request, domain::mondayOf(caller.today), caller.today, 0); !plan)
      return refusal(plan.error());
    const auto& description = std::holds_alternative<calendar_text::Event>(parsed)
                                  ? std::get<calendar_text::Event>(parsed).description
                                  : std::get<calendar_text::Todo>(parsed).description;
    // An object without a description goes through the same check.
    if (auto d = domain::optionalMarkdown(description, "description"); !d) return refusal(d.error());
    const auto* event = std::get_if<calendar_text::Event>(&parsed);
    if (!event) return std::nullopt;
    if (!event->rule) {
      // For a single event the placement is the last thing to check; a repeating one goes on to
      // its rule and its changed occurrences.
      if (auto b = domain::validateNewBinding(placement(event->date, event->time, event->duration_minutes)); !b)
        return refusal(b.error());
      return std::nullopt;
    }
    if (auto r = domain::validateRepeat(*event->rule); !r) return refusal(r.error());
    for (const auto& c : event->changed) {
      auto request = placement(c.date, c.time, c.duration_minutes);
      request.repeatId = "1";
      if (auto b = domain::validateNewBinding(request); !b) return refusal(b.error());
    }
    return std::nullopt;
  }

  // True for "b-12.ics" but not for "b-gym.ics", as the part between must be all digits. The
  // ending isn't looked at here, since put has called valid_name before. Seven characters is the
  // shortest form, with one digit.
  static bool own_form(std::string_view name) {
    if (name.size() < 7 || name[1] != '-' || (name[0] != 'b' && name[0] != 'r' && name[0] != 't')) return false;
    return parse_id(name.substr(2, name.size() - 6)).has_value();
  }

  static std::optional<Write> precondition(const Built* existing, const std::optional<std::string>& if_match,
                                           bool if_none_match_any) {
    if (if_none_match_any && existing) return Write{CalendarRefusal::stale, "The object exists.", false, {}};
    if (if_match) {
      if (!existing) return Write{CalendarRefusal::stale, "The object does not exist.", false, {}};
      // A star matches whatever is there, but the object must exist, as the check above has made
      // sure.
      if (*if_match != "*" && *if_match != existing->object.etag) {
        return Write{CalendarRefusal::stale, "The object has changed since.", false, {}};
      }
    }
    return std::nullopt;
  }

  static std::string token(std::int64_t id) { return std::string(kTokenBase) + std::to_string(id); }

  // The kept state the collection is in now, built only when something was written since the newest one.
  Result<store::CalendarSnapshot> current_state(std::int64_t user, CalendarCollection collection) const {
    auto latest = store_.calendars().latest_snapshot(user, collection_key(collection));
    if (!latest) return fail(latest.error());
    auto version = store_.data_version(user);
    if (!version) return fail(version.error());
    // The newest state was taken at the current version, so nothing was written since and it can
    // be given back without rendering an object.
    if (*latest && (*latest)->data_version == *version) return **latest;
    auto built = build(user, collection);
    if (!built) return fail(built.error());
    return keep_state(user, collection, *built);
  }

  // The kept state that holds exactly these objects: the newest one when it does (moved on to their version),
  // else a new one.
  Result<store::CalendarSnapshot> keep_state(std::int64_t user, CalendarCollection collection,
                                             const Collection& built) const {
    auto& repo = store_.calendars();
    auto latest = repo.latest_snapshot(user, collection_key(collection));
    if (!latest) return fail(latest.error());
    const std::string entries = built.entries();
    // Something was written, but the objects read the same. The state keeps its id, so clients see
    // no change, and moves to the newer version, so the next current_state needs no build.
    if (*latest && (*latest)->entries == entries) {
      // Moves forward only; a build from older data doesn't set the state back.
      if ((*latest)->data_version < built.data.data_version) {
        if (auto moved = repo.move_snapshot(user, (*latest)->id, built.data.data_version); !moved)
          return fail(moved.error());
      }
      // Read before the move, so its version may be the older one. The callers here use just the
      // id.
      return **latest;
    }
    // The version is the one that came with the data and not a fresh one. A write made since then
    // therefore shows as a newer version and leads to another build.
    return lift(repo.add_snapshot(user, collection_key(collection), built.data.data_version, entries, kKeptStates));
  }

  static calendar_text::Labels labels_of(const store::CalendarData& data) {
    calendar_text::Labels labels;
    for (const auto& r : data.roles) labels.role_names[r.id] = r.name;
    for (const auto& t : data.tags) labels.tag_names[t.id] = t.name;
    return labels;
  }

  Result<Collection> build(std::int64_t user, CalendarCollection collection) const {
    auto data = store_.calendars().calendar_data(user);
    if (!data) return fail(data.error());
    auto names = store_.calendars().calendar_names(user, collection_key(collection));
    if (!names) return fail(names.error());
    std::unordered_map<std::string, const store::CalendarName*> by_record;
    // The map holds pointers into names, which lives until build returns.
    for (const auto& n : *names) by_record[n.record] = &n;

    Collection out;
    // Moved into its final place before the loop below takes addresses of tasks, bindings and
    // rules.
    out.data = std::move(*data);
    const auto labels = labels_of(out.data);

    // The text comes from a callback because the UID is settled only here: a stored one when there
    // is one, else the default. The steps can't be swapped, as the text contains the UID and the
    // etag is made from the text.
    auto add = [&](Built b, const std::function<std::string(const std::string& uid)>& text) {
      auto named = by_record.find(b.record);
      b.object.name = b.record;
      b.uid = default_uid(b.record);
      if (named != by_record.end()) {
        b.object.name = named->second->name;
        // An entry may give a name without a UID; the object then keeps the default one.
        if (named->second->uid) b.uid = *named->second->uid;
      }
      b.object.text = text(b.uid);
      b.object.etag = etag_of(b.object.text);
      out.objects.push_back(std::move(b));
    };
    for (const auto& task : out.data.tasks) {
      // An id that isn't a plain number becomes 0.
      const auto task_id = parse_id(task.id).value_or(0);
      if (collection == CalendarCollection::tasks) {
        Built b;
        b.record = record_name('t', task.id);
        b.ref = RecordRef{'t', task_id, task_id};
        b.task = &task;
        add(std::move(b), [&](const std::string& uid) { return calendar_text::task_todo(task, labels, uid); });
        continue;
      }
      // One-off bindings and rules; a rule's occurrences live in the rule's object.
      for (const auto& source : ical::event_sources(task)) {
        Built b;
        b.task = &task;
        if (source.kind == ical::ObjectKind::binding && source.binding) {
          const auto& binding = *source.binding;
          b.record = record_name('b', binding.id);
          b.ref = RecordRef{'b', parse_id(binding.id).value_or(0), task_id};
          b.binding = &binding;
          add(std::move(b),
              [&](const std::string& uid) { return calendar_text::binding_event(task, binding, labels, uid); });
        } else if (source.kind == ical::ObjectKind::repeat && source.rule) {
          const auto& rule = *source.rule;
          b.record = record_name('r', rule.id);
          b.ref = RecordRef{'r', parse_id(rule.id).value_or(0), task_id};
          b.rule = &rule;
          add(std::move(b),
              [&](const std::string& uid) { return calendar_text::rule_event(task, rule, labels, uid); });
        }
      }
    }
    // Gives entries its fixed order. The objects hold pointers into the data and not to each
    // other, so sorting them breaks none.
    std::sort(out.objects.begin(), out.objects.end(),
              [](const Built& a, const Built& b) { return a.object.name < b.object.name; });
    return out;
  }

  // ---- Writes, through the task operations. Each gives the record's own name, or an error. ----

  static TaskChanges text_changes(const domain::Task* task, const std::string& summary,
                                  const std::optional<std::string>& description) {
    // Sets only what differs, so an object sent back unchanged leads to no update. Without a task
    // both fields are set.
    TaskChanges c;
    if (!task || task->text != summary) c.text = summary;
    if (!task || task->description != description) c.description = description;
    return c;
  }
  // Decides whether update_task is called at all. A field that is set somewhere but missing here
  // would be lost whenever it is the only change.
  static bool any(const TaskChanges& c) {
    return c.text || c.description || c.closedAt || c.deadlineAt || c.priority || c.roleIds || c.lifeRoleId ||
           c.tagIds;
  }

  // The roles and tags the categories name, in place of the live ones the task has; ids of roles and tags that
  // are not live (in the trash) stay, as the object never showed them.
  static void categorize(TaskChanges& c, const domain::Task* task, const std::optional<CategoryPlan>& plan,
                         const store::CalendarData& data) {
    // No plan leaves the three fields unset, which an update reads as unchanged.
    if (!plan) return;
    const auto live_role = [&](const std::string& id) {
      return std::any_of(data.roles.begin(), data.roles.end(), [&](const auto& r) { return r.id == id; });
    };
    const auto live_tag = [&](const std::string& id) {
      return std::any_of(data.tags.begin(), data.tags.end(), [&](const auto& t) { return t.id == id; });
    };
    std::vector<std::string> roles = plan->role_ids, tags = plan->tag_ids;
    if (task) {
      for (const auto& id : domain::roleIdsOf(*task))
        if (!live_role(id) && std::find(roles.begin(), roles.end(), id) == roles.end()) roles.push_back(id);
      for (const auto& id : task->tagIds)
        if (!live_tag(id) && std::find(tags.begin(), tags.end(), id) == tags.end()) tags.push_back(id);
    }
    // The task's main role stays when it is still among the roles, else the first one takes its
    // place. With roles 2 and 5 and main role 5, it stays 5; once the client drops 5, it becomes
    // 2.
    std::optional<std::string> primary;
    if (task && task->lifeRoleId && std::find(roles.begin(), roles.end(), *task->lifeRoleId) != roles.end())
      primary = task->lifeRoleId;
    else if (!roles.empty())
      primary = roles.front();
    c.roleIds = std::move(roles);
    c.lifeRoleId = primary;
    c.tagIds = std::move(tags);
  }

  // The priority an object writes for a task: Important, NotImportant or (anything else) Normal.
  static int written_priority(const domain::Task* task) {
    // Compared with what the client sends, in place of the stored number. Another stored value is
    // shown as Normal, and a client that returns Normal doesn't overwrite it.
    if (!task) return domain::kPriorityNormal;
    if (task->priority == domain::kPriorityImportant || task->priority == domain::kPriorityNotImportant)
      return task->priority;
    return domain::kPriorityNormal;
  }

  // Creates the task in the week of the caller's today with its title alone; a description follows
  // as a separate update.
  Result<std::int64_t> new_task(TaskOperations& tasks, const Caller& caller, const std::string& summary,
                                const std::optional<std::string>& description) const {
    domain::NewTaskRequest request;
    request.text = summary;
    auto created = tasks.create_task(caller, domain::mondayOf(caller.today), request);
    if (!created) return fail(created.error());
    const auto id = parse_id(created->task.id).value_or(0);
    if (description) {
      TaskChanges c;
      c.description = description;
      if (auto updated = tasks.update_task(caller, id, c); !updated) return fail(updated.error());
    }
    return id;
  }

  Result<std::string> write_todo(TaskOperations& tasks, const Caller& caller, const Built* existing,
                                 const calendar_text::Todo& todo, const std::optional<CategoryPlan>& plan,
                                 const store::CalendarData& data) const {
    std::int64_t id = 0;
    const domain::Task* task = existing ? existing->task : nullptr;
    if (!existing) {
      auto created = new_task(tasks, caller, todo.summary, todo.description);
      if (!created) return fail(created.error());
      id = *created;
    } else {
      id = existing->ref.task_id;
    }
    // A new task has got its title and description from new_task already, so its changes start
    // empty.
    TaskChanges c = existing ? text_changes(task, todo.summary, todo.description) : TaskChanges{};
    const bool was_closed = task && task->closedAt.has_value();
    // Closes on the client's date, or on the caller's today when none is given. A task that is
    // closed already takes a new date only if one was sent and it differs, so a client that leaves
    // the date out doesn't shift the closing day.
    if (todo.completed && !was_closed) {
      c.closedAt = std::optional<std::string>((todo.completed_on.value_or(caller.today)).key());
    } else if (todo.completed && was_closed && todo.completed_on) {
      auto closed = domain::closedOn(*task);
      if (!closed || !(*closed == *todo.completed_on)) c.closedAt = std::optional<std::string>(todo.completed_on->key());
    } else if (!todo.completed && was_closed) {
      // The inner optional is empty: a null that is sent and reopens the task, not a field left
      // out.
      c.closedAt = std::optional<std::string>();
    }
    const std::optional<std::string> due = todo.due ? std::optional(todo.due->key()) : std::nullopt;
    // Compared as plain dates. A stored deadline with a time on 2026-03-20 equals a DUE of that
    // day and is left alone, so its time isn't lost.
    const std::optional<std::string> stored_due =
        task && task->deadlineAt ? domain::parseDateOrTimestamp(*task->deadlineAt).transform([](auto d) { return d.key(); })
                                 : std::nullopt;
    if (due != stored_due) c.deadlineAt = due;
    if (todo.priority != written_priority(task)) c.priority = todo.priority;
    categorize(c, task, plan, data);
    if (any(c)) {
      if (auto updated = tasks.update_task(caller, id, c); !updated) return fail(updated.error());
    }
    return record_name('t', std::to_string(id));
  }

  // Goes through validation so that both sides have the same form. A request that fails it counts
  // as different and reaches update_repeat, which can then report why. The start date isn't
  // compared here; moves_start sees to it.
  static bool same_rule(const domain::BindingRepeat& stored, const domain::RepeatRequest& request) {
    auto checked = domain::validateRepeat(request);
    if (!checked) return false;
    return checked->kind == stored.kind && checked->days == stored.days && checked->dayOfMonth == stored.dayOfMonth &&
           checked->timeOfDay == stored.timeOfDay && checked->durationMinutes == stored.durationMinutes &&
           checked->untilDate == stored.untilDate && checked->reminderMinutes == stored.reminderMinutes;
  }

  // The first occurrence of a rule on or after a day (none when it never fires from there).
  static std::optional<domain::Date> first_from(domain::BindingRepeat rule, domain::Date from) {
    // Changes a copy of the rule, not the stored one. Two months in a row have at most 62 days, so
    // a monthly rule has a date in this window unless it ends before.
    rule.startsOn = from;
    auto dates = domain::occurrenceDates(rule, from, from.plusDays(62));
    if (dates.empty()) return std::nullopt;
    return dates.front();
  }
  // Whether starting the rule on `start` rather than on `stored` changes its occurrences.
  static bool moves_start(const domain::BindingRepeat& rule, domain::Date stored, domain::Date start) {
    // A rule for Tuesdays stored with a start on Monday 2026-03-02 is written with its first
    // occurrence, Tuesday the 3rd. Both starts give the 3rd as the first date, so nothing moves; a
    // start on the 10th gives another date and does.
    return first_from(rule, stored) != first_from(rule, start);
  }

  // No time means an all-day placement.
  static domain::BindingRequest placement(domain::Date date, std::optional<int> time, int duration) {
    domain::BindingRequest request;
    request.date = date.key();
    if (time) request.time = domain::formatTimeKey(*time);
    request.durationMinutes = duration;
    return request;
  }

  Result<std::string> write_event(TaskOperations& tasks, const Caller& caller, const Built* existing,
                                  const calendar_text::Event& event, const std::optional<CategoryPlan>& plan,
                                  const store::CalendarData& data) const {
    // Bindings and rules are records of different kinds with names of their own, so such a change
    // can't be made in place. It is refused before anything is written to the task.
    if (existing && (existing->rule != nullptr) != event.rule.has_value()) {
      return fail(Error::invalid("", "A single event and a repeating one cannot turn into each other here."));
    }
    std::int64_t task_id = 0;
    // A new event first needs a task to belong to; the binding or rule is added to it further
    // down.
    if (!existing) {
      auto created = new_task(tasks, caller, event.summary, event.description);
      if (!created) return fail(created.error());
      task_id = *created;
      TaskChanges c;
      categorize(c, nullptr, plan, data);
      if (any(c)) {
        if (auto updated = tasks.update_task(caller, task_id, c); !updated) return fail(updated.error());
      }
    } else {
      task_id = existing->ref.task_id;
      TaskChanges c = text_changes(existing->task, event.summary, event.description);
      categorize(c, existing->task, plan, data);
      if (any(c)) {
        if (auto updated = tasks.update_task(caller, task_id, c); !updated) return fail(updated.error());
      }
    }

    if (!event.rule) {
      if (!existing) {
        auto request = placement(event.date, event.time, event.duration_minutes);
        request.completed = event.completed;
        if (event.reminder_minutes) request.reminderMinutes = *event.reminder_minutes;
        auto added = tasks.add_binding(caller, task_id, request);
        if (!added) return fail(added.error());
        return record_name('b', added->id);
      }
      const auto& stored = *existing->binding;
      // Holds only the fields that differ, and an empty patch isn't sent.
      domain::BindingPatch patch;
      if (!(stored.date == event.date)) patch.date = event.date.key();
      if (stored.time != event.time) patch.time = event.time ? std::optional(domain::formatTimeKey(*event.time)) : std::nullopt;
      if (stored.durationMinutes != event.duration_minutes) patch.durationMinutes = event.duration_minutes;
      if (stored.completed != event.completed) patch.completed = event.completed;
      // A reminder the client removed is sent as -1, since an unset field would mean no change.
      if (stored.reminderMinutes != event.reminder_minutes) patch.reminderMinutes = event.reminder_minutes.value_or(-1);
      if (patch.date || patch.time || patch.durationMinutes || patch.completed || patch.reminderMinutes) {
        auto updated = tasks.update_binding(caller, task_id, existing->ref.id, patch);
        if (!updated) return fail(updated.error());
      }
      return existing->record;
    }

    std::int64_t rule_id = 0;
    const domain::Task* task = existing ? existing->task : nullptr;
    if (!existing) {
      auto added = tasks.add_repeat(caller, task_id, *event.rule);
      if (!added) return fail(added.error());
      rule_id = parse_id(added->id).value_or(0);
      // The series starts on its DTSTART, in the past or ahead, not on the day the client sent it.
      if (!(added->startsOn == event.date)) {
        if (auto moved = store_.calendars().set_repeat_start(caller.user_id, task_id, rule_id, event.date, stamp(caller));
            !moved)
          return fail(moved.error());
      }
    } else {
      rule_id = existing->ref.id;
      // What iCalendar does not say of a rule stays as the planner set it.
      domain::RepeatRequest request = *event.rule;
      request.showMissed = existing->rule->showMissed;
      request.showInPlan = existing->rule->showInPlan;
      // A closed task's series is written ending no later than its closing date: sent back so, its own end stays.
      if (const auto closed = domain::closedOn(*existing->task)) {
        const auto& own = existing->rule->untilDate;
        // The earlier of the rule's own end and the closing date is what the client was shown.
        // With an own end of 2026-06-30 and a closing date of 2026-04-10 it saw 2026-04-10; when
        // that comes back, 2026-06-30 is put in again. Otherwise closing and then saving would
        // shorten the rule for good.
        const domain::Date written = own && *own < *closed ? *own : *closed;
        if (request.untilDate == std::optional(written.key()))
          request.untilDate = own ? std::optional(own->key()) : std::nullopt;
      }
      // Runs after the planner's settings and the end date are restored, as an unchanged object
      // would otherwise look like a new rule.
      if (!same_rule(*existing->rule, request)) {
        auto updated = tasks.update_repeat(caller, task_id, rule_id, request);
        if (!updated) return fail(updated.error());
      }
      // A moved DTSTART moves the start; one that names the rule's first occurrence as written (the object sent
      // back unchanged) does not.
      if (auto checked = domain::validateRepeat(request); checked && moves_start(*checked, existing->rule->startsOn, event.date)) {
        if (auto moved = store_.calendars().set_repeat_start(caller.user_id, task_id, rule_id, event.date, stamp(caller));
            !moved)
          return fail(moved.error());
      }
    }
    const std::string rule_text = std::to_string(rule_id);
    // Occurrences newly hidden, and occurrences moved, resized or completed, as the planner writes them.
    for (const auto& day : event.hidden) {
      // A new rule has no task data to look in, so nothing stands yet and each hidden date is
      // written.
      const domain::CalendarBinding* stands = task ? domain::bindingForOccurrence(*task, rule_text, day) : nullptr;
      if (stands && stands->hidden) continue;
      auto request = placement(day, std::nullopt, 0);
      request.repeatId = rule_text;
      request.occurrenceDate = day.key();
      request.hidden = true;
      if (auto added = tasks.add_binding(caller, task_id, request); !added) return fail(added.error());
    }
    for (const auto& changed : event.changed) {
      const domain::CalendarBinding* stands =
          task ? domain::bindingForOccurrence(*task, rule_text, changed.occurrence) : nullptr;
      // A change that is stored just like this is skipped, so that sending the object again writes
      // nothing. A hidden occurrence that comes back as a changed one is written.
      if (stands && !stands->hidden && stands->date == changed.date && stands->time == changed.time &&
          stands->durationMinutes == changed.duration_minutes && stands->completed == changed.completed)
        continue;
      auto request = placement(changed.date, changed.time, changed.duration_minutes);
      request.repeatId = rule_text;
      // The occurrence is named by the date the rule gave it, which stays the same however often
      // it is moved.
      request.occurrenceDate = changed.occurrence.key();
      request.completed = changed.completed;
      if (auto added = tasks.add_binding(caller, task_id, request); !added) return fail(added.error());
    }
    // An occurrence the object no longer hides or changes is back where the rule puts it.
    if (task && existing) {
      const auto& stored_rule = *existing->rule;
      // Taken from the rule as just sent, so occurrences go back to the new time and not to the
      // former one.
      std::optional<int> rule_time;
      if (event.rule->timeOfDay) rule_time = domain::parseTimeKey(*event.rule->timeOfDay);
      for (const auto& b : task->bindings) {
        // Only the stored changes to this rule's occurrences matter here; one-off bindings and
        // those of other rules are left alone.
        if (b.repeatId != stored_rule.id || !b.occurrenceDate) continue;
        const auto at = *b.occurrenceDate;
        const auto named = [&](const auto& list, auto get) {
          return std::any_of(list.begin(), list.end(), [&](const auto& x) { return get(x) == at; });
        };
        // The two loops above have dealt with these dates.
        if (named(event.hidden, [](domain::Date d) { return d; }) ||
            named(event.changed, [](const calendar_text::ChangedOccurrence& c) { return c.occurrence; }))
          continue;
        // Without a time the occurrence is all day and has no length.
        const int duration = rule_time ? event.rule->durationMinutes : 0;
        // It stands where the rule puts it and isn't completed, so there is nothing to undo. An
        // occurrence moved from the 5th to the 6th and no longer listed by the client is written
        // back to the 5th.
        if (!b.hidden && b.date == at && b.time == rule_time && b.durationMinutes == duration && !b.completed) continue;
        auto request = placement(at, rule_time, duration);
        request.repeatId = rule_text;
        request.occurrenceDate = at.key();
        if (auto added = tasks.add_binding(caller, task_id, request); !added) return fail(added.error());
      }
    }
    return record_name('r', rule_text);
  }

  store::Store& store_;
  std::function<std::int64_t()> clock_;
};

}  // namespace

// The store is kept by reference and must outlive the returned object.
std::unique_ptr<CalendarOperations> make_calendar_operations(store::Store& store, std::function<std::int64_t()> clock) {
  return std::make_unique<Calendars>(store, std::move(clock));
}

// Makes an object for this one call, with the store's clock. feed isn't part of the
// CalendarOperations interface, so it is reached through the class itself.
Result<std::string> calendar_feed(store::Store& store, std::int64_t user, const std::optional<std::string>& role) {
  return Calendars(store, {}).feed(user, role);
}

}  // namespace orbela::app
