// The HTTP/1.1 listener: accepts connections on the I/O threads, reads each request under header, body and idle
// time limits and a body size limit (413 past it), hands it to the dispatcher and writes the answer it returns,
// from whichever thread it comes. Shutdown stops accepting, closes idle connections and lets busy ones finish.
// Before dispatching it applies the request rules (request_rules.hpp) and finds the client behind a trusted proxy;
// every answer it writes gets the common headers.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "http/message.hpp"
#include "http/request_rules.hpp"
#include "http/trusted_proxies.hpp"

namespace orbela::http {

struct ServerLimits {
  std::size_t body_limit = 1024 * 1024;
  std::size_t header_limit = 16 * 1024;
  std::chrono::seconds idle_timeout{60};    // a kept-alive connection waiting for its next request
  std::chrono::seconds header_timeout{10};  // from the first byte of a request to the end of its headers
  std::chrono::seconds body_timeout{30};
  std::chrono::seconds write_timeout{30};
  std::size_t max_connections = 4096;              // open connections in all; more are closed at once
  std::size_t max_connections_per_address = 256;  // open connections from one client address
  // Paths whose request bodies may be larger than body_limit (an upload of a whole document), with their limit.
  std::vector<std::pair<std::string, std::size_t>> body_limit_by_path;
};

struct Peer {
  std::string address;  // the client's IP address: the connection's, or the one a trusted proxy forwards for
};

// What the server checks and adds around the dispatcher: whose forwarding headers count, the headers of every
// answer, and the CORS headers of the answers it gives itself (a refused media type).
struct ServerPolicy {
  TrustedProxies trusted_proxies;
  AnswerHeaders answers;
  std::function<void(const Request&, Response&)> decorate;
  // API paths whose handlers take bodies of other media types than JSON and answer a wrong one themselves.
  std::vector<std::string> any_media_type_paths;
};

// Called once per answer; safe to call from any thread.
using Respond = std::function<void(Response)>;
// Called on an I/O thread for every complete request.
using Dispatch = std::function<void(Request&&, const Peer&, Respond)>;

class Session;

// Open connections in all and per client address, counted as connections open and close.
class ConnectionCounts : public std::enable_shared_from_this<ConnectionCounts> {
 public:
  // A counted connection; the count drops when the last copy goes.
  using Ticket = std::shared_ptr<void>;
  // A ticket, or none when either limit is reached.
  Ticket admit(const std::string& address, const ServerLimits& limits);

 private:
  void release(const std::string& address);
  std::mutex mutex_;
  std::size_t total_ = 0;
  std::unordered_map<std::string, std::size_t> per_address_;
};

class Server {
 public:
  // Binds and listens at once (throws boost::system::system_error when the address is unusable).
  Server(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint, ServerLimits limits,
         Dispatch dispatch);
  ~Server();

  boost::asio::ip::tcp::endpoint local_endpoint() const;
  // Call before start().
  void set_policy(ServerPolicy policy) { policy_ = std::move(policy); }
  // Call before start(): accepted connections are handed to these event loops in turn (each run by one thread of
  // its own), so that a connection's reads, answers and timers stay on one thread; by default they all go to the
  // loop given to the constructor.
  void spread_over(std::vector<boost::asio::io_context*> loops) { loops_ = std::move(loops); }
  void start();
  // Call from any thread.
  void shutdown();
  // Connections still open.
  std::size_t active_sessions();

 private:
  void accept();
  boost::asio::io_context& next_loop();

  boost::asio::io_context& io_;
  std::vector<boost::asio::io_context*> loops_;
  std::size_t next_loop_ = 0;  // used on the acceptor's strand only
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  ServerLimits limits_;
  ServerPolicy policy_;
  Dispatch dispatch_;
  std::mutex sessions_mutex_;
  std::vector<std::weak_ptr<Session>> sessions_;
  std::shared_ptr<ConnectionCounts> counts_ = std::make_shared<ConnectionCounts>();
  bool stopping_ = false;
};

}  // namespace orbela::http
