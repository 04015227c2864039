#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <boost/json/value.hpp>

#include <cstdint>
#include <string>

#include "app/host.hpp"

namespace orbela::platform::gtk {

// The one window: a GtkApplicationWindow holding the web view that shows the interface.
class MainWindow {
 public:
  MainWindow(GtkApplication* application, WebKitWebContext* context, app::Host& host, bool automation);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  const std::string& label() const { return label_; }
  WebKitWebView* view() const { return view_; }
  GtkWindow* window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  bool alive() const { return window_ != nullptr; }

  void present();
  void destroy();
  // Calls a callback registered by the page, if the page is one of ours.
  void deliver(std::uint64_t callback_id, const boost::json::value& payload);
  // The origin of the page the view shows now.
  std::string page_origin() const;

 private:
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                    gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_close(WebKitWebView*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  app::Host& host_;
  std::string label_;
  GtkWidget* window_ = nullptr;      // owned by GTK; cleared on "destroy"
  WebKitWebView* view_ = nullptr;    // child of window_
  WebKitUserContentManager* content_ = nullptr;  // our reference
};

}  // namespace orbela::platform::gtk
