/*
 * Checks which texts parseRecordId takes as a key and that the output of recordIdText parses back
 * to the same key.
 */
#include "domain/record_id.hpp"

#include <gtest/gtest.h>

namespace orbela::domain {
namespace {

TEST(DomainRecordId, OnlyThePlainDecimalTextOfAPositiveKeyNamesARecord) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> key;
  };
  // Eighteen nines is the largest value accepted; 1000000000000000000 has 19 digits and is refused
  // by length, though int64_t could hold it.
  const Case cases[] = {
      {"1", 1},          {"42", 42},          {"999999999999999999", 999999999999999999},
      {"0", {}},         {"007", {}},         {"-1", {}},
      {"+1", {}},        {"", {}},            {"1x", {}},
      {" 1", {}},        {"1.0", {}},         {"1000000000000000000", {}},
      {"9223372036854775808", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseRecordId(c.text), c.key) << c.text;
  EXPECT_EQ(parseRecordId(recordIdText(123456)), 123456);
}

}  // namespace
}  // namespace orbela::domain
