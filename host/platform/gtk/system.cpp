/*
 * Connects the host to the desktop and the operating system: opening URLs, queuing work on the
 * main loop, finding the running executable and replacing the process with a new one. Callbacks
 * handed to GLib travel as a heap copy behind a plain pointer, and the GLib side of the call frees
 * that copy once it has run.
 */
#include "platform/gtk/system.hpp"

#include <gdk/gdk.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/gtk/gobject_ptr.hpp"

namespace orbela::platform::gtk {

void launch_default_for_uri(const std::string& uri, std::function<void(std::expected<void, std::string>)> done) {
  using Done = std::function<void(std::expected<void, std::string>)>;
  GdkDisplay* display = gdk_display_get_default();
  // Both branches return a new reference, which launch releases; the display's context lets the
  // started application tie in with the desktop's startup handling.
  GObjectPtr<GAppLaunchContext> launch(display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
                                               : g_app_launch_context_new());
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), launch.get(), nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        // Takes the heap copy back, so it is freed after its one call on success and on failure.
        std::unique_ptr<Done> callback(static_cast<Done*>(data));
        GErrorOut error;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) (*callback)({});
        else (*callback)(std::unexpected(std::string(error.message())));
      },
      new Done(std::move(done)));
}

std::string current_executable() {
  std::error_code ec;
  // Linux adds " (deleted)" to this link's text once the file is unlinked, so the result depends
  // on when it is read.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("/proc/self/exe") : path.string();
}

void invoke_on_main(std::function<void()> task) {
  using Task = std::function<void()>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        // Runs the task once; removing the source then triggers the destroy function below, which
        // deletes it.
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
}

std::string exec_self(GApplication* application, const std::string& executable, const std::vector<std::string>& args) {
  // Only a registered primary instance holds the bus name; a remote one has nothing to release.
  if (application && g_application_get_is_registered(application) && !g_application_get_is_remote(application)) {
    if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
      // The bus answers only after the name is free, so the new instance finds no primary to defer to.
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
          g_variant_new("(s)", g_application_get_application_id(application)), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
          nullptr, nullptr);
      if (reply) g_variant_unref(reply);
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // On success execv never returns and no destructor runs. args[0] becomes the new process's
  // argv[0], and the list must end in a null pointer.
  execv(executable.c_str(), argv.data());
  return std::string("cannot start the application again: ") + std::strerror(errno);
}

}  // namespace orbela::platform::gtk
