/*
 * Runs the CSV reader over a table of texts and compares the records it returns, covering line
 * ends, quoting, empty fields and an unclosed quote.
 */
#include "app/exchange/csv.hpp"

#include <gtest/gtest.h>

namespace orbela::app::csv {
namespace {

TEST(Csv, ReadsQuotedFieldsLineEndsAndTheByteOrderMark) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Record> records;
  };
  const Case cases[] = {
      {"plain", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"crlf and bom", "\xEF\xBB\xBFTYPE,CONTENT\r\ntask,Buy milk\r\n", {{"TYPE", "CONTENT"}, {"task", "Buy milk"}}},
      {"quotes", "\"a, b\",\"say \"\"hi\"\"\"\n", {{"a, b", "say \"hi\""}}},
      {"newline inside quotes", "x,\"line 1\r\nline 2\"\ny,z", {{"x", "line 1\r\nline 2"}, {"y", "z"}}},
      {"empty fields and blank lines", "a,,\n\n,b\n", {{"a", "", ""}, {"", "b"}}},
      {"quoted empty field", "\"\"\n", {{""}}},
      {"utf-8", "Купить молоко 🥛,x\n", {{"Купить молоко 🥛", "x"}}},
      {"unclosed quote", "a,\"open\nrest", {{"a", "open\nrest"}}},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing case, each by
  // its name.
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.records) << c.name;
}

}  // namespace
}  // namespace orbela::app::csv
