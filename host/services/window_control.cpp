/*
 * Registers the window, monitor and web view commands on the bridge and answers them from the host
 * platform. Commands about a window take its label from the caller, not from the arguments, so a
 * page reaches only the window it runs in. Platform errors become Failed replies, bad arguments
 * Invalid ones, and actions that succeed return JSON null. Nothing is cached: each platform query
 * reads the current state, and small helpers turn the results into JSON objects.
 */
#include "services/window_control.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cmath>

namespace orbela::services {

namespace json = boost::json;

namespace {

json::value point_json(Point p) { return json::object{{"x", p.x}, {"y", p.y}}; }
json::value size_json(Size s) { return json::object{{"width", s.width}, {"height", s.height}}; }

// Accepts integer and floating-point JSON numbers alike, so 2000 arrives as 2000.0. An absent
// name, another type such as the string "1", and a non-finite value all give the same Invalid
// error, which names the argument.
std::expected<double, bridge::BridgeError> number_arg(const json::object& args, std::string_view name) {
  const json::value* v = args.if_contains(name);
  if (v && v->is_number()) {
    const double d = v->to_number<double>();
    if (std::isfinite(d)) return d;
  }
  return bridge::fail(bridge::ErrorKind::Invalid, "missing number argument \"" + std::string(name) + "\"");
}

}  // namespace

// The work area is nested as its own position and size, beside the full bounds of the monitor.
json::value monitor_json(const MonitorInfo& m) {
  return json::object{{"name", m.name},
                      {"position", point_json(m.position)},
                      {"size", size_json(m.size)},
                      {"workArea", json::object{{"position", point_json(m.work_position)}, {"size", size_json(m.work_size)}}},
                      {"scaleFactor", m.scale_factor}};
}

// The left and top edges belong to a monitor, the right and bottom edges do not, so neighbours
// never both claim a point. With 1920-wide monitors starting at x 0 and 1920, x 1919 gives index 0
// and x 1920 gives index 1. Where monitors overlap, the first in the list wins.
std::optional<std::size_t> monitor_at(const std::vector<MonitorInfo>& monitors, Point p) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const MonitorInfo& m = monitors[i];
    if (p.x >= m.position.x && p.y >= m.position.y && p.x < m.position.x + m.size.width &&
        p.y < m.position.y + m.size.height)
      return i;
  }
  return std::nullopt;
}

// The handlers outlive this call. They keep a reference to the platform, which must therefore live
// as long as the commands can be invoked, and hold copies of everything local to this method.
void WindowControl::attach(ServiceContext& ctx) {
  HostPlatform& platform = ctx.platform;
  const std::string main_label = ctx.config.main_window.label;
  auto failed = [](const std::string& message) { return bridge::fail(bridge::ErrorKind::Failed, message); };

  ctx.bridge.add_sync_command("window.setFocus", [&platform, failed](const bridge::Invocation& inv) -> bridge::Result {
    if (auto done = platform.focus_window(inv.caller.window_label); !done) return failed(done.error());
    return nullptr;
  });
  // The page can't ask for a particular state: the platform flips whatever the window has now.
  ctx.bridge.add_sync_command("window.internalToggleMaximize",
                              [&platform, failed](const bridge::Invocation& inv) -> bridge::Result {
                                if (auto done = platform.toggle_maximize(inv.caller.window_label); !done)
                                  return failed(done.error());
                                return nullptr;
                              });

  // Queries answered from one reading of the caller's window.
  using Field = std::function<json::value(const WindowState&)>;
  // To add a query, add a row here. Each row only picks a field from the state, while the loop
  // below supplies the lookup and error handling.
  const std::pair<const char*, Field> state_queries[] = {
      {"window.title", [](const WindowState& w) { return json::value(w.title); }},
      {"window.theme", [](const WindowState& w) { return json::value(w.theme); }},
      {"window.innerPosition", [](const WindowState& w) { return point_json(w.inner_position); }},
      {"window.outerPosition", [](const WindowState& w) { return point_json(w.outer_position); }},
      {"window.innerSize", [](const WindowState& w) { return size_json(w.inner_size); }},
      {"window.outerSize", [](const WindowState& w) { return size_json(w.outer_size); }},
      {"window.scaleFactor", [](const WindowState& w) { return json::value(w.scale_factor); }},
      {"window.isAlwaysOnTop", [](const WindowState& w) { return json::value(w.always_on_top); }},
      {"window.isClosable", [](const WindowState& w) { return json::value(w.closable); }},
      {"window.isDecorated", [](const WindowState& w) { return json::value(w.decorated); }},
      {"window.isEnabled", [](const WindowState& w) { return json::value(w.enabled); }},
      {"window.isFocused", [](const WindowState& w) { return json::value(w.focused); }},
      {"window.isFullscreen", [](const WindowState& w) { return json::value(w.fullscreen); }},
      {"window.isMaximizable", [](const WindowState& w) { return json::value(w.maximizable); }},
      {"window.isMaximized", [](const WindowState& w) { return json::value(w.maximized); }},
      {"window.isMinimizable", [](const WindowState& w) { return json::value(w.minimizable); }},
      {"window.isMinimized", [](const WindowState& w) { return json::value(w.minimized); }},
      {"window.isResizable", [](const WindowState& w) { return json::value(w.resizable); }},
      {"window.isVisible", [](const WindowState& w) { return json::value(w.visible); }},
  };
  for (const auto& [command, field] : state_queries) {
    // The field is captured by value because the table is a local array that is gone once attach
    // returns.
    ctx.bridge.add_sync_command(command, [&platform, failed, field](const bridge::Invocation& inv) -> bridge::Result {
      // The state is read anew for each command, so two queries in a row, such as position and
      // then size, may describe different moments.
      auto state = platform.window_state(inv.caller.window_label);
      if (!state) return failed(state.error());
      return field(*state);
    });
  }

  // The index and the list can come from separate platform calls, so the monitors may change in
  // between. The range check turns an index past the end into null: index 1 with one monitor left
  // is answered with null.
  auto monitor_or_null = [](const std::vector<MonitorInfo>& all, std::optional<std::size_t> i) -> json::value {
    return i && *i < all.size() ? monitor_json(all[*i]) : json::value(nullptr);
  };
  // C++ does not fix which of the two platform calls below runs first, so neither may depend on
  // the other.
  ctx.bridge.add_sync_command("window.currentMonitor", [&platform, monitor_or_null](const bridge::Invocation& inv) -> bridge::Result {
    return monitor_or_null(platform.monitors(), platform.window_monitor(inv.caller.window_label));
  });
  ctx.bridge.add_sync_command("window.primaryMonitor", [&platform, monitor_or_null](const bridge::Invocation&) -> bridge::Result {
    return monitor_or_null(platform.monitors(), platform.primary_monitor());
  });
  // Keeps the platform's order, and replies with an empty array when there are no monitors.
  ctx.bridge.add_sync_command("window.availableMonitors", [&platform](const bridge::Invocation&) -> bridge::Result {
    json::array out;
    for (const MonitorInfo& m : platform.monitors()) out.push_back(monitor_json(m));
    return out;
  });
  ctx.bridge.add_sync_command("window.monitorFromPoint", [&platform, monitor_or_null](const bridge::Invocation& inv) -> bridge::Result {
    auto x = number_arg(inv.args, "x");
    // x is checked before y, so when both are missing the error names x.
    if (!x) return std::unexpected(x.error());
    auto y = number_arg(inv.args, "y");
    if (!y) return std::unexpected(y.error());
    // One list serves both the search and the lookup, so the index found always fits it. A point
    // outside every monitor gives null, not an error.
    const auto all = platform.monitors();
    return monitor_or_null(all, monitor_at(all, {*x, *y}));
  });
  // The position does not depend on the caller, so the invocation is ignored.
  ctx.bridge.add_sync_command("window.cursorPosition", [&platform, failed](const bridge::Invocation&) -> bridge::Result {
    auto p = platform.cursor_position();
    if (!p) return failed(p.error());
    return point_json(*p);
  });
  // The application has exactly one window, holding exactly one web view.
  ctx.bridge.add_sync_command("window.getAll", [main_label](const bridge::Invocation&) -> bridge::Result {
    return json::array{json::object{{"label", main_label}}};
  });
  ctx.bridge.add_sync_command("webview.getAll", [main_label](const bridge::Invocation&) -> bridge::Result {
    return json::array{json::object{{"label", main_label}, {"windowLabel", main_label}}};
  });
  // Activities and scenes are mobile systems' units of an application's interface; a desktop has neither.
  for (const char* command : {"window.activityName", "window.sceneIdentifier"}) {
    // These fail without asking the platform, and use Unsupported rather than Failed so that a
    // page can tell a permanent lack from a failed attempt. The name is captured as a std::string,
    // which the message needs for concatenation.
    ctx.bridge.add_sync_command(command, [command = std::string(command)](const bridge::Invocation&) -> bridge::Result {
      return bridge::fail(bridge::ErrorKind::Unsupported,
                          "operation \"" + command + "\" is for mobile systems; a desktop window has none");
    });
  }

  // The platform returns position and size as one pair; this command takes the first half and
  // webview.size the second.
  ctx.bridge.add_sync_command("webview.position", [&platform, failed](const bridge::Invocation& inv) -> bridge::Result {
    auto bounds = platform.webview_bounds(inv.caller.window_label);
    if (!bounds) return failed(bounds.error());
    return point_json(bounds->first);
  });
  ctx.bridge.add_sync_command("webview.size", [&platform, failed](const bridge::Invocation& inv) -> bridge::Result {
    auto bounds = platform.webview_bounds(inv.caller.window_label);
    if (!bounds) return failed(bounds.error());
    return size_json(bounds->second);
  });
  ctx.bridge.add_sync_command("webview.internalToggleDevtools",
                              [&platform, failed](const bridge::Invocation& inv) -> bridge::Result {
                                if (auto done = platform.toggle_devtools(inv.caller.window_label); !done)
                                  return failed(done.error());
                                return nullptr;
                              });
}

}  // namespace orbela::services
