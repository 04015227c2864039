// What hostile or broken clients send: framing the service cannot delimit, texts a database would cut, bursts of
// password work. Each case is answered with a clear 4xx, and nothing of it reaches the store.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "tests/api/harness.hpp"

namespace orbela::apitest {
namespace {

// Runs a fresh server for each test, sends it input that a normal client would not, then checks
// the answer and that the server's stored data or its other callers were unaffected.
// Client::request carries well-formed HTTP, Client::raw sends exact bytes, and RawConnection holds
// sockets open without finishing a request. Most tests first register an account and pass the
// answer to token_of, which throws when the body is not JSON with a string "token", so a failed
// sign-up ends the test there. Limits are set low through command-line flags so that a few
// requests reach them.
std::string token_of(const HttpResponse& res) { return std::string(res.json().at("token").as_string()); }

// A bare TCP connection to the server, for clients that misbehave below the HTTP layer.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("connect");
  }
  // Closing the socket is also what gives the connection's place back to the server; the
  // connection limit test relies on this at the end of its inner scope.
  ~RawConnection() { ::close(fd_); }
  // MSG_NOSIGNAL matters because writing to a socket the server has already closed would otherwise
  // raise SIGPIPE and end the whole test process.
  void send(std::string_view bytes) { (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // True when the server closed the connection within `ms` milliseconds.
  bool closed_within(int ms) {
    // POLLIN is reported for waiting data and for end of stream alike, so the read below has to
    // tell them apart. A timeout counts as still open.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char c;
    // recv returns 0 at end of stream; a waiting byte gives 1, is consumed, and means the
    // connection is open.
    return ::recv(fd_, &c, 1, MSG_DONTWAIT) == 0;
  }

 private:
  int fd_;
};

TEST(Hostile, BodyFramedByAnotherCodingIsRefusedAndNeverReadAsTheNextRequest) {
  ServerProcess server;
  auto c = server.client();
  auto token = token_of(c.register_account("ann@example.com", "long enough"));
  std::string smuggled = R"({"name":"Smuggled"})";
  // A complete request with a valid token and a correct length (19 bytes of JSON). If the server
  // kept the connection and parsed the unread bytes as the next request, this would create a role.
  std::string inner = "POST /api/roles HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(smuggled.size()) +
                      "\r\n\r\n" + smuggled;
  // In none of these is chunked the last coding, so HTTP/1.1 gives the server no way to tell where
  // the request body ends.
  for (const char* coding : {"gzip", "gzip, identity", "chunked, gzip"}) {
    auto res = c.raw("POST /api/ping HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: " + std::string(coding) + "\r\n\r\n" +
                     inner);
    EXPECT_EQ(res.status, 400) << coding;
    EXPECT_EQ(res.header("connection"), "close") << coding;
  }
  // The same token now reads the list on a new connection. The 200 shows that the token works, so
  // an empty list means the inner request was never carried out.
  auto roles = c.get("/api/roles", bearer(token));
  ASSERT_EQ(roles.status, 200);
  EXPECT_TRUE(roles.json().as_array().empty()) << roles.body;
}

TEST(Hostile, TextsWithNulAre400NamingTheFieldAndDatabaseMessagesNeverReachTheClient) {
  ServerProcess server;
  auto c = server.client();
  auto auth = bearer(token_of(c.register_account("ann@example.com", "long enough")));
  struct Case {
    const char* path;
    const char* body;
    const char* field;
  };
  for (const auto& k : {Case{"/api/tokens", R"({"name":"\u0000abc"})", "name"},
                        Case{"/api/feedback", R"({"message":"\u0000abc"})", "message"},
                        Case{"/api/roles", R"({"name":"Dad\u0000"})", "name"}}) {
    auto res = c.request("POST", k.path, k.body, [&] {
      auto h = auth;
      h.emplace_back("Content-Type", "application/json");
      return h;
    }());
    EXPECT_EQ(res.status, 400) << k.path << " " << res.body;
    EXPECT_TRUE(res.error().starts_with(k.field)) << res.error();
    // Database errors for a failed check usually contain this word, so finding it would mean that
    // the store's own message was passed on.
    EXPECT_EQ(res.body.find("constraint"), std::string::npos) << res.body;
  }
}

TEST(Hostile, SignUpsArePacedPerClientAddress) {
  // The flag overrides the limit of 100000 that the harness sets. The attempts answered 201, 400
  // and 201 use up all three, so the fourth gets 429.
  ServerProcess server({.args = {"--signup-attempts", "3"}});
  auto c = server.client();
  EXPECT_EQ(c.register_account("one@example.com", "long enough").status, 201);
  EXPECT_EQ(c.register_account("not an address", "long enough").status, 400) << "a refused sign-up counts too";
  EXPECT_EQ(c.register_account("two@example.com", "long enough").status, 201);
  auto paused = c.register_account("three@example.com", "long enough");
  EXPECT_EQ(paused.status, 429);
  // A missing header reads as "", on which stoll throws, so that fails the test as well.
  EXPECT_GT(std::stoll(paused.header("retry-after")), 0);
  EXPECT_EQ(c.login("one@example.com", "long enough").status, 200) << "signing in is not paced by sign-ups";
}

TEST(Hostile, PasswordWorkPastItsQueueIs429WhileOtherRequestsAreServed) {
  ServerProcess server({.args = {"--hash-threads", "1", "--hash-queue", "2"}});
  auto c = server.client();
  auto token = token_of(c.register_account("ann@example.com", "long enough"));

  constexpr int kClients = 12;
  // Sized before the threads start: each thread writes only its own index, so no lock is needed,
  // and the results are read after the joins.
  std::vector<int> statuses(kClients);
  std::vector<std::string> retry_after(kClients);
  std::vector<std::string> errors(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      auto res = server.client().login("ann@example.com", "wrong password " + std::to_string(i));
      statuses[i] = res.status;
      retry_after[i] = res.header("retry-after");
      errors[i] = res.error();
    });
  }
  // Sent before the joins, while the logins may still be waiting for the single hash thread.
  auto read = c.get("/api/roles", bearer(token));
  for (auto& t : clients) t.join();

  EXPECT_EQ(read.status, 200) << "reads do not queue behind password work";
  int busy = 0;
  for (int i = 0; i < kClients; ++i) {
    // The message, not the status, marks an answer from the full queue. Other logins were either
    // checked and refused with 401 or got a 429 with another text.
    if (errors[i] == "The service is busy. Try again shortly.") {
      ++busy;
      EXPECT_EQ(statuses[i], 429);
      EXPECT_EQ(retry_after[i], "1");
    } else {
      EXPECT_TRUE(statuses[i] == 401 || statuses[i] == 429) << statuses[i];
    }
  }
  EXPECT_GT(busy, 0) << "twelve checks at once cannot all fit a queue of two";
}

TEST(Hostile, ConnectionsPastTheLimitsAreClosedAndSlowClientsHoldOnlyTheirOwn) {
  ServerProcess server({.args = {"--max-connections-per-address", "3"}});
  auto c = server.client();
  {
    // Two clients trickle a request a byte at a time; a third connection is still served meanwhile.
    RawConnection slow1(server.port()), slow2(server.port());
    for (char ch : std::string("GET /api/pi")) {
      slow1.send(std::string(1, ch));
      slow2.send(std::string(1, ch));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(c.get("/api/ping").status, 200) << "served beside the slow ones";
    // The ping's connection counts until the service has finished closing it, possibly on another I/O thread
    // after the client has read the answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The per-address limit is reached with a third idle one: a fourth is closed before anything is read.
    RawConnection idle(server.port());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RawConnection refused(server.port());
    // Generous: on a machine busy with other tests the accept loop may take a while to get to it.
    EXPECT_TRUE(refused.closed_within(10000));
    EXPECT_FALSE(slow1.closed_within(100)) << "the admitted ones stay open";
  }
  // Once they close, the address is served again.
  bool served = false;
  for (int i = 0; i < 50 && !served; ++i) {
    try {
      served = c.get("/api/ping").status == 200;
    } catch (const std::exception&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  EXPECT_TRUE(served);
}

TEST(Hostile, TextsThatLookLikeSqlOrPathsAreStoredVerbatimAndOddBodiesAre400) {
  ServerProcess server;
  auto c = server.client();
  auto token = token_of(c.register_account("ann@example.com", "long enough"));
  auto headers = bearer(token);
  headers.emplace_back("Content-Type", "application/json");
  for (const std::string name : {"'); DROP TABLE roles;--", "../../etc/passwd", "%2e%2e%2f\\x", "Ünïcødé ✓ 🎉"}) {
    auto created = c.request("POST", "/api/roles", json::serialize(json::object{{"name", name}}), headers);
    ASSERT_EQ(created.status, 201) << name << " " << created.body;
    EXPECT_EQ(created.json().at("name").as_string(), name);
  }
  // One role per name: the table outlived the DROP TABLE text and no name was merged or lost.
  EXPECT_EQ(c.get("/api/roles", bearer(token)).json().as_array().size(), 4u);

  // The brackets balance, so this is valid JSON whose only oddity is its depth; a parser recursing
  // without a bound could run out of stack on it.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  // The others are a number beyond the range of a double, a repeated key with an integer wider
  // than 64 bits, and broken UTF-8: 0xC3 opens a two-byte character, but 0x28 cannot continue it.
  for (const std::string body : {R"({"name": )" + deep + "}", std::string(R"({"name": 1e999})"),
                                 std::string(R"({"name": "a", "name": 99999999999999999999999})"),
                                 std::string("{\"name\": \"\xc3\x28\"}")}) {
    auto res = c.request("POST", "/api/roles", body, headers);
    EXPECT_EQ(res.status, 400) << body.substr(0, 60);
  }
}

}  // namespace
}  // namespace orbela::apitest
