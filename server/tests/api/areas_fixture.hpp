// Shared by the API tests of roles, projects, tags, goals and dreams, and reviews: one real server per test
// suite, a fresh account per test, and requests that carry the account's token and the user's date.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "tests/api/harness.hpp"

namespace orbela::apitest::areas {

// A signed-in account. Every request carries its token and X-Client-Date (`date`, a Wednesday by default).
class User {
 public:
  User(Client client, std::string token) : client_(std::move(client)), token_(std::move(token)) {}

  std::string date = "2026-03-04";

  HttpResponse call(const std::string& method, const std::string& path,
                    const std::optional<json::value>& body = std::nullopt) const {
    Headers headers = bearer(token_);
    headers.emplace_back("X-Client-Date", date);
    if (body) headers.emplace_back("Content-Type", "application/json");
    return client_.request(method, path, body ? json::serialize(*body) : "", headers);
  }

  // The call must answer `status`; gives the JSON body (null for an empty one).
  json::value expect(int status, const std::string& method, const std::string& path,
                     const std::optional<json::value>& body = std::nullopt) const {
    auto res = call(method, path, body);
    EXPECT_EQ(res.status, status) << method << " " << path << " → " << res.body;
    if (res.body.empty() || res.status != status) return nullptr;
    return res.json();
  }

  json::value get(const std::string& path) const { return expect(200, "GET", path); }
  // POST that creates: 201 with the record.
  json::value create(const std::string& path, const json::value& body) const {
    return expect(201, "POST", path, body);
  }
  json::value put(const std::string& path, const json::value& body) const { return expect(200, "PUT", path, body); }
  void del(const std::string& path) const { expect(204, "DELETE", path); }

  // The id of a record created with `body`.
  std::string create_id(const std::string& path, const json::value& body) const {
    auto created = create(path, body);
    if (!created.is_object() || !created.as_object().contains("id")) return "missing";
    return std::string(created.at("id").as_string());
  }

 private:
  Client client_;
  std::string token_;
};

class AreasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<ServerProcess>(); }
  static void TearDownTestSuite() { server_.reset(); }

  // A new account on the suite's server.
  static User new_user() {
    static int count = 0;
    auto c = server_->client();
    auto res = c.register_account("user" + std::to_string(++count) + "@example.com", "long enough password");
    EXPECT_EQ(res.status, 201) << res.body;
    return User(c, std::string(res.json().at("token").as_string()));
  }

  static inline std::unique_ptr<ServerProcess> server_;
};

// The ids of a JSON array of records, in order.
inline std::vector<std::string> ids_of(const json::value& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const auto& item : list.as_array()) out.emplace_back(item.at("id").as_string());
  return out;
}

inline std::string str(const json::value& v, const char* field) {
  const auto* f = v.as_object().if_contains(field);
  return f && f->is_string() ? std::string(f->as_string()) : std::string();
}

}  // namespace orbela::apitest::areas
