-- Planning data: roles, projects, tasks with their bindings and repeat rules, reviews, goals and dreams, tags,
-- notes, dates with their reminder tasks, the trash, the onboarding profile, assistant keys and feedback.
--
-- Conventions:
-- * Every table has a user_id owner column; every query is scoped by it.
-- * Records the service creates have INTEGER ids (creation order, sent to clients as strings); notes keep the
--   client's UUID, unique per user.
-- * Dates are date keys ("YYYY-MM-DD", the user's own calendar day), times are time keys ("HH:MM"),
--   moments are ISO 8601 texts.
-- * The trash: deleting a record inserts one `trash` row (the item the user sees) and sets `trash_id` on the
--   record and on everything that moves with it. Live records are those with trash_id IS NULL.
--   Restore: clear trash_id on every row holding that trash id, then delete the trash row.
--   Purge / empty: delete the trash row(s); ON DELETE CASCADE removes the records for good, and theirs in turn.
--   Bindings and repeat rules live and die with their task; links to a role or tag in the trash stay and are
--   left out of answers until it comes back or is purged.
-- * Names of live roles, projects and tags are unique per user by name_key (trimmed and case-folded).

CREATE TABLE trash (
  id          INTEGER PRIMARY KEY,
  user_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind        TEXT NOT NULL CHECK (kind IN ('task', 'note', 'project', 'role', 'tag', 'ambition', 'anniversary')),
  record_id   TEXT NOT NULL,                   -- the id of the deleted record, as clients know it
  title       TEXT NOT NULL DEFAULT '',
  deleted_at  TEXT NOT NULL
);
CREATE INDEX trash_user_newest ON trash(user_id, deleted_at DESC, id DESC);
CREATE UNIQUE INDEX trash_user_record ON trash(user_id, kind, record_id);

CREATE TABLE roles (
  id           INTEGER PRIMARY KEY,            -- creation order: roles are listed by id
  user_id      INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name         TEXT NOT NULL,
  name_key     TEXT NOT NULL,
  icon_name    TEXT NOT NULL DEFAULT 'star',
  color        TEXT NOT NULL DEFAULT '#cbd5e1',
  description  TEXT,
  created_on   TEXT NOT NULL,                  -- the user's date of creation (roles active in a week)
  created_at   TEXT NOT NULL,
  updated_at   TEXT NOT NULL,
  trash_id     INTEGER REFERENCES trash(id) ON DELETE CASCADE
);
CREATE UNIQUE INDEX roles_live_name ON roles(user_id, name_key) WHERE trash_id IS NULL;
CREATE INDEX roles_user ON roles(user_id, created_on);
CREATE INDEX roles_trash ON roles(trash_id) WHERE trash_id IS NOT NULL;

CREATE TABLE projects (
  id            INTEGER PRIMARY KEY,
  user_id       INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name          TEXT NOT NULL,
  name_key      TEXT NOT NULL,
  description   TEXT,
  is_paused     INTEGER NOT NULL DEFAULT 0 CHECK (is_paused IN (0, 1)),
  started_at    TEXT NOT NULL,                 -- date key
  completed_at  TEXT,                          -- date key
  sort_order    REAL NOT NULL DEFAULT 0,       -- new projects: one more than the largest
  created_at    TEXT NOT NULL,
  updated_at    TEXT NOT NULL,
  trash_id      INTEGER REFERENCES trash(id) ON DELETE CASCADE
);
CREATE UNIQUE INDEX projects_live_name ON projects(user_id, name_key) WHERE trash_id IS NULL;
CREATE INDEX projects_user_order ON projects(user_id, sort_order);
CREATE INDEX projects_trash ON projects(trash_id) WHERE trash_id IS NOT NULL;

-- A project's roles, in order (roleIds).
CREATE TABLE project_roles (
  user_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  project_id  INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  role_id     INTEGER NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
  position    INTEGER NOT NULL,
  PRIMARY KEY (project_id, role_id)
) WITHOUT ROWID;
CREATE INDEX project_roles_role ON project_roles(role_id);

CREATE TABLE tags (
  id          INTEGER PRIMARY KEY,
  user_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name        TEXT NOT NULL,
  name_key    TEXT NOT NULL,
  kind        INTEGER NOT NULL DEFAULT 0 CHECK (kind IN (0, 1, 2)),  -- 0 other, 1 person, 2 place
  created_at  TEXT NOT NULL,
  updated_at  TEXT NOT NULL,
  trash_id    INTEGER REFERENCES trash(id) ON DELETE CASCADE
);
CREATE UNIQUE INDEX tags_live_name ON tags(user_id, name_key) WHERE trash_id IS NULL;
CREATE INDEX tags_trash ON tags(trash_id) WHERE trash_id IS NOT NULL;

CREATE TABLE tasks (
  id            INTEGER PRIMARY KEY,           -- creation order: lists give tasks by id
  user_id       INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  text          TEXT NOT NULL,
  description   TEXT,
  created_at    TEXT NOT NULL,                 -- timestamp, or the date key the user set
  start_at      TEXT NOT NULL,                 -- date key or timestamp; '0001-01-01' means unset
  closed_at     TEXT,
  deadline_at   TEXT,
  flags         INTEGER NOT NULL DEFAULT 0,    -- unknown bits are kept
  priority      INTEGER NOT NULL DEFAULT 0 CHECK (priority IN (0, 2, 4)),
  target_count  INTEGER NOT NULL DEFAULT 1,
  life_role_id  INTEGER REFERENCES roles(id) ON DELETE SET NULL,
  project_id    INTEGER REFERENCES projects(id) ON DELETE SET NULL,
  updated_at    TEXT NOT NULL,
  trash_id      INTEGER REFERENCES trash(id) ON DELETE CASCADE,
  -- The user's dates of creation and closing, for the week and closed lists.
  created_on    TEXT GENERATED ALWAYS AS (substr(created_at, 1, 10)) VIRTUAL,
  closed_on     TEXT GENERATED ALWAYS AS (substr(closed_at, 1, 10)) VIRTUAL
);
CREATE INDEX tasks_user_created ON tasks(user_id, created_on) WHERE trash_id IS NULL;
CREATE INDEX tasks_user_closed ON tasks(user_id, closed_on) WHERE trash_id IS NULL;
CREATE INDEX tasks_user_trackers ON tasks(user_id, closed_on) WHERE trash_id IS NULL AND (flags & 1) = 1;
CREATE INDEX tasks_project ON tasks(project_id) WHERE project_id IS NOT NULL;
CREATE INDEX tasks_life_role ON tasks(life_role_id) WHERE life_role_id IS NOT NULL;
CREATE INDEX tasks_trash ON tasks(trash_id) WHERE trash_id IS NOT NULL;

-- A task's roles, in order (roleIds).
CREATE TABLE task_roles (
  user_id   INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  task_id   INTEGER NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
  role_id   INTEGER NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
  position  INTEGER NOT NULL,
  PRIMARY KEY (task_id, role_id)
) WITHOUT ROWID;
CREATE INDEX task_roles_role ON task_roles(role_id, task_id);

CREATE TABLE task_tags (
  user_id  INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  task_id  INTEGER NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
  tag_id   INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  position INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (task_id, tag_id)
) WITHOUT ROWID;
CREATE INDEX task_tags_tag ON task_tags(tag_id, task_id);

-- Repeat rules. A rule fires from starts_on (its creation date) up to and including until_date.
CREATE TABLE repeats (
  id                INTEGER PRIMARY KEY,
  user_id           INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  task_id           INTEGER NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
  kind              INTEGER NOT NULL CHECK (kind IN (0, 1)),         -- 0 weekly, 1 monthly
  days              INTEGER NOT NULL DEFAULT 0 CHECK (days BETWEEN 0 AND 127),
  day_of_month      INTEGER CHECK (day_of_month BETWEEN 1 AND 31),
  time_of_day       TEXT,
  duration_minutes  INTEGER NOT NULL DEFAULT 0,
  reminder_minutes  INTEGER,
  until_date        TEXT,
  show_missed       INTEGER NOT NULL DEFAULT 0,
  show_in_plan      INTEGER NOT NULL DEFAULT 1,
  starts_on         TEXT NOT NULL,
  created_at        TEXT NOT NULL,
  updated_at        TEXT NOT NULL
);
CREATE INDEX repeats_task ON repeats(task_id);
CREATE INDEX repeats_user_window ON repeats(user_id, starts_on, until_date);

-- Calendar bindings. One with repeat_id and occurrence_date stands for that occurrence of the rule: visible,
-- it replaces it (materialised); hidden, it only suppresses it and is never listed. An occurrence has at most
-- one such binding. Removing a materialised binding makes it hidden, so the occurrence does not come back.
CREATE TABLE bindings (
  id                INTEGER PRIMARY KEY,
  user_id           INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  task_id           INTEGER NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
  date              TEXT NOT NULL,
  time              TEXT,                      -- NULL: all day
  duration_minutes  INTEGER NOT NULL DEFAULT 0,
  reminder_minutes  INTEGER,
  completed         INTEGER NOT NULL DEFAULT 0 CHECK (completed IN (0, 1)),
  repeat_id         INTEGER REFERENCES repeats(id) ON DELETE SET NULL,
  occurrence_date   TEXT,
  hidden            INTEGER NOT NULL DEFAULT 0 CHECK (hidden IN (0, 1)),
  created_at        TEXT NOT NULL,
  updated_at        TEXT NOT NULL,
  CHECK (hidden = 0 OR (repeat_id IS NOT NULL AND occurrence_date IS NOT NULL))
);
CREATE INDEX bindings_user_date ON bindings(user_id, date, task_id);
CREATE INDEX bindings_task ON bindings(task_id, date);
CREATE UNIQUE INDEX bindings_occurrence ON bindings(repeat_id, occurrence_date) WHERE repeat_id IS NOT NULL;
CREATE INDEX bindings_user_occurrence ON bindings(user_id, occurrence_date) WHERE occurrence_date IS NOT NULL;

-- A deleted rule leaves its materialised bindings as plain ones (repeat_id set to NULL by the foreign key);
-- its hidden markers have nothing left to hide.
CREATE TRIGGER repeats_drop_hidden_markers BEFORE DELETE ON repeats
BEGIN
  DELETE FROM bindings WHERE repeat_id = OLD.id AND hidden = 1;
END;

-- Weekly reviews: one per user and week, created on first save.
CREATE TABLE reviews (
  user_id       INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  week_key      TEXT NOT NULL,                 -- date key of the week's Monday
  text          TEXT NOT NULL DEFAULT '',
  role_ratings  TEXT NOT NULL DEFAULT '[]',    -- JSON, kept as sent
  updated_at    TEXT NOT NULL,
  PRIMARY KEY (user_id, week_key)
) WITHOUT ROWID;

-- Goals and dreams.
CREATE TABLE ambitions (
  id            INTEGER PRIMARY KEY,
  user_id       INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  title         TEXT NOT NULL DEFAULT '',
  description   TEXT,
  stage         INTEGER NOT NULL DEFAULT 0 CHECK (stage BETWEEN 0 AND 3),  -- dream, active, completed, released
  deadline      TEXT,
  outcome       TEXT,
  obstacle      TEXT,
  plan          TEXT,
  life_role_id  INTEGER REFERENCES roles(id) ON DELETE SET NULL,
  created_at    TEXT NOT NULL,
  completed_at  TEXT,                          -- set on completed or released, cleared on reopening
  updated_at    TEXT NOT NULL,
  trash_id      INTEGER REFERENCES trash(id) ON DELETE CASCADE
);
CREATE INDEX ambitions_user ON ambitions(user_id, created_at) WHERE trash_id IS NULL;
CREATE INDEX ambitions_life_role ON ambitions(life_role_id) WHERE life_role_id IS NOT NULL;
CREATE INDEX ambitions_trash ON ambitions(trash_id) WHERE trash_id IS NOT NULL;

-- Notes carry the client's UUID (lower case): a create repeating an id the user already has returns the
-- stored note (INSERT ... ON CONFLICT DO NOTHING, then read it), so a retried write never duplicates.
CREATE TABLE notes (
  user_id       INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  id            TEXT NOT NULL,
  text          TEXT NOT NULL DEFAULT '',
  life_role_id  INTEGER REFERENCES roles(id) ON DELETE SET NULL,
  project_id    INTEGER REFERENCES projects(id) ON DELETE SET NULL,
  sort_order    REAL NOT NULL DEFAULT 0,
  created_at    TEXT NOT NULL,
  updated_at    TEXT NOT NULL,
  trash_id      INTEGER REFERENCES trash(id) ON DELETE CASCADE,
  PRIMARY KEY (user_id, id)
);
CREATE INDEX notes_user_newest ON notes(user_id, created_at DESC) WHERE trash_id IS NULL;
CREATE INDEX notes_project ON notes(project_id) WHERE project_id IS NOT NULL;
CREATE INDEX notes_life_role ON notes(life_role_id) WHERE life_role_id IS NOT NULL;
CREATE INDEX notes_trash ON notes(trash_id) WHERE trash_id IS NOT NULL;

CREATE TABLE note_tags (
  user_id   INTEGER NOT NULL,
  note_id   TEXT NOT NULL,
  tag_id    INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  position  INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, note_id, tag_id),
  FOREIGN KEY (user_id, note_id) REFERENCES notes(user_id, id) ON DELETE CASCADE
) WITHOUT ROWID;
CREATE INDEX note_tags_tag ON note_tags(tag_id);

-- Yearly dates, their reminder tasks and hidden years.
CREATE TABLE anniversaries (
  id            INTEGER PRIMARY KEY,
  user_id       INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  title         TEXT NOT NULL,
  month         INTEGER NOT NULL CHECK (month BETWEEN 1 AND 12),
  day           INTEGER NOT NULL CHECK (day BETWEEN 1 AND 31),
  year          INTEGER,
  kind          INTEGER NOT NULL DEFAULT 0 CHECK (kind IN (0, 1, 2)),  -- birthday, anniversary, memorial
  note          TEXT,
  sort_order    REAL NOT NULL DEFAULT 0,
  life_role_id  INTEGER REFERENCES roles(id) ON DELETE SET NULL,
  created_at    TEXT NOT NULL,
  updated_at    TEXT NOT NULL,
  trash_id      INTEGER REFERENCES trash(id) ON DELETE CASCADE
);
CREATE INDEX anniversaries_user ON anniversaries(user_id, month, day) WHERE trash_id IS NULL;
CREATE INDEX anniversaries_life_role ON anniversaries(life_role_id) WHERE life_role_id IS NOT NULL;
CREATE INDEX anniversaries_trash ON anniversaries(trash_id) WHERE trash_id IS NOT NULL;

CREATE TABLE anniversary_reminders (
  id              INTEGER PRIMARY KEY,
  user_id         INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  anniversary_id  INTEGER NOT NULL REFERENCES anniversaries(id) ON DELETE CASCADE,
  lead_days       INTEGER NOT NULL CHECK (lead_days BETWEEN 0 AND 365),
  text            TEXT NOT NULL DEFAULT '',
  priority        INTEGER NOT NULL DEFAULT 0 CHECK (priority IN (0, 2, 4)),
  sort_order      REAL NOT NULL DEFAULT 0,
  position        INTEGER NOT NULL
);
CREATE INDEX anniversary_reminders_date ON anniversary_reminders(anniversary_id, position);

CREATE TABLE anniversary_hidden_years (
  user_id         INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  anniversary_id  INTEGER NOT NULL REFERENCES anniversaries(id) ON DELETE CASCADE,
  year            INTEGER NOT NULL,
  PRIMARY KEY (anniversary_id, year)
) WITHOUT ROWID;

-- One row per reminder and occurrence year whose task was created: the primary key makes "exactly once"
-- hold under repeated and concurrent requests (INSERT OR IGNORE, and create the task only when a row went in,
-- in the same transaction). The row outlives the task, so deleting that task never brings a second one.
CREATE TABLE reminder_runs (
  user_id      INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  reminder_id  INTEGER NOT NULL REFERENCES anniversary_reminders(id) ON DELETE CASCADE,
  year         INTEGER NOT NULL,
  task_id      INTEGER REFERENCES tasks(id) ON DELETE SET NULL,
  created_at   TEXT NOT NULL,
  PRIMARY KEY (reminder_id, year)
) WITHOUT ROWID;
CREATE INDEX reminder_runs_task ON reminder_runs(task_id) WHERE task_id IS NOT NULL;

-- What the onboarding request tells about the user.
CREATE TABLE profiles (
  user_id     INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  gender      INTEGER NOT NULL DEFAULT 0 CHECK (gender IN (0, 1, 2)),  -- unspecified, female, male
  birth_year  INTEGER,
  locale      TEXT NOT NULL DEFAULT 'en',
  updated_at  TEXT NOT NULL
);

-- Assistant keys: only a hash of the key and its first characters are kept.
CREATE TABLE api_keys (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,  -- never reused: a stale id cannot revoke a newer key
  user_id       INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name          TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 80),
  prefix        TEXT NOT NULL,
  key_hash      TEXT NOT NULL UNIQUE,
  created_at    TEXT NOT NULL,
  last_used_at  TEXT
);
CREATE INDEX api_keys_user ON api_keys(user_id, id);

CREATE TABLE feedback (
  id          INTEGER PRIMARY KEY,
  user_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  message     TEXT NOT NULL CHECK (length(message) BETWEEN 1 AND 2000),
  created_at  TEXT NOT NULL
);
CREATE INDEX feedback_user ON feedback(user_id, created_at);
