/*
 * Decides which host operations a page may invoke and with which text arguments. A PermissionSet
 * keeps its grants sorted by command name; check looks a command up there and then holds its
 * scoped arguments against glob patterns. granted_to_interface builds the one set defined here,
 * for the window "main". What is not listed is refused.
 */
#include "config/permissions.hpp"

#include <boost/json/string.hpp>

#include <algorithm>
#include <stdexcept>

namespace orbela::config {

std::string_view family_name(Family family) {
  switch (family) {
    case Family::AppInfo: return "application information";
    case Family::Events: return "events";
    case Family::WindowRead: return "window (read)";
    case Family::WindowWrite: return "window (write)";
    case Family::WebviewRead: return "web view (read)";
    case Family::Images: return "images";
    case Family::Menus: return "menus";
    case Family::Paths: return "paths";
    case Family::Resources: return "resources";
    case Family::UrlOpener: return "URL opener";
    case Family::DeepLink: return "deep links";
    case Family::Process: return "process control";
    case Family::Updater: return "updater";
    case Family::Notifications: return "notifications";
  }
  // Reached only for a value that none of the cases names.
  return "unknown";
}

// True when the pattern covers the whole text, byte by byte and with case respected. "*" stands
// for any run of characters, even an empty one, and cannot be escaped. With "a*bc" and "abbc", the
// star first covers nothing and "b" matches, but "c" meets the second "b". The star then takes in
// one "b", and "bc" matches to the end.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one backtracking point for the last "*".
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The star starts out covering nothing, and mark remembers where its run begins. Overwriting
      // an earlier star is fine, because a later one can absorb whatever the earlier one would
      // have.
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the star takes one more character and the rest of the pattern is tried again
      // from there.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Any pattern left beyond trailing stars means the text was too short: "tel" does not match
  // "tel:*", but "tel:" does.
  return p == pattern.size();
}

namespace {

// C0 controls (line breaks, tabs and NUL among them), DEL, and the C1 controls U+0080 to U+009F as UTF-8.
// A scoped argument is matched as one whole single-line text; a pattern's "*" would match across a line break.
bool has_control_character(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for being
    // below 0x20, so every non-ASCII letter would count as a control character.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0085, for example, is the bytes C2 85 and is caught, while C2 A0, a no-break space, is
    // not. The size test keeps the look-ahead inside the text.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(s[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

}  // namespace

// Takes the grants in any order and throws std::logic_error if a command appears twice.
PermissionSet::PermissionSet(std::string window_label, std::vector<GrantedOperation> operations)
    : window_label_(std::move(window_label)), operations_(std::move(operations)) {
  // find searches by halves and gives wrong answers on an unsorted list.
  std::sort(operations_.begin(), operations_.end(),
            [](const GrantedOperation& a, const GrantedOperation& b) { return a.command < b.command; });
  // After sorting, equal names are neighbours. Two grants of one command could carry different
  // scopes, and find would return just one of them.
  const auto dup = std::adjacent_find(operations_.begin(), operations_.end(),
                                      [](const auto& a, const auto& b) { return a.command == b.command; });
  if (dup != operations_.end()) throw std::logic_error("operation granted twice: " + dup->command);
}

// Returns null for a command that is not granted. The pointer leads into operations_, so it must
// not outlive this set.
const GrantedOperation* PermissionSet::find(std::string_view command) const {
  auto it = std::lower_bound(operations_.begin(), operations_.end(), command,
                             [](const GrantedOperation& op, std::string_view c) { return op.command < c; });
  // lower_bound gives the first name not below the one sought, so equality still has to be tested:
  // "app.getNam" would land on "app.getName".
  return it != operations_.end() && it->command == command ? &*it : nullptr;
}

// Tests the window, then the command, then the arguments, and returns the first objection as text;
// an empty expected means allowed. Every scope of the operation must be met, but one matching
// pattern is enough for a scope. An operation without scopes passes with any arguments, which are
// then left to its handler.
std::expected<void, std::string> PermissionSet::check(std::string_view window_label, std::string_view command,
                                                      const boost::json::object& args) const {
  if (window_label != window_label_)
    return std::unexpected("window \"" + std::string(window_label) + "\" may not invoke host operations");
  const GrantedOperation* op = find(command);
  if (!op) return std::unexpected("operation \"" + std::string(command) + "\" is not allowed");
  for (const ArgumentScope& scope : op->scopes) {
    const auto* value = args.if_contains(scope.argument);
    // A missing argument and one that is not text both end up as null here and get the same
    // refusal.
    const auto* text = value ? value->if_string() : nullptr;
    if (!text)
      return std::unexpected("operation \"" + std::string(command) + "\" needs the text argument \"" + scope.argument +
                             "\"");
    // Built with the explicit length, so a NUL inside the text does not cut it short and hide what
    // follows from the checks.
    const std::string_view s(text->data(), text->size());
    if (has_control_character(s))
      return std::unexpected("operation \"" + std::string(command) + "\" is not allowed for " + scope.argument +
                             " with a control character");
    // An empty allow list refuses every value, since none_of is true for an empty range.
    if (std::none_of(scope.allow.begin(), scope.allow.end(), [&](const std::string& p) { return glob_match(p, s); }))
      return std::unexpected("operation \"" + std::string(command) + "\" is not allowed for " + scope.argument +
                             " \"" + std::string(s) + "\"");
  }
  return {};
}

// The complete list of what the interface may ask for. A handler can be registered only for a name
// in it, and a granted name without a handler is answered as Unsupported. Names must be unique
// across all the groups, or the constructor throws.
PermissionSet PermissionSet::granted_to_interface() {
  std::vector<GrantedOperation> ops;
  // Grants names with no scopes, so their arguments are not restricted by check. An operation that
  // needs limits has to be added with its own scopes, as opener.openUrl is below.
  auto grant = [&](Family family, std::initializer_list<std::string_view> names) {
    for (auto name : names) ops.push_back({std::string(name), family, {}});
  };
  grant(Family::AppInfo, {"app.getName", "app.getVersion", "app.getHostVersion", "app.getIdentifier",
                          "app.getBundleType", "app.supportsMultipleWindows", "app.registerListener",
                          "app.removeListener"});
  grant(Family::Events, {"event.listen", "event.unlisten", "event.emit", "event.emitTo"});
  grant(Family::WindowRead,
        {"window.title", "window.theme", "window.innerPosition", "window.outerPosition", "window.innerSize",
         "window.outerSize", "window.scaleFactor", "window.currentMonitor", "window.primaryMonitor",
         "window.availableMonitors", "window.monitorFromPoint", "window.cursorPosition", "window.getAll",
         "window.isAlwaysOnTop", "window.isClosable", "window.isDecorated", "window.isEnabled", "window.isFocused",
         "window.isFullscreen", "window.isMaximizable", "window.isMaximized", "window.isMinimizable",
         "window.isMinimized", "window.isResizable", "window.isVisible", "window.activityName",
         "window.sceneIdentifier", "window.internalToggleMaximize"});
  grant(Family::WindowWrite, {"window.setFocus"});
  grant(Family::WebviewRead,
        {"webview.getAll", "webview.position", "webview.size", "webview.internalToggleDevtools"});
  grant(Family::Images, {"image.new", "image.fromBytes", "image.fromPath", "image.rgba", "image.size"});
  grant(Family::Menus,
        {"menu.new", "menu.append", "menu.prepend", "menu.insert", "menu.remove", "menu.removeAt", "menu.items",
         "menu.get", "menu.popup", "menu.text", "menu.setText", "menu.isEnabled", "menu.setEnabled",
         "menu.isChecked", "menu.setChecked", "menu.setAccelerator", "menu.setIcon", "menu.setAsAppMenu",
         "menu.setAsWindowMenu", "menu.setAsWindowListMenu", "menu.setAsHelpMenu", "menu.createDefault"});
  grant(Family::Paths, {"path.resolveDirectory", "path.resolve", "path.normalize", "path.join", "path.dirname",
                        "path.extname", "path.basename", "path.isAbsolute"});
  grant(Family::Resources, {"resources.close"});
  ops.push_back({"opener.openUrl", Family::UrlOpener, {{"url", {"mailto:*", "tel:*", "http://*", "https://*"}}}});
  grant(Family::UrlOpener, {"opener.revealItemInDir"});
  grant(Family::DeepLink, {"deepLink.getCurrent"});
  grant(Family::Process, {"process.restart"});
  grant(Family::Updater, {"updater.check", "updater.download", "updater.install", "updater.downloadAndInstall"});
  grant(Family::Notifications, {"notification.show", "notification.withdraw"});
  // The label is compared exactly in check, so a window with another label gets none of these
  // operations.
  return PermissionSet("main", std::move(ops));
}

}  // namespace orbela::config
