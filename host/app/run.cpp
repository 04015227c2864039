/*
 * Turns a context builder and an application runner into one exit status and message. The context
 * is built first, on a separate thread with a chosen stack size, and handed back through a job
 * struct on the caller's stack. Once that thread is joined, the application runs on the calling
 * thread. The entry point adds the host services and the backend to this, prints the message if
 * there is one and exits.
 */
#include "app/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "services/app_info.hpp"
#include "services/deep_link.hpp"
#include "services/images.hpp"
#include "services/menus.hpp"
#include "services/notifications.hpp"
#include "services/opener.hpp"
#include "services/paths.hpp"
#include "services/process_control.hpp"
#include "services/updater.hpp"
#include "services/window_control.hpp"

namespace orbela::app {

namespace {

struct ContextJob {
  const ContextBuilder* build;
  std::optional<GeneratedContext> context;
  std::string panic;
};

// Catches everything because an exception that left a thread's start function would terminate the
// process. The context is filled only when the builder returns, so a throw leaves it empty.
void* build_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->context.emplace((*job->build)());
  } catch (const std::exception& e) {
    job->panic = e.what();
  } catch (...) {
    job->panic = "unknown error";
  }
  return nullptr;
}

}  // namespace

StartOutcome start(const ContextBuilder& build_context, const ApplicationRunner& run_application,
                   std::size_t stack_size) {
  ContextJob job{&build_context, std::nullopt, {}};
  pthread_attr_t attr;
  pthread_t thread;
  bool created = pthread_attr_init(&attr) == 0;
  if (created) {
    created = pthread_attr_setstacksize(&attr, stack_size) == 0 &&
              pthread_create(&thread, &attr, build_context_thread, &job) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!created) return {kStartFailureStatus, "unable to create thread with 8MiB stack"};
  // The job lives in this stack frame, so the join must come before any return. It also makes the
  // thread's writes visible here without a lock.
  pthread_join(thread, nullptr);
  // Tests the context and not the text, since an exception may carry an empty message.
  if (!job.context) return {kStartFailureStatus, "building the generated context panicked: " + job.panic};

  std::expected<int, std::string> result;
  try {
    result = run_application(std::move(*job.context));
  } catch (const std::exception& e) {
    result = std::unexpected(std::string(e.what()));
  }
  if (!result) return {kStartFailureStatus, "running the application failed: " + result.error()};
  return {*result, {}};
}

HostBuilder application_builder() {
  HostBuilder builder;
  builder.register_service([](const GeneratedContext&) { return std::make_unique<services::AppInfo>(); })
      .register_service([](const GeneratedContext&) { return std::make_unique<services::WindowControl>(); })
      .register_service([](const GeneratedContext&) { return std::make_unique<services::Images>(); })
      .register_service([](const GeneratedContext&) { return std::make_unique<services::Menus>(); })
      .register_service([](const GeneratedContext&) { return std::make_unique<services::Paths>(); })
      .register_service([](const GeneratedContext&) { return std::make_unique<services::Notifications>(); })
      .register_service([](const GeneratedContext&) { return std::make_unique<services::ProcessControl>(); })
      .register_service([](const GeneratedContext&) { return std::make_unique<services::UrlOpener>(true); })
      .register_service([](const GeneratedContext& ctx) {
        return std::make_unique<services::DeepLinkReceiver>(ctx.config.deep_link_schemes);
      })
      .setup([](Host& host) -> std::expected<void, std::string> {
        // The updater is created here and not in a factory because creating it can fail, and a
        // factory has no way to return an error text.
        auto updater = services::Updater::create(host.context().config.updater, host.context().config.version);
        if (!updater) return std::unexpected("registering the updater failed: " + updater.error());
        host.add_service(std::move(*updater));
        return {};
      });
  return builder;
}

void run(int argc, char** argv, const assets::AssetTable& assets, const Backend& backend) {
  const HostBuilder builder = application_builder();

  // The runner borrows the builder by reference, which holds because start returns only after the
  // application has ended.
  const StartOutcome outcome = start([&assets] { return build_generated_context(assets); },
                                     [&](GeneratedContext context) { return backend(builder, std::move(context), argc, argv); });
  if (!outcome.message.empty()) std::fprintf(stderr, "%s\n", outcome.message.c_str());
  std::exit(outcome.status);
}

}  // namespace orbela::app
