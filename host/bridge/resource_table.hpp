#pragma once
// Native objects the page holds by number (an update found by a check, for example) until it closes them.

#include <cstdint>
#include <map>
#include <memory>

#include "bridge/bridge.hpp"

namespace orbela::bridge {

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  std::uint32_t add(std::unique_ptr<Resource> resource);
  Resource* get(std::uint32_t rid) const;
  template <typename T>
  T* get_as(std::uint32_t rid) const {
    return dynamic_cast<T*>(get(rid));
  }
  bool close(std::uint32_t rid);
  std::size_t size() const { return resources_.size(); }

  // resources.close {rid}
  void register_commands(Bridge& bridge);

 private:
  std::uint32_t next_rid_ = 1;
  std::map<std::uint32_t, std::unique_ptr<Resource>> resources_;
};

}  // namespace orbela::bridge
