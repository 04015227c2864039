#pragma once

#include <string_view>

namespace orbela::bridge {

// Defines window.__ORBELA_HOST__ (invoke, register, unregister, deliver) before the page's own scripts.
extern const std::string_view host_bridge_script;
// The bridge's port: holds the host's message handler in a script world apart from the page's scripts and
// forwards the page's calls to the host. Injected only into the top frame, in that world.
extern const std::string_view host_port_script;
// Sends "_blank" and Control/Shift link clicks to web, mail and telephone addresses to the URL opener.
extern const std::string_view link_interception_script;

}  // namespace orbela::bridge
