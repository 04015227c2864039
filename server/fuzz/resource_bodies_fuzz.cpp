// Every resource's JSON body: the first byte picks a write (create or update of tasks, bindings, repeat rules,
// roles, projects, tags, goals and dreams, dates, notes, reviews, onboarding, keys, feedback...), the rest is
// the body. Whatever it holds, the answer is a success or a 4xx naming what is wrong, never a 5xx or a database
// message, and the store keeps working.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/service_fixture.hpp"

using orbela::fuzz::Service;
using Verb = orbela::http::Verb;

namespace {

struct Write {
  Verb method;
  std::string target;  // "{task}" and the like name a record of the fixture
};

const std::vector<Write>& writes() {
  static const std::vector<Write> list = {
      {Verb::post, "/api/weeks/2026-03-02/goals"},
      {Verb::put, "/api/weeks/goals/{task}"},
      {Verb::post, "/api/weeks/goals/{task}/bindings"},
      {Verb::put, "/api/weeks/goals/{task}/bindings/{binding}"},
      {Verb::post, "/api/weeks/goals/{task}/repeats"},
      {Verb::put, "/api/weeks/goals/{task}/repeats/{repeat}"},
      {Verb::post, "/api/roles"},
      {Verb::put, "/api/roles/{role}"},
      {Verb::post, "/api/projects"},
      {Verb::put, "/api/projects/{project}"},
      {Verb::put, "/api/projects/reorder"},
      {Verb::post, "/api/tags"},
      {Verb::put, "/api/tags/{tag}"},
      {Verb::post, "/api/ambitions"},
      {Verb::put, "/api/ambitions/{ambition}"},
      {Verb::post, "/api/anniversaries"},
      {Verb::put, "/api/anniversaries/{anniversary}"},
      {Verb::post, "/api/notes"},
      {Verb::put, "/api/notes/{note}"},
      {Verb::put, "/api/reviews/2026-03-02"},
      {Verb::post, "/api/onboarding"},
      {Verb::post, "/api/tokens"},
      {Verb::post, "/api/feedback"},
      {Verb::post, "/api/auth/login"},
      {Verb::post, "/api/auth/refresh"},
      {Verb::post, "/api/auth/app/redeem"},
      {Verb::post, "/api/mcp"},
  };
  return list;
}

std::string fill(const Service& service, std::string target) {
  for (const char* name : {"task", "binding", "repeat", "role", "project", "tag", "ambition", "anniversary", "note"}) {
    std::string key = std::string("{") + name + "}";
    for (auto at = target.find(key); at != std::string::npos; at = target.find(key)) {
      target.replace(at, key.size(), service.id(name));
    }
  }
  return target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Service& service = Service::instance();
  const Write& write = writes()[data[0] % writes().size()];
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  auto request = service.signed_in(write.method, fill(service, write.target), body);
  auto copy = request;
  orbela::fuzz::check_answer(copy, service.handle(std::move(request)));
  return 0;
}
