/*
 * Accepts TCP connections up to the limits and runs each as a chain of asynchronous steps that
 * reads a request, hands it to the dispatcher and writes the answer. Server::accept() admits a
 * connection through ConnectionCounts and gives its socket a strand of its own, on which the
 * Session's steps run one at a time, so they share its fields without a lock. On a kept-alive
 * connection a finished answer leads back to waiting for the next request. Pending handlers own
 * the session, while the server holds weak pointers that let shutdown() reach those still alive.
 * Answers and body pieces from other threads are moved to the strand first.
 */
#include "http/server.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

namespace orbela::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// state_ decides what stop() and close() do: reading covers the idle wait, the headers and the
// body, handling lasts while the dispatcher has the request, writing covers the answer, and closed
// is final. Each asynchronous step captures a shared_ptr to the session; when nothing holds one
// any more, the destructor gives the ticket back.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, std::string address, ConnectionCounts::Ticket ticket, const ServerLimits& limits,
          const ServerPolicy& policy, const Dispatch& dispatch)
      : stream_(std::move(socket)), limits_(limits), policy_(policy), dispatch_(dispatch), ticket_(std::move(ticket)) {
    peer_.address = std::move(address);
  }

  // Kept apart from the constructor because shared_from_this() needs the owning shared_ptr to
  // exist. The dispatch moves the first step from the acceptor's strand to the connection's own.
  void start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->wait_for_request(); });
  }

  // Closes the connection unless a request is being answered; then it closes after the answer.
  void stop() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      // Set even while busy: write() then turns keep-alive off, and a write already under way
      // closes when it completes. A request whose headers or body are still arriving counts as
      // reading and is dropped.
      self->stopping_ = true;
      if (self->state_ == State::reading) self->close();
    });
  }

 private:
  enum class State { reading, handling, writing, closed };

  void wait_for_request() {
    state_ = State::reading;
    // Bytes read past the end of the last request (a pipelined one) are already here; waiting on
    // the socket for more could stall until the idle timeout.
    if (buffer_.size() > 0) return read_header();
    // Idle until the first byte of the next request arrives.
    stream_.expires_after(limits_.idle_timeout);
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->close();
      self->buffer_.commit(n);
      self->read_header();
    });
  }

  void read_header() {
    // A parser takes a single message, so each request gets a new one. buffer_ is kept, as it may
    // hold the start of this request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits_.header_limit));
    // The largest limit of any path until the path is known (the parser checks a Content-Length with the header).
    std::size_t largest = limits_.body_limit;
    for (const auto& entry : limits_.body_limit_by_path) largest = std::max(largest, entry.second);
    // With a body_limit of 1 MiB and one path allowed 20 MiB, a Content-Length of 5 MiB passes
    // here whatever the path; on_header() then refuses it unless the path is that one.
    parser_->body_limit(largest);
    stream_.expires_after(limits_.header_timeout);
    bhttp::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->on_header(ec);
    });
  }

  // Exceeded limits and malformed headers are answered through fail(); a timeout or a lost
  // connection just closes, as nobody is waiting for an answer. The checks that need only the
  // headers come next, before the body is read.
  void on_header(beast::error_code ec) {
    if (ec == bhttp::error::header_limit) return fail(Status::request_header_fields_too_large, "The request headers are too large.");
    if (ec == bhttp::error::body_limit) return fail(Status::payload_too_large, "The request body is too large.");
    if (ec == beast::error::timeout || ec == bhttp::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset) {
      return close();
    }
    if (ec) return fail(Status::bad_request, "The request could not be read.");
    auto& req = parser_->get();
    // A body framed by any coding but a lone chunked cannot be delimited or would be read undecoded, and two Host
    // headers name no one host.
    if (auto refusal = framing_refusal(req)) return fail(Status::bad_request, *refusal);
    std::size_t body_limit = limits_.body_limit;
    const auto path = target_path(req.target());
    // An entry must equal the path exactly; if two entries name the same path, the later one
    // counts.
    for (const auto& [p, limit] : limits_.body_limit_by_path)
      if (path == p) body_limit = limit;
    parser_->body_limit(body_limit);
    // Refuses a declared length up front. A chunked body declares none, so for it the limit just
    // set on the parser takes effect while the chunks arrive.
    if (auto len = parser_->content_length(); len && *len > body_limit) {
      return fail(Status::payload_too_large, "The request body is too large.");
    }
    // The client holds its body back until this go-ahead, so it comes after the checks: a refused
    // body need not be sent at all. async_write keeps only a reference to the message, hence the
    // shared_ptr captured by its handler. The header deadline still covers this write.
    if (bhttp::token_list(req[bhttp::field::expect]).exists("100-continue")) {
      auto cont = std::make_shared<bhttp::response<bhttp::empty_body>>(Status::continue_, 11);
      return bhttp::async_write(stream_, *cont, [self = shared_from_this(), cont](beast::error_code ec, std::size_t) {
        if (ec) return self->close();
        self->read_body();
      });
    }
    read_body();
  }

  void read_body() {
    // One deadline for the whole body, not one per read, so a body that trickles in is cut off
    // too.
    stream_.expires_after(limits_.body_timeout);
    bhttp::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec == bhttp::error::body_limit) return self->fail(Status::payload_too_large, "The request body is too large.");
      if (ec == beast::error::timeout || ec == asio::error::eof || ec == bhttp::error::partial_message ||
          ec == asio::error::operation_aborted || ec == asio::error::connection_reset) {
        return self->close();
      }
      if (ec) return self->fail(Status::bad_request, "The request could not be read.");
      self->handle();
    });
  }

  // Saves what write() needs later, since the request itself is moved to the dispatcher. The body
  // has been read in full by now, so a refused media type can leave the connection open for the
  // next request, unlike fail().
  void handle() {
    // The handler's working time has no deadline; write() sets the next one.
    stream_.expires_never();
    state_ = State::handling;
    Request req = parser_->release();
    keep_alive_ = req.keep_alive();
    head_ = req.method() == Verb::head;
    version_ = req.version();
    path_ = std::string(target_path(req.target()));
    client_.address = policy_.trusted_proxies.client_address(peer_.address, joined(req, "X-Forwarded-For"));
    https_ = policy_.trusted_proxies.forwarded_https(peer_.address, joined(req, "X-Forwarded-Proto"));
    const bool own_media_type = std::find(policy_.any_media_type_paths.begin(), policy_.any_media_type_paths.end(),
                                          path_) != policy_.any_media_type_paths.end();
    if (under_prefix(path_, policy_.answers.api_prefix) && !own_media_type) {
      if (auto refused = media_type_refusal(req)) {
        if (policy_.decorate) policy_.decorate(req, *refused);
        return write(std::move(*refused));
      }
    }
    auto self = shared_from_this();
    // Only the first call of the responder counts, whichever thread makes it: exchange() returns
    // false just once. Posting instead of dispatching keeps write() from running inside dispatch_
    // when the answer comes at once.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    dispatch_(std::move(req), client_, [self, answered](Response res) {
      if (answered->exchange(true)) return;
      asio::post(self->stream_.get_executor(), [self, res = std::move(res)]() mutable { self->write(std::move(res)); });
    });
  }

  // Answers an unreadable request and closes: the rest of it cannot be trusted to be skipped.
  void fail(Status status, std::string_view message) {
    // Makes the close() after this answer go through linger(). The fields below are reset because
    // they may still describe the previous request on this connection.
    linger_ = true;
    keep_alive_ = false;
    head_ = false;
    version_ = 11;
    path_.clear();
    https_ = false;
    write(error_response(status, message));
  }

  void write(Response res) {
    auto streamed = take_stream(res);
    if (state_ == State::closed) return;
    state_ = State::writing;
    // Fixed once, so that the Connection header and the step after the write agree; a stop()
    // during the write still closes.
    bool keep = keep_alive_ && !stopping_;
    res.version(version_);
    res.keep_alive(keep);
    res.set(bhttp::field::server, "orbela");
    add_answer_headers(res, path_, https_, policy_.answers);
    if (streamed && !head_) return write_streamed(std::move(res), std::move(streamed), keep);
    // A body of 1200 bytes becomes Content-Length: 1200 with nothing after the headers. A length
    // already set stays, as when StaticFiles gives a file's size without reading it.
    if (head_) {
      // A HEAD answer states the length of what a GET would carry, and carries nothing.
      if (!res.has_content_length()) res.content_length(res.body().size());
      res.body().clear();
    } else if (res.result() != Status::no_content && res.result() != Status::not_modified) {
      // Sets Content-Length from the body. 204 and 304 are left out because they carry none, and a
      // length of 0 on a 304 would describe the resource as empty.
      res.prepare_payload();
    }
    // async_write refers to the message without copying it, so the session holds it until the
    // handler runs.
    response_ = std::make_shared<Response>(std::move(res));
    stream_.expires_after(limits_.write_timeout);
    bhttp::async_write(stream_, *response_, [self = shared_from_this(), keep](beast::error_code ec, std::size_t) {
      self->response_.reset();
      if (ec || !keep || self->stopping_) return self->close();
      self->wait_for_request();
    });
  }

  // An answer whose body comes piece by piece: its headers, then each piece as a chunk as the last one is taken.
  struct Streaming {
    explicit Streaming(Response&& res, std::shared_ptr<BodyStream> b)
        : head(std::move(static_cast<bhttp::response_header<>&>(res))), body(std::move(b)) {}
    // Declared before the serializer, which keeps a reference to it. For the same reason a
    // Streaming is held by shared_ptr and stays in place.
    bhttp::response<bhttp::empty_body> head;
    bhttp::response_serializer<bhttp::empty_body> serializer{head};
    std::shared_ptr<BodyStream> body;
    // The chunk buffers only point at these bytes, so they must stay unchanged until the write
    // completes.
    std::string piece;
  };

  void write_streamed(Response res, std::shared_ptr<BodyStream> body, bool keep) {
    auto s = std::make_shared<Streaming>(std::move(res), std::move(body));
    s->head.chunked(true);
    stream_.expires_after(limits_.write_timeout);
    bhttp::async_write_header(stream_, s->serializer,
                              [self = shared_from_this(), s, keep](beast::error_code ec, std::size_t) {
                                if (ec) return self->close();
                                self->write_piece(s, keep);
                              });
  }

  // Called only once the previous write is done, so one piece at a time is held and a slow client
  // slows the source down.
  void write_piece(const std::shared_ptr<Streaming>& s, bool keep) {
    // The piece may come from another thread: it is written from the connection's own.
    s->body->next([self = shared_from_this(), s, keep](std::optional<std::string> piece, bool failed) mutable {
      asio::dispatch(self->stream_.get_executor(), [self, s, keep, piece = std::move(piece), failed]() mutable {
        self->on_piece(s, keep, std::move(piece), failed);
      });
    });
  }

  void on_piece(const std::shared_ptr<Streaming>& s, bool keep, std::optional<std::string> piece, bool failed) {
    // A failed body is cut short: the client never takes it for a complete answer.
    if (failed) return close();
    // A chunk of length 0 marks the end of a chunked body, so an empty piece is skipped and the
    // next one requested.
    if (piece && piece->empty()) return write_piece(s, keep);
    // Each piece gets a fresh deadline; time spent waiting for the source does not use it up.
    stream_.expires_after(limits_.write_timeout);
    // No piece means that the body is complete. The last chunk must be out before the connection
    // can carry another answer.
    if (!piece) {
      return asio::async_write(stream_, bhttp::make_chunk_last(),
                               [self = shared_from_this(), s, keep](beast::error_code ec, std::size_t) {
                                 if (ec || !keep || self->stopping_) return self->close();
                                 self->wait_for_request();
                               });
    }
    s->piece = std::move(*piece);
    asio::async_write(stream_, bhttp::make_chunk(asio::buffer(s->piece)),
                      [self = shared_from_this(), s, keep](beast::error_code ec, std::size_t) {
                        if (ec) return self->close();
                        self->write_piece(s, keep);
                      });
  }

  // Can be called repeatedly. With linger_ set, the first call only starts linger(), which clears
  // the flag; the close() that ends drain() then shuts the socket, and later calls return at once.
  void close() {
    if (state_ == State::closed) return;
    if (linger_) return linger();
    state_ = State::closed;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  // After an early answer the client may still be sending: stop sending, read and drop what it sends for a
  // moment, then close, so that a reset does not destroy the answer before the client reads it.
  void linger() {
    linger_ = false;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    // Set once and not renewed by drain(), so a client that keeps sending gets two seconds in all.
    stream_.expires_after(std::chrono::seconds(2));
    drain();
  }

  void drain() {
    // Emptied before each read, so the buffer does not grow with what the client sends. The loop
    // ends on an error: the end of the client's stream or the deadline.
    buffer_.consume(buffer_.size());
    stream_.async_read_some(buffer_.prepare(16384), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->close();
      self->drain();
    });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::shared_ptr<Response> response_;
  // All the values of a header, joined by commas as one list.
  static std::string joined(const Request& req, std::string_view name) {
    // Two header lines "a" and "b" give "a,b", in the order they were received.
    std::string list;
    for (auto [it, end] = req.equal_range(name); it != end; ++it) {
      if (!list.empty()) list += ',';
      list += it->value();
    }
    return list;
  }

  const ServerLimits& limits_;
  const ServerPolicy& policy_;
  const Dispatch& dispatch_;
  Peer peer_;    // the connection's own address
  Peer client_;  // the client of the request being answered
  std::string path_;
  bool https_ = false;
  State state_ = State::reading;
  bool keep_alive_ = false;
  bool head_ = false;
  unsigned version_ = 11;
  bool stopping_ = false;
  bool linger_ = false;
  ConnectionCounts::Ticket ticket_;
};

// Both limits are tested before counting: with 256 allowed per address, the 256th connection finds
// 255 and is admitted, the 257th is refused. The ticket's pointer only has to be non-null; its
// deleter does the counting down.
ConnectionCounts::Ticket ConnectionCounts::admit(const std::string& address, const ServerLimits& limits) {
  std::lock_guard lock(mutex_);
  auto& mine = per_address_[address];
  if (total_ >= limits.max_connections || mine >= limits.max_connections_per_address) {
    // The lookup above created this entry; left in place, refused addresses would pile up in the
    // map.
    if (mine == 0) per_address_.erase(address);
    return nullptr;
  }
  ++total_;
  ++mine;
  // The ticket keeps this object alive: a connection may outlive the server that accepted it.
  return Ticket(static_cast<void*>(this), [self = shared_from_this(), address](void*) { self->release(address); });
}

// Runs on whichever thread drops the last copy of a ticket. It locks mutex_, so that copy must not
// go while the same thread holds the mutex.
void ConnectionCounts::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  --total_;
  if (auto it = per_address_.find(address); it != per_address_.end() && --it->second == 0) per_address_.erase(it);
}

// The acceptor and the retry timer share one strand, so accept handlers, retries and the close in
// shutdown() do not overlap. retry_ takes its executor from acceptor_, which must therefore be
// declared first.
Server::Server(asio::io_context& io, const tcp::endpoint& endpoint, ServerLimits limits, Dispatch dispatch)
    : io_(io), acceptor_(asio::make_strand(io)), retry_(acceptor_.get_executor()), limits_(limits),
      dispatch_(std::move(dispatch)) {
  acceptor_.open(endpoint.protocol());
  // Has to come before bind() to count for it.
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
}

Server::~Server() = default;

// After binding to port 0, this tells which port the system chose.
tcp::endpoint Server::local_endpoint() const { return acceptor_.local_endpoint(); }

void Server::start() { accept(); }

// Three loops are used in the order 0, 1, 2, 0. The turn is taken when an accept begins, so a
// connection refused afterwards has used one up too.
asio::io_context& Server::next_loop() {
  if (loops_.empty()) return io_;
  return *loops_[next_loop_++ % loops_.size()];
}

// Each accept starts the next one when it is done, so one is pending at a time. The strand passed
// here becomes the socket's executor, and so the session's.
void Server::accept() {
  acceptor_.async_accept(asio::make_strand(next_loop()), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
      // Out of descriptors and the like: pause briefly instead of spinning on the error.
      retry_.expires_after(std::chrono::milliseconds(100));
      // The wait ends with an error when shutdown() cancels it, and accepting then stops for good.
      retry_.async_wait([this](beast::error_code e) {
        if (!e) accept();
      });
      return;
    }
    {
      boost::system::error_code addr_ec;
      auto peer = socket.remote_endpoint(addr_ec);
      std::string address = addr_ec ? std::string() : peer.address().to_string();
      auto ticket = counts_->admit(address, limits_);
      if (!ticket) {
        // Over a connection limit: closed at once, before any byte is read.
        socket.close(addr_ec);
        return accept();
      }
      auto session = std::make_shared<Session>(std::move(socket), std::move(address), std::move(ticket), limits_, policy_, dispatch_);
      {
        // shutdown() sets stopping_ under this same lock, so a new session is either in the list
        // it goes through or dropped here, which closes its socket.
        std::lock_guard lock(sessions_mutex_);
        if (stopping_) return;
        // Nothing removes a session from the list when it ends, so expired entries are swept out
        // at each accept.
        std::erase_if(sessions_, [](const auto& w) { return w.expired(); });
        sessions_.push_back(session);
      }
      session->start();
    }
    accept();
  });
}

// A session counts as long as anything holds it, such as a handler that still has its responder.
std::size_t Server::active_sessions() {
  std::lock_guard lock(sessions_mutex_);
  std::erase_if(sessions_, [](const auto& w) { return w.expired(); });
  return sessions_.size();
}

// Returns without waiting for busy sessions; active_sessions() shows when they are gone.
void Server::shutdown() {
  asio::dispatch(acceptor_.get_executor(), [this] {
    beast::error_code ec;
    acceptor_.close(ec);
    retry_.cancel();
  });
  // Strong pointers are collected under the lock and stopped after it is released, so no session
  // code runs while sessions_mutex_ is held.
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(sessions_mutex_);
    stopping_ = true;
    for (auto& w : sessions_) {
      if (auto s = w.lock()) live.push_back(std::move(s));
    }
  }
  for (auto& s : live) s->stop();
}

}  // namespace orbela::http
