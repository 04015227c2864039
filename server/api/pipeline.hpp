// The request pipeline: CORS preflights, the /api routes (bearer check, the caller's date, handlers on the worker
// pool, JSON errors), CalDAV under /dav/ (on the workers), and the web build for everything else but /.well-known/.
#pragma once

#include <boost/asio/thread_pool.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/calendars/calendars.hpp"
#include "auth/service.hpp"
#include "dav/handler.hpp"
#include "http/bounded_pool.hpp"
#include "http/cors.hpp"
#include "http/router.hpp"
#include "http/server.hpp"
#include "http/static_files.hpp"
#include "store/store.hpp"

namespace orbela::api {

// What route handlers may use. Handlers capture a reference to it.
struct Services {
  store::Store& store;
  auth::AuthService& auth;
  const http::Cors* cors = nullptr;  // the allowed browser origins, set by the pipeline
  // Where password hashing runs, apart from the workers; without it, on the workers.
  http::BoundedPool* password_work = nullptr;
  // The store's reads wait on the network (a database server): the signed-in check and the validator's version read
  // then run on the workers, never on an I/O thread. With a store in this process they run where the request was
  // read, so a repeat read answered 304 never changes threads.
  bool remote_store = false;
  // The calendars CalDAV reads and writes under /dav/; without them the pipeline makes its own over the store.
  app::CalendarOperations* calendars = nullptr;
  // The workers, set by the pipeline: long work a handler leaves behind (the pieces of a streamed answer) runs there.
  boost::asio::thread_pool* workers = nullptr;
};

// The token of an "Authorization: Bearer <token>" header.
std::optional<std::string_view> bearer_token(const http::Request& req);

class Pipeline {
 public:
  Pipeline(Services services, boost::asio::thread_pool& workers, std::vector<std::string> allowed_origins,
      const std::optional<std::filesystem::path>& web_root);

  // The server's dispatch callback.
  void dispatch(http::Request&& req, const http::Peer& peer, http::Respond respond);
  http::Router& router() { return router_; }

 private:
  void dispatch_api(std::shared_ptr<http::Request> req, const http::Peer& peer, http::Respond respond, bool on_worker);
  http::Response finish(const http::Request& req, http::Response res, bool api) const;
  // The data version of a signed-in account; nullopt when the account does not exist (throws on a store failure).
  std::optional<std::int64_t> account_version(std::int64_t user_id) const;

  Services services_;
  boost::asio::thread_pool& workers_;
  http::Router router_;
  http::Cors cors_;
  std::unique_ptr<http::StaticFiles> static_;
  std::unique_ptr<app::CalendarOperations> own_calendars_;
  std::unique_ptr<dav::Handler> dav_;
};

}  // namespace orbela::api
