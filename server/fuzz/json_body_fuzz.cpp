// The request kit on any body: parsing, then every reader on every member (and on members of nested objects
// and arrays of objects). Each read gives a value or refuses with a 400 naming the field; nothing else escapes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "http/json_body.hpp"

namespace http = orbela::http;

namespace {

// Runs one read and accepts either a normal return or an http::Error with status 400. Another
// status aborts, and an exception of another type is not caught, so it ends the process as a
// finding.
template <typename F>
void refused_or_read(F&& read) {
  try {
    read();
  } catch (const http::Error& e) {
    if (e.status() != http::Status::bad_request) {
      std::fprintf(stderr, "a refusal answered %u: %s\n", static_cast<unsigned>(e.status()), e.what());
      std::abort();
    }
  }
}

// Levels 0 to 3 are read. An object member is entered through both object() and optional_object(),
// so the work doubles with each level of nesting, and the depth bound keeps it finite in practice.
void read_all(const http::JsonFields& fields, int depth) {
  if (depth > 3) return;
  // Keys come from the object itself, so the readers meet present members of whatever type the
  // input gave them.
  for (const auto& member : fields.object()) {
    std::string_view key = member.key();
    refused_or_read([&] { (void)fields.string(key); });
    refused_or_read([&] { (void)fields.optional_string(key); });
    refused_or_read([&] { (void)fields.integer(key); });
    refused_or_read([&] { (void)fields.optional_integer(key); });
    refused_or_read([&] { (void)fields.optional_number(key); });
    refused_or_read([&] { (void)fields.boolean(key); });
    refused_or_read([&] { (void)fields.optional_boolean(key); });
    refused_or_read([&] { (void)fields.date(key); });
    refused_or_read([&] { (void)fields.optional_date(key); });
    refused_or_read([&] { (void)fields.optional_time(key); });
    refused_or_read([&] { (void)fields.optional_id(key); });
    refused_or_read([&] { (void)fields.ids(key); });
    refused_or_read([&] { (void)fields.strings(key); });
    refused_or_read([&] { (void)fields.optional_strings(key); });
    refused_or_read([&] { (void)fields.array(key); });
    // Refusals inside the nested object are handled by the inner calls; this wrapper takes the one
    // raised when the member is not an object.
    refused_or_read([&] { read_all(fields.object(key), depth + 1); });
    refused_or_read([&] {
      if (auto inner = fields.optional_object(key)) read_all(*inner, depth + 1);
    });
    refused_or_read([&] {
      for (const auto& item : fields.objects(key)) read_all(item, depth + 1);
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  // Parsing sits inside the wrapper too, since malformed JSON may be refused with a 400 before
  // there are fields to read.
  refused_or_read([&] {
    auto parsed = http::JsonBody::parse(body);
    read_all(parsed, 0);
  });
  return 0;
}
