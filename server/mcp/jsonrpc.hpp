// The assistant endpoint's message layer: JSON-RPC 2.0 messages of the Model Context Protocol, read from one HTTP
// request body and answered in one HTTP response body (no server-sent stream). Nothing here knows HTTP
// headers, accounts or the store: the tools are given as a ToolBox.
#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orbela::mcp {

// Protocol versions this endpoint speaks, newest first.
inline constexpr std::string_view kLatestProtocolVersion = "2025-06-18";
std::span<const std::string_view> supported_protocol_versions();
bool supports_protocol_version(std::string_view version);
// The version an initialize answers: the client's when supported, else the newest supported.
std::string_view negotiate_protocol_version(std::string_view requested);

// JSON-RPC error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;

// The tools an endpoint offers.
class ToolBox {
 public:
  virtual ~ToolBox() = default;
  // The tool descriptions of tools/list: name, description, inputSchema, outputSchema.
  virtual boost::json::array describe() const = 0;
  // The result of tools/call, or nothing when no tool has that name. A failure of the tool itself (a record
  // that is not there, a bad date) is a result made by tool_error, never a protocol error.
  virtual std::optional<boost::json::object> call(std::string_view name,
                                                  const boost::json::object& arguments) const = 0;
};

// A tool's successful result: the structured content and the same as JSON text.
boost::json::object tool_result(boost::json::object structured);
// A tool's failure, with a sentence the assistant can act on.
boost::json::object tool_error(std::string_view message);

// What an HTTP request carrying one message is answered with.
struct Reply {
  int status = 200;                 // 200 with a JSON-RPC response, 202 without a body, 400 for a refused message
  std::optional<std::string> body;  // JSON text
};

// Reads one POST body and answers it. A request gets its response (200, or 400 when the message itself is
// malformed); an accepted notification or client response gets 202 and no body. A JSON array (a batch) is
// refused as an invalid request: the protocol version this endpoint implements has no batches.
Reply handle_message(std::string_view body, const ToolBox& tools);

}  // namespace orbela::mcp
