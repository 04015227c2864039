#pragma once
// The IPC bridge: one JSON message in, one JSON reply out, every call checked against the caller's
// origin and the permission set before any operation runs.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/permissions.hpp"

namespace orbela::bridge {

enum class ErrorKind {
  Invalid,      // the message or its arguments are malformed
  Refused,      // the caller or the operation is not allowed
  Unsupported,  // granted, but this host does not provide it
  Failed,       // the operation ran and failed
};

std::string_view error_kind_name(ErrorKind kind);

struct BridgeError {
  ErrorKind kind;
  std::string message;
};

using Result = std::expected<boost::json::value, BridgeError>;
using Reply = std::function<void(Result)>;  // called exactly once

inline std::unexpected<BridgeError> fail(ErrorKind kind, std::string message) {
  return std::unexpected(BridgeError{kind, std::move(message)});
}

struct Caller {
  std::string window_label;
  std::string origin;  // of the page that sent the message, as the web view reports it
  // The message came from the window's top frame, showing that same origin. Calls from frames inside the
  // page (another site's, a data: or sandboxed document) are refused whatever the page's origin.
  bool main_frame = false;
};

struct Invocation {
  Caller caller;
  std::string command;
  boost::json::object args;
};

using Handler = std::function<void(const Invocation&, Reply)>;
using SyncHandler = std::function<Result(const Invocation&)>;

class Bridge {
 public:
  Bridge(config::PermissionSet permissions, std::vector<std::string> trusted_origins);

  // Registers the implementation of a granted operation. Registering an operation that is not
  // granted is a programming error.
  void add_command(std::string command, Handler handler);
  void add_sync_command(std::string command, SyncHandler handler);

  // Handles one raw message from a page: {"command": "...", "args": {...}}.
  void handle(std::string_view message, const Caller& caller, Reply reply) const;

  bool is_trusted_origin(std::string_view origin) const;
  // An implementation of the operation is registered.
  bool implements(std::string_view command) const { return handlers_.contains(command); }
  const config::PermissionSet& permissions() const { return permissions_; }

  // {"ok": true, "value": ...} or {"ok": false, "error": {"kind": "...", "message": "..."}}
  static std::string encode_reply(const Result& result);

 private:
  config::PermissionSet permissions_;
  std::vector<std::string> trusted_origins_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

// Argument helpers for handlers: the named member, or an Invalid error naming it.
std::expected<std::string, BridgeError> string_arg(const boost::json::object& args, std::string_view name);
std::expected<std::uint64_t, BridgeError> id_arg(const boost::json::object& args, std::string_view name);

}  // namespace orbela::bridge
