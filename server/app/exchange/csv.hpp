// A reader of comma-separated values (RFC 4180 as spreadsheets write it): quoted fields may hold commas, quotes
// written twice and line breaks; lines end with LF or CRLF; a leading byte-order mark is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orbela::app::csv {

using Record = std::vector<std::string>;

// Every record, blank lines left out. An unclosed quote takes the rest of the text as its field.
std::vector<Record> parse(std::string_view text);

}  // namespace orbela::app::csv
