// The calendar collections over a real store: the objects of a plan, sync tokens whichever writer changed it, and
// a client's writes mapped onto the task operations.
#include "app/calendars/calendars.hpp"

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <pqxx/pqxx>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <unistd.h>

#include "app/account/api_keys.hpp"
#include "app/areas/areas.hpp"
#include "app/tasks/tasks.hpp"
#include "auth/encoding.hpp"
#include "domain/repeat.hpp"
#include "domain/text.hpp"
#include "store/postgres/open.hpp"
#include "store/sqlite/open.hpp"
#include "store/calendars.hpp"
#include "store/tasks.hpp"

namespace orbela::app {
namespace {

using domain::Date;
// Every date in the tests is chosen around this moment: 4 March 2026 is a Wednesday, so a rule
// made "today" for Mondays has its first occurrence on the 9th, while one for Wednesdays begins
// today.
constexpr std::int64_t kNow = 1772618400;  // 2026-03-04T10:00:00Z, a Wednesday
// These constants must agree with kNow: kToday is its UTC date and kMonday opens the week that
// holds it. Move one and the others must move too, along with the dates and weekdays spelled out
// in the tests.
const Date kToday = *domain::parseDateKey("2026-03-04");
const Date kMonday = *domain::parseDateKey("2026-03-02");
// The parse result is dereferenced without a check, so the key must be a valid YYYY-MM-DD literal.
Date day(const char* key) { return *domain::parseDateKey(key); }

// `body` must be whole content lines, each ending in CRLF, since END:VCALENDAR is appended
// directly after it. Several components can be joined into one body, as the tests for two events
// and for a changed occurrence do.
std::string vcalendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + body + "END:VCALENDAR\r\n";
}
// `lines` needs its own trailing CRLF as well. Calling this twice with the same UID gives a series
// and its changed occurrence; with two UIDs it gives two separate events, which one object may not
// hold.
std::string vevent(const std::string& uid, const std::string& lines) {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260301T000000Z\r\n" + lines + "END:VEVENT\r\n";
}
// The to-do twin of vevent, with the same rule for `lines`. An empty string is a valid value
// there, as no line is then added between DTSTAMP and END.
std::string vtodo(const std::string& uid, const std::string& lines) {
  return "BEGIN:VTODO\r\nUID:" + uid + "\r\nDTSTAMP:20260301T000000Z\r\n" + lines + "END:VTODO\r\n";
}

// The one property of the first component of kind `kind` in `text` ("" when missing).
std::string property(const std::string& text, icalcomponent_kind kind, icalproperty_kind prop) {
  // The parsed tree belongs to the caller and has to be freed here. The value is copied into `out`
  // before that, so the returned string doesn't depend on libical's memory. Text that does not
  // parse gives a null tree and so an empty result.
  icalcomponent* cal = icalparser_parse_string(text.c_str());
  std::string out;
  if (cal) {
    icalcomponent* c = icalcomponent_get_first_component(cal, kind);
    icalproperty* p = c ? icalcomponent_get_first_property(c, prop) : nullptr;
    if (p && icalproperty_get_value_as_string(p)) out = icalproperty_get_value_as_string(p);
    icalcomponent_free(cal);
  }
  return out;
}

// Holds the account, the store and the helpers without deriving from ::testing::Test, so each
// fixture below can combine it with its own set-up and the shared checks can run on both kinds of
// store. A fixture must call open() before any helper is used; the helpers reach through store_
// and calendars_ unchecked.
class CalendarsTest {
 protected:
  // Takes ownership of the store, makes the account the tests act as, and builds the calendar
  // operations on top. The order matters: the operations are given a reference to *store_, so the
  // store must already be in its final place.
  void open(std::unique_ptr<store::Store> store) {
    store_ = std::move(store);
    user_ = store_->create_account(store::NewAccount{"Ann@Example.com", "ann@example.com", std::nullopt, std::nullopt})
                .value()
                .id;
    // The fixed clock stamps the calendar writes with the same moment that caller() gives the task
    // operations, so results do not depend on when the tests run.
    calendars_ = make_calendar_operations(*store_, [] { return kNow; });
  }

  // Checks run on each store.
  void series_start_checks();
  void category_checks();

  // The identity for writes made as the planner makes them: the same account, day and moment as
  // the calendar writes.
  Caller caller() const { return Caller{user_, kToday, kNow}; }
  // Made afresh for each call and sharing nothing with calendars_ but the store. Writes through it
  // therefore stand for another writer, which calendars_ has to notice from the stored data.
  TaskOperations tasks() const { return TaskOperations{*store_}; }

  // The task gets no placement, so by itself it adds an object to the task list and none to the
  // events. Domain ids are strings while the operations take numbers, hence the conversion.
  std::int64_t new_task(const std::string& text) const {
    domain::NewTaskRequest request;
    request.text = text;
    return std::stoll(tasks().create_task(caller(), kMonday, request).value().task.id);
  }
  // Returns the binding's id as a string, ready to be put into "b-<id>.ics". No `time` makes a
  // placement without a time of day.
  std::string place(std::int64_t task, const char* date, std::optional<std::string> time, int minutes) const {
    domain::BindingRequest request;
    request.date = date;
    request.time = std::move(time);
    request.durationMinutes = minutes;
    return tasks().add_binding(caller(), task, request).value().id;
  }
  // Adds a weekly rule and returns its id for "r-<id>.ics". `days` is a bit mask in which 1 is
  // Monday and 4 is Wednesday, so 1 | 4 comes out as BYDAY=MO,WE. The rule starts on the caller's
  // today, which need not be one of its days.
  std::string weekly(std::int64_t task, int days, const char* time, int minutes) const {
    domain::RepeatRequest rule;
    rule.kind = 0;
    rule.days = days;
    rule.timeOfDay = time;
    rule.durationMinutes = minutes;
    return tasks().add_repeat(caller(), task, rule).value().id;
  }
  // Reads the task straight from the store, past the calendar layer, to check what a client's
  // write really saved. The task must exist; the to-do test calls find_task itself to see that a
  // task is gone.
  domain::Task task(std::int64_t id) const { return store_->tasks().find_task(user_, id).value(); }

  std::vector<CalendarObject> all(CalendarCollection c) const { return calendars_->objects(user_, c, std::nullopt).value(); }
  // Throws when the object is missing, which ends the test as failed at that point, rather than
  // handing back an empty object whose text and ETag would mislead later checks.
  CalendarObject object(CalendarCollection c, const std::string& name) const {
    auto found = calendars_->object(user_, c, name).value();
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
  }
  // A refusal is a successful Result whose Write says why, so tests look at `refusal`; value()
  // unwraps the other level, real errors. With the defaults there is no precondition, and the call
  // creates the object or overwrites it.
  CalendarOperations::Write put(CalendarCollection c, const std::string& name, const std::string& text,
                                std::optional<std::string> if_match = std::nullopt, bool if_none_match = false) {
    return calendars_->put(user_, c, name, text, if_match, if_none_match, kToday).value();
  }

  // calendars_ works on this store by reference, so the store has to outlive it: both TearDown
  // methods reset calendars_ first, and the declaration order gives the same sequence on
  // destruction.
  std::unique_ptr<store::Store> store_;
  std::int64_t user_ = 0;
  std::unique_ptr<CalendarOperations> calendars_;
};

// Each test gets a fresh database file in a directory of its own, so ids, tokens and data versions
// from one test cannot reach another.
class CalendarsOnSqlite : public ::testing::Test, public CalendarsTest {
 protected:
  void SetUp() override {
    // The random number and the process id together keep test processes running side by side out
    // of each other's directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("orbela-calendars-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    auto opened = store::open_sqlite_store((dir_ / "test.db").string());
    // On failure this returns from SetUp before *opened is touched, and the test body is not run.
    // TearDown still runs, and resetting the empty pointers there does nothing.
    ASSERT_TRUE(opened) << opened.error();
    open(std::move(*opened));
  }
  void TearDown() override {
    // The operations go before the store they refer to, and the store before the directory that
    // holds its database file.
    calendars_.reset();
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

// Makes one placement and one rule on two tasks, then reads both collections: names come from the
// record ids, the events hold the placement and the rule, and the task list holds the two tasks
// whatever their placements.
TEST_F(CalendarsOnSqlite, EachBindingRuleAndTaskIsOneObjectNamedAfterItsRecord) {
  const auto lunch = new_task("Lunch with Bo");
  const auto binding = place(lunch, "2026-03-05", "12:30", 45);
  const auto gym = new_task("Gym");
  const auto rule = weekly(gym, 1 | 4, "07:00", 60);  // Mondays and Wednesdays

  auto events = all(CalendarCollection::events);
  // Two events, not four: a task has no event of its own, just one per binding and one per rule.
  // The checks by index below rely on bindings being listed before rules.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "b-" + binding + ".ics");
  EXPECT_EQ(events[1].name, "r-" + rule + ".ics");
  for (const auto& e : events) {
    // Recomputing the ETag from the text pins it down to the SHA-256 of the text in hex, inside
    // quotes. A digest that took in anything else, such as a time stamp, would fail here.
    EXPECT_EQ(e.etag, "\"" + auth::to_hex(auth::sha256(e.text)) + "\"") << e.name;
  }
  EXPECT_EQ(property(events[0].text, ICAL_VEVENT_COMPONENT, ICAL_SUMMARY_PROPERTY), "Lunch with Bo");
  EXPECT_EQ(property(events[0].text, ICAL_VEVENT_COMPONENT, ICAL_DTSTART_PROPERTY), "20260305T123000");
  EXPECT_EQ(property(events[0].text, ICAL_VEVENT_COMPONENT, ICAL_DURATION_PROPERTY), "PT45M");
  EXPECT_EQ(property(events[1].text, ICAL_VEVENT_COMPONENT, ICAL_RRULE_PROPERTY), "FREQ=WEEKLY;BYDAY=MO,WE");

  auto todos = all(CalendarCollection::tasks);
  ASSERT_EQ(todos.size(), 2u);
  EXPECT_EQ(todos[0].name, "t-" + std::to_string(lunch) + ".ics");
  // Tasks are listed in the order they were made, so the second one is Gym.
  EXPECT_EQ(property(todos[1].text, ICAL_VTODO_COMPONENT, ICAL_SUMMARY_PROPERTY), "Gym");

  // A range keeps the events with an occurrence in it.
  struct Case {
    const char* from;
    const char* to;
    std::size_t events;
  };
  // The end date is exclusive. Lunch on the 5th is in 5..6 March; 6..9 March is empty although the
  // gym rule falls on Monday the 9th; 9..10 March holds that Monday. February comes before both
  // the placement and the rule's start on 4 March, so the rule must not be extended backwards.
  for (const Case& c : {Case{"2026-03-05", "2026-03-06", 1u}, Case{"2026-03-06", "2026-03-09", 0u},
                        Case{"2026-03-09", "2026-03-10", 1u}, Case{"2026-02-01", "2026-03-01", 0u}}) {
    auto in = calendars_->objects(user_, CalendarCollection::events, CalendarRange{day(c.from), day(c.to)}).value();
    EXPECT_EQ(in.size(), c.events) << c.from << ".." << c.to;
  }
}

// Follows one placement through a rename, an unrelated write and a removal, asking after each what
// changed since the token before. A token has to move when an object's text does, and stay put
// otherwise.
TEST_F(CalendarsOnSqlite, SyncTokensReportWhatAnyWriterChangedAndOnlyThat) {
  const auto lunch = new_task("Lunch");
  const auto binding = place(lunch, "2026-03-05", "12:30", 45);
  const auto first = calendars_->state(user_, CalendarCollection::events).value();
  EXPECT_TRUE(first.sync_token.starts_with("https://orbela.app/sync/"));
  // Asking again without a write in between must give the same token, or a polling client would
  // sync for nothing each time.
  EXPECT_EQ(calendars_->state(user_, CalendarCollection::events).value().sync_token, first.sync_token);

  auto none = calendars_->changes_since(user_, CalendarCollection::events, first.sync_token).value();
  EXPECT_TRUE(none.changed.empty());
  EXPECT_TRUE(none.removed.empty());
  EXPECT_EQ(none.sync_token, first.sync_token);

  // A write of the planner's kind (the task operations the HTTP handlers call).
  TaskChanges renamed;
  // Just the task is written, yet the event changes too, because the task's text is the SUMMARY of
  // the binding's object.
  renamed.text = "Lunch with Bo";
  ASSERT_TRUE(tasks().update_task(caller(), lunch, renamed));
  const auto second = calendars_->state(user_, CalendarCollection::events).value();
  EXPECT_NE(second.sync_token, first.sync_token);
  EXPECT_NE(second.ctag, first.ctag);
  auto changes = calendars_->changes_since(user_, CalendarCollection::events, first.sync_token).value();
  ASSERT_EQ(changes.changed.size(), 1u);
  EXPECT_EQ(changes.changed[0].name, "b-" + binding + ".ics");
  // The token returned with the changes equals the one state() gives, so a client can carry on
  // from either without skipping or repeating a change.
  EXPECT_EQ(changes.sync_token, second.sync_token);

  // A write that changes no object of the collection (a new task without a placement) leaves the events' state.
  new_task("Unplaced");
  EXPECT_EQ(calendars_->state(user_, CalendarCollection::events).value().sync_token, second.sync_token);
  // The two collections have separate tokens. A tasks token is also among the ones refused for the
  // events below.
  EXPECT_NE(calendars_->state(user_, CalendarCollection::tasks).value().sync_token, second.sync_token);

  ASSERT_TRUE(tasks().remove_binding(caller(), lunch, std::stoll(binding)));
  auto gone = calendars_->changes_since(user_, CalendarCollection::events, second.sync_token).value();
  // An object that is gone is reported by name under `removed` and must not turn up under
  // `changed` as well.
  EXPECT_TRUE(gone.changed.empty());
  EXPECT_EQ(gone.removed, std::vector<std::string>{"b-" + binding + ".ics"});

  // Unknown, foreign and long-dropped tokens are refused as the sync-token.
  const auto tasks_token = calendars_->state(user_, CalendarCollection::tasks).value().sync_token;
  // In turn: a well-formed token that was never given out, a string of another form, the prefix
  // with nothing after it, and a genuine token of the other collection. All must end in the same
  // error field, from which the WebDAV side can tell that the client needs a full sync.
  for (const std::string& bad : {std::string("https://orbela.app/sync/999999"), std::string("urn:x"),
                                 std::string("https://orbela.app/sync/"), tasks_token}) {
    auto refused = calendars_->changes_since(user_, CalendarCollection::events, bad);
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error().kind, Error::Kind::invalid);
    EXPECT_EQ(refused.error().field, "sync-token");
  }
  // Each pass adds a placement and then asks for the state, so nine newer states follow the first
  // token. By then it is older than what is kept and has to be refused, rather than answered with
  // an incomplete list of changes.
  for (int i = 0; i < 9; ++i) {
    place(lunch, "2026-03-06", std::nullopt, 0);
    calendars_->state(user_, CalendarCollection::events).value();
  }
  EXPECT_FALSE(calendars_->changes_since(user_, CalendarCollection::events, first.sync_token));
}

// Pairs addresses with keys of different kinds and owners. A sign-in needs both a calendar key and
// the address of the account that key belongs to; a valid key with somebody else's address is not
// enough.
TEST_F(CalendarsOnSqlite, ACalendarKeyAndItsAccountsAddressSignIn) {
  ApiKeyOperations keys{*store_};
  const auto calendar = keys.create(caller(), "Phone", std::nullopt, "calendar").value().secret;
  // Created without a kind, this is an assistant key of the same account: right owner, wrong
  // purpose.
  const auto assistant = keys.create(caller(), "Claude").value().secret;
  const auto other = store_->create_account(store::NewAccount{"bo@example.com", "bo@example.com", std::nullopt,
                                                              std::nullopt})
                         .value()
                         .id;
  // Made by a Caller for the second account, so this is a working calendar key whose one fault in
  // the cases below is its owner.
  const auto bos = keys.create(Caller{other, kToday, kNow}, "Bo's phone", std::nullopt, "calendar").value().secret;
  struct Case {
    std::string email;
    std::string key;
    bool signs_in;
  };
  // The address is compared trimmed and without regard to case, as the second case shows, while
  // the key must match exactly: one added character fails.
  const Case cases[] = {
      {"ann@example.com", calendar, true},  {"  ANN@example.COM ", calendar, true},
      {"ann@example.com", assistant, false}, {"bo@example.com", calendar, false},
      {"ann@example.com", bos, false},       {"nobody@example.com", calendar, false},
      {"ann@example.com", "", false},       {"ann@example.com", calendar + "x", false},
  };
  for (const auto& c : cases) {
    auto signed_in = calendars_->sign_in(c.email, c.key, kNow);
    EXPECT_EQ(signed_in.has_value(), c.signs_in) << c.email;
    if (signed_in) {
      EXPECT_EQ(*signed_in, user_);
    } else {
      // An unknown address, a wrong key and a key of the wrong kind give the same error kind, so
      // the answer does not reveal which part was wrong.
      EXPECT_EQ(signed_in.error().kind, Error::Kind::unauthorized) << c.email;
    }
  }
  // With a bearer key no address is given, so the key alone decides the account; its kind still
  // matters.
  EXPECT_EQ(calendars_->sign_in_key(calendar, kNow).value(), user_);
  EXPECT_FALSE(calendars_->sign_in_key(assistant, kNow));
}

TEST_F(CalendarsOnSqlite, AClientsNewEventBecomesATaskWithThatPlacementUnderTheClientsNameAndUid) {
  // The alarm has a DESCRIPTION of its own ("Dentist"), which must not be taken for the event's
  // ("Bring the card"). The length comes from DTEND minus DTSTART, 09:30 - 09:00 = 30 minutes, and
  // the trigger -PT15M becomes a reminder 15 minutes ahead. The last argument asks for creation
  // only.
  auto made = put(CalendarCollection::events, "client-1.ics",
                  vcalendar(vevent("abc-123", "SUMMARY:Dentist\r\nDESCRIPTION:Bring the card\r\n"
                                              "DTSTART:20260306T090000\r\nDTEND:20260306T093000\r\n"
                                              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Dentist\r\n"
                                              "TRIGGER:-PT15M\r\nEND:VALARM\r\n")),
                  std::nullopt, true);
  ASSERT_EQ(made.refusal, CalendarRefusal::none) << made.message;
  EXPECT_TRUE(made.created);
  ASSERT_TRUE(made.object);
  // Objects made by a client keep the client's name and UID. The "b-<id>.ics" form is for records
  // the planner made, so a client finds its object again where it put it.
  EXPECT_EQ(made.object->name, "client-1.ics");
  EXPECT_EQ(property(made.object->text, ICAL_VEVENT_COMPONENT, ICAL_UID_PROPERTY), "abc-123");

  auto listed = tasks().week_list(caller(), kMonday, store::WeekList::calendar).value();
  ASSERT_EQ(listed.tasks.size(), 1u);
  // A reference into `listed`, which stays as it was read. The later checks go through task() with
  // this id to see the task as it is after each write.
  const auto& t = listed.tasks[0];
  EXPECT_EQ(t.text, "Dentist");
  EXPECT_EQ(t.description, "Bring the card");
  ASSERT_EQ(t.bindings.size(), 1u);
  EXPECT_EQ(t.bindings[0].date, day("2026-03-06"));
  // Times are minutes after midnight, so 09:00 is 540.
  EXPECT_EQ(t.bindings[0].time, 9 * 60);
  EXPECT_EQ(t.bindings[0].durationMinutes, 30);
  EXPECT_EQ(t.bindings[0].reminderMinutes, 15);

  // Moved and retitled by the client; a stale ETag or a second creation changes nothing.
  const std::string moved = vcalendar(vevent("abc-123", "SUMMARY:Dentist (moved)\r\n"
                                                        "DTSTART:20260307T100000\r\nDURATION:PT1H\r\n"));
  EXPECT_EQ(put(CalendarCollection::events, "client-1.ics", moved, "\"stale\"").refusal, CalendarRefusal::stale);
  EXPECT_EQ(put(CalendarCollection::events, "client-1.ics", moved, std::nullopt, true).refusal,
            CalendarRefusal::stale);
  EXPECT_EQ(task(std::stoll(t.id)).text, "Dentist");
  // The right ETag lets through the same text that was refused twice above, so those refusals were
  // due to the preconditions alone.
  auto changed = put(CalendarCollection::events, "client-1.ics", moved, made.object->etag);
  ASSERT_EQ(changed.refusal, CalendarRefusal::none) << changed.message;
  EXPECT_FALSE(changed.created);
  const auto after = task(std::stoll(t.id));
  EXPECT_EQ(after.text, "Dentist (moved)");
  // A put replaces the whole object, so a property missing from the new text is cleared on the
  // task. CATEGORIES is the exception: leaving it out keeps the roles and tags.
  EXPECT_EQ(after.description, std::nullopt);
  ASSERT_EQ(after.bindings.size(), 1u);
  EXPECT_EQ(after.bindings[0].date, day("2026-03-07"));
  EXPECT_EQ(after.bindings[0].time, 10 * 60);
  EXPECT_EQ(after.bindings[0].durationMinutes, 60);
  EXPECT_EQ(after.bindings[0].reminderMinutes, std::nullopt) << "the moved object has no alarm";
  // The ETag returned by the write is the one a later read gives, so a client can use it in its
  // next If-Match without fetching the object again.
  EXPECT_EQ(changed.object->etag, object(CalendarCollection::events, "client-1.ics").etag);

  // The UID belongs to that object: another name may not take it, nor the object take another; names of the
  // service's own form are not for new objects.
  EXPECT_EQ(put(CalendarCollection::events, "client-2.ics", moved, std::nullopt, true).refusal,
            CalendarRefusal::uid_conflict);
  // An object's UID is fixed once stored. Even a put to the object's own name, with no
  // precondition, may not exchange it.
  EXPECT_EQ(put(CalendarCollection::events, "client-1.ics",
                vcalendar(vevent("other-uid", "SUMMARY:x\r\nDTSTART:20260306T090000\r\n")))
                .refusal,
            CalendarRefusal::uid_conflict);
  EXPECT_EQ(put(CalendarCollection::events, "b-999.ics",
                vcalendar(vevent("fresh-uid", "SUMMARY:x\r\nDTSTART:20260306T090000\r\n")))
                .refusal,
            CalendarRefusal::not_representable);

  // Deleting the object removes the placement.
  auto removed = calendars_->remove(user_, CalendarCollection::events, "client-1.ics", std::nullopt, kToday).value();
  EXPECT_EQ(removed.refusal, CalendarRefusal::none);
  // Just the placement is gone: task() would fail if removing the event had taken the task with
  // it.
  EXPECT_TRUE(task(std::stoll(t.id)).bindings.empty());
  EXPECT_TRUE(all(CalendarCollection::events).empty());
}

// Each text must be refused with its own reason and leave nothing behind. All the puts use the
// same free name, so the empty task list at the end covers the whole run.
TEST_F(CalendarsOnSqlite, WhatCannotBeKeptIsRefusedAndChangesNothing) {
  struct Case {
    CalendarCollection collection;
    std::string text;
    CalendarRefusal refusal;
  };
  // A valid start, so the cases built on it are refused for what they add and not for a missing
  // date.
  const std::string at_nine = "SUMMARY:x\r\nDTSTART:20260306T090000\r\n";
  // The line between the reasons: unsupported_data is for text that is not one well-formed object
  // (no calendar, two UIDs, an event without DTSTART); not_representable is for sound iCalendar
  // the planner has no place for. DTEND is exclusive, so the all-day event from the 6th to the 9th
  // lasts three days. The monthly rule names day 3 while its DTSTART falls on the 6th; a matching
  // pair, both on the 15th, is accepted in series_start_checks.
  const Case cases[] = {
      {CalendarCollection::events, "not a calendar", CalendarRefusal::unsupported_data},
      {CalendarCollection::events, vcalendar(vtodo("t1", "SUMMARY:x\r\n")), CalendarRefusal::unsupported_component},
      {CalendarCollection::tasks, vcalendar(vevent("e1", at_nine)), CalendarRefusal::unsupported_component},
      {CalendarCollection::events, vcalendar("BEGIN:VJOURNAL\r\nUID:j\r\nEND:VJOURNAL\r\n"),
       CalendarRefusal::unsupported_component},
      {CalendarCollection::events, vcalendar(vevent("e1", at_nine) + vevent("e2", at_nine)),
       CalendarRefusal::unsupported_data},
      {CalendarCollection::events, vcalendar(vevent("e1", at_nine + "RRULE:FREQ=DAILY\r\n")),
       CalendarRefusal::not_representable},
      {CalendarCollection::events, vcalendar(vevent("e1", at_nine + "RRULE:FREQ=WEEKLY;INTERVAL=2\r\n")),
       CalendarRefusal::not_representable},
      {CalendarCollection::events, vcalendar(vevent("e1", at_nine + "RRULE:FREQ=MONTHLY;BYMONTHDAY=3\r\n")),
       CalendarRefusal::not_representable},
      {CalendarCollection::events,
       vcalendar(vevent("e1", "SUMMARY:x\r\nDTSTART;VALUE=DATE:20260306\r\nDTEND;VALUE=DATE:20260309\r\n")),
       CalendarRefusal::not_representable},
      {CalendarCollection::events, vcalendar(vevent("e1", "SUMMARY:x\r\n")), CalendarRefusal::unsupported_data},
      {CalendarCollection::events, vcalendar(vevent("e1", "SUMMARY:  \r\nDTSTART:20260306T090000\r\n")),
       CalendarRefusal::not_representable},
      {CalendarCollection::tasks, vcalendar(vtodo("t1", "SUMMARY:x\r\nRRULE:FREQ=WEEKLY\r\n")),
       CalendarRefusal::not_representable},
  };
  // Refused by the planning rules only after the task would have been made.
  const std::string long_text(domain::kMaxMarkdown + 1, 'x');
  // One character over the limit passes the parsing checks and fails in the task operations, where
  // part of the work may already be done. The write has to be undone as a whole.
  const Case late[] = {
      {CalendarCollection::events, vcalendar(vevent("e1", at_nine + "DESCRIPTION:" + long_text + "\r\n")),
       CalendarRefusal::not_representable},
      {CalendarCollection::tasks, vcalendar(vtodo("t1", "SUMMARY:x\r\nDESCRIPTION:" + long_text + "\r\n")),
       CalendarRefusal::not_representable},
  };
  for (const auto& c : late) {
    auto w = put(c.collection, "new.ics", c.text);
    EXPECT_EQ(w.refusal, c.refusal);
  }
  for (const auto& c : cases) {
    auto w = put(c.collection, "new.ics", c.text);
    EXPECT_EQ(w.refusal, c.refusal) << c.text;
    EXPECT_FALSE(w.object) << c.text;
  }
  // Checking the tasks is enough for both collections, since an event that was accepted would have
  // needed a task to hold it.
  EXPECT_TRUE(all(CalendarCollection::tasks).empty());
}

// Takes a rule through a client's edit, an unchanged round trip, a restoring edit and a removal.
// It shows how the parts of one object map to records: the master to the rule, an EXDATE to a
// hidden binding and a RECURRENCE-ID event to a changed one.
TEST_F(CalendarsOnSqlite, ARuleObjectsHiddenAndChangedOccurrencesAreWrittenAsThePlannerDoes) {
  const auto gym = new_task("Gym");
  const auto rule = weekly(gym, 1 | 4, "07:00", 60);  // from Wednesday 4 March: Wed, then Mon 9, Wed 11 …
  const std::string name = "r-" + rule + ".ics";
  const auto before = object(CalendarCollection::events, name);
  EXPECT_EQ(property(before.text, ICAL_VEVENT_COMPONENT, ICAL_DTSTART_PROPERTY), "20260304T070000");

  // The client hides Monday 9 March and moves Wednesday 11 March to 18:00 for 30 minutes, and ends the rule.
  const std::string master = "SUMMARY:Gym\r\nDTSTART:20260304T070000\r\nDURATION:PT1H\r\n"
                             "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20260331T235959\r\nEXDATE:20260309T070000\r\n";
  // RECURRENCE-ID is the slot the rule gives, 11 March at 07:00, and DTSTART is where the
  // occurrence goes, 18:00 the same day. The first finds the occurrence; the second moves it.
  const std::string moved = "SUMMARY:Gym\r\nRECURRENCE-ID:20260311T070000\r\nDTSTART:20260311T180000\r\n"
                            "DURATION:PT30M\r\n";
  // The UID has to come from the object as served, because a put that changes it is refused as a
  // conflict.
  const std::string uid = property(before.text, ICAL_VEVENT_COMPONENT, ICAL_UID_PROPERTY);
  // Two VEVENTs are accepted here since they share a UID and one carries a RECURRENCE-ID. Two
  // events with different UIDs are refused as unsupported data.
  auto w = put(CalendarCollection::events, name, vcalendar(vevent(uid, master) + vevent(uid, moved)), before.etag);
  ASSERT_EQ(w.refusal, CalendarRefusal::none) << w.message;

  const auto t = task(gym);
  ASSERT_EQ(t.repeats.size(), 1u);
  // The rule stores its end as a date, so the 23:59:59 of UNTIL is dropped, and 31 March itself
  // still belongs to the series.
  EXPECT_EQ(t.repeats[0].untilDate, day("2026-03-31"));
  // Occurrences are looked up by the date the rule gives them, not by where they were moved to. A
  // hidden one is kept as a binding marked hidden, which is how the planner knows to leave it out.
  const auto* hidden = domain::bindingForOccurrence(t, rule, day("2026-03-09"));
  ASSERT_TRUE(hidden);
  EXPECT_TRUE(hidden->hidden);
  const auto* changed = domain::bindingForOccurrence(t, rule, day("2026-03-11"));
  ASSERT_TRUE(changed);
  EXPECT_FALSE(changed->hidden);
  EXPECT_EQ(changed->time, 18 * 60);
  EXPECT_EQ(changed->durationMinutes, 30);

  // Read back, the object says the same, and saying it again changes nothing.
  const auto after = object(CalendarCollection::events, name);
  EXPECT_NE(after.text.find("EXDATE:20260309T070000"), std::string::npos) << after.text;
  EXPECT_NE(after.text.find("RECURRENCE-ID:20260311T070000"), std::string::npos) << after.text;
  // The data version is compared as well as the ETag: a write that stored the same values again
  // would leave the text alike, yet would count as a change of the account's data.
  const auto version = store_->data_version(user_).value();
  ASSERT_EQ(put(CalendarCollection::events, name, after.text, after.etag).refusal, CalendarRefusal::none);
  EXPECT_EQ(object(CalendarCollection::events, name).etag, after.etag);
  EXPECT_EQ(store_->data_version(user_).value(), version);

  // Without its EXDATE and its changed occurrence, the object puts both occurrences back where the rule has them.
  const auto restored = vcalendar(vevent(uid, "SUMMARY:Gym\r\nDTSTART:20260304T070000\r\nDURATION:PT1H\r\n"
                                              "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20260331T235959\r\n"));
  ASSERT_EQ(put(CalendarCollection::events, name, restored, after.etag).refusal, CalendarRefusal::none);
  // Reads the next week, Monday the 9th onwards, as the planner lists it, so the check covers what
  // the user sees and not just the stored bindings.
  const auto back = tasks().week_list(caller(), day("2026-03-09"), store::WeekList::calendar).value();
  std::vector<std::string> placed;
  for (const auto& listed : back.listed) {
    // An occurrence without a time would show as 00:00 and fail the comparison below. Sorting the
    // strings puts them in order of time, since dates and times are zero-padded.
    for (const auto& b : listed.bindings) placed.push_back(b.date.key() + " " + domain::formatTimeKey(b.time.value_or(0)));
  }
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed, (std::vector<std::string>{"2026-03-09 07:00", "2026-03-11 07:00"}));
  // The restoring write changed the text, so the removal needs a freshly read ETag.
  const auto now_text = object(CalendarCollection::events, name);

  // Deleting the object ends the rule; the moved occurrence stays as a plain placement.
  ASSERT_EQ(calendars_->remove(user_, CalendarCollection::events, name, now_text.etag, kToday).value().refusal,
            CalendarRefusal::none);
  // The rule is gone while its task remains, as with the removal of a single placement.
  EXPECT_TRUE(task(gym).repeats.empty());
}

// Puts series with different starts and checks the stored start, the first occurrence shown and
// the DTSTART written back, since each could go wrong without the others. Then does the same for a
// rule the planner made. Runs on both stores.
void CalendarsTest::series_start_checks() {
  // The task of a summary and its one rule.
  auto rule_of = [&](const std::string& summary) {
    // Reads the stored tasks directly and returns the match by value, because `data` ends with the
    // call. Each summary has to be unique among the tasks for the right one to be found.
    const auto data = store_->calendars().calendar_data(user_).value();
    for (const auto& t : data.tasks) {
      if (t.text == summary && t.repeats.size() == 1) return t;
    }
    throw std::runtime_error("no series " + summary);
  };
  auto first_shown = [](const domain::Task& t) -> std::string {
    // The window is the year 2026, so the starts in the cases must lie in it. An empty string
    // means the series shows nothing there.
    auto shown = domain::virtualBindings(t, day("2026-01-01"), day("2026-12-31"));
    return shown.empty() ? "" : shown.front().date.key();
  };
  struct Case {
    const char* summary;
    const char* lines;
    const char* starts_on;
  };
  // Each DTSTART falls on a day its rule names: 6 April and 2 February 2026 are Mondays, 4 March
  // is a Wednesday, and 15 May is day 15. The stored start must be that date even though today is
  // 4 March, so it is neither raised to today nor lowered to it.
  const Case cases[] = {
      {"Next month", "DTSTART:20260406T090000\r\nDURATION:PT30M\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n", "2026-04-06"},
      {"Last month", "DTSTART:20260202T090000\r\nDURATION:PT30M\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n", "2026-02-02"},
      {"Monthly ahead", "DTSTART;VALUE=DATE:20260515\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=15\r\n", "2026-05-15"},
      {"From today", "DTSTART:20260304T070000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;BYDAY=WE\r\n", "2026-03-04"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "series-" + std::to_string(++n) + ".ics";
    auto w = put(CalendarCollection::events, name,
                 vcalendar(vevent(name, std::string("SUMMARY:") + c.summary + "\r\n" + c.lines)), std::nullopt, true);
    ASSERT_EQ(w.refusal, CalendarRefusal::none) << c.summary << ": " << w.message;
    const auto t = rule_of(c.summary);
    EXPECT_EQ(t.repeats[0].startsOn.key(), c.starts_on) << c.summary;
    EXPECT_EQ(first_shown(t), c.starts_on) << c.summary;
    const auto dtstart = property(object(CalendarCollection::events, name).text, ICAL_VEVENT_COMPONENT, ICAL_DTSTART_PROPERTY);
    // Turns "2026-04-06" into "20260406". The dash at index 7 goes first, since removing the one
    // at index 4 would shift it. Taking eight characters of DTSTART drops the time, so timed and
    // all-day series compare alike.
    EXPECT_EQ(dtstart.substr(0, 8), std::string(c.starts_on).erase(7, 1).erase(4, 1)) << c.summary;
  }

  // A rule the planner made today (Wednesday) for Mondays is written from next Monday: sent back unchanged it
  // keeps its start and changes nothing; a moved DTSTART, ahead or back, moves the start.
  const auto swim = new_task("Swim");
  const auto rule = weekly(swim, 1, "18:00", 45);
  const std::string own = "r-" + rule + ".ics";
  auto written = object(CalendarCollection::events, own);
  // The rule starts on Wednesday the 4th, but DTSTART has to be a real occurrence, so the Monday
  // after it is written.
  ASSERT_EQ(property(written.text, ICAL_VEVENT_COMPONENT, ICAL_DTSTART_PROPERTY), "20260309T180000");
  const auto version = store_->data_version(user_).value();
  ASSERT_EQ(put(CalendarCollection::events, own, written.text, written.etag).refusal, CalendarRefusal::none);
  EXPECT_EQ(store_->data_version(user_).value(), version);
  // The stored start must still be the 4th. Taking the written DTSTART at its word would move it
  // to the 9th on any client's save, though the user changed nothing.
  EXPECT_EQ(task(swim).repeats[0].startsOn, kToday);

  const std::string uid = property(written.text, ICAL_VEVENT_COMPONENT, ICAL_UID_PROPERTY);
  // Both dates are Mondays, one after the written start and one before today, so a move must work
  // in either direction.
  for (const char* moved : {"2026-03-23", "2026-02-16"}) {
    std::string stamp = std::string(moved).erase(7, 1).erase(4, 1);
    auto w = put(CalendarCollection::events, own,
                 vcalendar(vevent(uid, "SUMMARY:Swim\r\nDTSTART:" + stamp +
                                           "T180000\r\nDURATION:PT45M\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n")),
                 object(CalendarCollection::events, own).etag);
    // The expected ETag is read anew in each pass, as the pass before has changed the object.
    ASSERT_EQ(w.refusal, CalendarRefusal::none) << moved << ": " << w.message;
    EXPECT_EQ(task(swim).repeats[0].startsOn.key(), moved);
    EXPECT_EQ(first_shown(task(swim)), moved);
  }

  // Closed, the series is written ending on the closing date; sent back so, the rule keeps no end of its own.
  TaskChanges close;
  close.closedAt = std::optional<std::string>("2026-03-10");
  ASSERT_TRUE(tasks().update_task(caller(), swim, close));
  const auto closed = object(CalendarCollection::events, own);
  // The end in the text comes from the closing date, 10 March, and is worked out when the object
  // is written; the rule has no end of its own.
  EXPECT_NE(closed.text.find("UNTIL=20260310T235959"), std::string::npos) << closed.text;
  const auto at = store_->data_version(user_).value();
  ASSERT_EQ(put(CalendarCollection::events, own, closed.text, closed.etag).refusal, CalendarRefusal::none);
  EXPECT_EQ(store_->data_version(user_).value(), at);
  // Had the UNTIL been saved on the rule, reopening the task would leave the series ended. The put
  // has to recognise it as the service's own value and leave the rule open.
  EXPECT_EQ(task(swim).repeats[0].untilDate, std::nullopt);
  // A time range after the closing date holds none of its occurrences.
  auto names_in = [&](const char* from, const char* to) {
    std::vector<std::string> out;
    const auto found = calendars_->objects(user_, CalendarCollection::events, CalendarRange{day(from), day(to)}).value();
    for (const auto& o : found) out.push_back(o.name);
    return out;
  };
  const auto holds = [&](const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), own) != names.end();
  };
  // Monday the 9th comes before the closing date, so this range still holds an occurrence. The
  // range below has Mondays from the 16th on, which the rule would fill if closing did not end it.
  EXPECT_TRUE(holds(names_in("2026-03-09", "2026-03-16")));
  EXPECT_FALSE(holds(names_in("2026-03-11", "2026-04-30")));
}

// Checks how names in CATEGORIES are matched to roles and tags, first on new objects, then on
// changed ones and last on objects sent back untouched. The parts build on each other: later ones
// use cat-1.ics and the tags made before. Runs on both stores.
void CalendarsTest::category_checks() {
  AreaOperations areas{*store_};
  auto role = [&](const char* name) {
    RoleChanges c;
    c.name = name;
    return areas.create_role(caller(), c).value().id;
  };
  auto tag = [&](const char* name) {
    TagChanges c;
    c.name = name;
    return areas.create_tag(caller(), c).value().id;
  };
  // The role "Family" and the tag "family" made next differ in case alone, which for matching
  // makes them the same name. The precedence and round-trip checks below depend on that clash.
  const auto work = role("Work"), family = role("Family");
  // The comma inside "deep, focus" has to be escaped in CATEGORIES, where a bare comma separates
  // two names.
  const auto focus = tag("deep, focus"), reading = tag("Reading"), family_tag = tag("family");
  auto tag_names = [&] {
    std::vector<std::string> out;
    const auto tags = areas.list_tags(caller()).value();
    for (const auto& t : tags) out.push_back(t.name);
    // Sorting is by character code, so capitals come before small letters: "Reading" stands ahead
    // of "deep, focus" in the expected lists.
    std::sort(out.begin(), out.end());
    return out;
  };
  auto task_named = [&](const std::string& text) {
    const auto data = store_->calendars().calendar_data(user_).value();
    for (const auto& t : data.tasks)
      if (t.text == text) return t;
    throw std::runtime_error("no task " + text);
  };
  // Works on a copy, for comparing ids where the order does not matter.
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };

  struct Case {
    const char* summary;
    bool todo;
    const char* lines;
    std::vector<std::string> roles, tags;  // ids
    int priority;
  };
  // PRIORITY 2 falls in 1-4 and 7 in 6-9, while 5 and a missing PRIORITY both give Normal. The
  // third case has spaces around the name and matches both a role and a tag, so it tests trimming
  // and that the role wins.
  const Case cases[] = {
      {"Roles and tags by name", true, "CATEGORIES:work,READING\r\nPRIORITY:2\r\n", {work}, {reading},
       domain::kPriorityImportant},
      {"Escaped comma, two lines", true, "CATEGORIES:deep\\, focus\r\nCATEGORIES:Family\r\nPRIORITY:7\r\n", {family},
       {focus}, domain::kPriorityNotImportant},
      {"A role before a tag of its name", true, "CATEGORIES: family \r\nPRIORITY:5\r\n", {family}, {},
       domain::kPriorityNormal},
      {"An event's categories", false, "DTSTART:20260305T090000\r\nDURATION:PT30M\r\nCATEGORIES:Work,Family\r\n",
       {work, family}, {}, domain::kPriorityNormal},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "cat-" + std::to_string(++n) + ".ics";
    const auto body = std::string("SUMMARY:") + c.summary + "\r\n" + c.lines;
    auto w = put(c.todo ? CalendarCollection::tasks : CalendarCollection::events, name,
                 vcalendar(c.todo ? vtodo(name, body) : vevent(name, body)), std::nullopt, true);
    ASSERT_EQ(w.refusal, CalendarRefusal::none) << c.summary << ": " << w.message;
    const auto t = task_named(c.summary);
    EXPECT_EQ(sorted(t.roleIds), sorted(c.roles)) << c.summary;
    EXPECT_EQ(t.lifeRoleId, c.roles.empty() ? std::nullopt : std::optional(c.roles.front())) << c.summary;
    EXPECT_EQ(sorted(t.tagIds), sorted(c.tags)) << c.summary;
    EXPECT_EQ(t.priority, c.priority) << c.summary;
  }
  // Every name matched something that exists. A tag added here would mean that case, spaces or the
  // escaped comma had broken the match.
  EXPECT_EQ(tag_names(), (std::vector<std::string>{"Reading", "deep, focus", "family"})) << "no tag was made";

  // A name of no role and no tag becomes a tag; a name no tag can have is refused, naming it, and makes nothing.
  const std::string garden = "SUMMARY:Garden\r\nCATEGORIES:Work,Garden\r\n";
  ASSERT_EQ(put(CalendarCollection::tasks, "garden.ics", vcalendar(vtodo("garden", garden)), std::nullopt, true).refusal,
            CalendarRefusal::none);
  const auto made = task_named("Garden");
  EXPECT_EQ(made.roleIds, std::vector<std::string>{work});
  ASSERT_EQ(made.tagIds.size(), 1u);
  EXPECT_EQ(tag_names(), (std::vector<std::string>{"Garden", "Reading", "deep, focus", "family"}));
  // 600 characters is more than a tag's name may have. No role or tag matches it, so the put tries
  // to make a tag and has to be refused.
  const std::string long_name(600, 'x');
  const auto version = store_->data_version(user_).value();
  auto refused = put(CalendarCollection::tasks, "long.ics",
                     vcalendar(vtodo("long", "SUMMARY:Too long\r\nCATEGORIES:" + long_name + "\r\n")), std::nullopt, true);
  EXPECT_EQ(refused.refusal, CalendarRefusal::not_representable);
  // Looking for the first 20 characters alone leaves the message free to shorten such a long name.
  EXPECT_NE(refused.message.find(long_name.substr(0, 20)), std::string::npos) << refused.message;
  // An unchanged version shows that neither the tag nor the task "Too long" was saved.
  EXPECT_EQ(store_->data_version(user_).value(), version);

  // A change of categories on an object changes the task's roles and tags: the primary role stays when kept.
  const auto first = object(CalendarCollection::tasks, "cat-1.ics");
  // Family is named twice and comes first, yet the task gets each role once and "work" stays
  // primary, because the old primary role is still among the names. The tag Reading is not listed
  // any more, so it goes.
  auto changed = put(CalendarCollection::tasks, "cat-1.ics",
                     vcalendar(vtodo("cat-1.ics", "SUMMARY:Roles and tags by name\r\nCATEGORIES:Family,work,family\r\n"
                                                  "PRIORITY:2\r\n")),
                     first.etag);
  ASSERT_EQ(changed.refusal, CalendarRefusal::none) << changed.message;
  const auto after = task_named("Roles and tags by name");
  EXPECT_EQ(sorted(after.roleIds), sorted({work, family}));
  EXPECT_EQ(after.lifeRoleId, work);
  EXPECT_TRUE(after.tagIds.empty());

  // An object that comes back with no categories at all (from a client that neither shows nor keeps them) leaves
  // the task's roles and tags as they are.
  const auto kept = object(CalendarCollection::tasks, "cat-1.ics");
  auto without = put(CalendarCollection::tasks, "cat-1.ics",
                     vcalendar(vtodo("cat-1.ics", "SUMMARY:Roles and tags by name\r\nPRIORITY:2\r\n")), kept.etag);
  ASSERT_EQ(without.refusal, CalendarRefusal::none) << without.message;
  EXPECT_EQ(sorted(task_named("Roles and tags by name").roleIds), sorted({work, family}));

  // Objects the service wrote, sent back as they are, change nothing: a planner task with roles, tags (one named
  // like a role) and each priority.
  const auto planned = new_task("Planned");
  // Each pass gives the task both the role and the tag of the clashing name, then sends every
  // object of both collections back. Matching by name alone would drop the tag in favour of the
  // role, so the round trip has to take account of what the task already holds.
  for (int priority : {domain::kPriorityImportant, domain::kPriorityNotImportant, domain::kPriorityNormal}) {
    TaskChanges c;
    c.roleIds = std::vector<std::string>{family, work};
    c.lifeRoleId = std::optional(family);
    c.tagIds = std::vector<std::string>{family_tag, focus};
    c.priority = priority;
    ASSERT_TRUE(tasks().update_task(caller(), planned, c));
    const auto before_task = task(planned);
    for (auto collection : {CalendarCollection::tasks, CalendarCollection::events}) {
      for (const auto& o : all(collection)) {
        // Taken again for each object, so a failure points at the one whose put wrote something.
        const auto at = store_->data_version(user_).value();
        ASSERT_EQ(put(collection, o.name, o.text, o.etag).refusal, CalendarRefusal::none) << o.name;
        EXPECT_EQ(store_->data_version(user_).value(), at) << priority << " " << o.name << "\n" << o.text;
      }
    }
    const auto same = task(planned);
    // Ids are compared unsorted here: the order of the roles and tags has to survive too, not just
    // the set.
    EXPECT_EQ(same.roleIds, before_task.roleIds);
    EXPECT_EQ(same.tagIds, before_task.tagIds);
    EXPECT_EQ(same.priority, priority);
  }
}

// Takes one to-do through its life. Closing and reopening follow from each new text as a whole,
// and removal takes the task itself away, unlike the removal of an event.
TEST_F(CalendarsOnSqlite, ToDosCreateCloseReopenAndTrashTasks) {
  auto made = put(CalendarCollection::tasks, "todo-1.ics",
                  vcalendar(vtodo("todo-1", "SUMMARY:File taxes\r\nDUE;VALUE=DATE:20260315\r\n")));
  ASSERT_EQ(made.refusal, CalendarRefusal::none) << made.message;
  auto listed = all(CalendarCollection::tasks);
  ASSERT_EQ(listed.size(), 1u);
  // The object carries the client's name, so the task's id cannot be read from it and is taken
  // from the planner's list instead.
  const auto id = tasks().week_list(caller(), kMonday, store::WeekList::tasks).value().tasks.at(0).id;
  EXPECT_EQ(task(std::stoll(id)).deadlineAt, "2026-03-15");

  struct Step {
    std::string lines;
    std::optional<std::string> closed_at;
  };
  // The steps run in order on the same task, each undoing the one before. COMPLETED's own date, 3
  // March, is used over today; a completed to-do without one closes today; 40 percent with no
  // STATUS counts as open and so reopens the task.
  const Step steps[] = {
      {"STATUS:COMPLETED\r\nCOMPLETED:20260303T180000Z\r\n", "2026-03-03"},
      {"STATUS:NEEDS-ACTION\r\n", std::nullopt},
      {"STATUS:COMPLETED\r\n", kToday.key()},
      {"PERCENT-COMPLETE:40\r\n", std::nullopt},
  };
  for (const auto& s : steps) {
    auto w = put(CalendarCollection::tasks, "todo-1.ics",
                 vcalendar(vtodo("todo-1", "SUMMARY:File taxes\r\nDUE;VALUE=DATE:20260315\r\n" + s.lines)));
    ASSERT_EQ(w.refusal, CalendarRefusal::none) << w.message;
    const auto t = task(std::stoll(id));
    // closedOn is dereferenced just when the task is closed; an open task compares as no date.
    EXPECT_EQ(t.closedAt ? std::optional(domain::closedOn(t)->key()) : std::nullopt, s.closed_at) << s.lines;
  }

  auto removed = calendars_->remove(user_, CalendarCollection::tasks, "todo-1.ics", "\"stale\"", kToday).value();
  EXPECT_EQ(removed.refusal, CalendarRefusal::stale);
  // This removal succeeds, so the stale one before it really left the object in place.
  ASSERT_EQ(calendars_->remove(user_, CalendarCollection::tasks, "todo-1.ics", std::nullopt, kToday).value().refusal,
            CalendarRefusal::none);
  EXPECT_FALSE(store_->tasks().find_task(user_, std::stoll(id)));
  EXPECT_TRUE(all(CalendarCollection::tasks).empty());
  auto missing = calendars_->remove(user_, CalendarCollection::tasks, "todo-1.ics", std::nullopt, kToday);
  // Removing what is not there is an error of the Result itself, not a refusal inside a Write as a
  // stale ETag is.
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, Error::Kind::not_found);
}

// The same sync tokens on PostgreSQL (skipped without ORBELA_TEST_POSTGRES_URL).
class PostgresCalendars : public ::testing::Test, public CalendarsTest {
 protected:
  // Makes a database of its own for the test on the given server. The variable must hold a
  // connection URL whose user may create databases.
  void SetUp() override {
    const char* server = std::getenv("ORBELA_TEST_POSTGRES_URL");
    // Skipping returns from SetUp while name_ is still empty, which TearDown takes as the sign
    // that there is nothing to drop.
    if (!server || !*server) GTEST_SKIP() << "ORBELA_TEST_POSTGRES_URL is not set";
    // The counter tells apart the tests of one process and the process id tells apart the runs, so
    // no two tests share a database name.
    static std::atomic<int> counter{0};
    admin_url_ = server;
    name_ = "orbela_calendars_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    pqxx::connection admin(admin_url_);
    // PostgreSQL does not allow CREATE DATABASE inside a transaction block, hence the
    // nontransaction. A database name cannot be passed as a parameter, so it is joined into the
    // statement.
    pqxx::nontransaction(admin).exec0("CREATE DATABASE " + name_);  // a name made here, never outside text
    // Searches for the first slash after the scheme's "://", which is where the database name
    // begins. A URL ending in host:5432/postgres is cut after 5432 and gets "/" and name_ instead;
    // a URL without a path is kept whole.
    const auto slash = admin_url_.find('/', admin_url_.find("://") + 3);
    url_ = admin_url_.substr(0, slash) + "/" + name_;
    auto opened = store::open_postgres_store(url_, 4);
    ASSERT_TRUE(opened) << opened.error();
    open(std::move(*opened));
  }
  void TearDown() override {
    // Both are let go before the drop, so that the store's connections to the database end first.
    calendars_.reset();
    store_.reset();
    if (name_.empty()) return;
    try {
      pqxx::connection admin(admin_url_);
      // FORCE ends sessions still open on the database, which would otherwise block the drop. IF
      // EXISTS covers a set-up that stopped after name_ was set but before the database was made.
      pqxx::nontransaction(admin).exec0("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
    }
  }
  std::string admin_url_;
  std::string url_;
  std::string name_;
};

// The shared checks are registered once per fixture, so both stores have to give the same results;
// the PostgreSQL ones are skipped when no server is set.
TEST_F(CalendarsOnSqlite, ASeriesStartsOnItsDtstartWhetherAheadOrPast) { series_start_checks(); }
TEST_F(PostgresCalendars, ASeriesStartsOnItsDtstartWhetherAheadOrPast) { series_start_checks(); }
TEST_F(CalendarsOnSqlite, CategoriesAndPriorityBecomeTheTasksRolesTagsAndImportance) { category_checks(); }
TEST_F(PostgresCalendars, CategoriesAndPriorityBecomeTheTasksRolesTagsAndImportance) { category_checks(); }

// Checks that tokens move on after a planner's write and after a client's, and then that two
// separate stores on one database agree on them, as two nodes of the service must.
TEST_F(PostgresCalendars, ASyncTokenAdvancesAfterAPlannerWriteAndAClientsWrite) {
  const auto lunch = new_task("Lunch");
  const auto binding = place(lunch, "2026-03-05", "12:30", 45);
  const auto first = calendars_->state(user_, CalendarCollection::events).value();
  EXPECT_TRUE(calendars_->changes_since(user_, CalendarCollection::events, first.sync_token).value().changed.empty());

  domain::BindingPatch later;
  // The patch sets the time and nothing else; the date is still the 5th in the DTSTART checked
  // below.
  later.time = std::optional<std::string>("13:00");
  ASSERT_TRUE(tasks().update_binding(caller(), lunch, std::stoll(binding), later));
  auto changes = calendars_->changes_since(user_, CalendarCollection::events, first.sync_token).value();
  ASSERT_EQ(changes.changed.size(), 1u);
  EXPECT_EQ(property(changes.changed[0].text, ICAL_VEVENT_COMPONENT, ICAL_DTSTART_PROPERTY), "20260305T130000");

  auto made = put(CalendarCollection::events, "new.ics",
                  vcalendar(vevent("n1", "SUMMARY:Call\r\nDTSTART;VALUE=DATE:20260306\r\n")), std::nullopt, true);
  ASSERT_EQ(made.refusal, CalendarRefusal::none) << made.message;
  // Continuing from the token of the previous answer lists the new object alone; the lunch change,
  // already reported, does not come back.
  auto next = calendars_->changes_since(user_, CalendarCollection::events, changes.sync_token).value();
  ASSERT_EQ(next.changed.size(), 1u);
  EXPECT_EQ(next.changed[0].name, "new.ics");
  EXPECT_FALSE(calendars_->changes_since(user_, CalendarCollection::events, "https://orbela.app/sync/0"));

  // A second node on the same database: a token one node gave is known to the other, and a write through either
  // advances it.
  auto second_store = store::open_postgres_store(url_, 2);
  ASSERT_TRUE(second_store) << second_store.error();
  auto other_node = make_calendar_operations(**second_store, [] { return kNow; });
  const auto here = calendars_->state(user_, CalendarCollection::events).value();
  // The second node has its own store and operations, so an equal token can come just from the
  // shared database and not from memory of the first node.
  EXPECT_EQ(other_node->state(user_, CalendarCollection::events).value().sync_token, here.sync_token);
  // The write goes through the second node and is looked for through the first, which must not
  // answer from an earlier reading of the plan.
  ASSERT_TRUE(TaskOperations{**second_store}.remove_binding(caller(), lunch, std::stoll(binding)));
  auto seen = calendars_->changes_since(user_, CalendarCollection::events, here.sync_token).value();
  EXPECT_EQ(seen.removed, std::vector<std::string>{"b-" + binding + ".ics"});
  EXPECT_NE(seen.sync_token, here.sync_token);
  // The token the first node has just given out is accepted by the second, with nothing left to
  // report as removed.
  EXPECT_TRUE(other_node->changes_since(user_, CalendarCollection::events, seen.sync_token).value().removed.empty());
}

}  // namespace
}  // namespace orbela::app
