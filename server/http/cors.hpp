// Cross-origin answers for the configured browser origins only; other origins get no CORS headers at all.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "http/message.hpp"

namespace orbela::http {

class Cors {
 public:
  explicit Cors(const std::vector<std::string>& origins);

  bool allowed(std::string_view origin) const;
  // A preflight is an OPTIONS request with Origin and Access-Control-Request-Method.
  static bool is_preflight(const Request& req);
  Response preflight(const Request& req) const;
  // Adds the headers for an allowed origin of the request.
  void decorate(const Request& req, Response& res) const;

 private:
  std::set<std::string, std::less<>> origins_;
};

}  // namespace orbela::http
