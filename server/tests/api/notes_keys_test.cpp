// Assistant keys and feedback against the real binary.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <fstream>
#include <iterator>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

std::string sha256_hex(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// Every byte the server has written into its data directory (the database with its write-ahead log).
std::string data_bytes(const std::filesystem::path& dir) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

TEST(AssistantKeys, TheWholeKeyIsShownOnceAndStoredOnlyAsAHash) {
  ServerProcess server;
  User ann(server, "ann@example.com");

  auto created = ann.expect(ann.post("/api/tokens", {{"name", "  Claude at work  "}}), 201);
  const std::string key = str(created, "token");
  EXPECT_EQ(str(created, "name"), "Claude at work");
  EXPECT_GE(key.size(), 40u);
  EXPECT_EQ(str(created, "prefix"), key.substr(0, str(created, "prefix").size()));
  EXPECT_LT(str(created, "prefix").size(), key.size() / 2) << "the prefix gives away little of the key";
  EXPECT_TRUE(created.at("lastUsedAt").is_null());

  auto second = ann.expect(ann.post("/api/tokens", {{"name", "Codex"}}), 201);
  EXPECT_NE(str(second, "token"), key);

  auto list = ann.expect(ann.get("/api/tokens"), 200).as_array();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], json::parse(R"({"id":")" + str(created, "id") + R"(","name":"Claude at work","prefix":")" +
                                 str(created, "prefix") + R"(","createdAt":")" + str(created, "createdAt") +
                                 R"(","lastUsedAt":null,"expiresAt":null,"scope":"assistant"})"));
  EXPECT_EQ(ann.get("/api/tokens").body.find(key), std::string::npos);

  // On disk: the key's SHA-256, never the key itself (read from the SQLite files of the data directory; on
  // PostgreSQL the data lives in the database server, out of the test's reach).
  if (!uses_postgres()) {
    auto bytes = data_bytes(server.data_dir());
    EXPECT_EQ(bytes.find(key), std::string::npos);
    EXPECT_NE(bytes.find(sha256_hex(key)), std::string::npos);
  }

  // Revoking.
  EXPECT_EQ(ann.del("/api/tokens/" + str(created, "id")).status, 204);
  EXPECT_EQ(ann.del("/api/tokens/" + str(created, "id")).status, 404);
  EXPECT_EQ(ann.del("/api/tokens/key").status, 404);
  list = ann.expect(ann.get("/api/tokens"), 200).as_array();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(str(list[0], "name"), "Codex");
}

TEST(AssistantKeys, NamesAreTrimmedAndAtMost80Characters) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  struct Case {
    json::value body;
    int status;
  };
  const Case cases[] = {
      {{{"name", std::string(80, 'k')}}, 201},
      {{{"name", std::string(80, 'k') + "  "}}, 201},
      {{{"name", "Ключ для ассистента"}}, 201},
      {{{"name", std::string(81, 'k')}}, 400},
      {{{"name", "   "}}, 400},
      {{{"name", 7}}, 400},
      {json::object{}, 400},
  };
  for (const auto& c : cases) {
    auto res = ann.post("/api/tokens", c.body);
    EXPECT_EQ(res.status, c.status) << json::serialize(c.body) << " " << res.body;
    if (c.status == 400) {
      EXPECT_TRUE(res.error().starts_with("name")) << res.error();
    }
  }
  EXPECT_EQ(ann.expect(ann.get("/api/tokens"), 200).as_array().size(), 3u);
}

TEST(Feedback, MessagesAreTrimmedAndAtMost2000Characters) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  std::string cyrillic;
  for (int i = 0; i < 2000; ++i) cyrillic += "ж";  // 2000 characters, 4000 bytes
  struct Case {
    json::value body;
    int status;
  };
  const Case cases[] = {
      {{{"message", "Thanks for the app!"}}, 204},
      {{{"message", std::string(2000, 'x')}}, 204},
      {{{"message", "\n  " + std::string(2000, 'x') + "  \n"}}, 204},
      {{{"message", cyrillic}}, 204},
      {{{"message", std::string(2001, 'x')}}, 400},
      {{{"message", cyrillic + "ж"}}, 400},
      {{{"message", " \n\t "}}, 400},
      {{{"message", nullptr}}, 400},
  };
  for (const auto& c : cases) {
    auto res = ann.post("/api/feedback", c.body);
    EXPECT_EQ(res.status, c.status) << res.body;
    if (c.status == 400) {
      EXPECT_TRUE(res.error().starts_with("message")) << res.error();
    }
  }
  EXPECT_EQ(server.client().post("/api/feedback", {{"message", "anonymous"}}).status, 401);
}

}  // namespace
}  // namespace orbela::apitest
