// The Orbela desktop host.
#include <string_view>

#include "app/run.hpp"
#include "platform/gtk/application.hpp"
#include "update/administrator.hpp"

namespace orbela::generated {
const orbela::assets::AssetTable& embedded_web();
}

int main(int argc, char** argv) {
  // Started through the administrator prompt by an update of a folder the user cannot write.
  if (argc >= 2 && std::string_view(argv[1]) == orbela::update::kReplaceFolderOption)
    return orbela::update::replace_folder_main(argc - 2, argv + 2);
  orbela::app::run(argc, argv, orbela::generated::embedded_web(), orbela::platform::gtk::run_application);
}
