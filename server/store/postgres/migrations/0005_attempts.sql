-- Failed sign-in and sign-up attempts, counted per kind of key (`scope`) and key in a fixed window, shared by
-- every node on this database (one node on SQLite keeps them in memory instead).
CREATE TABLE attempts (
  scope         TEXT COLLATE "C" NOT NULL,     -- "sign-in address", "sign-in client", "sign-up client"
  key           TEXT COLLATE "C" NOT NULL,     -- the username key or the client's address
  failures      BIGINT NOT NULL,
  window_start  BIGINT NOT NULL,               -- Unix seconds
  PRIMARY KEY (scope, key)
);
CREATE INDEX attempts_window ON attempts(scope, window_start);
