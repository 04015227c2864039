/*
 * Drives handle_message with literal request bodies and checks the status, the echoed id and the
 * error code or result that come back. EchoTools takes the place of the planner's tools, so no
 * store or account is needed and a tool's answer is known in advance. The first test walks a table
 * of message kinds, the second covers the choice of protocol version, the third the shape of tool
 * results.
 */
#include "mcp/jsonrpc.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace orbela::mcp {
namespace {

namespace json = boost::json;

// One tool, "echo", that answers its arguments; every other name is unknown.
class EchoTools : public ToolBox {
 public:
  // A minimal description without an outputSchema; the message layer passes it on as it is.
  json::array describe() const override {
    return json::array{json::object{{"name", "echo"}, {"inputSchema", json::object{{"type", "object"}}}}};
  }
  std::optional<json::object> call(std::string_view name, const json::object& arguments) const override {
    // The empty return is what call_tool turns into kInvalidParams; a "fail" argument, whatever
    // its value, takes the tool_error path and so still ends as a result.
    if (name != "echo") return std::nullopt;
    if (arguments.contains("fail")) return tool_error("echo was asked to fail.");
    return tool_result(arguments);
  }
};

// A row with status 202 leaves code and id unset, as there is no body to compare them with.
struct Case {
  const char* label;
  const char* body;
  int status;
  std::optional<int> code;   // the JSON-RPC error code, or none for a result / no body
  const char* id = nullptr;  // the id the answer carries, as JSON text
};

TEST(McpFraming, AnswersEachKindOfMessage) {
  // The rows roughly follow the checks in handle_message: parsing, the shape of the document,
  // jsonrpc, method, id, then the methods themselves. The batch row expects a null id although its
  // inner message has id 1, because an array is refused without looking inside.
  const Case cases[] = {
      {"parse error", R"({"jsonrpc":"2.0",)", 400, kParseError, "null"},
      {"empty body", "", 400, kParseError, "null"},
      {"not an object", R"("ping")", 400, kInvalidRequest, "null"},
      {"batch", R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", 400, kInvalidRequest, "null"},
      {"empty batch", "[]", 400, kInvalidRequest, "null"},
      {"missing jsonrpc", R"({"id":3,"method":"ping"})", 400, kInvalidRequest, "3"},
      {"wrong jsonrpc", R"({"jsonrpc":"1.0","id":"a","method":"ping"})", 400, kInvalidRequest, R"("a")"},
      {"missing method", R"({"jsonrpc":"2.0","id":4})", 400, kInvalidRequest, "4"},
      {"method not a string", R"({"jsonrpc":"2.0","id":5,"method":7})", 400, kInvalidRequest, "5"},
      {"null id", R"({"jsonrpc":"2.0","id":null,"method":"ping"})", 400, kInvalidRequest, "null"},
      {"object id", R"({"jsonrpc":"2.0","id":{},"method":"ping"})", 400, kInvalidRequest, "null"},
      {"fractional id", R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", 400, kInvalidRequest, "null"},
      {"ping", R"({"jsonrpc":"2.0","id":6,"method":"ping"})", 200, std::nullopt, "6"},
      {"string id", R"({"jsonrpc":"2.0","id":"x-1","method":"ping"})", 200, std::nullopt, R"("x-1")"},
      {"initialized notification", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", 202, std::nullopt},
      {"unknown notification", R"({"jsonrpc":"2.0","method":"notifications/whatever"})", 202, std::nullopt},
      {"client response", R"({"jsonrpc":"2.0","id":9,"result":{}})", 202, std::nullopt},
      {"unknown method", R"({"jsonrpc":"2.0","id":7,"method":"resources/list"})", 200, kMethodNotFound, "7"},
      {"params not an object", R"({"jsonrpc":"2.0","id":8,"method":"tools/list","params":[1]})", 200, kInvalidParams,
       "8"},
      {"initialize without version", R"({"jsonrpc":"2.0","id":10,"method":"initialize","params":{}})", 200,
       kInvalidParams, "10"},
      {"call without name", R"({"jsonrpc":"2.0","id":11,"method":"tools/call","params":{}})", 200, kInvalidParams,
       "11"},
      {"call of an unknown tool", R"({"jsonrpc":"2.0","id":12,"method":"tools/call","params":{"name":"nope"}})", 200,
       kInvalidParams, "12"},
      {"arguments not an object",
       R"({"jsonrpc":"2.0","id":13,"method":"tools/call","params":{"name":"echo","arguments":"x"}})", 200,
       kInvalidParams, "13"},
      {"tool failure is a result",
       R"({"jsonrpc":"2.0","id":14,"method":"tools/call","params":{"name":"echo","arguments":{"fail":1}}})", 200,
       std::nullopt, "14"},
  };
  EchoTools tools;
  for (const auto& c : cases) {
    // Names the row in a failure message, since the rows share the same assertions.
    SCOPED_TRACE(c.label);
    Reply reply = handle_message(c.body, tools);
    EXPECT_EQ(reply.status, c.status);
    // Leaves the row before c.id, which is null here, is compared.
    if (c.status == 202) {
      EXPECT_FALSE(reply.body);
      continue;
    }
    ASSERT_TRUE(reply.body);
    json::object answer = json::parse(*reply.body).as_object();
    EXPECT_EQ(answer.at("jsonrpc"), "2.0");
    // Compared as JSON text, so the number 3 and the string "3" stay different: the string is
    // written with its quotes.
    EXPECT_EQ(json::serialize(answer.at("id")), c.id);
    // An answer holds either error or result, so each branch also checks that the other member is
    // absent.
    if (c.code) {
      ASSERT_TRUE(answer.contains("error")) << *reply.body;
      EXPECT_FALSE(answer.contains("result"));
      EXPECT_EQ(answer.at("error").at("code").as_int64(), *c.code);
      EXPECT_FALSE(answer.at("error").at("message").as_string().empty());
    } else {
      ASSERT_TRUE(answer.contains("result")) << *reply.body;
      EXPECT_FALSE(answer.contains("error"));
    }
  }
}

// Supported versions come back unchanged; the other rows, whether later, older or empty, get
// 2025-06-18.
TEST(McpFraming, NegotiatesTheProtocolVersion) {
  struct VersionCase {
    const char* requested;
    const char* answered;
  } cases[] = {{"2025-06-18", "2025-06-18"}, {"2025-03-26", "2025-03-26"}, {"2024-11-05", "2024-11-05"},
               {"2099-01-01", "2025-06-18"}, {"", "2025-06-18"},           {"2024-10-07", "2025-06-18"}};
  EchoTools tools;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    // initialize reads protocolVersion alone; capabilities and clientInfo are there to make the
    // request complete.
    json::object request{{"jsonrpc", "2.0"},
                         {"id", 1},
                         {"method", "initialize"},
                         {"params", json::object{{"protocolVersion", c.requested},
                                                 {"capabilities", json::object{}},
                                                 {"clientInfo", json::object{{"name", "t"}, {"version", "1"}}}}}};
    Reply reply = handle_message(json::serialize(request), tools);
    // Stops the test when it fails, because the next line dereferences the body.
    ASSERT_EQ(reply.status, 200);
    auto result = json::parse(*reply.body).at("result").as_object();
    EXPECT_EQ(result.at("protocolVersion"), c.answered);
    EXPECT_TRUE(result.at("capabilities").as_object().contains("tools"));
    EXPECT_EQ(result.at("serverInfo").at("name"), "orbela");
  }
  // Versions match by exact text: one day past a supported version is not supported.
  EXPECT_TRUE(supports_protocol_version("2025-03-26"));
  EXPECT_FALSE(supports_protocol_version("2025-06-19"));
}

TEST(McpFraming, ToolResultsCarryStructuredContentAndItsText) {
  EchoTools tools;
  Reply ok = handle_message(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo","arguments":{"a":[1,"b"]}}})", tools);
  auto result = json::parse(*ok.body).at("result").as_object();
  EXPECT_EQ(result.at("isError"), false);
  EXPECT_EQ(result.at("structuredContent"), json::parse(R"({"a":[1,"b"]})"));
  const auto& content = result.at("content").as_array();
  ASSERT_EQ(content.size(), 1u);
  EXPECT_EQ(content[0].at("type"), "text");
  // The text is parsed before comparing, so the check is on the content and not on spacing or key
  // order.
  EXPECT_EQ(json::parse(content[0].at("text").as_string()), result.at("structuredContent"));

  Reply failed = handle_message(
      R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"echo","arguments":{"fail":true}}})", tools);
  // The failure is read from result, not from error: at the JSON-RPC level the call succeeded.
  auto error = json::parse(*failed.body).at("result").as_object();
  EXPECT_EQ(error.at("isError"), true);
  EXPECT_FALSE(error.contains("structuredContent"));
  EXPECT_EQ(error.at("content").at(0).at("text"), "echo was asked to fail.");

  // Sent without params, which tools/list accepts because missing params do not count as
  // malformed.
  Reply listed = handle_message(R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})", tools);
  EXPECT_EQ(json::parse(*listed.body).at("result").at("tools").at(0).at("name"), "echo");
}

}  // namespace
}  // namespace orbela::mcp
