// The Orbela desktop host.
#include "app/run.hpp"
#include "platform/gtk/application.hpp"

namespace orbela::generated {
const orbela::assets::AssetTable& embedded_web();
}

int main(int argc, char** argv) {
  orbela::app::run(argc, argv, orbela::generated::embedded_web(), orbela::platform::gtk::run_application);
}
