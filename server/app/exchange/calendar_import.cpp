/*
 * Turns a parsed calendar into one import plan in a single pass, events first and then to-dos. A
 * builder carries the growing plan between entries, along with two indexes that let later entries
 * reuse a tag or a task already in it. Links inside the plan are positions in its vectors, so
 * entries are only ever appended. An entry that cannot be held is skipped or trimmed instead of
 * failing the import; only a file that cannot be read at all gives an error.
 */
#include "app/exchange/calendar_import.hpp"

#include <algorithm>
#include <map>

#include "domain/names.hpp"
#include "domain/text.hpp"

namespace orbela::app {

namespace {

std::string event_path(std::size_t i) { return "events[" + std::to_string(i) + "]"; }
std::string todo_path(std::size_t i) { return "todos[" + std::to_string(i) + "]"; }

struct Builder {
  domain::Date today;
  std::string now;
  ImportDocument doc;
  // Tag key to position in doc.plan.tags, shared by events and to-dos so a category used by both
  // gives one tag.
  std::map<std::string, store::Ref> tags;
  // Tasks of one-off events by UID: the occurrences of a series the reader added one by one share their UID and
  // become one task with a binding each.
  std::map<std::string, std::size_t> by_uid;

  void warn(std::string path, std::string message) { doc.warnings.push_back({std::move(path), std::move(message)}); }

  std::vector<store::Ref> tags_of(const std::vector<std::string>& categories, const std::string& path) {
    std::vector<store::Ref> out;
    for (const auto& c : categories) {
      auto name = domain::requireName(c, path);
      if (!name) {
        warn(path + ".categories", "The category \"" + c + "\" cannot be a tag name and was left out.");
        continue;
      }
      // The size is read before the push below, so a new key gets the position its tag is about to
      // take. A known key keeps its old position, and the first spelling met stays the tag's name.
      auto [it, added] = tags.emplace(name->key, doc.plan.tags.size());
      if (added) doc.plan.tags.push_back({name->text, name->key, 0, std::nullopt});
      // Two categories of one entry can share a key; the task still refers to the tag once.
      if (std::find(out.begin(), out.end(), it->second) == out.end()) out.push_back(it->second);
    }
    return out;
  }

  // A task of a summary and description; none when the summary cannot be a task's text.
  std::optional<store::ImportTask> task(const std::string& summary, const std::optional<std::string>& description,
                                        const std::string& path) {
    // An empty summary is replaced before the check, so an untitled entry is kept rather than
    // refused.
    auto text = domain::requireTitle(summary.empty() ? std::string("(untitled)") : summary, path + ".summary");
    if (!text) {
      warn(path, "The summary cannot be a task's text (" + text.error().message + "); the entry was left out.");
      return std::nullopt;
    }
    store::ImportTask it;
    it.task.text = *text;
    if (description) {
      auto md = domain::optionalMarkdown(*description, path + ".description");
      if (md) it.task.description = *md;
      else warn(path + ".description", "The description is too long and was left out.");
    }
    it.task.createdAt = now;
    it.task.startAt = "0001-01-01";
    return it;
  }

  // Brings a length into 0 to kMaxDurationMinutes: a negative one becomes 0 silently, a longer one
  // is cut with a warning.
  int duration(int minutes, const std::string& path) {
    if (minutes < 0) return 0;
    if (minutes > domain::kMaxDurationMinutes) {
      warn(path, "The event is longer than a day; it was shortened to 24 hours.");
      return domain::kMaxDurationMinutes;
    }
    return minutes;
  }
  // A reminder out of range is dropped without a warning; 0 is in range and stays.
  std::optional<int> reminder(std::optional<int> minutes) {
    if (!minutes || *minutes < 0 || *minutes > domain::kMaxReminderMinutes) return std::nullopt;
    return minutes;
  }

  // A one-off binding of an event.
  store::ImportBinding once(const ical::EventObject& e, int length) {
    store::ImportBinding b;
    b.binding.date = e.date;
    b.binding.time = e.time;
    // Without a time the entry is all day, so its length is stored as 0 whatever the event says.
    b.binding.durationMinutes = e.time ? length : 0;
    b.binding.reminderMinutes = reminder(e.reminder_minutes);
    b.binding.completed = e.completed;
    return b;
  }

  void event(const ical::EventObject& e, std::size_t i) {
    const auto path = event_path(i);
    // A repeated UID adds only a binding: the summary, description and categories of the later
    // event are not read. Events with a rule neither look here nor register, so each makes its own
    // task.
    if (!e.rule && !e.uid.empty()) {
      if (auto found = by_uid.find(e.uid); found != by_uid.end()) {
        doc.plan.tasks[found->second].bindings.push_back(once(e, duration(e.duration_minutes, path)));
        return;
      }
    }
    // Checked before the tags are collected, so a refused entry leaves no unused tags in the plan.
    auto it = task(e.summary, e.description, path);
    if (!it) return;
    it->tags = tags_of(e.categories, path);
    const int length = duration(e.duration_minutes, path);
    if (e.rule) {
      domain::BindingRepeat rule;
      rule.kind = e.rule->kind;
      rule.days = e.rule->days;
      rule.dayOfMonth = e.rule->day_of_month;
      if (rule.kind == domain::RepeatKind::Weekly) {
        rule.timeOfDay = e.time;
        rule.durationMinutes = e.time ? length : 0;
      } else if (e.time) {
        warn(path, "A monthly rule is all day here: its time was left out.");
      }
      rule.reminderMinutes = reminder(e.reminder_minutes);
      rule.untilDate = e.rule->until;
      rule.startsOn = e.date;
      it->repeats.push_back(rule);
      for (const auto& hidden : e.exdates) {
        store::ImportBinding b;
        b.binding.date = hidden;
        b.binding.time = e.time;
        b.binding.durationMinutes = e.time ? length : 0;
        // A hidden occurrence was not moved, so its own date and the date the rule gives it are
        // the same.
        b.binding.occurrenceDate = hidden;
        b.binding.hidden = true;
        // Position of the rule in this task's repeats; an event brings at most one, pushed just
        // above.
        b.repeat = 0;
        it->bindings.push_back(b);
      }
      for (const auto& o : e.overrides) {
        store::ImportBinding b;
        b.binding.date = o.date;
        b.binding.time = o.time;
        b.binding.durationMinutes = o.time ? duration(o.duration_minutes, path) : 0;
        b.binding.completed = o.completed;
        // The day the rule gives, while date is where the occurrence now stands: one moved from
        // the 9th to the 10th keeps the 9th here.
        b.binding.occurrenceDate = o.occurrence;
        b.repeat = 0;
        it->bindings.push_back(b);
      }
    } else {
      it->bindings.push_back(once(e, length));
      // Must run before the push below, while the size is still the position this task will get. A
      // position stays valid when the vector grows, where a pointer would not.
      if (!e.uid.empty()) by_uid.emplace(e.uid, doc.plan.tasks.size());
    }
    doc.plan.tasks.push_back(std::move(*it));
  }

  void todo(const ical::TodoObject& t, std::size_t i) {
    const auto path = todo_path(i);
    auto it = task(t.summary, t.description, path);
    if (!it) return;
    it->tags = tags_of(t.categories, path);
    it->task.priority = t.priority;
    if (t.due) it->task.deadlineAt = t.due->key();
    // A to-do marked done without a completion date counts as closed today.
    if (t.completed) it->task.closedAt = (t.completed_on ? *t.completed_on : today).key();
    // A target outside 1 to kMaxTargetCount is ignored without a warning, leaving the task's
    // default.
    if (t.target && *t.target >= 1 && *t.target <= domain::kMaxTargetCount) it->task.targetCount = *t.target;
    doc.plan.tasks.push_back(std::move(*it));
  }
};

}  // namespace

ImportDocument planFromCalendar(const ical::CalendarFile& file, domain::Date today, std::string_view now) {
  Builder b{today, std::string(now), {}, {}, {}};
  for (const auto& w : file.warnings) b.warn("calendar", w);
  // The index is the entry's place in the file, so warning paths stay right even when earlier
  // entries were merged or left out.
  for (std::size_t i = 0; i < file.events.size(); ++i) b.event(file.events[i], i);
  for (std::size_t i = 0; i < file.todos.size(); ++i) b.todo(file.todos[i], i);
  // A member of a local is not moved implicitly on return; without the move the whole plan would
  // be copied.
  return std::move(b.doc);
}

Result<ImportDocument> readCalendar(std::string_view text, domain::Date today, std::string_view now) {
  auto file = ical::read_calendar_file(text, today);
  if (!file) return fail(Error::invalid("format", "The file cannot be read as a calendar: " + file.error().message));
  return planFromCalendar(*file, today, now);
}

}  // namespace orbela::app
