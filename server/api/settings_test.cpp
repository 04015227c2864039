/*
 * Runs parse_settings on made-up command lines, with the environment supplied as a map so that the
 * variables of the machine play no part. The cases cover defaults, flags against variables, the
 * accepted forms of values and refused input. Where a parse has to succeed, value() is called on
 * the result: it throws on an error, which fails the test.
 */
#include "api/settings.hpp"

#include <gtest/gtest.h>

#include <map>


namespace orbela::api {
namespace {

// The lambda hands out pointers into env, which stay good because env lives until parse returns
// and parse_settings is done with them by then.
std::expected<Settings, std::string> parse(std::vector<const char*> args, std::map<std::string, std::string> env = {}) {
  return parse_settings(args, [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(Settings, DefaultsAreLocalAndSafe) {
  auto s = parse({}).value();
  EXPECT_EQ(s.listen_host, "127.0.0.1");
  EXPECT_EQ(s.listen_port, 8080);
  EXPECT_EQ(s.database_path, std::filesystem::path("data") / "orbela.db");
  EXPECT_FALSE(s.token_secret);
  EXPECT_FALSE(s.google_client_id);
  EXPECT_EQ(s.auth.access_token_ttl, 900);
  EXPECT_EQ(default_origins("127.0.0.1", 8080), (std::vector<std::string>{"app://orbela", "http://127.0.0.1:8080"}));
  EXPECT_EQ(default_origins("::1", 9), (std::vector<std::string>{"app://orbela", "http://[::1]:9"}));
}

// Both ways of giving a flag appear, --data=VALUE and a separate value. ORBELA_WEB_ROOT has no
// flag beside it here, so it must still get through.
TEST(Settings, FlagsWinOverTheEnvironment) {
  auto s = parse({"--listen", "0.0.0.0:9000", "--data=/srv/orbela", "--access-token-ttl", "60"},
                 {{"ORBELA_LISTEN", "127.0.0.1:1"}, {"ORBELA_DATA_DIR", "/elsewhere"},
                  {"ORBELA_WEB_ROOT", "/srv/web"}, {"ORBELA_ACCESS_TOKEN_TTL", "5"}})
               .value();
  EXPECT_EQ(s.listen_host, "0.0.0.0");
  EXPECT_EQ(s.listen_port, 9000);
  EXPECT_EQ(s.data_dir, "/srv/orbela");
  EXPECT_EQ(s.database_path, std::filesystem::path("/srv/orbela/orbela.db")) << "default follows the data dir";
  EXPECT_EQ(s.web_root, std::filesystem::path("/srv/web"));
  EXPECT_EQ(s.auth.access_token_ttl, 60);
}

TEST(Settings, IoThreadsComeFromTheFlagOrTheEnvironmentWithinBounds) {
  // The default depends on the cores of the machine, so only its bounds can be checked.
  const unsigned by_default = parse({}).value().io_threads;
  EXPECT_GE(by_default, 1u);
  EXPECT_LE(by_default, 4u);
  EXPECT_EQ(parse({"--io-threads", "6"}, {{"ORBELA_IO_THREADS", "2"}}).value().io_threads, 6u);
  EXPECT_EQ(parse({}, {{"ORBELA_IO_THREADS", "2"}}).value().io_threads, 2u);
  EXPECT_FALSE(parse({"--io-threads", "0"}));
  EXPECT_FALSE(parse({}, {{"ORBELA_IO_THREADS", "many"}}));
}

TEST(Settings, OriginsRepeatAsFlagsOrListInTheEnvironment) {
  EXPECT_EQ(parse({"--allow-origin", "https://a.example", "--allow-origin", "app://orbela"}).value().allowed_origins,
            (std::vector<std::string>{"https://a.example", "app://orbela"}));
  // The space after the comma and the comma at the end must leave no trace in the list.
  EXPECT_EQ(parse({}, {{"ORBELA_ALLOWED_ORIGINS", "https://a.example, https://b.example,"}}).value().allowed_origins,
            (std::vector<std::string>{"https://a.example", "https://b.example"}));
}

TEST(Settings, DatabaseUrls) {
  EXPECT_EQ(parse({"--database", "sqlite:/var/lib/o.db"}).value().database_path, "/var/lib/o.db");
  // Two slashes do not make the path absolute.
  EXPECT_EQ(parse({}, {{"ORBELA_DATABASE_URL", "sqlite://rel/o.db"}}).value().database_path, "rel/o.db");
  // 40 characters, above the minimum of 32; without a secret the PostgreSQL URLs below would be
  // refused.
  const std::string secret(40, 's');
  auto pg = parse({"--database", "postgresql://u@h/db"}, {{"ORBELA_TOKEN_SECRET", secret.c_str()}});
  ASSERT_TRUE(pg) << pg.error();
  EXPECT_EQ(pg->postgres_url, "postgresql://u@h/db");
  EXPECT_EQ(parse({"--database", "postgres://h/db", "--db-pool", "3"}, {{"ORBELA_TOKEN_SECRET", secret.c_str()}})
                .value()
                .db_pool,
            3u);
  // Nodes on one database share the signing secret: without it the start is refused, naming the setting.
  auto no_secret = parse({"--database", "postgresql://u@h/db"});
  ASSERT_FALSE(no_secret);
  EXPECT_NE(no_secret.error().find("ORBELA_TOKEN_SECRET"), std::string::npos);
  EXPECT_FALSE(parse({"--db-pool", "0"}));
  EXPECT_FALSE(parse({"--database", "mysql://x"}));
  EXPECT_FALSE(parse({"--database", "sqlite:"}));
}

TEST(Settings, RefusesWhatCannotWork) {
  // Each row breaks a rule: no colon, a port above 65535, no host, a value below its minimum or
  // not a number, a flag without its value, or an unknown flag.
  const std::vector<std::vector<const char*>> bad = {
      {"--listen", "8080"},       {"--listen", "host:99999"}, {"--listen", ":80"},
      {"--access-token-ttl", "0"}, {"--access-token-ttl", "ten"}, {"--login-attempts", "-1"},
      {"--listen"},               {"--no-such-flag"},          {"--body-limit", "10"},
  };
  for (const auto& args : bad) EXPECT_FALSE(parse(args)) << args[0];
  EXPECT_EQ(parse({"--listen", "[::1]:0"}).value().listen_host, "::1");
}

TEST(Settings, TokenSecretComesOnlyFromTheEnvironmentAndMustBeLong) {
  // Refused as an unknown option, not for its length.
  EXPECT_FALSE(parse({"--token-secret", "x"}));
  EXPECT_FALSE(parse({}, {{"ORBELA_TOKEN_SECRET", "short"}}));
  // Exactly 32 characters is the shortest secret accepted.
  EXPECT_EQ(parse({}, {{"ORBELA_TOKEN_SECRET", std::string(32, 's')}}).value().token_secret, std::string(32, 's'));
}

}  // namespace
}  // namespace orbela::api
