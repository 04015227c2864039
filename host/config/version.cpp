// The application's version, compiled on its own so an executable can be linked with another one
// (the update tests build a "next version" of the application this way).
#include "config/build_settings.hpp"

namespace orbela::build {

std::string_view version() { return ORBELA_VERSION_TEXT; }

}  // namespace orbela::build
