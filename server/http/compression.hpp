// Compression of answers by the request's Accept-Encoding: Brotli when the client takes it, else gzip, else the
// plain bytes. Only answers worth it are compressed (JSON above a small size); the levels are chosen so that
// compressing costs far less time than the saved bytes take on a slow link.
#pragma once

#include <string>
#include <string_view>

#include "http/message.hpp"

namespace orbela::http {

enum class Encoding { identity, gzip, br };

// Below this many bytes an answer goes out as it is: the saving would not pay for the work and the header.
inline constexpr std::size_t kCompressFrom = 1024;

// The coding to use for an Accept-Encoding header value: the acceptable one (q > 0) the service prefers (br, then
// gzip), "*" standing for either; identity when the header is absent or names neither.
Encoding choose_encoding(std::string_view accept_encoding);

// The coded bytes (identity: a copy).
std::string encode(std::string_view bytes, Encoding encoding);

// Compresses a JSON answer for the request when it is large enough and the client takes a coding: sets
// Content-Encoding and adds Accept-Encoding to Vary (also when the plain bytes go out, since they might not have).
void compress_answer(const Request& req, Response& res);

// Adds a field name to the answer's Vary list unless it is there.
void add_vary(Response& res, std::string_view name);

}  // namespace orbela::http
