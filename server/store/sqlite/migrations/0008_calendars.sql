-- Calendars: keys for calendar clients, and what the calendar collections told their clients.

-- A key reaches either the assistant endpoint or the calendars and feeds, never both; every key made before is
-- an assistant key.
ALTER TABLE api_keys ADD COLUMN scope TEXT NOT NULL DEFAULT 'assistant' CHECK (scope IN ('assistant', 'calendar'));

-- The last few states of each collection that a sync token names: the data version they were taken at and every
-- object's name and ETag ("name etag" lines). A token whose row is gone is no longer valid.
CREATE TABLE calendar_snapshots (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,  -- never reused: an old token never names a newer state
  user_id       INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  collection    TEXT NOT NULL CHECK (collection IN ('events', 'tasks')),
  data_version  INTEGER NOT NULL,
  entries       TEXT NOT NULL
);
CREATE INDEX calendar_snapshots_user ON calendar_snapshots(user_id, collection, id);

-- Objects that a client created under a name or UID of its own: the client's name and UID of the record that
-- the service names `record` ("b-12.ics").
CREATE TABLE calendar_names (
  user_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  collection  TEXT NOT NULL CHECK (collection IN ('events', 'tasks')),
  name        TEXT NOT NULL,
  record      TEXT NOT NULL,
  uid         TEXT,
  PRIMARY KEY (user_id, collection, name),
  UNIQUE (user_id, collection, record),
  UNIQUE (user_id, collection, uid)
);
