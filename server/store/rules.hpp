// Planning rules that a store's queries must mirror, written once and named, for every store that implements the
// repositories (each builds its SQL from these, so a rule changes in one place). Each names the domain rule it
// follows. Arguments are column names and parameter markers chosen by the store, never outside input.
#pragma once

#include <string>
#include <string_view>

namespace orbela::store::rules {

// Tasks: `closed_on` is the column holding a task's closing day (domain::closedOn: the date part of closedAt, the
// user's own date).

// domain::isDone: closed on or before today.
inline std::string done(std::string_view closed_on, std::string_view today) {
  const std::string c(closed_on);
  return "(" + c + " IS NOT NULL AND " + c + " <= " + std::string(today) + ")";
}

// Not done by today, as its two halves (each can walk its own index range): never closed, or closing after today.
inline std::string never_closed(std::string_view closed_on) { return std::string(closed_on) + " IS NULL"; }
inline std::string closing_after(std::string_view closed_on, std::string_view today) {
  return std::string(closed_on) + " > " + std::string(today);
}

}  // namespace orbela::store::rules

namespace orbela::store::rules {

// Accounts: `data_version` is the column of the account's data version. Every write transaction that changes
// what any of the account's answers hold runs this statement before it commits (the account's id bound to
// `account`), so the version moves together with the data or not at all; validators of answers are built on it.
// Writes that change no answer (sessions, sign-in handshakes) leave it alone.
inline std::string advance_data_version(std::string_view account) {
  return "UPDATE accounts SET data_version = data_version + 1 WHERE id = " + std::string(account);
}

// The account's data version; no row when there is no such account.
inline std::string read_data_version(std::string_view account) {
  return "SELECT data_version FROM accounts WHERE id = " + std::string(account);
}

}  // namespace orbela::store::rules
