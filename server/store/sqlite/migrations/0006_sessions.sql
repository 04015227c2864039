-- Signed-in devices and keys that expire.

-- One row per refresh-token chain: when it started, when it was last renewed, and the user agent that started or
-- last renewed it.
CREATE TABLE refresh_chains (
  id           INTEGER PRIMARY KEY AUTOINCREMENT,
  chain_id     TEXT NOT NULL UNIQUE,
  user_id      INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at   INTEGER NOT NULL,               -- Unix seconds
  renewed_at   INTEGER NOT NULL,
  user_agent   TEXT
);
CREATE INDEX refresh_chains_user ON refresh_chains(user_id, id);

INSERT INTO refresh_chains (chain_id, user_id, created_at, renewed_at)
  SELECT chain_id, user_id, MIN(created_at), MAX(created_at) FROM refresh_tokens GROUP BY chain_id, user_id;

-- An assistant key may carry a moment after which it is refused (NULL: never).
ALTER TABLE api_keys ADD COLUMN expires_at TEXT;
