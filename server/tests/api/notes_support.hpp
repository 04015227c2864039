// A signed-in user of the real server for the notes, dates, trash, onboarding and key tests: JSON requests with
// the user's bearer token and a fixed client date.
#pragma once

#include <string>

#include "tests/api/harness.hpp"

namespace orbela::apitest {

inline std::string str(const json::value& v, const char* field) { return std::string(v.at(field).as_string()); }

class User {
 public:
  // Registers `username` on the server and keeps its session.
  User(const ServerProcess& server, const std::string& username, std::string today = "2026-03-04")
      : client_(server.client()), today_(std::move(today)) {
    auto res = client_.register_account(username, "long enough password");
    if (res.status != 201) throw std::runtime_error("register " + username + ": " + res.body);
    session_ = res.json();
    token_ = str(session_, "token");
  }

  HttpResponse call(const std::string& method, const std::string& target, const std::string& body = "") const {
    Headers h = bearer(token_);
    h.emplace_back("X-Client-Date", today_);
    if (!body.empty()) h.emplace_back("Content-Type", "application/json");
    return client_.request(method, target, body, h);
  }
  HttpResponse get(const std::string& target) const { return call("GET", target); }
  HttpResponse del(const std::string& target) const { return call("DELETE", target); }
  HttpResponse post(const std::string& target, const json::value& body = json::object{}) const {
    return call("POST", target, json::serialize(body));
  }
  HttpResponse put(const std::string& target, const json::value& body = json::object{}) const {
    return call("PUT", target, json::serialize(body));
  }

  // The JSON answer of a request that must succeed with `status`.
  json::value expect(const HttpResponse& res, int status) const {
    if (res.status != status)
      throw std::runtime_error("expected " + std::to_string(status) + ", got " + std::to_string(res.status) + ": " +
                               res.body);
    return res.body.empty() ? json::value() : res.json();
  }

  const Client& client() const { return client_; }
  const json::value& session() const { return session_; }

 private:
  Client client_;
  std::string today_;
  json::value session_;
  std::string token_;
};

}  // namespace orbela::apitest
