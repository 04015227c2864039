// Goals and dreams (ambitions) and week reviews of the SQLite AreaRepository.
#include "domain/trash.hpp"
#include "store/clock.hpp"
#include "store/sqlite/sqlite_areas_impl.hpp"
#include "store/sqlite/sqlite_store.hpp"

namespace orbela::store::areas_sqlite {

namespace {

// The role of an ambition reads as none while that role is in the trash.
std::vector<Ambition> load_ambitions(Connection& conn, std::int64_t user_id, std::optional<std::int64_t> only_id) {
  // With no id given the first test on the bound value is true and every live ambition of the user
  // matches; with 7 bound the condition narrows to a.id = 7.
  auto st = conn.prepare(
      "SELECT a.id, a.title, a.description, a.stage, a.deadline, a.outcome, a.obstacle, a.plan, lr.id, "
      "a.created_at, a.completed_at FROM ambitions a "
      "LEFT JOIN roles lr ON lr.id = a.life_role_id AND lr.trash_id IS NULL "
      "WHERE a.user_id = ? AND a.trash_id IS NULL AND (? IS NULL OR a.id = ?) ORDER BY a.id");
  // The same optional id is bound twice, once for the null test and once for the comparison. An
  // empty optional has to reach SQLite as NULL for the list case to work.
  st.bind_all(user_id, only_id, only_id);
  std::vector<Ambition> out;
  while (st.step()) {
    Ambition a;
    a.id = std::to_string(st.int64(0));
    a.title = st.text(1);
    a.description = st.optional_text(2);
    a.stage = static_cast<int>(st.int64(3));
    a.deadline = st.optional_text(4);
    a.outcome = st.optional_text(5);
    a.obstacle = st.optional_text(6);
    a.plan = st.optional_text(7);
    // This reads lr.id from the join rather than the stored column, so a null here covers both an
    // ambition without a role and one whose role is in the trash.
    if (!st.is_null(8)) a.life_role_id = std::to_string(st.int64(8));
    a.created_at = st.text(9);
    a.completed_at = st.optional_text(10);
    out.push_back(std::move(a));
  }
  return out;
}

// Gives no value both for an absent role and for text that doesn't parse. The callers run
// check_role_id first and return its error, so that the two cases are not mixed up here.
std::optional<std::int64_t> role_key(const std::optional<std::string>& role) {
  return role ? parseRecordId(*role) : std::nullopt;
}

}  // namespace

Result<std::vector<Ambition>> SqliteAreaRepository::list_ambitions(std::int64_t user_id) {
  return guarded([&]() -> Result<std::vector<Ambition>> {
    // One SELECT sees one state of the database by itself, so no transaction is opened.
    return load_ambitions(db_.connection(), user_id, std::nullopt);
  });
}

Result<Ambition> SqliteAreaRepository::find_ambition(std::int64_t user_id, const std::string& id) {
  return guarded([&]() -> Result<Ambition> {
    auto key = parseRecordId(id);
    // An id that doesn't parse gets the same answer as an id with no row, so callers have one case
    // to handle.
    if (!key) return std::unexpected(StoreError::not_found());
    auto found = load_ambitions(db_.connection(), user_id, *key);
    // The query filters by user and by trash, so another user's ambition or a trashed one also
    // ends up here.
    if (found.empty()) return std::unexpected(StoreError::not_found());
    return std::move(found.front());
  });
}

Result<Ambition> SqliteAreaRepository::create_ambition(std::int64_t user_id,
                                                                const domain::AmbitionFields& f) {
  return guarded([&]() -> Result<Ambition> {
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    // The check runs inside the transaction that writes, so the role can't change between the
    // check and the INSERT. On an error the function leaves before commit is reached.
    if (auto role = check_role_id(conn, user_id, f.lifeRoleId, "lifeRoleId"); !role) {
      return std::unexpected(role.error());
    }
    // Taken once, so created_at, updated_at and the time handed to ambitionCompletedAt are the
    // same for the new row.
    const std::string now = domain::utcTimestamp(now_seconds());
    // A new ambition is treated as one that moves from kStageDream, with no earlier completion, to
    // the requested stage. Creating and updating therefore share one function for completed_at.
    const auto completed =
        domain::ambitionCompletedAt(domain::kStageDream, std::nullopt, static_cast<int>(f.stage), now);
    conn.prepare(
            "INSERT INTO ambitions (user_id, title, description, stage, deadline, outcome, obstacle, plan, "
            "life_role_id, created_at, completed_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(user_id, f.title, f.description, f.stage, f.deadline, f.outcome, f.obstacle, f.plan,
                  role_key(f.lifeRoleId), now, completed, now)
        .run();
    // Reads the row back on the same connection, which sees its own uncommitted INSERT. The result
    // then has the role filter applied, just as a later find_ambition would. The id must be taken
    // before another insert on this connection replaces it.
    auto created = load_ambitions(conn, user_id, conn.last_insert_id());
    tx.commit();
    // There is no check for an empty result: the code counts on the new row matching the filter of
    // load_ambitions, which means the same user and a null trash_id.
    return std::move(created.front());
  });
}

Result<Ambition> SqliteAreaRepository::update_ambition(std::int64_t user_id, const std::string& id,
                                                                const domain::AmbitionFields& f) {
  return guarded([&]() -> Result<Ambition> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    int old_stage = 0;
    std::optional<std::string> old_completed;
    {
      // The old stage and completion time must be read before the UPDATE overwrites them, because
      // the new completed_at is worked out from both. The enclosing block ends this statement
      // before the writes begin.
      auto st = conn.prepare(
          "SELECT stage, completed_at FROM ambitions WHERE id = ? AND user_id = ? AND trash_id IS NULL");
      st.bind_all(*key, user_id);
      if (!st.step()) return std::unexpected(StoreError::not_found());
      old_stage = static_cast<int>(st.int64(0));
      old_completed = st.optional_text(1);
    }
    if (auto role = check_role_id(conn, user_id, f.lifeRoleId, "lifeRoleId"); !role) {
      return std::unexpected(role.error());
    }
    const std::string now = domain::utcTimestamp(now_seconds());
    // Passing the stored stage and time along with the new stage lets the function tell a change
    // of stage from a plain edit.
    const auto completed = domain::ambitionCompletedAt(old_stage, old_completed, static_cast<int>(f.stage), now);
    // created_at is not in the list, so an edit leaves it alone. The trash condition isn't
    // repeated in the WHERE, since the SELECT above tested it in this same transaction.
    conn.prepare(
            "UPDATE ambitions SET title = ?, description = ?, stage = ?, deadline = ?, outcome = ?, obstacle = ?, "
            "plan = ?, life_role_id = ?, completed_at = ?, updated_at = ? WHERE id = ? AND user_id = ?")
        .bind_all(f.title, f.description, f.stage, f.deadline, f.outcome, f.obstacle, f.plan, role_key(f.lifeRoleId),
                  completed, now, *key, user_id)
        .run();
    auto updated = load_ambitions(conn, user_id, *key);
    tx.commit();
    return std::move(updated.front());
  });
}

Result<void> SqliteAreaRepository::delete_ambition(std::int64_t user_id, const std::string& id) {
  return guarded([&]() -> Result<void> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    std::string title;
    {
      auto st = conn.prepare("SELECT title FROM ambitions WHERE id = ? AND user_id = ? AND trash_id IS NULL");
      st.bind_all(*key, user_id);
      if (!st.step()) return std::unexpected(StoreError::not_found());
      title = st.text(0);
    }
    // The trash entry has to exist first, because its id is what marks the ambition in the next
    // statement. The title was read beforehand to name the entry.
    const auto trash_id =
        insert_trash(conn, user_id, "ambition", id, domain::trashTitle(domain::TrashKind::Ambition, title));
    // The row and its fields stay, including life_role_id. A non-null trash_id is what hides it
    // from load_ambitions and makes a second delete answer not found.
    conn.prepare("UPDATE ambitions SET trash_id = ? WHERE id = ? AND user_id = ?")
        .bind_all(trash_id, *key, user_id)
        .run();
    tx.commit();
    return {};
  });
}

Result<std::vector<Review>> SqliteAreaRepository::list_reviews(std::int64_t user_id) {
  return guarded([&]() -> Result<std::vector<Review>> {
    // Sorted by week and not by updated_at, so editing an old review doesn't move it to the top.
    auto st = db_.connection().prepare(
        "SELECT week_key, text, role_ratings FROM reviews WHERE user_id = ? ORDER BY week_key DESC");
    st.bind(1, user_id);
    std::vector<Review> out;
    while (st.step()) out.push_back(Review{st.text(0), st.text(1), st.text(2)});
    return out;
  });
}

Result<std::optional<Review>> SqliteAreaRepository::find_review(std::int64_t user_id, const std::string& week_key) {
  return guarded([&]() -> Result<std::optional<Review>> {
    auto st = db_.connection().prepare(
        "SELECT week_key, text, role_ratings FROM reviews WHERE user_id = ? AND week_key = ?");
    st.bind_all(user_id, week_key);
    // A week without a review is a success holding an empty optional, unlike a missing ambition,
    // which is an error.
    if (!st.step()) return std::optional<Review>();
    return std::optional(Review{st.text(0), st.text(1), st.text(2)});
  });
}

Result<Review> SqliteAreaRepository::save_review(std::int64_t user_id, const Review& review) {
  return guarded([&]() -> Result<Review> {
    Transaction tx(db_, user_id);
    // One review per user and week: the first save inserts, and a later save for the same week
    // replaces the text, the ratings and updated_at. ON CONFLICT needs a unique index or primary
    // key on exactly (user_id, week_key). Here excluded means the row that could not be inserted.
    tx.prepare(
          "INSERT INTO reviews (user_id, week_key, text, role_ratings, updated_at) VALUES (?, ?, ?, ?, ?) "
          "ON CONFLICT (user_id, week_key) DO UPDATE SET text = excluded.text, role_ratings = excluded.role_ratings, "
          "updated_at = excluded.updated_at")
        .bind_all(user_id, review.week_key, review.text, review.role_ratings, domain::utcTimestamp(now_seconds()))
        .run();
    tx.commit();
    // The columns that the review queries select were all bound from this argument, so it is
    // returned without a second read.
    return review;
  });
}

}  // namespace orbela::store::areas_sqlite
