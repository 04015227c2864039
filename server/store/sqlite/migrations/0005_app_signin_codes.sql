-- A desktop sign-in is redeemed with the verifier and a one-time code that the browser page hands to the
-- desktop window; only the code's SHA-256 is kept. Sign-ins waiting without a code can no longer be redeemed.
DELETE FROM app_signins;
ALTER TABLE app_signins ADD COLUMN code_hash TEXT NOT NULL DEFAULT '';
ALTER TABLE app_signins ADD COLUMN wrong_codes INTEGER NOT NULL DEFAULT 0;  -- wrong codes presented so far
