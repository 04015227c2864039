#include "app/run.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <stdexcept>
#include <vector>

#include "tests/fake_platform.hpp"

namespace orbela::app {
namespace {

const assets::AssetTable kNoAssets({}, {});

TEST(Start, BuildsTheContextOnItsOwnThreadThenRunsTheApplication) {
  std::vector<std::string> steps;
  pthread_t context_thread{};
  std::size_t stack = 0;
  auto outcome = start(
      [&] {
        steps.push_back("context");
        context_thread = pthread_self();
        pthread_attr_t attr;
        // Reads the attributes of the running thread, so the size is the one really in use and not
        // the one asked for. The call allocates inside attr, hence the destroy below.
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        return build_generated_context(kNoAssets);
      },
      [&](GeneratedContext context) -> std::expected<int, std::string> {
        steps.push_back("application");
        EXPECT_EQ(context.config.main_window.width, 1200);
        EXPECT_EQ(context.config.main_window.height, 800);
        return 0;
      });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.message, "");
  EXPECT_EQ(steps, (std::vector<std::string>{"context", "application"}));
  EXPECT_FALSE(pthread_equal(context_thread, pthread_self()));
  // At least, not equal: the system may give a thread more stack than was requested.
  EXPECT_GE(stack, kContextStackSize);
}

TEST(Start, PassesTheApplicationsExitStatusOn) {
  auto outcome = start([] { return build_generated_context(kNoAssets); },
                       [](GeneratedContext) -> std::expected<int, std::string> { return 3; });
  EXPECT_EQ(outcome.status, 3);
}

TEST(Start, FailuresEndWithStatus101AndTheirMessage) {
  bool ran = false;
  // The builder throws, so the runner must not be called; the flag proves it.
  auto panicked = start([]() -> GeneratedContext { throw std::runtime_error("bad table"); },
                        [&](GeneratedContext) -> std::expected<int, std::string> {
                          ran = true;
                          return 0;
                        });
  EXPECT_EQ(panicked.status, 101);
  EXPECT_EQ(panicked.message, "building the generated context panicked: bad table");
  EXPECT_FALSE(ran);

  auto failed = start([] { return build_generated_context(kNoAssets); },
                      [](GeneratedContext) -> std::expected<int, std::string> {
                        return std::unexpected(std::string("registering the updater failed: no endpoint"));
                      });
  EXPECT_EQ(failed.status, 101);
  EXPECT_EQ(failed.message, "running the application failed: registering the updater failed: no endpoint");

  // A stack of 2^62 bytes is more than the address space can hold, so no thread can start. The
  // message is a fixed text and names 8MiB whatever size was passed.
  auto no_thread = start([] { return build_generated_context(kNoAssets); },
                         [](GeneratedContext) -> std::expected<int, std::string> { return 0; },
                         std::size_t{1} << 62);
  EXPECT_EQ(no_thread.status, 101);
  EXPECT_EQ(no_thread.message, "unable to create thread with 8MiB stack");
}

// A platform whose methods do nothing is enough, as no service is registered and the setup step
// fails at once. The error text must come back unchanged.
TEST(HostBuilder, SetupStepFailureIsReported) {
  struct NullPlatform : services::HostPlatform {
    void open_url(const std::string&, std::function<void(std::expected<void, std::string>)>) override {}
    std::expected<void, std::string> focus_window(std::string_view) override { return {}; }
    void restart() override {}
    void deliver(std::string_view, std::uint64_t, const boost::json::value&) override {}
    std::string host_version() const override { return ""; }
    void run_on_main(std::function<void()>) override {}
    std::string executable_path() const override { return ""; }
  } platform;
  // The host keeps a reference to the context, so the context is a named local declared before the
  // host and destroyed after it.
  const GeneratedContext context = build_generated_context(kNoAssets);
  HostBuilder builder;
  builder.setup([](Host&) -> std::expected<void, std::string> { return std::unexpected(std::string("nope")); });
  auto host = builder.build(context, platform);
  auto setup = builder.run_setup(*host);
  ASSERT_FALSE(setup);
  EXPECT_EQ(setup.error(), "nope");
}

TEST(ApplicationBuilder, ImplementsEveryGrantedOperation) {
  const GeneratedContext context = build_generated_context(kNoAssets);
  testing::FakePlatform platform;
  const HostBuilder builder = application_builder();
  auto host = builder.build(context, platform);
  // The setup step adds the updater, so it has to run before the bridge is asked about commands.
  ASSERT_TRUE(builder.run_setup(*host));
  // Covers the direction the bridge cannot check itself: it throws for a handler without a grant,
  // but a grant without a handler shows up only here.
  for (const config::GrantedOperation& op : context.permissions.operations())
    EXPECT_TRUE(host->bridge().implements(op.command)) << op.command;
}

}  // namespace
}  // namespace orbela::app
