// The NoteRepository: notes and dates.
//
// Writes run behind the account's write (Db::write(account, …)), which keeps each check before a write true
// until it commits. One note per client id holds on any number of nodes through the (user_id, id) key: the create
// inserts with ON CONFLICT DO NOTHING and, when nothing went in, answers with the note that is there.
#include "store/sql/notes.hpp"

#include <map>

#include "domain/record_id.hpp"
#include "domain/trash.hpp"
#include "store/sql/areas.hpp"
#include "store/sql/dialect.hpp"

namespace orbela::store::sql {

namespace {

// The values index the `kSql` arrays in owns and links_trashed: roles is 0, projects 1, tags 2. A
// new or moved entry has to be matched in both arrays.
enum class Linked { roles, projects, tags };

// Whether the user owns the record (alive or in the trash) of that kind and id.
bool owns(Tx& tx, Linked table, std::int64_t user_id, const std::string& id) {
  // A table name cannot be a bound parameter, so there is one fixed statement per kind.
  static constexpr const char* kSql[] = {
      "SELECT 1 FROM roles WHERE id = $1 AND user_id = $2",
      "SELECT 1 FROM projects WHERE id = $1 AND user_id = $2",
      "SELECT 1 FROM tags WHERE id = $1 AND user_id = $2",
  };
  // Text that does not parse as a record id counts as not owned, without asking the database.
  auto n = domain::parseRecordId(id);
  if (!n) return false;
  return !tx.exec(kSql[static_cast<int>(table)], *n, user_id).empty();
}

// Whether the stored link points at a record of that kind that is in the trash (hidden from answers, kept).
bool links_trashed(Tx& tx, Linked table, std::int64_t user_id, std::optional<std::int64_t> id) {
  static constexpr const char* kSql[] = {
      "SELECT 1 FROM roles WHERE id = $1 AND user_id = $2 AND trash_id IS NOT NULL",
      "SELECT 1 FROM projects WHERE id = $1 AND user_id = $2 AND trash_id IS NOT NULL",
      "SELECT 1 FROM tags WHERE id = $1 AND user_id = $2 AND trash_id IS NOT NULL",
  };
  // No stored link means there is nothing hidden to keep.
  if (!id) return false;
  return !tx.exec(kSql[static_cast<int>(table)], *id, user_id).empty();
}

// The link to store for a role or project: an id the user owns, else none. A null sent over a link to a record
// in the trash keeps the link: clients never see it, so they cannot send it back.
std::optional<std::int64_t> resolve_link(Tx& tx, Linked table, std::int64_t user_id,
                                         const std::optional<std::string>& sent, std::optional<std::int64_t> stored) {
  // With role 7 stored, a null keeps 7 if that role is in the trash and clears the link if it is
  // alive.
  if (!sent) return links_trashed(tx, table, user_id, stored) ? stored : std::nullopt;
  // An id the user does not own gives no link instead of an error; callers that want an error run
  // check_role first. Ownership includes the trash, so an id of a trashed record is stored as
  // sent.
  if (!owns(tx, table, user_id, *sent)) return std::nullopt;
  return domain::parseRecordId(*sent);
}

// ---- Notes ----

constexpr const char* kNoteColumns =
    "SELECT n.id, n.text, "
    "(SELECT r.id FROM roles r WHERE r.id = n.life_role_id AND r.trash_id IS NULL), "
    "(SELECT p.id FROM projects p WHERE p.id = n.project_id AND p.trash_id IS NULL), "
    "n.sort_order, n.created_at, n.updated_at FROM notes n ";

// Reads columns by their position in kNoteColumns, so the two have to change together. The role
// and project come back empty when their record is in the trash, although the stored link is still
// there. Tags are left for the caller to fill in.
Note read_note(const Row& r) {
  Note n;
  n.id = r.text(0);
  n.text = r.text(1);
  n.life_role_id = r.optional_id(2);
  n.project_id = r.optional_id(3);
  n.sort_order = r.real(4);
  n.created_at = r.text(5);
  n.updated_at = r.text(6);
  return n;
}

// Live tags of a note, in their order.
std::vector<std::string> note_tags(Tx& tx, std::int64_t user_id, const std::string& note_id) {
  std::vector<std::string> ids;
  // Two links of a note can share a position: links to trashed tags keep their old number while
  // new ones are counted from 0 again. After such a tag becomes live again, the tag id settles the
  // order.
  for (const auto& row :
       tx.exec("SELECT nt.tag_id FROM note_tags nt JOIN tags t ON t.id = nt.tag_id AND t.trash_id IS NULL "
               "WHERE nt.user_id = $1 AND nt.note_id = $2 ORDER BY nt.position, nt.tag_id",
               user_id, note_id)) {
    ids.push_back(row.id(0));
  }
  return ids;
}

std::optional<Note> find_live_note(Tx& tx, std::int64_t user_id, const std::string& id) {
  auto rows =
      tx.exec(std::string(kNoteColumns) + "WHERE n.user_id = $1 AND n.id = $2 AND n.trash_id IS NULL", user_id, id);
  if (rows.empty()) return std::nullopt;
  Note n = read_note(rows[0]);
  // read_note leaves the tags empty, so they are fetched here with a second query.
  n.tag_ids = note_tags(tx, user_id, id);
  return n;
}

// What a create finds under the id: nothing, the live note (a retried create), or a conflict with one in the trash.
Result<std::optional<Note>> existing_note(Tx& tx, std::int64_t user_id, const std::string& id) {
  // Looks at the id without filtering on the trash, because a trashed note still occupies its id
  // and has to be told apart from a free one.
  auto rows = tx.exec("SELECT trash_id FROM notes WHERE user_id = $1 AND id = $2", user_id, id);
  // A successful result holding no note, which callers read as "the id is free"; an error is kept
  // for the conflict.
  if (rows.empty()) return std::optional<Note>();
  if (!rows[0].is_null(0)) return std::unexpected(StoreError::conflict("A note with this id is in the trash."));
  return find_live_note(tx, user_id, id);
}

// Replaces the note's links to live tags by the tags sent that the user owns; links to tags in the trash stay.
void write_note_tags(Tx& tx, std::int64_t user_id, const std::string& note_id,
                     const std::vector<std::string>& tag_ids) {
  // Clients are not shown links to trashed tags, so a list they send cannot mention them on
  // purpose. Deleting those links here would lose them without anyone having asked for it.
  tx.exec(
      "DELETE FROM note_tags WHERE user_id = $1 AND note_id = $2 "
      "AND tag_id IN (SELECT id FROM tags WHERE user_id = $1 AND trash_id IS NULL)",
      user_id, note_id);
  std::int64_t position = 0;
  for (const auto& tag : tag_ids) {
    // A skipped tag uses up no position: for tags 5, an unknown one and 8, the stored positions
    // are 0 and 1.
    if (!owns(tx, Linked::tags, user_id, tag)) continue;
    // The conflict arises when a tag is sent twice, or when it is in the trash and its link was
    // kept above. The later position wins: 5, 8, 5 leaves 8 at 1 and 5 at 2.
    tx.exec(
        "INSERT INTO note_tags (user_id, note_id, tag_id, position) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (user_id, note_id, tag_id) DO UPDATE SET position = excluded.position",
        user_id, note_id, *domain::parseRecordId(tag), position++);
  }
}

// Inserts the trash row of one deleted record and gives its id.
std::int64_t trash_row(Tx& tx, std::int64_t user_id, domain::TrashKind kind, const std::string& record_id,
                       std::string_view title_source, const std::string& now) {
  // Writes the trash row alone. The caller has to put the returned id into the record's trash_id
  // in the same transaction, since that column is what hides the record from the live queries.
  return areas::insert_trash(tx, user_id, domain::trashKindName(kind), record_id,
                             domain::trashTitle(kind, title_source), now);
}

// ---- Dates ----

constexpr const char* kAnniversaryColumns =
    "SELECT a.id, a.title, a.month, a.day, a.year, a.kind, a.note, a.sort_order, "
    "(SELECT r.id FROM roles r WHERE r.id = a.life_role_id AND r.trash_id IS NULL) FROM anniversaries a ";

// The user's live dates (or the one of `only`), with their reminder tasks and hidden years.
std::vector<domain::Anniversary> load_anniversaries(Tx& tx, std::int64_t user_id, std::optional<std::int64_t> only) {
  std::vector<domain::Anniversary> list;
  // Maps a date's id to its position in `list`, so that the two later queries can attach their
  // rows to the right date. This takes three queries however many dates there are.
  std::map<std::int64_t, std::size_t> index;
  // With `only` unset, $2 is NULL and the condition lets each of the user's dates through. The
  // cast is there for PostgreSQL, which needs a type for a parameter that is merely tested for
  // NULL.
  for (const auto& row :
       tx.exec(std::string(kAnniversaryColumns) +
                   "WHERE a.user_id = $1 AND a.trash_id IS NULL AND ($2::bigint IS NULL OR a.id = $2) "
                   "ORDER BY a.month, a.day, a.id",
               user_id, only)) {
    domain::Anniversary a;
    a.id = row.id(0);
    a.title = row.text(1);
    a.month = static_cast<int>(row.int64(2));
    a.day = static_cast<int>(row.int64(3));
    // A date without a year leaves the field unset instead of giving it a year 0.
    if (auto y = row.optional_int64(4)) a.year = static_cast<int>(*y);
    a.kind = static_cast<domain::AnniversaryKind>(row.int64(5));
    a.note = row.optional_text(6);
    a.sortOrder = row.real(7);
    a.lifeRoleId = row.optional_id(8);
    // Recorded before the push_back, when size() is still the position this date will take.
    index[row.int64(0)] = list.size();
    list.push_back(std::move(a));
  }
  // No live date matched, so there is nothing to attach reminders or years to.
  if (list.empty()) return list;
  for (const auto& row : tx.exec("SELECT ar.anniversary_id, ar.id, ar.lead_days, ar.text, ar.priority, ar.sort_order "
                                 "FROM anniversary_reminders ar JOIN anniversaries a ON a.id = ar.anniversary_id "
                                 "WHERE a.user_id = $1 AND a.trash_id IS NULL AND ($2::bigint IS NULL OR a.id = $2) "
                                 "ORDER BY ar.anniversary_id, ar.position, ar.id",
                                 user_id, only)) {
    auto it = index.find(row.int64(0));
    if (it == index.end()) continue;
    domain::ReminderTask r;
    r.id = row.id(1);
    r.leadDays = static_cast<int>(row.int64(2));
    r.text = row.text(3);
    r.priority = static_cast<int>(row.int64(4));
    r.sortOrder = row.real(5);
    list[it->second].tasks.push_back(std::move(r));
  }
  for (const auto& row : tx.exec("SELECT anniversary_id, year FROM anniversary_hidden_years "
                                 "WHERE user_id = $1 AND ($2::bigint IS NULL OR anniversary_id = $2) "
                                 "ORDER BY anniversary_id, year",
                                 user_id, only)) {
    // This query does not join the dates table, so it also returns years of dates in the trash.
    // Those are not in the index and have to be skipped.
    auto it = index.find(row.int64(0));
    if (it != index.end()) list[it->second].hiddenYears.push_back(static_cast<int>(row.int64(1)));
  }
  return list;
}

bool live_anniversary(Tx& tx, std::int64_t user_id, std::int64_t id) {
  return !tx.exec("SELECT 1 FROM anniversaries WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", id, user_id)
              .empty();
}

// An id carried by `r` is not used; the row gets a new one. `position` is the index in the list
// sent, and load_anniversaries sorts by it.
void insert_reminder(Tx& tx, std::int64_t user_id, std::int64_t anniversary_id, const domain::ReminderTask& r,
                     int position) {
  tx.exec(
      "INSERT INTO anniversary_reminders (user_id, anniversary_id, lead_days, text, priority, sort_order, "
      "position) VALUES ($1, $2, $3, $4, $5, $6, $7)",
      user_id, anniversary_id, r.leadDays, r.text, r.priority, r.sortOrder, position);
}

// Turns a role id that resolve_link would quietly drop into an error for the client. No role at
// all passes, and so does a role in the trash, because owns counts it.
Result<void> check_role(Tx& tx, std::int64_t user_id, const std::optional<std::string>& role) {
  if (role && !owns(tx, Linked::roles, user_id, *role)) {
    return std::unexpected(StoreError::invalid("lifeRoleId", "lifeRoleId names no role of yours."));
  }
  return {};
}

// Serves notes and dates from one Db. The creates and updates read their record back inside the
// same write, so the answer shows what was really stored: links that were dropped or point into
// the trash do not appear in it. Deleting moves a record to the trash and leaves its child rows in
// place.
class DbNoteRepository final : public NoteRepository {
 public:
  explicit DbNoteRepository(Db& db) : db_(db) {}

  Result<std::vector<Note>> list_notes(std::int64_t user_id) override {
    return db_.read([&](Tx& tx) -> Result<std::vector<Note>> {
      std::vector<Note> notes;
      // Two queries serve the whole list: the notes in display order, then the tag links, attached
      // through this map from note id to position.
      std::map<std::string, std::size_t> index;
      for (const auto& row : tx.exec(std::string(kNoteColumns) + "WHERE n.user_id = $1 AND n.trash_id IS NULL " +
                                         "ORDER BY " + dialect::notes_newest_first(tx.dialect()),
                                     user_id)) {
        index[row.text(0)] = notes.size();
        notes.push_back(read_note(row));
      }
      for (const auto& row : tx.exec(
               "SELECT nt.note_id, nt.tag_id FROM note_tags nt JOIN tags t ON t.id = nt.tag_id AND t.trash_id IS NULL "
               "WHERE nt.user_id = $1 ORDER BY nt.note_id, nt.position, nt.tag_id",
               user_id)) {
        // The link query does not check the note itself, so links of notes in the trash turn up
        // here and are passed over.
        auto it = index.find(row.text(0));
        if (it != index.end()) notes[it->second].tag_ids.push_back(row.id(1));
      }
      return notes;
    });
  }

  Result<NoteCreated> create_note(std::int64_t user_id, const std::string& id, const NoteWrite& note,
                                  const std::string& now) override {
    // A retried create finds its note without writing anything (the data version stays).
    auto before = db_.read([&](Tx& tx) { return existing_note(tx, user_id, id); });
    // This is where a create fails when its id belongs to a note in the trash.
    if (!before) return std::unexpected(before.error());
    // The false says that nothing was created. The stored note is returned unchanged, even if the
    // retry carries other text.
    if (*before) return NoteCreated{std::move(**before), false};
    return db_.write(user_id, [&](Tx& tx) -> Result<NoteCreated> {
      // The outer optional says whether the field was sent, the inner one whether it was null. For
      // a new note both cases mean no link, and with no stored link to protect, resolve_link gives
      // none.
      auto role = resolve_link(tx, Linked::roles, user_id, note.life_role_id.value_or(std::nullopt), std::nullopt);
      auto project = resolve_link(tx, Linked::projects, user_id, note.project_id.value_or(std::nullopt), std::nullopt);
      const auto inserted = tx.exec(
          "INSERT INTO notes (user_id, id, text, life_role_id, project_id, sort_order, created_at, updated_at) "
          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (user_id, id) DO NOTHING RETURNING id",
          user_id, id, note.text.value_or(""), role, project, note.sort_order.value_or(0.0), now, now);
      // The id was free at the read above, but that read is separate from this write, so another
      // request may have taken it in between. ON CONFLICT DO NOTHING then returns no row.
      if (inserted.empty()) {
        // Another request stored this id first (it has committed: the insert waited for it).
        auto there = existing_note(tx, user_id, id);
        if (!there) return std::unexpected(there.error());
        if (!*there) return std::unexpected(StoreError::internal("create_note: the conflicting note is gone"));
        return NoteCreated{std::move(**there), false};
      }
      // The links come after the insert because they point at the note. When the id was taken, the
      // method has already returned, so the other request's tags are not touched.
      if (note.tag_ids) write_note_tags(tx, user_id, id, *note.tag_ids);
      return NoteCreated{*find_live_note(tx, user_id, id), true};
    });
  }

  Result<Note> update_note(std::int64_t user_id, const std::string& id, const NoteWrite& note,
                           const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<Note> {
      auto stored = tx.exec(
          "SELECT life_role_id, project_id FROM notes WHERE user_id = $1 AND id = $2 "
          "AND trash_id IS NULL",
          user_id, id);
      // A note in the trash, one of another user and one that does not exist get the same answer.
      if (stored.empty()) return std::unexpected(StoreError::not_found());
      // Starts from the stored links, because the UPDATE below writes both columns each time. A
      // field that was not sent therefore writes back its old value, including a link to a trashed
      // record.
      std::optional<std::int64_t> role = stored[0].optional_int64(0);
      std::optional<std::int64_t> project = stored[0].optional_int64(1);
      if (note.life_role_id) role = resolve_link(tx, Linked::roles, user_id, *note.life_role_id, role);
      if (note.project_id) project = resolve_link(tx, Linked::projects, user_id, *note.project_id, project);
      // Text and sort order that were not sent are bound as NULL, and COALESCE keeps the stored
      // value. An empty text is not NULL, so it does replace the old one.
      tx.exec(
          "UPDATE notes SET text = COALESCE($1, text), life_role_id = $2, project_id = $3, "
          "sort_order = COALESCE($4, sort_order), updated_at = $5 WHERE user_id = $6 AND id = $7",
          note.text, role, project, note.sort_order, now, user_id, id);
      // A list that was not sent leaves the tags alone, while an empty list removes the links to
      // live tags.
      if (note.tag_ids) write_note_tags(tx, user_id, id, *note.tag_ids);
      return *find_live_note(tx, user_id, id);
    });
  }

  Result<void> delete_note(std::int64_t user_id, const std::string& id, const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      auto stored = tx.exec("SELECT text FROM notes WHERE user_id = $1 AND id = $2 AND trash_id IS NULL", user_id, id);
      if (stored.empty()) return std::unexpected(StoreError::not_found());
      // The trash row has to exist first, since the note stores its id. The note's text is passed
      // along as the source of the title shown for the item.
      auto trash_id = trash_row(tx, user_id, domain::TrashKind::Note, id, stored[0].text(0), now);
      tx.exec("UPDATE notes SET trash_id = $1 WHERE user_id = $2 AND id = $3", trash_id, user_id, id);
      return {};
    });
  }

  Result<std::vector<domain::Anniversary>> list_anniversaries(std::int64_t user_id) override {
    return db_.read([&](Tx& tx) -> Result<std::vector<domain::Anniversary>> {
      return load_anniversaries(tx, user_id, std::nullopt);
    });
  }

  Result<domain::Anniversary> create_anniversary(std::int64_t user_id, const domain::Anniversary& a,
                                                 const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<domain::Anniversary> {
      // Checked before anything is written, so an unknown role refuses the whole create.
      if (auto role = check_role(tx, user_id, a.lifeRoleId); !role) return std::unexpected(role.error());
      const std::int64_t id =
          (tx.exec("INSERT INTO anniversaries (user_id, title, month, day, year, kind, note, sort_order, life_role_id, "
                   "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) RETURNING id",
                   user_id, a.title, a.month, a.day, a.year, static_cast<int>(a.kind), a.note, a.sortOrder,
                   a.lifeRoleId ? domain::parseRecordId(*a.lifeRoleId) : std::nullopt, now, now)[0]
               .int64(0));
      for (std::size_t i = 0; i < a.tasks.size(); ++i)
        insert_reminder(tx, user_id, id, a.tasks[i], static_cast<int>(i));
      // The date was just inserted as live in this transaction, so the list holds exactly that one
      // and front() has an element.
      auto created = load_anniversaries(tx, user_id, id);
      return std::move(created.front());
    });
  }

  Result<domain::Anniversary> update_anniversary(std::int64_t user_id, std::int64_t id, const domain::Anniversary& a,
                                                 const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<domain::Anniversary> {
      auto stored = tx.exec(
          "SELECT life_role_id FROM anniversaries WHERE id = $1 AND user_id = $2 "
          "AND trash_id IS NULL",
          id, user_id);
      if (stored.empty()) return std::unexpected(StoreError::not_found());
      // The raw column, not the filtered subquery of kAnniversaryColumns: resolve_link needs to
      // see a link even when its role is in the trash.
      const std::optional<std::int64_t> stored_role = stored[0].optional_int64(0);
      if (auto role = check_role(tx, user_id, a.lifeRoleId); !role) return std::unexpected(role.error());
      // The check above has refused ids that are not the user's, so what is left is an owned role
      // or none. None clears a link to a live role and keeps one to a trashed role.
      auto role = resolve_link(tx, Linked::roles, user_id, a.lifeRoleId, stored_role);
      // Replaces the date as a whole, unlike update_note: a year or note missing from `a` is
      // cleared, not kept.
      tx.exec(
          "UPDATE anniversaries SET title = $1, month = $2, day = $3, year = $4, kind = $5, note = $6, "
          "sort_order = $7, life_role_id = $8, updated_at = $9 WHERE id = $10 AND user_id = $11",
          a.title, a.month, a.day, a.year, static_cast<int>(a.kind), a.note, a.sortOrder, role, now, id, user_id);

      std::vector<std::string> stored_ids;
      for (const auto& row :
           tx.exec("SELECT id FROM anniversary_reminders WHERE anniversary_id = $1 AND user_id = $2 ORDER BY id", id,
                   user_id)) {
        stored_ids.push_back(row.id(0));
      }
      // Compares the stored reminders with the list sent. `remove` holds ids, whereas `update` and
      // `insert` hold indexes into a.tasks, which is why the loops below treat them differently.
      auto changes = domain::diffReminders(stored_ids, a.tasks);
      for (const auto& gone : changes.remove) {
        tx.exec("DELETE FROM anniversary_reminders WHERE id = $1 AND anniversary_id = $2 AND user_id = $3",
                *domain::parseRecordId(gone), id, user_id);
      }
      // Reminders that stay keep their id and take their index as the new position. The update
      // list has to name only reminders that carry an id, since `r.id` is dereferenced here.
      for (std::size_t i : changes.update) {
        const auto& r = a.tasks[i];
        tx.exec(
            "UPDATE anniversary_reminders SET lead_days = $1, text = $2, priority = $3, sort_order = $4, "
            "position = $5 WHERE id = $6 AND anniversary_id = $7 AND user_id = $8",
            r.leadDays, r.text, r.priority, r.sortOrder, static_cast<int>(i), *domain::parseRecordId(*r.id), id,
            user_id);
      }
      // Uses the index in the full list, so kept and new reminders interleave as sent: an old one,
      // a new one and another old one get positions 0, 1 and 2.
      for (std::size_t i : changes.insert) insert_reminder(tx, user_id, id, a.tasks[i], static_cast<int>(i));
      auto updated = load_anniversaries(tx, user_id, id);
      return std::move(updated.front());
    });
  }

  Result<void> delete_anniversary(std::int64_t user_id, std::int64_t id, const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      auto stored =
          tx.exec("SELECT title FROM anniversaries WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", id, user_id);
      if (stored.empty()) return std::unexpected(StoreError::not_found());
      // The id is written as text because the trash table's record_id also has to hold the text
      // ids of notes. Reminders and hidden years are not touched, so they stay with the date while
      // it is in the trash.
      auto trash_id =
          trash_row(tx, user_id, domain::TrashKind::Anniversary, std::to_string(id), stored[0].text(0), now);
      tx.exec("UPDATE anniversaries SET trash_id = $1 WHERE id = $2 AND user_id = $3", trash_id, id, user_id);
      return {};
    });
  }

  Result<void> set_year_hidden(std::int64_t user_id, std::int64_t id, int year, bool hidden) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      // The statements below do not look at the anniversaries table, so this is the check that the
      // date belongs to the user and is not in the trash.
      if (!live_anniversary(tx, user_id, id)) return std::unexpected(StoreError::not_found());
      if (hidden) {
        // Hiding a year that is already hidden changes nothing and still succeeds; so does showing
        // one that was not hidden, where the DELETE matches no row.
        tx.exec(
            "INSERT INTO anniversary_hidden_years (user_id, anniversary_id, year) VALUES ($1, $2, $3) "
            "ON CONFLICT (anniversary_id, year) DO NOTHING",
            user_id, id, year);
      } else {
        tx.exec("DELETE FROM anniversary_hidden_years WHERE user_id = $1 AND anniversary_id = $2 AND year = $3",
                user_id, id, year);
      }
      return {};
    });
  }

 private:
  // Not owned: the Db has to outlive this repository.
  Db& db_;
};

}  // namespace

std::unique_ptr<NoteRepository> make_note_repository(Db& db) { return std::make_unique<DbNoteRepository>(db); }

}  // namespace orbela::store::sql
