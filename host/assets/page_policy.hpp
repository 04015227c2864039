// The Content-Security-Policy of the pages the window serves from its embedded assets: the same rules as the web
// build served by the service — scripts only from the bundle (no inline script), styles from the bundle and inline
// (dialogs and the text editor make style elements at run time), calls only to the bundle and the API's origin, no
// plugins, no base or form target elsewhere.
#pragma once

#include <string>
#include <string_view>

namespace orbela::assets {

// `api_origin` is "scheme://host[:port]" of the API the interface calls, or several separated by spaces ("" when
// it calls only its own origin).
std::string page_security_policy(std::string_view api_origin);

}  // namespace orbela::assets
