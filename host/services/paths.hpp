#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "services/host_service.hpp"

namespace orbela::services {

// The user's and the application's folders, and text operations on POSIX paths.
class Paths final : public HostService {
 public:
  std::string_view name() const override { return "path"; }
  void attach(ServiceContext& context) override;
};

namespace paths {

// "/a/./b/../c/" → "/a/c"; "" → "."; ".." segments above the root are dropped, relative ones kept.
std::string normalize(std::string_view path);
// The parts joined with "/" and normalised; an absolute part starts over.
std::string join(const std::vector<std::string>& parts);
// As `join`, from `cwd` onwards: always absolute.
std::string resolve(const std::string& cwd, const std::vector<std::string>& parts);
std::string dirname(std::string_view path);
std::string basename(std::string_view path, std::string_view strip_extension = {});
std::string extname(std::string_view path);

// The platform folder kind and the sub-folder of it for a base-directory name ("AppData" → data +
// the identifier), or an error naming an unknown one.
struct BaseDirectory {
  std::string kind;
  bool per_application = false;
  std::string below;  // a fixed folder inside it ("logs")
};
std::expected<BaseDirectory, std::string> base_directory(std::string_view name);

}  // namespace paths

}  // namespace orbela::services
