#pragma once
// The native operations the interface may invoke, by window, with their argument scopes.

#include <boost/json/object.hpp>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orbela::config {

enum class Family {
  AppInfo,
  Events,
  WindowRead,
  WindowWrite,
  WebviewRead,
  Images,
  Menus,
  Paths,
  Resources,
  UrlOpener,
  DeepLink,
  Process,
  Updater,
  Notifications,
};

std::string_view family_name(Family family);

// A string argument that must match one of the glob patterns ("*" matches any run of characters).
struct ArgumentScope {
  std::string argument;
  std::vector<std::string> allow;
};

struct GrantedOperation {
  std::string command;  // "family.operation"
  Family family;
  std::vector<ArgumentScope> scopes;
};

bool glob_match(std::string_view pattern, std::string_view text);

class PermissionSet {
 public:
  PermissionSet(std::string window_label, std::vector<GrantedOperation> operations);

  // The set this program grants: the window `main` may invoke exactly these operations.
  static PermissionSet granted_to_interface();

  // Ok, or the reason the invocation is refused.
  std::expected<void, std::string> check(std::string_view window_label, std::string_view command,
                                         const boost::json::object& args) const;

  const GrantedOperation* find(std::string_view command) const;
  const std::vector<GrantedOperation>& operations() const { return operations_; }
  const std::string& window_label() const { return window_label_; }

 private:
  std::string window_label_;
  std::vector<GrantedOperation> operations_;  // sorted by command
};

}  // namespace orbela::config
