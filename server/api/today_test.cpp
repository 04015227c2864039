// The caller's today: the date the caller sends, else this machine's date, whatever the endpoint.
#include "api/today.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace orbela::api {
namespace {

// Sets the machine's time zone for one test and puts the old one back.
class InZone {
 public:
  explicit InZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(CallerToday, IsTheSentDateElseThisMachinesDateNotUtcs) {
  const std::int64_t noon_utc = 1772366400;  // 2026-03-01 12:00 UTC: already 2 March fourteen hours east
  InZone east("UTC-14");
  EXPECT_EQ(local_date(noon_utc).key(), "2026-03-02");
  EXPECT_EQ(caller_today("", noon_utc)->key(), "2026-03-02");
  EXPECT_EQ(caller_today("2026-02-27", noon_utc)->key(), "2026-02-27");
  EXPECT_FALSE(caller_today("2026-02-30", noon_utc));
  InZone west("UTC+11");
  EXPECT_EQ(caller_today("", noon_utc)->key(), "2026-03-01");
}

}  // namespace
}  // namespace orbela::api
