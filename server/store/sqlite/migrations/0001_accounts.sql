-- Accounts, refresh-token chains and pending desktop sign-ins.

CREATE TABLE accounts (
  id            INTEGER PRIMARY KEY,
  username      TEXT NOT NULL,                 -- as the user typed it, trimmed
  username_key  TEXT NOT NULL UNIQUE,          -- trimmed and lower-cased: the comparison key
  password_hash TEXT,                          -- argon2id string; NULL for accounts that only use Google
  google_sub    TEXT UNIQUE,                   -- the Google subject once the account has signed in with Google
  created_at    TEXT NOT NULL,
  onboarded_at  TEXT                           -- NULL until onboarding is finished
);

-- Refresh tokens are kept only as SHA-256 hashes. Every rotation adds a row to the same chain and marks the
-- presented one as rotated; presenting a rotated token again revokes the whole chain.
CREATE TABLE refresh_tokens (
  id          INTEGER PRIMARY KEY,
  user_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  chain_id    TEXT NOT NULL,
  token_hash  TEXT NOT NULL UNIQUE,
  created_at  INTEGER NOT NULL,                -- Unix seconds
  expires_at  INTEGER NOT NULL,
  rotated_at  INTEGER,
  revoked_at  INTEGER
);
CREATE INDEX refresh_tokens_chain ON refresh_tokens(chain_id);
CREATE INDEX refresh_tokens_user ON refresh_tokens(user_id);

-- Desktop sign-in: the browser half records the signed-in account under the challenge; the desktop half
-- redeems it once with the verifier.
CREATE TABLE app_signins (
  challenge    TEXT PRIMARY KEY,
  user_id      INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at   INTEGER NOT NULL,
  expires_at   INTEGER NOT NULL,
  redeemed_at  INTEGER
);
CREATE INDEX app_signins_expiry ON app_signins(expires_at);
