#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "bridge/resource_table.hpp"
#include "services/host_service.hpp"

namespace orbela::services {

inline constexpr std::string_view kMenuActivatedEvent = "menu:activated";

// A menu or menu item the page holds by resource id. Menus refer to their entries by id.
struct MenuNode final : bridge::Resource {
  MenuEntry::Kind kind = MenuEntry::Kind::Item;
  bool root = false;  // a menu (not a submenu): can be a menu bar or a pop-up
  std::string id;     // the page's name for it, reported on activation
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::string accelerator;  // as the page gave it
  std::optional<Image> icon;
  std::string editing_command;
  std::vector<std::uint32_t> children;
};

// Menus, submenus and items (plain, check, separator, with icon): built by the page, shown as the
// window's menu bar (the application, window, window-list and help menus) or popped up. Activating an
// item emits "menu:activated" {id, rid, checked} on the event channel; a check item toggles first.
class Menus final : public HostService {
 public:
  std::string_view name() const override { return "menu"; }
  void attach(ServiceContext& context) override;

 private:
  std::expected<MenuNode*, bridge::BridgeError> node(const boost::json::object& args, std::string_view name = "rid") const;
  std::expected<std::vector<std::uint32_t>, bridge::BridgeError> entries(const boost::json::object& args,
                                                                           std::uint32_t parent) const;
  bool contains(std::uint32_t menu, std::uint32_t wanted, int depth = 0) const;
  std::optional<MenuEntry> snapshot(std::uint32_t rid, int depth = 0) const;
  boost::json::value describe(std::uint32_t rid) const;
  std::expected<void, std::string> refresh_bar();
  void activated(std::uint32_t rid);

  bridge::ResourceTable* resources_ = nullptr;
  bridge::EventHub* events_ = nullptr;
  HostPlatform* platform_ = nullptr;
  std::optional<std::uint32_t> bar_, window_list_, help_;
};

// "CmdOrCtrl+Shift+S" → "<Primary><Shift>s"; an error names what is not understood.
std::expected<std::string, std::string> gtk_accelerator(std::string_view accelerator);

}  // namespace orbela::services
