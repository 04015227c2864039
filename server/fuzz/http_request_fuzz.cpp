// Whole requests as bytes off the wire: parsed as the server parses them (same limits), then through the
// router, the bearer check, the request kit and the application layer into the store. A request without an
// Authorization header is sent as the fixture's signed-in account, so the handlers behind the check are reached.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/parser.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/service_fixture.hpp"

namespace bhttp = boost::beast::http;
using orbela::fuzz::Service;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Service& service = Service::instance();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Pipelined requests, one after another, as one connection sends them.
  for (int n = 0; n < 4 && !bytes.empty(); ++n) {
    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(16 * 1024);
    parser.body_limit(1024 * 1024);
    parser.eager(true);
    boost::system::error_code ec;
    std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
    if (ec == bhttp::error::need_more && !parser.is_done()) {
      parser.put_eof(ec);
    }
    if (ec || !parser.is_done()) return 0;  // the server answers 400 and closes
    bytes.remove_prefix(used);
    auto request = parser.release();
    if (request.find(bhttp::field::authorization) == request.end()) {
      request.set(bhttp::field::authorization, "Bearer " + service.token());
    }
    auto copy = request;
    auto response = service.handle(std::move(request));
    orbela::fuzz::check_answer(copy, response);
  }
  return 0;
}
