/*
 * Keeps a user's notes and yearly dates in SQLite, with their links to roles, projects and tags.
 * Deleting removes no record: a row goes into the trash table and its id is set as trash_id on the
 * record, which the queries for live records then skip. Links to a trashed role, project or tag
 * stay stored but are left out of what is read back, so the update methods take care not to wipe
 * them. The create and update methods check links, write, read the record back and commit last, so
 * an early error return leaves before the commit.
 */
#include "store/sqlite/sqlite_notes.hpp"

#include <charconv>
#include <map>

#include "domain/record_id.hpp"
#include "domain/trash.hpp"
#include "store/clock.hpp"
#include "store/sqlite/sqlite_store.hpp"

namespace orbela::store {

namespace {

// Turns a nullable id column into the text form used in answers; a null link stays absent instead
// of becoming "0".
std::optional<std::string> id_text(std::optional<std::int64_t> id) {
  if (!id) return std::nullopt;
  return std::to_string(*id);
}

// Whether the user owns the record (alive or in the trash) of that table and id.
bool owns(Connection& conn, std::string_view table, std::int64_t user_id, const std::string& id) {
  // Text that does not parse as a record id counts as not owned, and no query is run for it. The
  // table name is joined into the SQL because a table cannot be a bound parameter, so callers must
  // pass a fixed name such as "roles".
  auto n = domain::parseRecordId(id);
  if (!n) return false;
  auto st = conn.prepare("SELECT 1 FROM " + std::string(table) + " WHERE id = ? AND user_id = ?");
  st.bind_all(*n, user_id);
  return st.step();
}

// Whether the stored link points at a record of that table that is in the trash (hidden from answers, kept).
bool links_trashed(Connection& conn, std::string_view table, std::optional<std::int64_t> id) {
  if (!id) return false;
  auto st = conn.prepare("SELECT 1 FROM " + std::string(table) + " WHERE id = ? AND trash_id IS NOT NULL");
  st.bind(1, *id);
  return st.step();
}

// The link to store for a role or project: an id the user owns, else none. A null sent over a link to a record
// in the trash keeps the link: clients never see it, so they cannot send it back.
std::optional<std::int64_t> resolve_link(Connection& conn, std::string_view table, std::int64_t user_id,
                                         const std::optional<std::string>& sent, std::optional<std::int64_t> stored) {
  // With role 5 stored and null sent, the result is 5 if role 5 is in the trash and none if it is
  // alive. Passing none as the stored link, as create_note does, makes null simply mean no link.
  if (!sent) return links_trashed(conn, table, stored) ? stored : std::nullopt;
  // An id the user does not own gives no link and no error, even when another link was stored.
  // Callers that want to refuse such an id must test owns first, as the date methods do.
  if (!owns(conn, table, user_id, *sent)) return std::nullopt;
  return domain::parseRecordId(*sent);
}

// ---- Notes ----

constexpr const char* kNoteColumns =
    "SELECT n.id, n.text, "
    "(SELECT r.id FROM roles r WHERE r.id = n.life_role_id AND r.trash_id IS NULL), "
    "(SELECT p.id FROM projects p WHERE p.id = n.project_id AND p.trash_id IS NULL), "
    "n.sort_order, n.created_at, n.updated_at FROM notes n ";

// Reads by column position, so the order in kNoteColumns and the indices here must change
// together. Columns 2 and 3 come from subqueries that give null when the role or project is in the
// trash, so such a link looks absent although the row still holds it. Tags are not filled in here;
// the callers add them.
Note read_note(const Statement& st) {
  Note n;
  n.id = st.text(0);
  n.text = st.text(1);
  n.life_role_id = id_text(st.optional_int64(2));
  n.project_id = id_text(st.optional_int64(3));
  n.sort_order = st.real(4);
  n.created_at = st.text(5);
  n.updated_at = st.text(6);
  return n;
}

// Live tags of a note, in their order.
std::vector<std::string> note_tags(Connection& conn, std::int64_t user_id, const std::string& note_id) {
  // The join drops tags in the trash while their note_tags rows remain, so a tag whose trash_id
  // becomes null again shows up at its old position. tag_id settles equal positions, which arise
  // when such a kept link has the same number as one written later.
  auto st = conn.prepare(
      "SELECT nt.tag_id FROM note_tags nt JOIN tags t ON t.id = nt.tag_id AND t.trash_id IS NULL "
      "WHERE nt.user_id = ? AND nt.note_id = ? ORDER BY nt.position, nt.tag_id");
  st.bind_all(user_id, note_id);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(std::to_string(st.int64(0)));
  return ids;
}

// Gives none when the id is unknown, belongs to another user or is in the trash. create_note and
// update_note dereference the result unchecked; that holds because they have found or written the
// live row in the same transaction.
std::optional<Note> find_live_note(Connection& conn, std::int64_t user_id, const std::string& id) {
  auto st = conn.prepare(std::string(kNoteColumns) + "WHERE n.user_id = ? AND n.id = ? AND n.trash_id IS NULL");
  st.bind_all(user_id, id);
  if (!st.step()) return std::nullopt;
  Note n = read_note(st);
  st.reset();
  n.tag_ids = note_tags(conn, user_id, id);
  return n;
}

// Replaces the note's links to live tags by the tags sent that the user owns; links to tags in the trash stay.
void write_note_tags(Connection& conn, std::int64_t user_id, const std::string& note_id,
                     const std::vector<std::string>& tag_ids) {
  // Clearing first is what removes the tags missing from the new list, since the loop below just
  // adds or moves links.
  conn.prepare(
          "DELETE FROM note_tags WHERE user_id = ? AND note_id = ? "
          "AND tag_id IN (SELECT id FROM tags WHERE trash_id IS NULL)")
      .bind_all(user_id, note_id)
      .run();
  int position = 0;
  for (const auto& tag : tag_ids) {
    // Tags the user does not own are skipped without an error and use up no position: for 7, an
    // unowned 8 and 9, tag 7 gets 0 and tag 9 gets 1.
    if (!owns(conn, "tags", user_id, tag)) continue;
    // The conflict clause covers a tag sent twice and a trashed tag whose link survived the delete
    // above. The last position wins, so sending 7, 9, 7 ends with 9 at 1 and 7 at 2.
    conn.prepare(
            "INSERT INTO note_tags (user_id, note_id, tag_id, position) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (user_id, note_id, tag_id) DO UPDATE SET position = excluded.position")
        .bind_all(user_id, note_id, *domain::parseRecordId(tag), position++)
        .run();
  }
}

// Inserts the trash row of one deleted record and gives its id.
std::int64_t insert_trash(Connection& conn, std::int64_t user_id, domain::TrashKind kind, const std::string& record_id,
                          std::string_view title_source) {
  // This writes just the trash row. The caller must put the returned id into the record's trash_id
  // in the same transaction, otherwise the trash would list a record that is still live. record_id
  // is text because notes have text ids; dates pass their number through to_string.
  conn.prepare("INSERT INTO trash (user_id, kind, record_id, title, deleted_at) VALUES (?, ?, ?, ?, ?)")
      .bind_all(user_id, domain::trashKindName(kind), record_id, domain::trashTitle(kind, title_source),
                domain::utcTimestamp(now_seconds()))
      .run();
  return conn.last_insert_id();
}

// ---- Dates ----

constexpr const char* kAnniversaryColumns =
    "SELECT a.id, a.title, a.month, a.day, a.year, a.kind, a.note, a.sort_order, "
    "(SELECT r.id FROM roles r WHERE r.id = a.life_role_id AND r.trash_id IS NULL) FROM anniversaries a ";

// The user's live dates (or the one of `only`), with their reminder tasks and hidden years.
std::vector<domain::Anniversary> load_anniversaries(Connection& conn, std::int64_t user_id,
                                                    std::optional<std::int64_t> only) {
  // Reminders and hidden years come from separate queries because joining both to the dates would
  // multiply the rows: 3 reminders and 2 hidden years would give 6 rows for one date. The index
  // maps a date's id to its place in the list, so later rows can be attached without disturbing
  // the month and day order.
  std::vector<domain::Anniversary> list;
  std::map<std::int64_t, std::size_t> index;
  {
    // The plain ? is parameter 1 and ?2 is parameter 2, used twice, so two bound values fill the
    // query. When `only` is empty, ?2 is null and the id test passes for any date; when it is 7,
    // just date 7 can match.
    auto st = conn.prepare(std::string(kAnniversaryColumns) +
                           "WHERE a.user_id = ? AND a.trash_id IS NULL AND (?2 IS NULL OR a.id = ?2) "
                           "ORDER BY a.month, a.day, a.id");
    st.bind_all(user_id, only);
    while (st.step()) {
      domain::Anniversary a;
      a.id = std::to_string(st.int64(0));
      a.title = st.text(1);
      a.month = static_cast<int>(st.int64(2));
      a.day = static_cast<int>(st.int64(3));
      if (auto y = st.optional_int64(4)) a.year = static_cast<int>(*y);
      a.kind = static_cast<domain::AnniversaryKind>(st.int64(5));
      a.note = st.optional_text(6);
      a.sortOrder = st.real(7);
      a.lifeRoleId = id_text(st.optional_int64(8));
      // Recorded before the push_back, while size() is still the place the new entry will take:
      // the first date gets 0.
      index[st.int64(0)] = list.size();
      list.push_back(std::move(a));
    }
  }
  if (list.empty()) return list;
  {
    auto st = conn.prepare(
        "SELECT ar.anniversary_id, ar.id, ar.lead_days, ar.text, ar.priority, ar.sort_order "
        "FROM anniversary_reminders ar JOIN anniversaries a ON a.id = ar.anniversary_id "
        "WHERE a.user_id = ? AND a.trash_id IS NULL AND (?2 IS NULL OR a.id = ?2) "
        "ORDER BY ar.anniversary_id, ar.position, ar.id");
    st.bind_all(user_id, only);
    while (st.step()) {
      auto it = index.find(st.int64(0));
      if (it == index.end()) continue;
      domain::ReminderTask r;
      r.id = std::to_string(st.int64(1));
      r.leadDays = static_cast<int>(st.int64(2));
      r.text = st.text(3);
      r.priority = static_cast<int>(st.int64(4));
      r.sortOrder = st.real(5);
      list[it->second].tasks.push_back(std::move(r));
    }
  }
  {
    // This query does not test trash_id, so it can return years of dates in the trash; the index
    // lookup below drops them.
    auto st = conn.prepare(
        "SELECT anniversary_id, year FROM anniversary_hidden_years "
        "WHERE user_id = ? AND (?2 IS NULL OR anniversary_id = ?2) ORDER BY anniversary_id, year");
    st.bind_all(user_id, only);
    while (st.step()) {
      auto it = index.find(st.int64(0));
      if (it != index.end()) list[it->second].hiddenYears.push_back(static_cast<int>(st.int64(1)));
    }
  }
  return list;
}

// Guard for set_year_hidden, which writes to another table and so could not tell from its own
// statement that the date is missing, in the trash or another user's.
bool live_anniversary(Connection& conn, std::int64_t user_id, std::int64_t id) {
  auto st = conn.prepare("SELECT 1 FROM anniversaries WHERE id = ? AND user_id = ? AND trash_id IS NULL");
  st.bind_all(id, user_id);
  return st.step();
}

// The position is the task's index in the list sent, and load_anniversaries sorts a date's
// reminders by it, so they come back in the order they were sent. An id carried by the task is not
// written.
void insert_reminder(Connection& conn, std::int64_t user_id, std::int64_t anniversary_id, const domain::ReminderTask& r,
                     int position) {
  conn.prepare(
          "INSERT INTO anniversary_reminders (user_id, anniversary_id, lead_days, text, priority, sort_order, position) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind_all(user_id, anniversary_id, r.leadDays, r.text, r.priority, r.sortOrder, position)
      .run();
}

// Holds no data besides a reference to the Database, which must outlive it. Each public method
// opens its own transaction inside guarded and reports a missing record or a refused value as a
// StoreError.
class SqliteNoteRepository final : public NoteRepository {
 public:
  explicit SqliteNoteRepository(Database& db) : db_(db) {}

  Result<std::vector<Note>> list_notes(std::int64_t user_id) override {
    return guarded([&]() -> Result<std::vector<Note>> {
      // One read transaction spans both queries, so the tags match the state in which the notes
      // were read. The second query fetches the tags of the whole list at once instead of running
      // once for each note.
      Transaction tx(db_, Transaction::Kind::read);
      auto& conn = tx.connection();
      std::vector<Note> notes;
      std::map<std::string, std::size_t> index;
      {
        // Newest first; rowid decides between notes with the same created_at.
        auto st = conn.prepare(std::string(kNoteColumns) +
                               "WHERE n.user_id = ? AND n.trash_id IS NULL ORDER BY n.created_at DESC, n.rowid DESC");
        st.bind(1, user_id);
        while (st.step()) {
          index[st.text(0)] = notes.size();
          notes.push_back(read_note(st));
        }
      }
      auto st = conn.prepare(
          "SELECT nt.note_id, nt.tag_id FROM note_tags nt JOIN tags t ON t.id = nt.tag_id AND t.trash_id IS NULL "
          "WHERE nt.user_id = ? ORDER BY nt.note_id, nt.position, nt.tag_id");
      st.bind(1, user_id);
      while (st.step()) {
        // The query does not test the note itself, so it also returns tags of notes in the trash;
        // those have no index entry and are skipped.
        auto it = index.find(st.text(0));
        if (it != index.end()) notes[it->second].tag_ids.push_back(std::to_string(st.int64(1)));
      }
      return notes;
    });
  }

  // The caller chooses the id, so a repeated request can be recognised: if the note exists and is
  // alive, it is returned as stored with false, and the content sent this time is ignored. An id
  // whose note is in the trash is a conflict.
  Result<NoteCreated> create_note(std::int64_t user_id, const std::string& id, const NoteWrite& note) override {
    return guarded([&]() -> Result<NoteCreated> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      {
        auto st = conn.prepare("SELECT trash_id FROM notes WHERE user_id = ? AND id = ?");
        st.bind_all(user_id, id);
        if (st.step()) {
          if (!st.is_null(0)) return std::unexpected(StoreError::conflict("A note with this id is in the trash."));
          st.reset();
          return NoteCreated{*find_live_note(conn, user_id, id), false};
        }
      }
      // The field is an optional inside an optional. value_or folds "not sent" and "sent as null"
      // into one, since a new note has no earlier link to keep. The note is still created when the
      // id sent is not the user's, just without the link.
      auto role = resolve_link(conn, "roles", user_id, note.life_role_id.value_or(std::nullopt), std::nullopt);
      auto project = resolve_link(conn, "projects", user_id, note.project_id.value_or(std::nullopt), std::nullopt);
      const std::string now = domain::utcTimestamp(now_seconds());
      conn.prepare(
              "INSERT INTO notes (user_id, id, text, life_role_id, project_id, sort_order, created_at, updated_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
          .bind_all(user_id, id, note.text.value_or(""), role, project, note.sort_order.value_or(0.0), now, now)
          .run();
      if (note.tag_ids) write_note_tags(conn, user_id, id, *note.tag_ids);
      // Read back after the tags are written, so the answer shows what was stored, without the
      // tags that were skipped.
      Note created = *find_live_note(conn, user_id, id);
      tx.commit();
      return NoteCreated{std::move(created), true};
    });
  }

  Result<Note> update_note(std::int64_t user_id, const std::string& id, const NoteWrite& note) override {
    return guarded([&]() -> Result<Note> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      std::optional<std::int64_t> role, project;
      {
        // The stored links are needed because the UPDATE below writes both link columns even when
        // the request names neither.
        auto st = conn.prepare(
            "SELECT life_role_id, project_id FROM notes WHERE user_id = ? AND id = ? AND trash_id IS NULL");
        st.bind_all(user_id, id);
        if (!st.step()) return std::unexpected(StoreError::not_found());
        role = st.optional_int64(0);
        project = st.optional_int64(1);
      }
      // The outer optional says whether the field was sent, the inner one whether it was null. A
      // field not sent skips the call and keeps the stored link; null goes to resolve_link, which
      // clears the link unless its record is in the trash.
      if (note.life_role_id) role = resolve_link(conn, "roles", user_id, *note.life_role_id, role);
      if (note.project_id) project = resolve_link(conn, "projects", user_id, *note.project_id, project);
      // COALESCE keeps the stored value when a field is absent. An empty text is not null and so
      // replaces the old one, and a sort_order of 0 is written as 0.
      conn.prepare(
              "UPDATE notes SET text = COALESCE(?, text), life_role_id = ?, project_id = ?, "
              "sort_order = COALESCE(?, sort_order), updated_at = ? WHERE user_id = ? AND id = ?")
          .bind_all(note.text, role, project, note.sort_order, domain::utcTimestamp(now_seconds()), user_id, id)
          .run();
      // An absent list leaves the tags alone, while an empty list removes the note's live tags.
      if (note.tag_ids) write_note_tags(conn, user_id, id, *note.tag_ids);
      Note updated = *find_live_note(conn, user_id, id);
      tx.commit();
      return updated;
    });
  }

  Result<void> delete_note(std::int64_t user_id, const std::string& id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      std::string text;
      {
        // Testing for a live note makes a second delete answer not found instead of adding a
        // second trash row. The text is fetched because the trash title is derived from it.
        auto st = conn.prepare("SELECT text FROM notes WHERE user_id = ? AND id = ? AND trash_id IS NULL");
        st.bind_all(user_id, id);
        if (!st.step()) return std::unexpected(StoreError::not_found());
        text = st.text(0);
      }
      auto trash_id = insert_trash(conn, user_id, domain::TrashKind::Note, id, text);
      // The trash row must exist first, as its id is the value stored here. The note's text, links
      // and tag rows stay as they were.
      conn.prepare("UPDATE notes SET trash_id = ? WHERE user_id = ? AND id = ?").bind_all(trash_id, user_id, id).run();
      tx.commit();
      return {};
    });
  }

  Result<std::vector<domain::Anniversary>> list_anniversaries(std::int64_t user_id) override {
    return guarded([&]() -> Result<std::vector<domain::Anniversary>> {
      Transaction tx(db_, Transaction::Kind::read);
      return load_anniversaries(tx.connection(), user_id, std::nullopt);
    });
  }

  Result<domain::Anniversary> create_anniversary(std::int64_t user_id, const domain::Anniversary& a) override {
    return guarded([&]() -> Result<domain::Anniversary> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      // Unlike the note methods, which drop a role the user does not own, this refuses the request
      // before anything is written.
      if (a.lifeRoleId && !owns(conn, "roles", user_id, *a.lifeRoleId))
        return std::unexpected(StoreError::invalid("lifeRoleId", "lifeRoleId names no role of yours."));
      const std::string now = domain::utcTimestamp(now_seconds());
      conn.prepare(
              "INSERT INTO anniversaries (user_id, title, month, day, year, kind, note, sort_order, life_role_id, "
              "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          .bind_all(user_id, a.title, a.month, a.day, a.year, static_cast<int>(a.kind), a.note, a.sortOrder,
                    a.lifeRoleId ? domain::parseRecordId(*a.lifeRoleId) : std::nullopt, now, now)
          .run();
      // Must be read before the reminders go in, because their inserts change the connection's
      // last insert id.
      const std::int64_t id = conn.last_insert_id();
      for (std::size_t i = 0; i < a.tasks.size(); ++i) insert_reminder(conn, user_id, id, a.tasks[i], static_cast<int>(i));
      auto created = load_anniversaries(conn, user_id, id);
      tx.commit();
      return std::move(created.front());
    });
  }

  Result<domain::Anniversary> update_anniversary(std::int64_t user_id, std::int64_t id,
                                                 const domain::Anniversary& a) override {
    return guarded([&]() -> Result<domain::Anniversary> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      std::optional<std::int64_t> stored_role;
      {
        // Confirms that the date is live and the user's before any write, and fetches the role
        // link that a null in the request may have to preserve.
        auto st = conn.prepare("SELECT life_role_id FROM anniversaries WHERE id = ? AND user_id = ? AND trash_id IS NULL");
        st.bind_all(id, user_id);
        if (!st.step()) return std::unexpected(StoreError::not_found());
        stored_role = st.optional_int64(0);
      }
      if (a.lifeRoleId && !owns(conn, "roles", user_id, *a.lifeRoleId))
        return std::unexpected(StoreError::invalid("lifeRoleId", "lifeRoleId names no role of yours."));
      // A role that was sent has passed the check above, so what is left to decide here is null:
      // it clears a link to a live role and keeps one to a role in the trash.
      auto role = resolve_link(conn, "roles", user_id, a.lifeRoleId, stored_role);
      // The date is replaced as a whole: an absent year or note is stored as null, where
      // update_note would keep the old value.
      conn.prepare(
              "UPDATE anniversaries SET title = ?, month = ?, day = ?, year = ?, kind = ?, note = ?, sort_order = ?, "
              "life_role_id = ?, updated_at = ? WHERE id = ? AND user_id = ?")
          .bind_all(a.title, a.month, a.day, a.year, static_cast<int>(a.kind), a.note, a.sortOrder, role,
                    domain::utcTimestamp(now_seconds()), id, user_id)
          .run();

      std::vector<std::string> stored_ids;
      {
        auto st = conn.prepare("SELECT id FROM anniversary_reminders WHERE anniversary_id = ? AND user_id = ?");
        st.bind_all(id, user_id);
        while (st.step()) stored_ids.push_back(std::to_string(st.int64(0)));
      }
      // The `remove` part holds stored ids, while `update` and `insert` hold indices into a.tasks.
      // The index doubles as the position, so a task sent third gets position 2 whether it is
      // updated or inserted.
      auto changes = domain::diffReminders(stored_ids, a.tasks);
      for (const auto& gone : changes.remove) {
        conn.prepare("DELETE FROM anniversary_reminders WHERE id = ? AND anniversary_id = ? AND user_id = ?")
            .bind_all(*domain::parseRecordId(gone), id, user_id)
            .run();
      }
      for (std::size_t i : changes.update) {
        const auto& r = a.tasks[i];
        // Tasks listed for update must carry an id that parses, as both are dereferenced here. The
        // date and user in the WHERE clause confine the write to this date's own reminders.
        conn.prepare(
                "UPDATE anniversary_reminders SET lead_days = ?, text = ?, priority = ?, sort_order = ?, position = ? "
                "WHERE id = ? AND anniversary_id = ? AND user_id = ?")
            .bind_all(r.leadDays, r.text, r.priority, r.sortOrder, static_cast<int>(i), *domain::parseRecordId(*r.id), id, user_id)
            .run();
      }
      for (std::size_t i : changes.insert) insert_reminder(conn, user_id, id, a.tasks[i], static_cast<int>(i));
      auto updated = load_anniversaries(conn, user_id, id);
      tx.commit();
      return std::move(updated.front());
    });
  }

  Result<void> delete_anniversary(std::int64_t user_id, std::int64_t id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      std::string title;
      {
        auto st = conn.prepare("SELECT title FROM anniversaries WHERE id = ? AND user_id = ? AND trash_id IS NULL");
        st.bind_all(id, user_id);
        if (!st.step()) return std::unexpected(StoreError::not_found());
        title = st.text(0);
      }
      // The numeric id is turned into text for the trash row, while the UPDATE below matches on
      // the number.
      auto trash_id = insert_trash(conn, user_id, domain::TrashKind::Anniversary, std::to_string(id), title);
      conn.prepare("UPDATE anniversaries SET trash_id = ? WHERE id = ? AND user_id = ?")
          .bind_all(trash_id, id, user_id)
          .run();
      tx.commit();
      return {};
    });
  }

  Result<void> set_year_hidden(std::int64_t user_id, std::int64_t id, int year, bool hidden) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      if (!live_anniversary(conn, user_id, id)) return std::unexpected(StoreError::not_found());
      if (hidden) {
        // Both branches can be repeated: OR IGNORE skips a row that would break a uniqueness rule,
        // and deleting a year that is not hidden matches nothing and still succeeds.
        conn.prepare("INSERT OR IGNORE INTO anniversary_hidden_years (user_id, anniversary_id, year) VALUES (?, ?, ?)")
            .bind_all(user_id, id, year)
            .run();
      } else {
        conn.prepare("DELETE FROM anniversary_hidden_years WHERE user_id = ? AND anniversary_id = ? AND year = ?")
            .bind_all(user_id, id, year)
            .run();
      }
      tx.commit();
      return {};
    });
  }

 private:
  Database& db_;
};

}  // namespace

std::unique_ptr<NoteRepository> make_sqlite_note_repository(Database& db) { return std::make_unique<SqliteNoteRepository>(db); }

}  // namespace orbela::store
