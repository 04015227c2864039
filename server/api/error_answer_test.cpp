/*
 * Pins down how application errors reach the client: the status and text of each kind, the
 * Retry-After header, the separate path of internal errors, and the field names carried up from
 * the rule and store layers. The tests call the mapping functions directly, with no server or
 * database.
 */
#include "api/error_answer.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orbela::api {
namespace {

using http::Status;
using Kind = app::Error::Kind;

TEST(ErrorAnswer, EachKindHasOneStatusAndTheMessageIsTheBody) {
  struct Case {
    app::Error error;
    Status status;
    const char* message;
  };
  // One row for each kind that http_error switches on; a new kind needs a row here. The internal
  // row expects the fixed text, not "disk I/O error", which proves the detail stays out of the
  // answer.
  const Case cases[] = {
      {app::Error::invalid("roleIds[1]", "roleIds[1]: no such role."), Status::bad_request,
       "roleIds[1]: no such role."},
      {app::Error::not_found("No such task."), Status::not_found, "No such task."},
      {{Kind::conflict, "", "Another role already has this name."}, Status::conflict,
       "Another role already has this name."},
      {{Kind::unauthorized, "", "Invalid email or password."}, Status::unauthorized, "Invalid email or password."},
      {{Kind::rate_limited, "", "Too many sign-in attempts.", 900}, Status::too_many_requests,
       "Too many sign-in attempts."},
      {app::Error::internal("disk I/O error"), Status::internal_server_error, "Internal error."},
  };
  for (const auto& c : cases) {
    const auto e = http_error(c.error);
    EXPECT_EQ(e.status(), c.status) << c.message;
    EXPECT_STREQ(e.what(), c.message);
  }
}

TEST(ErrorAnswer, ARefusedRateSaysWhenToTryAgain) {
  // The 900 given to the error must come back as header text, while the JSON body carries the
  // message alone.
  const auto res = http::error_response(http_error({Kind::rate_limited, "", "Too many sign-in attempts.", 900}));
  EXPECT_EQ(res[boost::beast::http::field::retry_after], "900");
  EXPECT_EQ(res.body(), R"({"error":"Too many sign-in attempts."})");
}

TEST(ErrorAnswer, AnInternalErrorKeepsItsMessageForTheLogOnly) {
  try {
    throw_answer(app::Error::internal("disk I/O error"));
    FAIL() << "throw_answer returned";
  } catch (const http::Error&) {
    FAIL() << "an internal error must not become a plain answer";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk I/O error");
  }
}

TEST(ErrorAnswer, StoreAndRuleErrorsKeepTheirFieldThroughTheApplicationLayer) {
  const auto refused = app::from_domain(domain::DomainError{"name", "must not be empty"});
  EXPECT_EQ(refused.kind, Kind::invalid);
  EXPECT_EQ(refused.field, "name");
  // from_domain joins field, space, message and a full stop; the store error below already holds a
  // whole sentence.
  EXPECT_EQ(refused.message, "name must not be empty.");
  const auto linked = app::from_store(store::StoreError::invalid("lifeRoleId", "lifeRoleId names no role of yours."));
  EXPECT_EQ(linked.kind, Kind::invalid);
  EXPECT_EQ(linked.field, "lifeRoleId");
  EXPECT_EQ(http_error(linked).status(), Status::bad_request);
  EXPECT_EQ(http_error(app::from_store(store::StoreError::not_found())).status(), Status::not_found);
  EXPECT_EQ(app::from_store(store::StoreError::internal("locked")).kind, Kind::internal);
}

}  // namespace
}  // namespace orbela::api
