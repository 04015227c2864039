/*
 * Guards the hand-written list writer by comparing it with the serialised value tree, byte for
 * byte. One task fills the optional fields and another leaves them empty, so both branches of the
 * null handling run. When a task field is added, fill it in here too, or a difference between the
 * two writers can go unnoticed.
 */
#include "api/list_writer.hpp"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "api/records_json.hpp"

namespace orbela::api {
namespace {

domain::Date day(int y, int m, int d) { return *domain::Date::fromCivil(y, m, d); }

// The writer gives the very bytes of the value tree serialised: every field, null and empty shape, and every
// character that JSON escapes, in texts that come from users.
TEST(ListWriter, WritesTheSameBytesAsTheJsonValuesOfTheTasks) {
  domain::Task full;
  full.id = "42";
  // The zero byte is added as a char because a string literal converted to std::string ends at its
  // first zero. Slash, 0x7f and the multi-byte characters must come through unescaped.
  full.text = std::string("quote \" backslash \\ slash / tab \t newline \n bell \x07 nul ") + '\0' + " del \x7f é ✓ 😀";
  full.description = "line\r\nfeed \x1f\x0c\x08";
  full.closedAt = "2026-03-04";
  full.createdAt = "2026-03-02T08:00:00Z";
  full.startAt = "2026-03-02";
  full.deadlineAt = "2026-03-31";
  full.flags = 5;
  full.priority = 4;
  full.targetCount = 3;
  full.roleIds = {"7", "9"};
  full.lifeRoleId = "9";
  full.projectId = "11";
  full.tagIds = {"3"};
  // The weekly repeat has a time, reminder and end date but no day of the month; the monthly one
  // is the reverse. 7 * 60 + 30 is 450 minutes, half past seven.
  domain::BindingRepeat weekly{"5", domain::RepeatKind::Weekly, 31, std::nullopt, 7 * 60 + 30, 45, 10, day(2026, 6, 30),
                               true, false, day(2026, 1, 5)};
  domain::BindingRepeat monthly{"6", domain::RepeatKind::Monthly, 0, 31, std::nullopt, 0, std::nullopt, std::nullopt,
                                false, true, day(2026, 1, 5)};
  full.repeats = {weekly, monthly};

  domain::Task bare;  // every optional empty, no links
  bare.id = "43";
  bare.text = "";
  bare.createdAt = "2026-03-02";
  bare.startAt = "0001-01-01";
  bare.lifeRoleId = "7";  // no roleIds: normalised into them

  domain::CalendarBinding timed{"100", day(2026, 3, 4), 9 * 60, 60, 15, true, "5", day(2026, 3, 4), false, false};
  domain::CalendarBinding all_day{"virtual-5-2026-03-05", day(2026, 3, 5), std::nullopt, 0, std::nullopt, false,
                                  std::nullopt, std::nullopt, false, true};
  // Listed tasks hold pointers, so full and bare must outlive this vector.
  const std::vector<domain::ListedTask> listed = {{&full, true, {timed, all_day}}, {&bare, false, {}}};

  std::string written;
  list_writer::listed_tasks(written, listed);
  EXPECT_EQ(written, boost::json::serialize(json_out::listed_tasks(listed)));

  EXPECT_EQ(list_writer::role_list(listed, 12),
            boost::json::serialize(boost::json::object{{"goals", json_out::listed_tasks(listed)}, {"closedCount", 12}}));
  // A literal is expected here, so the empty shape is checked without relying on the other writer.
  EXPECT_EQ(list_writer::role_list({}, 0), R"({"goals":[],"closedCount":0})");
}

}  // namespace
}  // namespace orbela::api
