#include "assets/page_policy.hpp"

namespace orbela::assets {

std::string page_security_policy(std::string_view api_origin) {
  std::string connect = "'self'";
  if (!api_origin.empty()) connect += " " + std::string(api_origin);
  // Frames of other sites are not refused here but by the bridge, which answers only the top frame of the window's
  // origin: a frame this policy refused would be left an empty document of the window's own origin instead.
  return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; connect-src " + connect +
         "; img-src 'self' data: blob: https:; font-src 'self' data:; frame-src *; worker-src 'self'; "
         "manifest-src 'self'; "
         "object-src 'none'; base-uri 'self'; form-action 'self'";
}

}  // namespace orbela::assets
