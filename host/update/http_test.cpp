// The updater's HTTPS requests against a local HTTPS server that sends its answer two bytes at a time.
#include "update/http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace orbela::update {
namespace {

namespace fs = std::filesystem;

// A self-signed certificate for 127.0.0.1, written to a file for the client to trust as its one CA.
struct Certificate {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's file.
  fs::path file = fs::temp_directory_path() / ("orbela-http-test-" + std::to_string(::getpid()) + ".pem");

  Certificate() {
    // The field counts from zero, so 2 means X.509 version 3, the version that allows the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // The client checks the host, and its URL names an IP address, so the address must appear as a
    // subject alternative name. CA:TRUE lets the certificate serve as the CA that signed it.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      // X509_add_ext stores a copy, so the original still has to be freed here.
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    X509_sign(cert, key, EVP_sha256());
    FILE* out = std::fopen(file.c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
  }
  ~Certificate() {
    fs::remove(file);
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// Answers every connection with `answer`, two bytes at every `pause`, until the answer is out, the client has
// gone, or the server is stopped.
class TricklingServer {
 public:
  TricklingServer(const Certificate& certificate, std::string answer, std::chrono::milliseconds pause)
      : ctx_(SSL_CTX_new(TLS_server_method())), answer_(std::move(answer)), pause_(pause) {
    // The client hangs up mid-answer: a write after that must fail, not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX_use_certificate(ctx_, certificate.cert);
    SSL_CTX_use_PrivateKey(ctx_, certificate.key);
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0, so the system picks a free one, and only this machine can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // Reads back the chosen port. Since the socket already listens, a client may connect as soon
    // as the constructor returns, even before the thread accepts.
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the context and the listener right away.
    thread_ = std::thread([this] { serve(); });
  }
  // The thread must have ended before the listener is closed and the context freed, as serve()
  // uses both.
  ~TricklingServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(ctx_);
  }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  // Handles one connection at a time; another client waits in the listen queue until the current
  // answer is finished or broken off.
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // Waits at most 50 ms, so that stop_ is noticed while no client comes; a bare accept() would
      // block and leave the destructor stuck in join().
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[1024];
        // The request may arrive in several pieces; the blank line marks the end of its headers,
        // and its content is not looked at.
        while (request.find("\r\n\r\n") == std::string::npos) {
          const int n = SSL_read(ssl, buffer, sizeof buffer);
          if (n <= 0) break;
          request.append(buffer, static_cast<std::size_t>(n));
        }
        // Testing stop_ before each write lets the destructor end a long answer early, normally
        // after about one pause.
        for (std::size_t at = 0; at < answer_.size() && !stop_; at += 2) {
          // min() covers an answer of odd length, whose last write is a single byte. A failed
          // write means that the client has gone.
          if (SSL_write(ssl, answer_.data() + at, static_cast<int>(std::min<std::size_t>(2, answer_.size() - at))) <= 0) break;
          std::this_thread::sleep_for(pause_);
        }
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ::close(fd);
    }
  }

  SSL_CTX* ctx_;
  std::string answer_;
  std::chrono::milliseconds pause_;
  int listener_ = -1;
  int port_ = 0;
  // Set by the test's thread and read by the server's, hence atomic.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The pause applies to the headers as well: with 600 body bytes the answer is 691 bytes long,
// which makes 346 writes.
std::string answer_of(std::size_t body_bytes) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_bytes) +
         "\r\nConnection: close\r\n\r\n" + std::string(body_bytes, ' ');
}

HttpOptions options_for(const Certificate& certificate) {
  HttpOptions o;
  o.user_agent = "orbela-updater/test";
  o.ca_file = certificate.file.string();
  return o;
}

TEST(HttpGet, AnAnswerTrickledPastTheDeadlineIsGivenUp) {
  Certificate certificate;
  // Two bytes every 100 ms: faster than the low-speed limit below, but the answer takes half a minute.
  TricklingServer server(certificate, answer_of(600), std::chrono::milliseconds(100));
  HttpOptions options = options_for(certificate);
  // About 30 bytes are out by then, not even the whole header block, so the deadline must work
  // before any body arrives. As 1500 ms is no whole number of seconds, the message gives
  // milliseconds.
  options.deadline = std::chrono::milliseconds(1500);
  // The server sends about 20 bytes a second, well above this limit, which leaves the deadline as
  // the only reason to give up.
  options.low_speed_bytes_per_second = 1;
  auto response = http_get(server.url("/latest/linux-x86_64.json"), "application/json", options);
  // The streamed text is evaluated only when the assertion fails, that is, when a response exists
  // to read the status from.
  ASSERT_FALSE(response) << "an answer of HTTP " << response->status << " came";
  EXPECT_EQ(response.error(), "gave up on " + server.url("/latest/linux-x86_64.json") + ": no whole answer within 1500 ms");
}

TEST(HttpGet, ATransferSlowerThanTheLowSpeedLimitIsGivenUp) {
  Certificate certificate;
  // Two bytes every 500 ms, for three quarters of a minute.
  TricklingServer server(certificate, answer_of(100), std::chrono::milliseconds(500));
  HttpOptions options = options_for(certificate);
  // The server manages about 4 bytes a second, far below 100. The deadline keeps its default of 30
  // minutes, so it cannot be what ends this transfer.
  options.low_speed_bytes_per_second = 100;
  options.low_speed_seconds = 2;
  auto response = http_get(server.url("/download/orbela.tar.gz"), "application/octet-stream", options);
  ASSERT_FALSE(response) << "an answer of HTTP " << response->status << " came";
  EXPECT_EQ(response.error(), "gave up on " + server.url("/download/orbela.tar.gz") +
                                  ": fewer than 100 bytes a second came for 2 s");
}

// The answer is 95 bytes, sent in 48 writes with a single byte in the last, so this also covers a
// body put together from small pieces.
TEST(HttpGet, AnAnswerInTimeIsReturned) {
  Certificate certificate;
  TricklingServer server(certificate, answer_of(6), std::chrono::milliseconds(0));
  auto response = http_get(server.url("/latest/linux-x86_64.json"), "application/json", options_for(certificate));
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body.size(), 6u);
}

}  // namespace
}  // namespace orbela::update
