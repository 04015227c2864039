/*
 * Turns database values into C++ types and adapts parameters and SQL to the database in use.
 * Values may arrive as native numbers or as text, so the Row readers accept either and throw
 * DataError when a value cannot be read as asked. In the other direction, Tx::param encodes id
 * lists for each dialect, and numbered_for_sqlite rewrites placeholders.
 */
#include "store/sql/db.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace orbela::store::sql {

// The readers reach values through this check, so a wrong column number throws instead of reading
// past the row.
const Value& Row::at(int column) const {
  if (column < 0 || static_cast<std::size_t>(column) >= values_.size()) {
    throw DataError("column " + std::to_string(column) + " is not in the row");
  }
  return values_[static_cast<std::size_t>(column)];
}

bool Row::is_null(int column) const { return std::holds_alternative<std::monostate>(at(column)); }

std::int64_t Row::int64(int column) const {
  const Value& v = at(column);
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  // Drops the fraction: 2.9 reads as 2.
  if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (*s == "t") return 1;  // PostgreSQL's booleans
    if (*s == "f") return 0;
    std::int64_t out = 0;
    const char* end = s->data() + s->size();
    auto [ptr, ec] = std::from_chars(s->data(), end, out);
    // The whole text must be used up. "12ab" parses as 12 but stops before the end, so it throws,
    // as do an empty text and a number too large for 64 bits.
    if (ec == std::errc() && ptr == end) return out;
    throw DataError("column " + std::to_string(column) + " is not an integer");
  }
  throw DataError("column " + std::to_string(column) + " is NULL");
}

double Row::real(int column) const {
  const Value& v = at(column);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* s = std::get_if<std::string>(&v)) {
    double out = 0;
    const char* end = s->data() + s->size();
    auto [ptr, ec] = std::from_chars(s->data(), end, out);
    if (ec == std::errc() && ptr == end) return out;
    throw DataError("column " + std::to_string(column) + " is not a number");
  }
  throw DataError("column " + std::to_string(column) + " is NULL");
}

std::string Row::text(int column) const {
  const Value& v = at(column);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[32];
    // Writes the shortest form that reads back as the same double, so 2.5 becomes "2.5". That form
    // fits well within 32 characters.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, ptr);
  }
  return std::string();  // NULL reads as empty text
}

// Keeps NULL apart from an empty text, which text() cannot do.
std::optional<std::string> Row::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::optional<std::int64_t> Row::optional_int64(int column) const {
  // Must come first, because int64 throws on NULL.
  if (is_null(column)) return std::nullopt;
  return int64(column);
}

std::optional<double> Row::optional_real(int column) const {
  if (is_null(column)) return std::nullopt;
  return real(column);
}

std::optional<std::string> Row::optional_id(int column) const {
  if (is_null(column)) return std::nullopt;
  return id(column);
}

// Ids 3 and 8 become {3,8}, a PostgreSQL array literal, or [3,8], a JSON array for SQLite's
// json_each. An empty list gives {} or [], which matches no row.
Value Tx::param(const IdList& v) {
  const bool pg = dialect() == Dialect::postgres;
  std::string out(1, pg ? '{' : '[');
  for (std::size_t i = 0; i < v.ids.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(v.ids[i]);
  }
  out += pg ? '}' : ']';
  return out;
}

// Copies the text in one pass from left to right, changing only placeholders outside quotes. "id =
// $2::bigint" becomes "id = ?2", while a cast after a column, as in "a::text", stays.
std::string numbered_for_sqlite(std::string_view sql) {
  std::string out;
  out.reserve(sql.size());
  std::size_t i = 0;
  const auto n = sql.size();
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {  // a literal or quoted name, copied as it stands
      std::size_t j = i + 1;
      while (j < n && sql[j] != c) ++j;
      // Steps past the closing quote; min keeps an unclosed literal from running beyond the end. A
      // doubled quote needs no special case: 'it''s' is copied as two literals side by side.
      j = std::min(j + 1, n);
      out.append(sql.substr(i, j - i));
      i = j;
      continue;
    }
    // A $ with no digit after it is ordinary text and is copied.
    if (c == '$' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
      out += '?';
      ++i;
      while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) out += sql[i++];
      // PostgreSQL's parameter type: $2::bigint, $1::bigint[]
      if (i + 2 < n && sql[i] == ':' && sql[i + 1] == ':' &&
          (std::isalpha(static_cast<unsigned char>(sql[i + 2])) || sql[i + 2] == '_')) {
        i += 2;
        while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_')) ++i;
        // Array types carry a trailing [], which has to go with the type name or it would be left
        // behind the placeholder.
        if (i + 1 < n && sql[i] == '[' && sql[i + 1] == ']') i += 2;
      }
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace orbela::store::sql
