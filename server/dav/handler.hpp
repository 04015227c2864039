// WebDAV and CalDAV over the account's two calendar collections. Paths: the principal /dav/principals/me/, the
// calendar home /dav/calendars/, the collections /dav/calendars/events/ and /dav/calendars/tasks/ and their objects
// /dav/calendars/<collection>/<name>; /.well-known/caldav points at /dav/. Every request but OPTIONS and the
// well-known redirect signs in with HTTP Basic (e-mail and calendar key) or a bearer calendar key.
//
// A calendar-query or calendar-multiget whose calendar-data holds <C:expand start end> answers each repeating
// event as its occurrences in that range (as the planner shows them; floating times stay floating); a query
// leaves out a repeating event with no occurrence there, a multiget answers it as stored. limit-recurrence-set
// and limit-freebusy-set are ignored, the whole object being answered.
//
// The handler reads and writes only through CalendarOperations; it never reads the calendar text, except to match a
// query's property filter against an object's content lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "app/calendars/calendars.hpp"
#include "http/message.hpp"

namespace orbela::dav {

// Whether a request path is this handler's: "/dav", anything under "/dav/", or "/.well-known/caldav".
bool handles(std::string_view path);

class Handler {
 public:
  // `clock` gives the moment of a request (Unix seconds); the UTC date of it is the day writes are made on.
  Handler(app::CalendarOperations& calendars, std::function<std::int64_t()> clock);

  // Answers one request. Blocking: it waits on the store.
  http::Response handle(const http::Request& req) const;

 private:
  app::CalendarOperations& calendars_;
  std::function<std::int64_t()> clock_;
};

}  // namespace orbela::dav
