#include "platform/gtk/main_window.hpp"

#include <boost/json/serialize.hpp>

#include <vector>

#include "bridge/page_scripts.hpp"
#include "config/host_config.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace orbela::platform::gtk {

namespace {

constexpr const char* kMessageHandler = "orbela";
// The script world that alone holds the message handler. No page script runs in it, and the port script
// (host-port.js) is its only script, injected only into the top frame of our own origins.
constexpr const char* kBridgeWorld = "orbela-bridge";

// A user-script URL pattern for every page of an origin. WebKit matches the pattern's host against
// the URL's host without its port, so a port is left out; the bridge still checks the full origin.
std::string page_pattern(const std::string& origin) {
  const auto authority = origin.find("://");
  const auto colon = origin.rfind(':');
  std::string base = origin;
  if (authority != std::string::npos && colon > authority + 2 && origin.find(']', colon) == std::string::npos)
    base = origin.substr(0, colon);
  return base + "/*";
}

// Keeps a script message reply (and the JavaScript context its value lives in) until it is answered.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  GObjectPtr<JSCContext> context;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c) : reply(webkit_script_message_reply_ref(r)), context(ref_object(c)) {}
  ~PendingReply() { webkit_script_message_reply_unref(reply); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
};

// The web view's settings: WebKit's defaults minus what costs time or memory and serves nothing in this window.
// The interface is one document for the window's life with no media, sound, 3D drawing or outside sites.
WebKitSettings* lean_settings() {
  return webkit_settings_new_with_settings(
      // Back and forward between documents never happens: no page is kept for it.
      "enable-page-cache", FALSE,
      // No audio, video, media streams or media source extensions in the interface.
      "enable-media", FALSE, "enable-mediasource", FALSE, "enable-webaudio", FALSE,
      // No WebGL canvas.
      "enable-webgl", FALSE,
      // Workarounds for particular public web sites: none are shown here. (The link-ping setting is left
      // out: this WebKit ignores it and only prints a deprecation warning; the interface's links carry no pings.)
      "enable-site-specific-quirks", FALSE, nullptr);
}

}  // namespace

MainWindow::MainWindow(GtkApplication* application, WebKitWebContext* context, app::Host& host, bool automation)
    : host_(host) {
  const config::HostConfig& config = host.context().config;
  label_ = config.main_window.label;

  content_ = webkit_user_content_manager_new();
  // The page scripts run only in pages of our own origins, in the top frame, before the page's scripts.
  std::vector<std::string> patterns;
  for (const std::string& origin : config.trusted_origins()) patterns.push_back(page_pattern(origin));
  std::vector<const char*> allow;
  for (const auto& p : patterns) allow.push_back(p.c_str());
  allow.push_back(nullptr);
  for (std::string_view script : host.page_scripts()) {
    const std::string source(script);
    WebKitUserScript* user_script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr);
    webkit_user_content_manager_add_script(content_, user_script);
    webkit_user_script_unref(user_script);
  }
  {
    const std::string source(bridge::host_port_script);
    WebKitUserScript* port =
        webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, allow.data(), nullptr);
    webkit_user_content_manager_add_script(content_, port);
    webkit_user_script_unref(port);
  }
  g_signal_connect(content_, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kMessageHandler, kBridgeWorld);

  GObjectPtr<WebKitSettings> settings(lean_settings());
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_,
                                       "settings", settings.get(), "is-controlled-by-automation",
                                       automation ? TRUE : FALSE, nullptr));
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_close), this);

  // The web process starts and the entry loads while GTK builds the window around the view.
  webkit_web_view_load_uri(view_, config.start_url().c_str());

  window_ = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window_), config.main_window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), config.main_window.width, config.main_window.height);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

MainWindow::~MainWindow() {
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(window_);
  }
  g_signal_handlers_disconnect_by_data(content_, this);
  g_object_unref(content_);
}

void MainWindow::present() {
  if (window_) gtk_window_present(GTK_WINDOW(window_));
}

void MainWindow::destroy() {
  if (window_) gtk_widget_destroy(window_);
}

std::string MainWindow::page_origin() const {
  if (!view_) return {};
  const char* uri = webkit_web_view_get_uri(view_);
  return uri ? config::origin_of(uri) : std::string();
}

void MainWindow::deliver(std::uint64_t callback_id, const boost::json::value& payload) {
  if (!view_ || !host_.bridge().is_trusted_origin(page_origin())) return;
  const std::string script = "window.__ORBELA_HOST__&&window.__ORBELA_HOST__.deliver(" + std::to_string(callback_id) +
                             "," + boost::json::serialize(payload) + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

gboolean MainWindow::on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                       gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  auto answer = [pending](const bridge::Result& result) {
    const std::string text = bridge::Bridge::encode_reply(result);
    GObjectPtr<JSCValue> value(jsc_value_new_string(pending->context.get(), text.c_str()));
    webkit_script_message_reply_return_value(pending->reply, value.get());
  };
  // The port's envelope: {message: JSON text, mainFrame: whether it came from the top frame, origin: that
  // frame's origin}. Only the port can post here; what it says of the frame must agree with the web view.
  auto member = [&](const char* name) { return GObjectPtr<JSCValue>(jsc_value_object_get_property(message, name)); };
  GObjectPtr<JSCValue> text_value, main_frame, frame_origin;
  if (jsc_value_is_object(message)) {
    text_value = member("message");
    main_frame = member("mainFrame");
    frame_origin = member("origin");
  }
  if (!text_value || !jsc_value_is_string(text_value.get()) || !main_frame || !jsc_value_is_boolean(main_frame.get()) ||
      !frame_origin || !jsc_value_is_string(frame_origin.get())) {
    answer(bridge::fail(bridge::ErrorKind::Invalid, "a host message is JSON text from the bridge's port"));
    return TRUE;
  }
  GCharPtr text(jsc_value_to_string(text_value.get()));
  GCharPtr sender_origin(jsc_value_to_string(frame_origin.get()));
  // The origin comes from the web view, never from the message.
  const std::string origin = self->page_origin();
  const bool from_main_frame =
      jsc_value_to_boolean(main_frame.get()) && config::origin_of(std::string(sender_origin.get()) + "/") == origin;
  const bridge::Caller caller{self->label_, origin, from_main_frame};
  self->host_.bridge().handle(text.get(), caller, answer);
  return TRUE;
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) self->host_.page_unloaded(self->label_);
}

GtkWidget* MainWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // the application has exactly one window
}

void MainWindow::on_close(WebKitWebView*, gpointer data) { static_cast<MainWindow*>(data)->destroy(); }

void MainWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->host_.page_unloaded(self->label_);
  self->window_ = nullptr;
  self->view_ = nullptr;
}

}  // namespace orbela::platform::gtk
