/*
 * Turns one request body into one Reply. handle_message parses the text, checks the envelope in a
 * fixed order and drops notifications and client responses; what remains goes to request, which
 * picks the method and lets initialize, call_tool or the ToolBox build the result. Two kinds of
 * error come out: refused gives status 400 for a message that breaks the envelope, failure gives
 * 200 with a JSON-RPC error for a sound message that cannot be served. Apart from constants there
 * is no shared state, so a call does not depend on an earlier initialize.
 */
#include "mcp/jsonrpc.hpp"

#include <array>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <cstdio>
#include <exception>

namespace orbela::mcp {

namespace json = boost::json;

namespace {

// Newest first; the first entry has to equal kLatestProtocolVersion, the fallback of
// negotiate_protocol_version.
constexpr std::array<std::string_view, 3> kVersions = {"2025-06-18", "2025-03-26", "2024-11-05"};

constexpr std::string_view kInstructions =
    "Orbela is a weekly planner organised by the user's life roles. Each role holds projects, goals and dreams; "
    "tasks belong to roles and are planned into a Monday-to-Sunday week, and placed on the calendar at a day and "
    "hour. Start with list_roles and read_week; dates are written YYYY-MM-DD and times HH:MM.";

json::object error_body(const json::value& id, int code, std::string_view message) {
  return json::object{{"jsonrpc", "2.0"}, {"id", id}, {"error", json::object{{"code", code}, {"message", message}}}};
}

Reply reply(int status, const json::object& body) { return Reply{status, json::serialize(body)}; }

// A request's answer: 200 with the response.
Reply result(const json::value& id, json::object value) {
  return reply(200, json::object{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(value)}});
}
// The status stays 200 because the envelope was well formed; the error object alone tells the
// client that the request failed.
Reply failure(const json::value& id, int code, std::string_view message) {
  return reply(200, error_body(id, code, message));
}
// A message that is not one: 400 with an error whose id is the message's when it could be read.
Reply refused(int code, std::string_view message, const json::value& id = nullptr) {
  return reply(400, error_body(id, code, message));
}

// Absent and null params both give nullptr with malformed false, so a method that needs none still
// works; [1] gives nullptr with malformed true. The pointer looks into message and is valid no
// longer than it.
const json::object* params_object(const json::object& message, bool& malformed) {
  malformed = false;
  auto it = message.find("params");
  if (it == message.end() || it->value().is_null()) return nullptr;
  if (!it->value().is_object()) {
    malformed = true;
    return nullptr;
  }
  return &it->value().get_object();
}

// An unknown version is not an error here: the client is offered the latest one and decides itself
// whether to go on.
Reply initialize(const json::value& id, const json::object* params) {
  if (!params) return failure(id, kInvalidParams, "initialize needs params with a protocolVersion.");
  auto it = params->find("protocolVersion");
  if (it == params->end() || !it->value().is_string()) {
    return failure(id, kInvalidParams, "params.protocolVersion must be a string.");
  }
  std::string_view requested = it->value().get_string();
  return result(id, json::object{
                        {"protocolVersion", negotiate_protocol_version(requested)},
                        {"capabilities", json::object{{"tools", json::object{{"listChanged", false}}}}},
                        {"serverInfo", json::object{{"name", "orbela"}, {"title", "Orbela"}, {"version", "0.1.8"}}},
                        {"instructions", kInstructions},
                    });
}

Reply call_tool(const json::value& id, const json::object* params, const ToolBox& tools) {
  if (!params) return failure(id, kInvalidParams, "tools/call needs params with the tool's name.");
  auto name = params->find("name");
  if (name == params->end() || !name->value().is_string()) {
    return failure(id, kInvalidParams, "params.name must be the name of a tool.");
  }
  // Used when arguments are absent or null, so that a tool is handed an object in those cases too.
  static const json::object no_arguments;
  const json::object* arguments = &no_arguments;
  if (auto args = params->find("arguments"); args != params->end() && !args->value().is_null()) {
    if (!args->value().is_object()) return failure(id, kInvalidParams, "params.arguments must be an object.");
    arguments = &args->value().get_object();
  }
  std::string_view tool = name->value().get_string();
  auto answer = tools.call(tool, *arguments);
  // An empty answer means that the name is unknown; a tool that failed has returned a result with
  // isError true, which passes on below.
  if (!answer) return failure(id, kInvalidParams, "Unknown tool: " + std::string(tool) + ". tools/list names them.");
  return result(id, std::move(*answer));
}

// The shape of params is checked before the method name, so an unknown method with params [1] gets
// kInvalidParams and not kMethodNotFound.
Reply request(const json::value& id, std::string_view method, const json::object& message, const ToolBox& tools) {
  bool malformed = false;
  const json::object* params = params_object(message, malformed);
  if (malformed) return failure(id, kInvalidParams, "params must be an object.");
  if (method == "initialize") return initialize(id, params);
  if (method == "ping") return result(id, json::object{});
  if (method == "tools/list") return result(id, json::object{{"tools", tools.describe()}});
  if (method == "tools/call") return call_tool(id, params, tools);
  return failure(id, kMethodNotFound, "Method not found: " + std::string(method) + ".");
}

}  // namespace

std::span<const std::string_view> supported_protocol_versions() { return kVersions; }

bool supports_protocol_version(std::string_view version) {
  for (auto v : kVersions) {
    if (v == version) return true;
  }
  return false;
}

std::string_view negotiate_protocol_version(std::string_view requested) {
  for (auto v : kVersions) {
    if (v == requested) return v;
  }
  return kLatestProtocolVersion;
}

json::object tool_result(json::object structured) {
  // Serialized before structured is moved from below; the other way round the text would be that
  // of a moved-from object.
  std::string text = json::serialize(structured);
  return json::object{{"content", json::array{json::object{{"type", "text"}, {"text", std::move(text)}}}},
                      {"structuredContent", std::move(structured)},
                      {"isError", false}};
}

json::object tool_error(std::string_view message) {
  return json::object{{"content", json::array{json::object{{"type", "text"}, {"text", message}}}}, {"isError", true}};
}

Reply handle_message(std::string_view body, const ToolBox& tools) {
  boost::system::error_code ec;
  json::value parsed = json::parse(body, ec);
  if (ec) return refused(kParseError, "Parse error: the body is not JSON.");
  if (parsed.is_array()) return refused(kInvalidRequest, "Batches are not accepted: send one message per request.");
  if (!parsed.is_object()) return refused(kInvalidRequest, "Invalid request: a message is a JSON object.");
  const json::object& message = parsed.get_object();

  // The id, when there is one: a string or a whole number (never null in this protocol).
  const json::value* id = message.if_contains("id");
  // 1.5 parses as a double, so it is not usable, and neither is null; the id pointer stays
  // non-null then, which lets the code below tell a bad id from an absent one.
  const bool id_usable = id && (id->is_string() || id->is_int64() || id->is_uint64());
  // Worked out before the envelope checks so that their errors can carry the id; JSON null takes
  // its place when there is none to echo.
  const json::value echo = id_usable ? *id : json::value(nullptr);

  auto version = message.find("jsonrpc");
  if (version == message.end() || !version->value().is_string() || version->value().get_string() != "2.0") {
    return refused(kInvalidRequest, "Invalid request: jsonrpc must be \"2.0\".", echo);
  }
  auto method = message.find("method");
  if (method == message.end()) {
    // A client's response to a request of ours: this endpoint sends none, so it is accepted and dropped.
    if (id_usable && (message.contains("result") || message.contains("error"))) return Reply{202, std::nullopt};
    return refused(kInvalidRequest, "Invalid request: method is missing.", echo);
  }
  if (!method->value().is_string()) return refused(kInvalidRequest, "Invalid request: method must be a string.", echo);
  // Must precede the notification test: a ping with "id":null does have an id member and gets 400,
  // not a silent 202.
  if (id && !id_usable) return refused(kInvalidRequest, "Invalid request: id must be a string or an integer.");
  if (!id) return Reply{202, std::nullopt};  // a notification (notifications/initialized and the like): nothing to do

  // id is non-null from here on. A std::exception from a tool or from listing the tools ends here:
  // the details go to stderr, and the client gets a fixed sentence under its own id.
  try {
    return request(*id, method->value().get_string(), message, tools);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbela-server: assistant request %s failed: %s\n",
                 std::string(method->value().get_string()).c_str(), e.what());
    return failure(*id, kInternalError, "Internal error.");
  }
}

}  // namespace orbela::mcp
