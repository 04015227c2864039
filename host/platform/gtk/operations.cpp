/*
 * Answers window, monitor, folder and image requests with GTK, GDK and GLib calls, and presents
 * menus and notifications through the application's action map. The geometry readers multiply
 * GTK's logical units by a scale factor, so callers get device pixels. A menu is built as a model
 * plus one registered action per plain or check entry; the record of action names lets the
 * previous set be removed before the next is built. Menu activations and notification clicks reach
 * their callbacks through invoke_on_main, outside the GTK signal that raised them.
 */
#include "platform/gtk/operations.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/system.hpp"

namespace orbela::platform::gtk {

using services::Image;
using services::MenuEntry;
using services::MonitorInfo;
using services::Point;
using services::Size;

// Takes a snapshot of the window. What only GDK knows, such as positions, frame size and state
// flags, is filled in once the widget has a GDK window; before that those fields keep the defaults
// of WindowState.
services::WindowState read_window(GtkWindow* window) {
  services::WindowState s;
  GtkWidget* widget = GTK_WIDGET(window);
  // GTK sizes are in logical units: at scale factor 2 a window of 800 by 600 is reported as 1600
  // by 1200.
  const double scale = gtk_widget_get_scale_factor(widget);
  s.scale_factor = scale;
  if (const char* title = gtk_window_get_title(window)) s.title = title;
  gboolean prefer_dark = FALSE;
  GCharPtr theme_name;
  if (GtkSettings* settings = gtk_settings_get_default()) {
    char* name = nullptr;
    // g_object_get hands back a newly allocated copy of the theme name, so theme_name takes it
    // over to free it.
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
    theme_name.reset(name);
  }
  std::string theme = theme_name ? theme_name.get() : "";
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char may hold for non-ASCII bytes.
  std::transform(theme.begin(), theme.end(), theme.begin(), [](unsigned char c) { return std::tolower(c); });
  // Either sign of a dark theme is enough: with the preference off, "Adwaita-dark" is lowered to
  // "adwaita-dark", contains "dark" and gives "dark".
  s.theme = prefer_dark || theme.find("dark") != std::string::npos ? "dark" : "light";

  int w = 0, h = 0;
  gtk_window_get_size(window, &w, &h);
  s.inner_size = {w * scale, h * scale};
  // Stands in for the frame size until a GDK window exists to give the real one below.
  s.outer_size = s.inner_size;
  if (GdkWindow* gdk = gtk_widget_get_window(widget)) {
    int x = 0, y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    s.inner_position = {x * scale, y * scale};
    GdkRectangle frame{};
    // The frame extents include the window manager's decorations, while the origin read above is
    // that of the window's own area.
    gdk_window_get_frame_extents(gdk, &frame);
    s.outer_position = {frame.x * scale, frame.y * scale};
    s.outer_size = {frame.width * scale, frame.height * scale};
    const GdkWindowState state = gdk_window_get_state(gdk);
    s.always_on_top = state & GDK_WINDOW_STATE_ABOVE;
    s.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
    s.maximized = state & GDK_WINDOW_STATE_MAXIMIZED;
    s.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
  }
  s.closable = gtk_window_get_deletable(window);
  s.decorated = gtk_window_get_decorated(window);
  s.enabled = gtk_widget_is_sensitive(widget);
  s.focused = gtk_window_is_active(window);
  s.resizable = gtk_window_get_resizable(window);
  // GTK 3 has no separate maximizable property, so resizability answers for it; likewise the type
  // hint answers for minimizable below.
  s.maximizable = s.resizable;
  s.minimizable = gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_NORMAL;
  s.visible = gtk_widget_is_visible(widget);
  return s;
}

namespace {

// Scales a monitor's geometry by that monitor's own factor. The name joins maker and model with a
// space only when both are known; with one missing it is the other alone, and with neither it is
// empty.
MonitorInfo describe(GdkMonitor* m) {
  MonitorInfo info;
  const double scale = gdk_monitor_get_scale_factor(m);
  info.scale_factor = scale;
  const char* maker = gdk_monitor_get_manufacturer(m);
  const char* model = gdk_monitor_get_model(m);
  info.name = std::string(maker ? maker : "") + (maker && model ? " " : "") + (model ? model : "");
  GdkRectangle g{}, work{};
  gdk_monitor_get_geometry(m, &g);
  // The work area is the part of the monitor left over by panels and docks, so it can be smaller
  // than the geometry.
  gdk_monitor_get_workarea(m, &work);
  info.position = {g.x * scale, g.y * scale};
  info.size = {g.width * scale, g.height * scale};
  info.work_position = {work.x * scale, work.y * scale};
  info.work_size = {work.width * scale, work.height * scale};
  return info;
}

// Finds a monitor by pointer identity, walking the display in the same order as list_monitors, so
// the result indexes that function's list as long as the set of monitors stays the same. A null
// monitor gives nullopt.
std::optional<std::size_t> index_of(GdkMonitor* wanted) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !wanted) return std::nullopt;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
    if (gdk_display_get_monitor(display, i) == wanted) return static_cast<std::size_t>(i);
  return std::nullopt;
}

}  // namespace

std::vector<MonitorInfo> list_monitors() {
  std::vector<MonitorInfo> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) out.push_back(describe(gdk_display_get_monitor(display, i)));
  return out;
}

// A display may have no primary monitor; GDK then returns null, which index_of turns into nullopt.
std::optional<std::size_t> primary_monitor_index() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? index_of(gdk_display_get_primary_monitor(display)) : std::nullopt;
}

// Needs the window's GDK window, so a window that is not yet realized has no monitor index.
std::optional<std::size_t> monitor_index_of(GtkWindow* window) {
  GdkDisplay* display = gdk_display_get_default();
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return display && gdk ? index_of(gdk_display_get_monitor_at_window(display, gdk)) : std::nullopt;
}

// Reads the pointer in logical coordinates and scales them by the monitor beneath it: (100, 50) on
// a monitor of scale 2 becomes (200, 100). Without a monitor the factor is 1.
std::expected<Point, std::string> pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::unexpected(std::string("window.cursorPosition: the display has no pointer"));
  GdkScreen* screen = nullptr;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, &screen, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  const double scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  return Point{x * scale, y * scale};
}

// Both calls are requests that the window manager carries out later, so the maximized state read
// straight afterwards may still be the old one.
void toggle_maximized(GtkWindow* window) {
  if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
  else gtk_window_maximize(window);
}

// Gives the view's top-left corner relative to the window, not the screen, and its allocated size,
// both in device pixels.
std::pair<Point, Size> view_bounds(GtkWindow* window, WebKitWebView* view) {
  const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(view), GTK_WIDGET(window), 0, 0, &x, &y);
  return {Point{x * scale, y * scale},
          Size{gtk_widget_get_allocated_width(GTK_WIDGET(view)) * scale, gtk_widget_get_allocated_height(GTK_WIDGET(view)) * scale}};
}

void toggle_inspector(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // WebKit offers the inspector only with developer extras enabled, so this comes before showing
  // it. The setting stays on after the inspector closes.
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
  // The inspector has a web view of its own only while it is open, which makes this the test for
  // whether to close or show it.
  if (webkit_web_inspector_get_web_view(inspector)) webkit_web_inspector_close(inspector);
  else webkit_web_inspector_show(inspector);
}

// Maps a folder name to a path without checking that the folder exists. Strings from GLib's
// getters stay GLib's; `owned` keeps the computed paths alive until the return copies them.
std::expected<std::string, std::string> user_folder(std::string_view kind, const std::string& executable) {
  auto special = [](GUserDirectory d) -> const char* { return g_get_user_special_dir(d); };
  const char* dir = nullptr;
  std::string owned;
  if (kind == "home") dir = g_get_home_dir();
  else if (kind == "data") dir = g_get_user_data_dir();
  else if (kind == "config") dir = g_get_user_config_dir();
  else if (kind == "cache") dir = g_get_user_cache_dir();
  else if (kind == "state") dir = g_get_user_state_dir();
  else if (kind == "runtime") dir = g_get_user_runtime_dir();
  else if (kind == "temp") dir = g_get_tmp_dir();
  else if (kind == "desktop") dir = special(G_USER_DIRECTORY_DESKTOP);
  else if (kind == "documents") dir = special(G_USER_DIRECTORY_DOCUMENTS);
  else if (kind == "downloads") dir = special(G_USER_DIRECTORY_DOWNLOAD);
  else if (kind == "music") dir = special(G_USER_DIRECTORY_MUSIC);
  else if (kind == "pictures") dir = special(G_USER_DIRECTORY_PICTURES);
  else if (kind == "public") dir = special(G_USER_DIRECTORY_PUBLIC_SHARE);
  else if (kind == "templates") dir = special(G_USER_DIRECTORY_TEMPLATES);
  else if (kind == "videos") dir = special(G_USER_DIRECTORY_VIDEOS);
  else if (kind == "fonts") dir = (owned = std::string(g_get_user_data_dir()) + "/fonts").c_str();
  else if (kind == "executable" || kind == "resource") {
    // For "/opt/demo/bin/app" this gives "/opt/demo/bin". The text is copied into `owned` because
    // `folder` frees its string at the end of this branch, while `dir` is read after it.
    GCharPtr folder(g_path_get_dirname(executable.c_str()));
    owned = folder.get();
    dir = owned.c_str();
  } else {
    return std::unexpected("unknown folder \"" + std::string(kind) + "\"");
  }
  // GLib returns null for a special directory the user's configuration does not name, so a known
  // kind can still fail here.
  if (!dir || !*dir) return std::unexpected("this desktop names no " + std::string(kind) + " folder");
  return std::string(dir);
}

namespace {

using Done = std::function<void(std::expected<void, std::string>)>;

// Opens the folder holding `path` with the desktop's default handler, since no file manager answered (`why`).
void open_folder_instead(const std::string& path, const std::string& why, Done done) {
  // For "/home/u/a.txt" the folder is "/home/u"; it is opened without selecting the file. The
  // result arrives through `done`, and a failure reports both reasons, the file manager's and the
  // launcher's.
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  GObjectPtr<GFile> dir(g_file_new_for_path(folder.get()));
  GCharPtr uri(g_file_get_uri(dir.get()));
  launch_default_for_uri(uri.get(), [why, done = std::move(done)](std::expected<void, std::string> opened) {
    if (opened) done({});
    else done(std::unexpected("no file manager answered (" + why + ") and the folder could not be opened (" +
                              opened.error() + ")"));
  });
}

}  // namespace

// Asks the desktop's file manager over the session bus to show the file selected. With no bus, or
// an error reply, it falls back to opening the folder. `done` is told once the call or the
// fallback has finished, not when this function returns.
void reveal_in_file_manager(const std::string& path, Done done) {
  // The D-Bus completion is a plain C callback and cannot capture, so the path and `done` travel
  // to it in this heap object.
  struct Request {
    std::string path;
    Done done;
  };
  GErrorOut error;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!bus) return open_folder_instead(path, error.message(), std::move(done));
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GCharPtr uri(g_file_get_uri(file.get()));
  const char* uris[] = {uri.get(), nullptr};
  // In the format, "^as" builds a string array from the null-terminated C array and "s" is the
  // startup id. The timeout is 10000 ms, after which the callback sees a failure and opens the
  // folder. The pending call holds its own reference to the connection, so `bus` may go out of
  // scope.
  g_dbus_connection_call(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the object released to the call, so it is freed on both the success and the
        // failure path.
        std::unique_ptr<Request> request(static_cast<Request*>(data));
        GErrorOut failure;
        if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure)) {
          g_variant_unref(reply);
          return request->done({});
        }
        open_folder_instead(request->path, failure.message(), std::move(request->done));
      },
      new Request{path, std::move(done)});
}

// Turns an encoded image in whatever format gdk-pixbuf recognises into tightly packed rows of four
// bytes a pixel, red, green, blue, alpha.
std::expected<Image, std::string> decode_with_pixbuf(std::span<const std::uint8_t> bytes) {
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  GErrorOut error;
  // A failed write closes the loader itself, so close is called only after a good write. Close can
  // be the first to report an error, as when the data ends too early.
  if (!gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error) ||
      !gdk_pixbuf_loader_close(loader.get(), &error))
    return std::unexpected(std::string("not an image this system can read: ") + error.message());
  // The loader owns this pixbuf, so it is not wrapped and must not be unreferenced here.
  GdkPixbuf* loaded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!loaded) return std::unexpected(std::string("not an image this system can read"));
  // Always makes a new pixbuf: an image without alpha becomes fully opaque, and FALSE means no
  // colour is turned transparent.
  GObjectPtr<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0));
  if (!rgba || gdk_pixbuf_get_bits_per_sample(rgba.get()) != 8)
    return std::unexpected(std::string("the image has a pixel format this system cannot convert"));
  Image image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba.get()));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba.get()));
  // A row may take more bytes than its pixels, so rows are copied one at a time. For a width of 3,
  // each copy takes 12 bytes starting at y times the stride, and any padding is left behind.
  const int stride = gdk_pixbuf_get_rowstride(rgba.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba.get());
  // Widening to size_t first keeps the product from wrapping in 32 bits for large images.
  image.rgba.reserve(std::size_t{image.width} * image.height * 4);
  for (std::uint32_t y = 0; y < image.height; ++y)
    image.rgba.insert(image.rgba.end(), pixels + std::size_t(y) * stride, pixels + std::size_t(y) * stride + image.width * 4);
  return image;
}

// ---- Menus ----------------------------------------------------------------------------------------

MenuPresenter::~MenuPresenter() { drop_popup(); }

// Safe to call without a pop-up. The weak pointer is removed before the widget is destroyed, since
// it would otherwise remain aimed at this member and could later clear a newer menu's pointer or
// write into a destroyed presenter.
void MenuPresenter::drop_popup() {
  if (!popup_menu_) return;
  GtkWidget* menu = std::exchange(popup_menu_, nullptr);
  g_object_remove_weak_pointer(G_OBJECT(menu), reinterpret_cast<gpointer*>(&popup_menu_));
  gtk_widget_destroy(menu);
}

// Removes what build registered under this record. Accelerators are kept by the application apart
// from the actions, so each is cleared with an empty list as well.
void MenuPresenter::clear(Actions& actions) {
  for (const std::string& name : actions.names) {
    const std::string detailed = "app." + name;
    const char* none[] = {nullptr};
    gtk_application_set_accels_for_action(application_, detailed.c_str(), none);
    g_action_map_remove_action(G_ACTION_MAP(application_), name.c_str());
  }
  actions.names.clear();
}

namespace {

// What an action's activation needs: which entry, whom to tell, and an editing command to run.
struct ActionTarget {
  std::uint32_t action;
  services::MenuActivated activated;
  // Empty when the entry has no editing command; the activation then only tells the callback.
  std::string editing_command;
  WebKitWebView* view;
};

void on_action(GSimpleAction*, GVariant*, gpointer data) {
  // Told on the next turn of the loop: the page's answer may rebuild the menu and this action with it.
  auto target = *static_cast<ActionTarget*>(data);
  // The lambda captures a copy, because removing the action frees the ActionTarget that `data`
  // points to. The editing command runs before the callback is told.
  invoke_on_main([target] {
    if (!target.editing_command.empty() && target.view)
      webkit_web_view_execute_editing_command(target.view, target.editing_command.c_str());
    if (target.activated) target.activated(target.action);
  });
}

}  // namespace

// Builds the model for the children of `menu` and registers their actions, calling itself for
// submenus. The caller owns the returned reference. Action numbers must be unique within one
// record, since adding an action under an existing name replaces the earlier one.
GMenu* MenuPresenter::build(const MenuEntry& menu, Actions& actions) {
  GMenu* model = g_menu_new();
  GMenu* section = g_menu_new();  // separators split the menu into sections
  // Closes the current section and starts an empty one. Empty sections are skipped, so the entries
  // A, separator, separator, B give just two sections, [A] and [B].
  auto flush = [&] {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    section = g_menu_new();
  };
  for (const MenuEntry& e : menu.children) {
    if (e.kind == MenuEntry::Kind::Separator) {
      flush();
      continue;
    }
    if (e.kind == MenuEntry::Kind::Submenu) {
      // The nested entries go into the same record, so one clear removes the actions of the whole
      // tree. The parent section keeps its own reference to the submenu.
      GObjectPtr<GMenu> sub(build(e, actions));
      g_menu_append_submenu(section, e.text.c_str(), G_MENU_MODEL(sub.get()));
      continue;
    }
    const std::string name = actions.prefix + std::to_string(e.action);
    // A boolean state makes GTK draw a check mark. Since a handler is connected to "activate"
    // below, GSimpleAction does not flip the state by itself, and the mark stays as `checked` gave
    // it when the menu was built.
    GSimpleAction* action = e.kind == MenuEntry::Kind::Check
                                ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(e.checked))
                                : g_simple_action_new(name.c_str(), nullptr);
    g_simple_action_set_enabled(action, e.enabled);
    // The connection owns the ActionTarget and deletes it when the handler goes away with the
    // action.
    g_signal_connect_data(action, "activate", G_CALLBACK(on_action),
                          new ActionTarget{e.action, actions.activated, e.editing_command, view_},
                          [](gpointer data, GClosure*) { delete static_cast<ActionTarget*>(data); }, GConnectFlags{});
    g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action));
    // The action map now holds the remaining reference, so removing the action in clear releases
    // it.
    g_object_unref(action);
    actions.names.insert(name);
    // Menu models and accelerators find an application's actions under the "app." prefix, while
    // the action map itself uses the bare name.
    const std::string detailed = "app." + name;
    GObjectPtr<GMenuItem> item(g_menu_item_new(e.text.c_str(), detailed.c_str()));
    GObjectPtr<GdkPixbuf> icon;
    if (e.icon) {
      // The pixbuf uses the pixel buffer in place, so it gets a heap copy of its own, deleted with
      // the pixbuf. Rows are packed: an icon 16 pixels wide has a stride of 64 bytes.
      auto* copy = new std::vector<std::uint8_t>(e.icon->rgba);
      icon.reset(gdk_pixbuf_new_from_data(copy->data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(e.icon->width),
                                          static_cast<int>(e.icon->height), static_cast<int>(e.icon->width * 4),
                                          [](guchar*, gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
                                          copy));
      g_menu_item_set_icon(item.get(), G_ICON(icon.get()));
    }
    g_menu_append_item(section, item.get());
    if (!e.accelerator.empty()) {
      const char* accels[] = {e.accelerator.c_str(), nullptr};
      gtk_application_set_accels_for_action(application_, detailed.c_str(), accels);
    }
  }
  // Adds the entries after the last separator. The flush leaves a fresh empty section behind,
  // which is released next.
  flush();
  g_object_unref(section);
  return model;
}

std::expected<void, std::string> MenuPresenter::set_menu_bar(const std::optional<MenuEntry>& menu,
                                                             services::MenuActivated activated) {
  // The old actions go first, because the new menu may use the same names and clearing later would
  // remove the new ones. The callback is set before build, which copies it into each action's
  // target.
  clear(bar_);
  bar_.activated = std::move(activated);
  if (!menu) {
    gtk_application_set_menubar(application_, nullptr);
    return {};
  }
  // The application takes its own reference to the model, so this one can end with the function.
  GObjectPtr<GMenu> model(build(*menu, bar_));
  gtk_application_set_menubar(application_, G_MENU_MODEL(model.get()));
  return {};
}

std::expected<void, std::string> MenuPresenter::popup(GtkWindow* window, const MenuEntry& menu,
                                                      std::optional<Point> at, services::MenuActivated activated) {
  // The old widget goes before its actions. The new pop-up's actions are not removed when it
  // closes; they stay registered until the next call gets here.
  drop_popup();
  clear(popup_);
  popup_.activated = std::move(activated);
  GObjectPtr<GMenu> model(build(menu, popup_));
  popup_menu_ = gtk_menu_new_from_model(G_MENU_MODEL(model.get()));
  // The menu goes with the window it is attached to; the pointer is cleared then.
  g_object_add_weak_pointer(G_OBJECT(popup_menu_), reinterpret_cast<gpointer*>(&popup_menu_));
  // Attaching also lets the menu's "app." items find their actions through the window.
  gtk_menu_attach_to_widget(GTK_MENU(popup_menu_), GTK_WIDGET(window), nullptr);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk) return std::unexpected(std::string("menu.popup: the window is not shown"));
  // GTK places a pop-up for the input event that asked for it. The page's call is not one, so the menu is
  // given a button press of the pointer's over the window, now.
  GdkEvent* trigger = gtk_get_current_event();
  // GTK returns a copy of the current event, or null outside event handling. Both that copy and
  // the one made here belong to this function and are freed at the end.
  if (!trigger) {
    trigger = gdk_event_new(GDK_BUTTON_PRESS);
    // Freeing the event drops a reference to its window, so one is added here for it to drop.
    trigger->button.window = GDK_WINDOW(g_object_ref(gdk));
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.button = GDK_BUTTON_SECONDARY;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
    if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) gdk_event_set_device(trigger, pointer);
  }
  // The point is cut to whole units and taken relative to the GDK window: (120.7, 40.2) gives a 1
  // by 1 rectangle at (120, 40), and the menu's top-left corner is placed on its top-left corner.
  if (at) {
    const GdkRectangle rect{static_cast<int>(at->x), static_cast<int>(at->y), 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(popup_menu_), gdk, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(popup_menu_), trigger);
  }
  gdk_event_free(trigger);
  return {};
}



// ---- Notifications --------------------------------------------------------------------------------

namespace {
// Used bare to register the action and with "app." in front as the notifications' default action;
// the two must match for clicks to arrive.
constexpr const char* kNotificationAction = "notification-clicked";
}

// One action serves every notification: its string parameter carries the id of the one clicked.
NotificationPresenter::NotificationPresenter(GtkApplication* application) : application_(application) {
  GSimpleAction* action = g_simple_action_new(kNotificationAction, G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate", G_CALLBACK(on_clicked), this);
  g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action));
  g_object_unref(action);
}

NotificationPresenter::~NotificationPresenter() {
  // The action's handler holds a pointer to this object, so the action must leave the application
  // before the object is gone.
  g_action_map_remove_action(G_ACTION_MAP(application_), kNotificationAction);
}

namespace {

// A desktop notification service runs on the bus, or the bus can start one.
bool has_notification_service(GDBusConnection* bus) {
  constexpr const char* services[] = {"org.freedesktop.Notifications", "org.gtk.Notifications"};
  // Blocks for up to 2000 ms and returns null on any failure. With two names to check and one list
  // to fetch, a bus that never answers costs up to six seconds.
  auto ask = [bus](const char* method, GVariant* args, const GVariantType* type) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, args, type, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  };
  for (const char* name : services) {
    if (GVariant* reply = ask("NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"))) {
      gboolean owned = FALSE;
      g_variant_get(reply, "(b)", &owned);
      g_variant_unref(reply);
      if (owned) return true;
    }
  }
  // A service that is not running still counts if the bus can start it on demand.
  bool activatable = false;
  if (GVariant* reply = ask("ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"))) {
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const char* name = nullptr;
    // "&s" borrows each name from the reply, so the reply is released only after the loop and the
    // names are not freed.
    while (!activatable && g_variant_iter_next(names, "&s", &name))
      for (const char* wanted : services) activatable = activatable || g_str_equal(name, wanted);
    g_variant_iter_free(names);
    g_variant_unref(reply);
  }
  return activatable;
}

}  // namespace

// A remote instance only forwards to the primary one, and the bus connection is there only after
// registration, so both are checked first. The bus is asked again on each call.
bool NotificationPresenter::available() const {
  GApplication* app = G_APPLICATION(application_);
  if (!g_application_get_is_registered(app) || g_application_get_is_remote(app)) return false;
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  return bus && has_notification_service(bus);
}

// Only the latest callback is kept, and it also gets clicks on notifications shown earlier, told
// apart by id. Sending with an id already in use replaces that notification.
void NotificationPresenter::show(const services::Notification& n, services::NotificationClicked clicked) {
  clicked_ = std::move(clicked);
  GObjectPtr<GNotification> notification(g_notification_new(n.title.c_str()));
  if (!n.body.empty()) g_notification_set_body(notification.get(), n.body.c_str());
  g_notification_set_default_action_and_target_value(notification.get(),
                                                     (std::string("app.") + kNotificationAction).c_str(),
                                                     g_variant_new_string(n.id.c_str()));
  g_application_send_notification(G_APPLICATION(application_), n.id.c_str(), notification.get());
}

// The view need not end in a null byte, so it is copied into a string for the C call. An id that
// is not showing has no effect.
void NotificationPresenter::withdraw(std::string_view id) {
  g_application_withdraw_notification(G_APPLICATION(application_), std::string(id).c_str());
}

void NotificationPresenter::on_clicked(GSimpleAction*, GVariant* parameter, gpointer data) {
  auto* self = static_cast<NotificationPresenter*>(data);
  // The callback and the id are copied into the deferred call below, so it no longer depends on
  // this object or on the variant when it runs.
  if (!parameter || !self->clicked_) return;
  // Told on the next turn of the loop, as menu activations are.
  invoke_on_main([clicked = self->clicked_, id = std::string(g_variant_get_string(parameter, nullptr))] { clicked(id); });
}

}  // namespace orbela::platform::gtk
