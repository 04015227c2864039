/*
 * Runs the program as a GtkApplication and is the platform object that app::Host calls into. run()
 * creates the application, connects its signals and enters the main loop; startup then builds the
 * web context, presenters, host and window, while later activations raise that window and opened
 * URLs go to the host. Calls aimed at a window compare the given label with that of the one
 * window. A failed setup or a requested restart is only noted while the loop runs; run() acts on
 * it after the loop has ended and the objects are gone.
 */
#include "platform/gtk/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/main_window.hpp"
#include "platform/gtk/operations.hpp"
#include "platform/gtk/system.hpp"

namespace orbela::platform::gtk {

namespace {

// Signal handlers and the idle callback hold a raw pointer to this object, so it must stay in
// place until the main loop has returned.
class GtkHost final : public services::HostPlatform {
 public:
  GtkHost(const app::HostBuilder& builder, app::GeneratedContext context, int argc, char** argv)
      : builder_(builder), context_(std::move(context)), argc_(argc), argv_(argv), executable_(current_executable()) {}

  // Blocks until the application ends. The value is the exit status of GApplication; the error is
  // an invalid identifier, a failed setup or a restart that could not be carried out.
  std::expected<int, std::string> run();

  // services::HostPlatform
  void open_url(const std::string& url, std::function<void(std::expected<void, std::string>)> done) override {
    launch_default_for_uri(url, std::move(done));
  }
  std::expected<void, std::string> focus_window(std::string_view label) override {
    // window_ stays set after its GTK window is destroyed, so a null check alone is not enough;
    // alive() tells the two states apart.
    if (!window_ || !window_->alive() || window_->label() != label)
      return std::unexpected("there is no window \"" + std::string(label) + "\"");
    window_->present();
    return {};
  }
  void restart() override;
  // A payload for another label, or one arriving when there is no window, is dropped without an
  // error.
  void deliver(std::string_view label, std::uint64_t callback, const boost::json::value& payload) override {
    if (window_ && window_->label() == label) window_->deliver(callback, payload);
  }
  // This is the version of the WebKitGTK library in use at run time, not the application's own: 2,
  // 44 and 1 give "2.44.1".
  std::string host_version() const override {
    return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
           std::to_string(webkit_get_micro_version());
  }
  void run_on_main(std::function<void()> task) override { invoke_on_main(std::move(task)); }
  std::string executable_path() const override { return executable_; }

  std::expected<services::WindowState, std::string> window_state(std::string_view label) override {
    auto w = window_of(label);
    if (!w) return std::unexpected(w.error());
    return read_window(*w);
  }
  std::vector<services::MonitorInfo> monitors() override { return list_monitors(); }
  std::optional<std::size_t> primary_monitor() override { return primary_monitor_index(); }
  // An unknown label yields nullopt, since this return type has no room for an error text.
  std::optional<std::size_t> window_monitor(std::string_view label) override {
    auto w = window_of(label);
    return w ? monitor_index_of(*w) : std::nullopt;
  }
  std::expected<services::Point, std::string> cursor_position() override { return pointer_position(); }
  std::expected<void, std::string> toggle_maximize(std::string_view label) override {
    auto w = window_of(label);
    if (!w) return std::unexpected(w.error());
    toggle_maximized(*w);
    return {};
  }
  // A successful window_of() also proves that window_ is set, which is what allows the direct use
  // of window_->view().
  std::expected<std::pair<services::Point, services::Size>, std::string> webview_bounds(std::string_view label) override {
    auto w = window_of(label);
    if (!w) return std::unexpected(w.error());
    return view_bounds(*w, window_->view());
  }
  std::expected<void, std::string> toggle_devtools(std::string_view label) override {
    auto w = window_of(label);
    if (!w) return std::unexpected(w.error());
    toggle_inspector(window_->view());
    return {};
  }
  std::expected<std::string, std::string> user_directory(std::string_view kind) override {
    return user_folder(kind, executable_);
  }
  void reveal_item(const std::string& path, std::function<void(std::expected<void, std::string>)> done) override {
    reveal_in_file_manager(path, std::move(done));
  }
  std::expected<services::Image, std::string> decode_image(std::span<const std::uint8_t> bytes) override {
    return decode_with_pixbuf(bytes);
  }
  std::expected<void, std::string> set_menu_bar(const std::optional<services::MenuEntry>& menu,
                                                services::MenuActivated activated) override {
    if (!menus_) return std::unexpected(std::string("the application is not running"));
    return menus_->set_menu_bar(menu, std::move(activated));
  }
  std::expected<void, std::string> popup_menu(std::string_view label, const services::MenuEntry& menu,
                                              std::optional<services::Point> at, services::MenuActivated activated) override {
    // menus_ needs no check of its own: it is created before window_ and released after it, so a
    // window that is found implies a presenter.
    auto w = window_of(label);
    if (!w) return std::unexpected(w.error());
    return menus_->popup(*w, menu, at, std::move(activated));
  }
  bool can_notify() const override { return notifications_ && notifications_->available(); }
  std::expected<void, std::string> show_notification(const services::Notification& notification,
                                                     services::NotificationClicked clicked) override {
    if (!notifications_) return std::unexpected(std::string("the application is not running"));
    notifications_->show(notification, std::move(clicked));
    return {};
  }
  std::expected<void, std::string> withdraw_notification(std::string_view id) override {
    if (!notifications_) return std::unexpected(std::string("the application is not running"));
    notifications_->withdraw(id);
    return {};
  }

 private:
  // Gate for the calls that need the GTK window itself. The pointer is borrowed from window_ and
  // should be used at once, not stored, because the window can be destroyed later.
  std::expected<GtkWindow*, std::string> window_of(std::string_view label) const {
    if (!window_ || !window_->alive() || window_->label() != label)
      return std::unexpected("there is no window \"" + std::string(label) + "\"");
    return window_->window();
  }

  static gint on_handle_local_options(GApplication*, GVariantDict* options, gpointer self);
  static void on_startup(GApplication*, gpointer self);
  static void on_activate(GApplication*, gpointer self);
  static void on_open(GApplication*, GFile** files, gint n_files, gchar* hint, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);

  void build_window();
  GObjectPtr<WebKitWebContext> make_web_context();

  // Held by reference, so the builder must outlive run(), as must the argv array below.
  const app::HostBuilder& builder_;
  app::GeneratedContext context_;
  int argc_;
  char** argv_;
  std::string executable_;  // as started: an update may put a new executable at this path
  GObjectPtr<GtkApplication> application_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::unique_ptr<app::Host> host_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<MenuPresenter> menus_;
  std::unique_ptr<NotificationPresenter> notifications_;
  bool automation_ = false;
  // Set once the view has been given to a driver and never cleared, so a later session in the same
  // process gets none.
  bool view_handed_to_automation_ = false;
  bool restart_requested_ = false;
  // Written by build_window() inside the main loop, where no error can be returned, and read by
  // run() afterwards.
  std::optional<std::string> failure_;
};

std::expected<int, std::string> GtkHost::run() {
  // With G_APPLICATION_HANDLES_OPEN, addresses on the command line arrive through the open signal
  // instead of activate. An invalid identifier makes gtk_application_new return null.
  application_.reset(gtk_application_new(context_.config.identifier.c_str(), G_APPLICATION_HANDLES_OPEN));
  if (!application_) return std::unexpected("invalid application identifier \"" + context_.config.identifier + "\"");
  GApplication* app = G_APPLICATION(application_.get());
  g_application_add_main_option(app, "automation", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Let WebKitWebDriver drive the window (this instance then serves no other start)",
                                nullptr);
  g_signal_connect(app, "handle-local-options", G_CALLBACK(on_handle_local_options), this);
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(app, "open", G_CALLBACK(on_open), this);

  const int status = g_application_run(app, argc_, argv_);

  // Torn down in dependency order: the window was built from the host and the web context, so it
  // goes first and they follow. After an early exit these are all null and the resets do nothing.
  window_.reset();
  menus_.reset();
  notifications_.reset();
  host_.reset();
  web_context_.reset();
  // A setup failure takes precedence over a restart, so a program that cannot set itself up does
  // not start itself again.
  if (failure_) return std::unexpected(*failure_);
  if (restart_requested_) {
    // Only the program name and the automation switch are carried over; addresses given to the
    // first start are not opened again.
    std::vector<std::string> args{argv_[0]};
    if (automation_) args.emplace_back("--automation");
    return std::unexpected(exec_self(app, executable_, args));
  }
  return status;
}

gint GtkHost::on_handle_local_options(GApplication* app, GVariantDict* options, gpointer data) {
  auto* self = static_cast<GtkHost*>(data);
  // Returning -1 lets GApplication go on with its normal start, while zero or more ends the
  // process with that exit status.
  if (!g_variant_dict_contains(options, "automation")) return -1;
  // Has to be set before registering: in a primary instance g_application_register emits startup,
  // which runs build_window(), and that reads this flag for both the web context and the window.
  self->automation_ = true;
  // A driven instance must be the primary one: forwarding the session's start to another running
  // instance would leave the driver waiting for a window that never comes.
  GErrorOut error;
  if (!g_application_register(app, nullptr, &error)) {
    std::fprintf(stderr, "orbela: cannot register the application: %s\n", error.message());
    return 1;
  }
  if (g_application_get_is_remote(app)) {
    std::fprintf(stderr, "orbela: --automation needs the application to itself, but another instance is running\n");
    return 1;
  }
  return -1;
}

GObjectPtr<WebKitWebContext> GtkHost::make_web_context() {
  // Website data (local storage, IndexedDB, cookies) persists per user, so a restart finds it again.
  GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), "orbela", nullptr));
  GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), "orbela", nullptr));
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  GObjectPtr<WebKitWebContext> web(webkit_web_context_new_with_website_data_manager(manager.get()));
  // The base directories do not make cookies persistent; without this storage file they would be
  // lost at exit.
  GCharPtr cookies(g_build_filename(data_dir.get(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(web.get()), cookies.get(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // Registered before any view exists, so the window's first load can already be answered from the
  // embedded assets.
  register_asset_scheme(web.get(), context_.config.asset_scheme, context_.config.asset_host, *context_.assets);
  if (automation_) {
    webkit_web_context_set_automation_allowed(web.get(), TRUE);
    g_signal_connect(web.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }
  return web;
}

// The order matters: the host is built with this object as its platform, the window needs both
// host and web context, and the menu presenter can receive the view only once the window has made
// it.
void GtkHost::build_window() {
  web_context_ = make_web_context();
  menus_ = std::make_unique<MenuPresenter>(application_.get());
  notifications_ = std::make_unique<NotificationPresenter>(application_.get());
  host_ = builder_.build(context_, *this);
  window_ = std::make_unique<MainWindow>(application_.get(), web_context_.get(), *host_, automation_);
  menus_->set_view(window_->view());
  // Setup runs last, when calls back into this platform object find a window and both presenters.
  // On failure the text is kept for run(), and the loop is told to end.
  if (auto setup = builder_.run_setup(*host_); !setup) {
    failure_ = setup.error();
    window_->destroy();
    g_application_quit(G_APPLICATION(application_.get()));
  }
}

void GtkHost::on_startup(GApplication*, gpointer data) { static_cast<GtkHost*>(data)->build_window(); }

// Also runs in the first instance when the user starts the program again, so a second start raises
// the existing window rather than opening another.
void GtkHost::on_activate(GApplication*, gpointer data) {
  auto* self = static_cast<GtkHost*>(data);
  if (self->window_) self->window_->present();
}

void GtkHost::on_open(GApplication*, GFile** files, gint n_files, gchar*, gpointer data) {
  auto* self = static_cast<GtkHost*>(data);
  std::vector<std::string> urls;
  for (gint i = 0; i < n_files; ++i) {
    // g_file_get_uri returns a newly allocated string; GCharPtr frees it after the copy into urls.
    GCharPtr uri(g_file_get_uri(files[i]));
    if (uri) urls.emplace_back(uri.get());
  }
  if (self->host_) self->host_->open_urls(urls);
  if (self->window_) self->window_->present();
}

void GtkHost::restart() {
  // run() looks at this flag only after the loop has returned, so the new process starts once the
  // window and host are released.
  restart_requested_ = true;
  // Let the reply reach the page first, then wind the application down.
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<GtkHost*>(data);
        // Destroys the GTK window only; the MainWindow object remains until run() resets it.
        if (self->window_) self->window_->destroy();
        g_application_quit(G_APPLICATION(self->application_.get()));
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkHost::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* self = static_cast<GtkHost*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->context_.config.product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Parts that cannot be read stay 0 and anything after the third number is ignored: "1.4" gives
  // 1, 4, 0 and "0.1.8-beta" gives 0, 1, 8.
  std::sscanf(self->context_.config.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  // The session keeps its own reference to the info, so the one created here is released.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

WebKitWebView* GtkHost::on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  // The driver gets the one window; it may not create others.
  auto* self = static_cast<GtkHost*>(data);
  // Returning nullptr turns the request down; this covers a second request as well as one made
  // before the window exists or after it is destroyed.
  if (self->view_handed_to_automation_ || !self->window_ || !self->window_->alive()) return nullptr;
  self->view_handed_to_automation_ = true;
  return self->window_->view();
}

}  // namespace

std::expected<int, std::string> run_application(const app::HostBuilder& builder, app::GeneratedContext context,
                                                int argc, char** argv) {
  // The host lives on this stack frame, which outlasts the main loop and so every callback that
  // points to it.
  GtkHost host(builder, std::move(context), argc, argv);
  return host.run();
}

}  // namespace orbela::platform::gtk
