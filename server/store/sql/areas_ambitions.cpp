// Goals and dreams (ambitions) and week reviews of the AreaRepository.
#include "domain/trash.hpp"
#include "store/sql/areas.hpp"

namespace orbela::store::sql {

using namespace areas;

namespace {

// The role of an ambition reads as none while that role is in the trash.
std::vector<Ambition> load_ambitions(Tx& tx, std::int64_t user_id, std::optional<std::int64_t> only_id) {
  std::vector<Ambition> out;
  // One query serves both the full list and the single lookup. A null $2 switches the id filter
  // off, so nullopt yields all of the user's live ambitions, while 7 yields at most the one with
  // id 7. The trash test on the role sits in the ON clause: moved to WHERE, it would drop the
  // whole ambition whenever its role is in the trash.
  for (const auto& row :
       tx.exec("SELECT a.id, a.title, a.description, a.stage, a.deadline, a.outcome, a.obstacle, a.plan, lr.id, "
               "a.created_at, a.completed_at FROM ambitions a "
               "LEFT JOIN roles lr ON lr.id = a.life_role_id AND lr.trash_id IS NULL "
               "WHERE a.user_id = $1 AND a.trash_id IS NULL AND ($2::bigint IS NULL OR a.id = $2) ORDER BY a.id",
               user_id, only_id)) {
    Ambition a;
    a.id = row.id(0);
    a.title = row.text(1);
    a.description = row.optional_text(2);
    a.stage = static_cast<int>(row.int64(3));
    a.deadline = row.optional_text(4);
    a.outcome = row.optional_text(5);
    a.obstacle = row.optional_text(6);
    a.plan = row.optional_text(7);
    // Column 8 is lr.id from the join, not the stored a.life_role_id, so a link to a role in the
    // trash reads as none while the column keeps its value.
    a.life_role_id = row.optional_id(8);
    a.created_at = row.text(9);
    a.completed_at = row.optional_text(10);
    out.push_back(std::move(a));
  }
  return out;
}

// Gives nullopt both for no role and for text that does not parse. The writers call check_role_id
// first, so by the time this runs nullopt can only mean that no role was given, and it is stored
// as null.
std::optional<std::int64_t> role_key(const std::optional<std::string>& role) {
  return role ? parseRecordId(*role) : std::nullopt;
}

// Reads by position, so each SELECT passed here must list week_key, text and role_ratings in that
// order.
Review read_review(const Row& row) { return Review{row.text(0), row.text(1), row.text(2)}; }

}  // namespace

Result<std::vector<Ambition>> AreaRepository::list_ambitions(std::int64_t user_id) {
  // The work is a single statement. The reads that go through load_projects can issue several and
  // use db_.read instead.
  return db_.read_one(
      [&](Tx& tx) -> Result<std::vector<Ambition>> { return load_ambitions(tx, user_id, std::nullopt); });
}

Result<Ambition> AreaRepository::find_ambition(std::int64_t user_id, const std::string& id) {
  auto key = parseRecordId(id);
  // Text that is no record id cannot name a row, so it gets the same answer as a missing ambition,
  // before the database is asked.
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.read_one([&](Tx& tx) -> Result<Ambition> {
    auto found = load_ambitions(tx, user_id, *key);
    // Empty covers an unknown id, another user's ambition and one in the trash alike, because
    // load_ambitions filters on all three.
    if (found.empty()) return std::unexpected(StoreError::not_found());
    return std::move(found.front());
  });
}

Result<Ambition> AreaRepository::create_ambition(std::int64_t user_id, const domain::AmbitionFields& f,
                                                 const std::string& now) {
  return db_.write(user_id, [&](Tx& tx) -> Result<Ambition> {
    // Checked inside the write and before the insert, so a bad role id returns with no row added.
    if (auto role = check_role_id(tx, user_id, f.lifeRoleId, "lifeRoleId"); !role) {
      return std::unexpected(role.error());
    }
    // A new ambition has no stored state, so it counts as coming from kStageDream with no
    // completion time. Creating one directly at a later stage thus follows the same rule as moving
    // it there by an update.
    const auto completed =
        domain::ambitionCompletedAt(domain::kStageDream, std::nullopt, static_cast<int>(f.stage), now);
    const std::int64_t id =
        (tx.exec("INSERT INTO ambitions (user_id, title, description, stage, deadline, outcome, obstacle, plan, "
                 "life_role_id, created_at, completed_at, updated_at) "
                 "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) RETURNING id",
                 user_id, f.title, f.description, f.stage, f.deadline, f.outcome, f.obstacle, f.plan,
                 role_key(f.lifeRoleId), now, completed, now)[0]
             .int64(0));
    // Reading the row back gives the caller the same shape as the list, with the role link
    // resolved through the join. Calling front() without a test relies on the insert just made
    // with this id and user in the same transaction.
    auto created = load_ambitions(tx, user_id, id);
    return std::move(created.front());
  });
}

Result<Ambition> AreaRepository::update_ambition(std::int64_t user_id, const std::string& id,
                                                 const domain::AmbitionFields& f, const std::string& now) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.write(user_id, [&](Tx& tx) -> Result<Ambition> {
    // Fetches the old stage and completion time before the UPDATE overwrites them. It is also the
    // only test for the trash here, as the UPDATE below matches on id and user alone.
    auto stored = tx.exec(
        "SELECT stage, completed_at FROM ambitions WHERE id = $1 AND user_id = $2 "
        "AND trash_id IS NULL",
        *key, user_id);
    if (stored.empty()) return std::unexpected(StoreError::not_found());
    const int old_stage = static_cast<int>(stored[0].int64(0));
    const std::optional<std::string> old_completed = stored[0].optional_text(1);
    if (auto role = check_role_id(tx, user_id, f.lifeRoleId, "lifeRoleId"); !role) {
      return std::unexpected(role.error());
    }
    const auto completed = domain::ambitionCompletedAt(old_stage, old_completed, static_cast<int>(f.stage), now);
    // Writes the whole set of fields, so a missing lifeRoleId clears the stored link instead of
    // leaving it as it was.
    tx.exec(
        "UPDATE ambitions SET title = $1, description = $2, stage = $3, deadline = $4, outcome = $5, "
        "obstacle = $6, plan = $7, life_role_id = $8, completed_at = $9, updated_at = $10 "
        "WHERE id = $11 AND user_id = $12",
        f.title, f.description, f.stage, f.deadline, f.outcome, f.obstacle, f.plan, role_key(f.lifeRoleId), completed,
        now, *key, user_id);
    auto updated = load_ambitions(tx, user_id, *key);
    return std::move(updated.front());
  });
}

Result<void> AreaRepository::delete_ambition(std::int64_t user_id, const std::string& id, const std::string& now) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.write(user_id, [&](Tx& tx) -> Result<void> {
    // Supplies the title for the trash entry and stops a repeated delete: an ambition already in
    // the trash is not found, so it gets no second entry.
    auto stored =
        tx.exec("SELECT title FROM ambitions WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", *key, user_id);
    if (stored.empty()) return std::unexpected(StoreError::not_found());
    // The trash row comes first because its id is what marks the ambition. The ambition's own row
    // stays in the table, and the readers skip it through trash_id IS NULL.
    const auto trash_id = insert_trash(tx, user_id, "ambition", id,
                                       domain::trashTitle(domain::TrashKind::Ambition, stored[0].text(0)), now);
    tx.exec("UPDATE ambitions SET trash_id = $1 WHERE id = $2 AND user_id = $3", trash_id, *key, user_id);
    return {};
  });
}

Result<std::vector<Review>> AreaRepository::list_reviews(std::int64_t user_id) {
  return db_.read_one([&](Tx& tx) -> Result<std::vector<Review>> {
    std::vector<Review> out;
    for (const auto& row : tx.exec("SELECT week_key, text, role_ratings FROM reviews WHERE user_id = $1 "
                                   "ORDER BY week_key DESC",
                                   user_id)) {
      out.push_back(read_review(row));
    }
    return out;
  });
}

Result<std::optional<Review>> AreaRepository::find_review(std::int64_t user_id, const std::string& week_key) {
  return db_.read_one([&](Tx& tx) -> Result<std::optional<Review>> {
    auto rows = tx.exec("SELECT week_key, text, role_ratings FROM reviews WHERE user_id = $1 AND week_key = $2",
                        user_id, week_key);
    // A week without a review is a successful, empty answer and not a not_found error, unlike a
    // missing ambition.
    if (rows.empty()) return std::optional<Review>();
    return std::optional(read_review(rows[0]));
  });
}

Result<Review> AreaRepository::save_review(std::int64_t user_id, const Review& review, const std::string& now) {
  return db_.write(user_id, [&](Tx& tx) -> Result<Review> {
    // The first save of a week inserts a row, and a later save of the same week replaces its text,
    // ratings and update time. ON CONFLICT needs a unique index on (user_id, week_key) to work.
    tx.exec(
        "INSERT INTO reviews (user_id, week_key, text, role_ratings, updated_at) VALUES ($1, $2, $3, $4, $5) "
        "ON CONFLICT (user_id, week_key) DO UPDATE SET text = excluded.text, "
        "role_ratings = excluded.role_ratings, updated_at = excluded.updated_at",
        user_id, review.week_key, review.text, review.role_ratings, now);
    // Handed back as given, without a second read, since the three fields were just written from
    // it.
    return review;
  });
}

}  // namespace orbela::store::sql
