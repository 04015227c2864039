// Helpers of the task API tests: a signed-in user with a date of their own, and readers of task answers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/api/harness.hpp"

namespace orbela::apitest::tasks {

// A signed-in user whose requests carry X-Client-Date = today.
struct User {
  Client client;
  std::string token;
  std::string today;

  HttpResponse call(const std::string& method, const std::string& path, const json::value& body = nullptr) const {
    Headers h = bearer(token);
    h.emplace_back("X-Client-Date", today);
    if (body.is_null()) return client.request(method, "/api" + path, "", h);
    h.emplace_back("Content-Type", "application/json");
    return client.request(method, "/api" + path, json::serialize(body), h);
  }
  HttpResponse get(const std::string& path) const { return call("GET", path); }
  HttpResponse post(const std::string& path, const json::value& body) const { return call("POST", path, body); }
  HttpResponse put(const std::string& path, const json::value& body) const { return call("PUT", path, body); }
  HttpResponse del(const std::string& path) const { return call("DELETE", path); }

  // The JSON of a successful answer (fails the test otherwise).
  json::value ok(const HttpResponse& res) const {
    EXPECT_TRUE(res.status >= 200 && res.status < 300) << res.status << " " << res.body;
    return res.body.empty() ? json::value(nullptr) : res.json();
  }

  // A task created in the week of `week` with only a text (and what `extra` adds); gives its id.
  std::string create_task(const std::string& week, const std::string& text, json::object extra = {}) const {
    extra["text"] = text;
    auto res = post("/weeks/" + week + "/goals", extra);
    EXPECT_EQ(res.status, 201) << res.body;
    return std::string(res.json().at("id").as_string());
  }
  // Adds a repeat rule to a task; gives its id.
  std::string add_repeat(const std::string& task, json::object rule) const {
    auto res = post("/weeks/goals/" + task + "/repeats", rule);
    EXPECT_EQ(res.status, 201) << res.body;
    return std::string(res.json().at("id").as_string());
  }
  std::string add_binding(const std::string& task, json::object binding) const {
    auto res = post("/weeks/goals/" + task + "/bindings", binding);
    EXPECT_EQ(res.status, 201) << res.body;
    return std::string(res.json().at("id").as_string());
  }
  // Sends the task back with some fields changed, as the client's whole-record update does.
  json::value update_task(const std::string& task, const json::object& changes) const;
  // Creates a record of another resource (roles, projects, tags, dates); gives its id.
  std::string create(const std::string& path, const json::object& body) const {
    auto res = post(path, body);
    EXPECT_TRUE(res.status == 200 || res.status == 201) << path << ": " << res.status << " " << res.body;
    return res.status < 300 ? std::string(res.json().at("id").as_string()) : std::string();
  }
};

inline User sign_up(const ServerProcess& server, const std::string& name, std::string today) {
  auto c = server.client();
  auto res = c.register_account(name + "@example.com", "long enough password");
  EXPECT_EQ(res.status, 201) << res.body;
  return User{c, std::string(res.json().at("token").as_string()), std::move(today)};
}

inline const json::object* find_task(const json::value& list, const std::string& id) {
  for (const auto& t : list.as_array()) {
    if (t.at("id").as_string() == id) return &t.as_object();
  }
  return nullptr;
}

inline std::vector<std::string> ids_of(const json::value& list) {
  std::vector<std::string> out;
  for (const auto& t : list.as_array()) out.emplace_back(t.at("id").as_string());
  std::sort(out.begin(), out.end());
  return out;
}

inline std::vector<std::string> sorted(std::vector<std::string> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// "date" or "date time" of each binding, in answer order; virtual ones marked with "~".
inline std::vector<std::string> placements(const json::object& task) {
  std::vector<std::string> out;
  for (const auto& b : task.at("calendarBindings").as_array()) {
    std::string p(b.at("date").as_string());
    if (!b.at("time").is_null()) p += " " + std::string(b.at("time").as_string());
    if (b.at("isVirtual").as_bool()) p = "~" + p;
    out.push_back(p);
  }
  return out;
}

inline json::value User::update_task(const std::string& task, const json::object& changes) const {
  // The client's editable set, taken from the task as the role lists give it.
  json::object current;
  for (const char* q : {"/roles/goals?closed=false", "/roles/goals?closed=true"}) {
    auto list = ok(get(q));
    if (auto* t = find_task(list.at("goals"), task)) current = *t;
  }
  json::object body;
  for (const char* f : {"roleIds", "lifeRoleId", "projectId", "text", "description", "targetCount", "flags",
                        "priority", "createdAt", "startAt", "closedAt", "deadlineAt", "tagIds"}) {
    body[f] = current.contains(f) ? current.at(f) : json::value(nullptr);
  }
  for (const auto& [k, v] : changes) body[k] = v;
  auto res = put("/weeks/goals/" + task, body);
  EXPECT_EQ(res.status, 200) << res.body;
  return res.status == 200 ? res.json() : json::value(nullptr);
}

}  // namespace orbela::apitest::tasks
