/*
 * Treats POSIX paths as plain text and offers the results as synchronous "path." commands.
 * Normalising is the core: joining gathers the parts into one text and normalises it once, and
 * resolving is a join that starts from the current directory. The command handlers check their
 * arguments first, then pass the text on and wrap the result as JSON. A base directory takes two
 * steps: a fixed table turns its name into a folder kind, and the platform turns that kind into a
 * folder.
 */
#include "services/paths.hpp"

#include <boost/json/array.hpp>

#include <unistd.h>

#include <array>
#include <memory>

namespace orbela::services {

namespace json = boost::json;

namespace paths {

std::string normalize(std::string_view path) {
  const bool absolute = path.starts_with('/');
  std::vector<std::string_view> out;
  std::size_t i = 0;
  // Each pass takes the segment up to the next slash or the end. The last one leaves i at size() +
  // 1, which ends the loop; an empty path gets a single pass with an empty segment.
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    const std::string_view part = path.substr(i, j - i);
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      // A ".." cancels the name before it but not another "..". For "a/../../b" the first one
      // removes "a", the second finds nothing and is kept, giving "../b".
      if (!out.empty() && out.back() != "..") out.pop_back();
      else if (!absolute) out.push_back(part);
    } else {
      out.push_back(part);
    }
    i = j + 1;
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (k) result += '/';
    result += out[k];
  }
  // Empty only for a relative path whose segments all cancelled, such as "a/..".
  return result.empty() ? "." : result;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (p.starts_with('/')) joined = p;
    else joined += (joined.empty() || joined.ends_with('/') ? "" : "/") + p;
  }
  // Normalising waits until all parts are in, so a ".." can cancel a name from an earlier part:
  // "a/b" and "../c" become "a/b/../c", then "a/c".
  return normalize(joined);
}

std::string resolve(const std::string& cwd, const std::vector<std::string>& parts) {
  std::vector<std::string> all{cwd.empty() ? std::string("/") : cwd};
  all.insert(all.end(), parts.begin(), parts.end());
  std::string out = join(all);
  // Matters when `cwd` is relative: "a" with the part "b" joins to "a/b" and leaves as "/a/b".
  return out.starts_with('/') ? out : "/" + out;
}

namespace {

// Keeps the last character, so "///" ends as "/" and the root stays recognisable. The result is a
// view into the caller's text.
std::string_view trimmed(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  return path;
}

}  // namespace

std::string dirname(std::string_view path) {
  path = trimmed(path);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  // The cut can leave more slashes at the end: "/a//b" is cut to "/a/", and the second trim makes
  // it "/a".
  return std::string(trimmed(path.substr(0, slash)));
}

std::string basename(std::string_view path, std::string_view strip_extension) {
  path = trimmed(path);
  if (path == "/") return "";
  const auto slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The name must be longer than the extension, so ".txt" stripped of ".txt" stays ".txt" instead
  // of becoming empty.
  if (!strip_extension.empty() && base.size() > strip_extension.size() && base.ends_with(strip_extension))
    base.remove_suffix(strip_extension.size());
  return std::string(base);
}

std::string extname(std::string_view path) {
  const std::string base = basename(path);
  const auto dot = base.rfind('.');
  // A dot in front marks a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0) return "";
  return base.substr(dot + 1);
}

std::expected<BaseDirectory, std::string> base_directory(std::string_view name) {
  struct Entry {
    std::string_view name;
    BaseDirectory dir;
  };
  // Some names share a kind, as "Audio" and "Music" do. Keep the array size equal to the number of
  // rows: spare entries would be blank, and an empty name would match one.
  static const std::array<Entry, 26> table{{
      {"Audio", {"music"}},         {"Cache", {"cache"}},          {"Config", {"config"}},
      {"Data", {"data"}},           {"LocalData", {"data"}},       {"Document", {"documents"}},
      {"Download", {"downloads"}},  {"Picture", {"pictures"}},     {"Public", {"public"}},
      {"Video", {"videos"}},        {"Resource", {"resource"}},    {"Temp", {"temp"}},
      {"AppConfig", {"config", true}}, {"AppData", {"data", true}}, {"AppLocalData", {"data", true}},
      {"AppCache", {"cache", true}},   {"AppLog", {"state", true, "logs"}}, {"Desktop", {"desktop"}},
      {"Executable", {"executable"}},  {"Font", {"fonts"}},        {"Home", {"home"}},
      {"Runtime", {"runtime"}},        {"Template", {"templates"}}, {"State", {"state"}},
      {"Music", {"music"}},            {"Pictures", {"pictures"}},
  }};
  for (const Entry& e : table)
    if (e.name == name) return e.dir;
  return std::unexpected("unknown base directory \"" + std::string(name) + "\"");
}

}  // namespace paths

namespace {

using bridge::ErrorKind;
using bridge::fail;

std::expected<std::vector<std::string>, bridge::BridgeError> text_list(const json::object& args, std::string_view name) {
  const json::value* v = args.if_contains(name);
  if (!v || !v->is_array()) return fail(ErrorKind::Invalid, "missing list argument \"" + std::string(name) + "\"");
  std::vector<std::string> out;
  for (const json::value& item : v->get_array()) {
    if (!item.is_string()) return fail(ErrorKind::Invalid, "\"" + std::string(name) + "\" holds texts only");
    out.emplace_back(item.get_string());
  }
  return out;
}

// A path argument: text without NUL characters.
std::expected<std::string, bridge::BridgeError> path_arg(const json::object& args, std::string_view name) {
  auto s = bridge::string_arg(args, name);
  // System calls end a path at the first NUL, so the text checked here would differ from the path
  // used later.
  if (s && s->find('\0') != std::string::npos)
    return fail(ErrorKind::Invalid, "\"" + std::string(name) + "\" contains a NUL character");
  return s;
}

std::string current_directory() {
  // With a null buffer getcwd allocates the text itself, hence the release through free. On
  // failure it returns null and the root stands in.
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string("/");
}

}  // namespace

void Paths::attach(ServiceContext& ctx) {
  HostPlatform& platform = ctx.platform;
  const std::string identifier = ctx.config.identifier;

  ctx.bridge.add_sync_command("path.resolveDirectory", [&platform, identifier](const bridge::Invocation& inv) -> bridge::Result {
    auto name = bridge::string_arg(inv.args, "directory");
    if (!name) return std::unexpected(name.error());
    auto dir = paths::base_directory(*name);
    if (!dir) return fail(ErrorKind::Invalid, dir.error());
    std::string sub;
    if (const json::value* p = inv.args.if_contains("path"); p && !p->is_null()) {
      auto s = path_arg(inv.args, "path");
      if (!s) return std::unexpected(s.error());
      sub = *s;
      // The result stays inside the base folder.
      const std::string n = paths::normalize(sub);
      // Normalising leaves ".." only at the front, so these tests are enough: "a/../../x" becomes
      // "../x" and is refused, "a/../x" becomes "x" and passes. An absolute path must be refused
      // because the join below would start over from it and lose the base.
      if (n.starts_with('/') || n == ".." || n.starts_with("../"))
        return fail(ErrorKind::Invalid, "the path \"" + sub + "\" leaves the base directory");
    }
    auto base = platform.user_directory(dir->kind);
    if (!base) return fail(ErrorKind::Failed, "path.resolveDirectory: " + base.error());
    // The join skips empty pieces. "AppLog" with base "/s", identifier "app" and path "a.txt"
    // gives "/s/app/logs/a.txt".
    return json::value(paths::join({*base, dir->per_application ? identifier : "", dir->below, sub}));
  });
  ctx.bridge.add_sync_command("path.resolve", [](const bridge::Invocation& inv) -> bridge::Result {
    auto parts = text_list(inv.args, "paths");
    if (!parts) return std::unexpected(parts.error());
    return json::value(paths::resolve(current_directory(), *parts));
  });
  ctx.bridge.add_sync_command("path.join", [](const bridge::Invocation& inv) -> bridge::Result {
    auto parts = text_list(inv.args, "paths");
    if (!parts) return std::unexpected(parts.error());
    return json::value(paths::join(*parts));
  });
  using Unary = std::string (*)(std::string_view);
  const std::pair<const char*, Unary> unary[] = {
      {"path.normalize", &paths::normalize},
      {"path.dirname", &paths::dirname},
      {"path.extname", &paths::extname},
  };
  for (const auto& [command, fn] : unary) {
    // The function pointer is captured by value because the table is gone once `attach` returns.
    ctx.bridge.add_sync_command(command, [fn](const bridge::Invocation& inv) -> bridge::Result {
      auto p = path_arg(inv.args, "path");
      if (!p) return std::unexpected(p.error());
      return json::value(fn(*p));
    });
  }
  ctx.bridge.add_sync_command("path.basename", [](const bridge::Invocation& inv) -> bridge::Result {
    auto p = path_arg(inv.args, "path");
    if (!p) return std::unexpected(p.error());
    std::string ext;
    // An "ext" that is absent or not a string counts as empty, and nothing is stripped.
    if (const json::value* e = inv.args.if_contains("ext"); e && e->is_string()) ext = std::string(e->get_string());
    return json::value(paths::basename(*p, ext));
  });
  ctx.bridge.add_sync_command("path.isAbsolute", [](const bridge::Invocation& inv) -> bridge::Result {
    auto p = path_arg(inv.args, "path");
    if (!p) return std::unexpected(p.error());
    return p->starts_with('/');
  });
}

}  // namespace orbela::services
