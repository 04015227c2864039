// The HTTP/1.1 listener: accepts connections on the I/O threads, reads each request under header, body and idle
// time limits and a body size limit (413 past it), hands it to the dispatcher and writes the answer it returns,
// from whichever thread it comes. Shutdown stops accepting, closes idle connections and lets busy ones finish.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "http/message.hpp"

namespace orbela::http {

struct ServerLimits {
  std::size_t body_limit = 1024 * 1024;
  std::size_t header_limit = 16 * 1024;
  std::chrono::seconds idle_timeout{60};    // a kept-alive connection waiting for its next request
  std::chrono::seconds header_timeout{10};  // from the first byte of a request to the end of its headers
  std::chrono::seconds body_timeout{30};
  std::chrono::seconds write_timeout{30};
};

struct Peer {
  std::string address;
};

// Called once per answer; safe to call from any thread.
using Respond = std::function<void(Response)>;
// Called on an I/O thread for every complete request.
using Dispatch = std::function<void(Request&&, const Peer&, Respond)>;

class Session;

class Server {
 public:
  // Binds and listens at once (throws boost::system::system_error when the address is unusable).
  Server(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint, ServerLimits limits,
         Dispatch dispatch);
  ~Server();

  boost::asio::ip::tcp::endpoint local_endpoint() const;
  void start();
  // Call from any thread.
  void shutdown();
  // Connections still open.
  std::size_t active_sessions();

 private:
  void accept();

  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  ServerLimits limits_;
  Dispatch dispatch_;
  std::mutex sessions_mutex_;
  std::vector<std::weak_ptr<Session>> sessions_;
  bool stopping_ = false;
};

}  // namespace orbela::http
