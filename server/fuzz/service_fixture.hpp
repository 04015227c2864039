// The whole request path of the service in one process, for the fuzz targets: the real pipeline (router, request kit,
// application layer) over a SQLite store in a fresh temporary directory, with one signed-in account whose
// records the requests can name. Requests are dispatched as the server would and the answer is awaited.
#pragma once

#include <boost/asio/thread_pool.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "api/pipeline.hpp"
#include "auth/service.hpp"
#include "http/message.hpp"
#include "store/store.hpp"

namespace orbela::fuzz {

class Service {
 public:
  // The one instance of this process (made on first use, removed with its directory at exit).
  static Service& instance();

  // Dispatches one request and waits for its answer.
  http::Response handle(http::Request request);

  // A request with the signed-in account's bearer token and a fixed client date.
  http::Request signed_in(http::Verb method, std::string target, std::string body = "") const;

  // Ids of the records made at start: "task", "binding", "repeat", "role", "project", "tag", "ambition",
  // "anniversary", "note", "token".
  const std::string& id(const std::string& name) const { return ids_.at(name); }
  const std::string& token() const { return token_; }

  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  ~Service();

 private:
  Service();
  std::string create(const std::string& target, const std::string& body);

  std::filesystem::path dir_;
  std::unique_ptr<store::Store> store_;
  std::unique_ptr<auth::AuthService> auth_;
  boost::asio::thread_pool workers_{2};
  std::unique_ptr<api::Pipeline> app_;
  std::string token_;
  std::map<std::string, std::string> ids_;
};

// The database word an error message holds that the request body did not ("sqlite", "constraint failed"...), or
// "" when there is none.
std::string leaked_database_words(std::string_view message, std::string_view request_body);

// Aborts (a fuzzer finding) when an answer is a server error, or an error answer whose message hands a database
// message to the client. Successful answers may hold any text the caller stored.
void check_answer(const http::Request& request, const http::Response& response);

}  // namespace orbela::fuzz
