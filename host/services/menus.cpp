#include "services/menus.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <cctype>
#include <limits>

#include "services/images.hpp"

namespace orbela::services {

namespace json = boost::json;
using bridge::ErrorKind;
using bridge::fail;
using Kind = MenuEntry::Kind;

namespace {

constexpr int kMaxDepth = 16;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view kind_name(const MenuNode& n) {
  if (n.root) return "menu";
  switch (n.kind) {
    case Kind::Submenu: return "submenu";
    case Kind::Check: return "check";
    case Kind::Separator: return "separator";
    case Kind::Item: return n.icon ? "icon" : "item";
  }
  return "item";
}

std::expected<bool, bridge::BridgeError> bool_arg(const json::object& args, std::string_view name) {
  const json::value* v = args.if_contains(name);
  if (!v || !v->is_bool()) return fail(ErrorKind::Invalid, "missing true/false argument \"" + std::string(name) + "\"");
  return v->get_bool();
}

}  // namespace

std::expected<std::string, std::string> gtk_accelerator(std::string_view accelerator) {
  if (accelerator.empty()) return std::unexpected(std::string("an accelerator names a key"));
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    // "Ctrl++" is Control with the plus key.
    std::size_t plus = accelerator.find('+', start + (start < accelerator.size() && accelerator[start] == '+' ? 1 : 0));
    if (plus == std::string_view::npos) {
      parts.emplace_back(accelerator.substr(start));
      break;
    }
    parts.emplace_back(accelerator.substr(start, plus - start));
    start = plus + 1;
  }
  std::string mods;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string m = lower(parts[i]);
    if (m == "cmdorctrl" || m == "commandorcontrol" || m == "cmdorcontrol" || m == "commandorctrl") mods += "<Primary>";
    else if (m == "ctrl" || m == "control") mods += "<Control>";
    else if (m == "shift") mods += "<Shift>";
    else if (m == "alt" || m == "option" || m == "altgr") mods += "<Alt>";
    else if (m == "cmd" || m == "command" || m == "super" || m == "meta") mods += "<Super>";
    else return std::unexpected("unknown modifier \"" + parts[i] + "\" in the accelerator \"" + std::string(accelerator) + "\"");
  }
  const std::string key = parts.back();
  const std::string k = lower(key);
  static const std::pair<std::string_view, std::string_view> named[] = {
      {"enter", "Return"},   {"return", "Return"},     {"space", "space"},     {"tab", "Tab"},
      {"escape", "Escape"},  {"esc", "Escape"},        {"backspace", "BackSpace"}, {"delete", "Delete"},
      {"insert", "Insert"},  {"home", "Home"},         {"end", "End"},         {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"}, {"up", "Up"},         {"down", "Down"},       {"left", "Left"},
      {"right", "Right"},    {"plus", "plus"},         {"+", "plus"},          {"minus", "minus"},
      {"-", "minus"},        {",", "comma"},           {".", "period"},        {"/", "slash"},
      {"=", "equal"},        {";", "semicolon"},       {"[", "bracketleft"},   {"]", "bracketright"},
  };
  for (const auto& [from, to] : named)
    if (k == from) return mods + std::string(to);
  if (k.size() == 1 && std::isalnum(static_cast<unsigned char>(k[0]))) return mods + k;
  if (k.size() >= 2 && k[0] == 'f' && std::all_of(k.begin() + 1, k.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const int n = std::stoi(k.substr(1));
    if (n >= 1 && n <= 24) return mods + "F" + std::to_string(n);
  }
  return std::unexpected("unknown key \"" + key + "\" in the accelerator \"" + std::string(accelerator) + "\"");
}

std::expected<MenuNode*, bridge::BridgeError> Menus::node(const json::object& args, std::string_view name) const {
  auto rid = bridge::id_arg(args, name);
  if (!rid) return std::unexpected(rid.error());
  auto* n = *rid <= std::numeric_limits<std::uint32_t>::max() ? resources_->get_as<MenuNode>(static_cast<std::uint32_t>(*rid))
                                                             : nullptr;
  if (!n) return fail(ErrorKind::Invalid, "no menu or menu item with id " + std::to_string(*rid));
  return n;
}

bool Menus::contains(std::uint32_t menu, std::uint32_t wanted, int depth) const {
  if (menu == wanted) return true;
  const auto* n = resources_->get_as<MenuNode>(menu);
  if (!n || depth > kMaxDepth) return false;
  return std::any_of(n->children.begin(), n->children.end(), [&](std::uint32_t c) { return contains(c, wanted, depth + 1); });
}

std::expected<std::vector<std::uint32_t>, bridge::BridgeError> Menus::entries(const json::object& args,
                                                                              std::uint32_t parent) const {
  const json::value* v = args.if_contains("items");
  if (!v || !v->is_array()) return fail(ErrorKind::Invalid, "missing list argument \"items\" (ids of menu items)");
  std::vector<std::uint32_t> out;
  for (const json::value& item : v->get_array()) {
    auto child = node(json::object{{"rid", item}});
    if (!child) return std::unexpected(child.error());
    if ((*child)->root) return fail(ErrorKind::Invalid, "a menu cannot be an entry of another; use a submenu");
    const auto rid = static_cast<std::uint32_t>(bridge::id_arg(json::object{{"rid", item}}, "rid").value());
    if (contains(rid, parent)) return fail(ErrorKind::Invalid, "a submenu cannot contain itself");
    out.push_back(rid);
  }
  return out;
}

std::optional<MenuEntry> Menus::snapshot(std::uint32_t rid, int depth) const {
  const auto* n = resources_->get_as<MenuNode>(rid);
  if (!n || depth > kMaxDepth) return std::nullopt;
  MenuEntry e;
  e.kind = n->root ? Kind::Submenu : n->kind;
  e.action = rid;
  e.text = n->text;
  e.enabled = n->enabled;
  e.checked = n->checked;
  if (!n->accelerator.empty()) e.accelerator = gtk_accelerator(n->accelerator).value_or("");
  e.icon = n->icon;
  e.editing_command = n->editing_command;
  for (std::uint32_t c : n->children)
    if (auto child = snapshot(c, depth + 1)) e.children.push_back(std::move(*child));
  return e;
}

json::value Menus::describe(std::uint32_t rid) const {
  const auto* n = resources_->get_as<MenuNode>(rid);
  if (!n) return nullptr;
  json::object o{{"rid", rid}, {"id", n->id}, {"kind", kind_name(*n)}, {"text", n->text}, {"enabled", n->enabled}};
  if (n->kind == Kind::Check) o["checked"] = n->checked;
  if (!n->accelerator.empty()) o["accelerator"] = n->accelerator;
  return o;
}

std::expected<void, std::string> Menus::refresh_bar() {
  if (!bar_ && !window_list_ && !help_) return {};
  std::optional<MenuEntry> bar = bar_ ? snapshot(*bar_) : std::nullopt;
  if (!bar) bar = MenuEntry{.kind = Kind::Submenu};
  // The window-list and help menus come last in the bar, unless the bar holds them already.
  for (auto extra : {window_list_, help_})
    if (extra && !(bar_ && contains(*bar_, *extra)))
      if (auto e = snapshot(*extra)) bar->children.push_back(std::move(*e));
  return platform_->set_menu_bar(bar, [this](std::uint32_t action) { activated(action); });
}

void Menus::activated(std::uint32_t rid) {
  auto* n = resources_->get_as<MenuNode>(rid);
  if (!n || !n->enabled) return;
  if (n->kind == Kind::Check) {
    n->checked = !n->checked;
    (void)refresh_bar();
  }
  json::object payload{{"id", n->id}, {"rid", rid}};
  if (n->kind == Kind::Check) payload["checked"] = n->checked;
  events_->emit(kMenuActivatedEvent, payload);
}

void Menus::attach(ServiceContext& ctx) {
  resources_ = &ctx.resources;
  events_ = &ctx.events;
  platform_ = &ctx.platform;

  // Every change refreshes the menu bar, so what is shown is always the model.
  auto changed = [this](bridge::Result result) -> bridge::Result {
    if (!result) return result;
    if (auto shown = refresh_bar(); !shown) return fail(ErrorKind::Failed, shown.error());
    return result;
  };

  auto create = [this](MenuNode n, const json::object& args) -> bridge::Result {
    const std::uint32_t rid = resources_->add(std::make_unique<MenuNode>(std::move(n)));
    auto* made = resources_->get_as<MenuNode>(rid);
    if (made->id.empty()) made->id = "menu-" + std::to_string(rid);
    if (args.contains("items")) {
      auto items = entries(args, rid);
      if (!items) {
        resources_->close(rid);
        return std::unexpected(items.error());
      }
      made->children = std::move(*items);
    }
    return json::object{{"rid", rid}, {"id", made->id}};
  };

  ctx.bridge.add_sync_command("menu.new", [this, create](const bridge::Invocation& inv) -> bridge::Result {
    MenuNode n;
    const json::value* kind = inv.args.if_contains("kind");
    const std::string k = kind && kind->is_string() ? std::string(kind->get_string()) : std::string("menu");
    if (k == "menu") n.root = true, n.kind = Kind::Submenu;
    else if (k == "submenu") n.kind = Kind::Submenu;
    else if (k == "item" || k == "icon") n.kind = Kind::Item;
    else if (k == "check") n.kind = Kind::Check;
    else if (k == "separator") n.kind = Kind::Separator;
    else return fail(ErrorKind::Invalid, "unknown menu kind \"" + k + "\"");
    if (const json::value* v = inv.args.if_contains("id"); v && v->is_string()) n.id = std::string(v->get_string());
    if (const json::value* v = inv.args.if_contains("text"); v && v->is_string()) n.text = std::string(v->get_string());
    if (const json::value* v = inv.args.if_contains("enabled"); v && v->is_bool()) n.enabled = v->get_bool();
    if (const json::value* v = inv.args.if_contains("checked"); v && v->is_bool()) n.checked = v->get_bool();
    if (const json::value* v = inv.args.if_contains("accelerator"); v && v->is_string()) {
      if (auto a = gtk_accelerator(v->get_string()); !a) return fail(ErrorKind::Invalid, a.error());
      n.accelerator = std::string(v->get_string());
    }
    if (const json::value* v = inv.args.if_contains("icon"); v && !v->is_null()) {
      auto rid = bridge::id_arg(inv.args, "icon");
      auto* image = rid && *rid <= UINT32_MAX ? resources_->get_as<ImageResource>(static_cast<std::uint32_t>(*rid)) : nullptr;
      if (!image) return fail(ErrorKind::Invalid, "the icon is the id of an image");
      n.icon = image->image;
    }
    if (inv.args.contains("items") && n.kind != Kind::Submenu)
      return fail(ErrorKind::Invalid, "only menus and submenus have items");
    return create(std::move(n), inv.args);
  });

  ctx.bridge.add_sync_command("menu.createDefault", [this, create](const bridge::Invocation&) -> bridge::Result {
    auto item = [this](std::string id, std::string text, std::string accel, std::string command) {
      MenuNode n;
      n.id = std::move(id);
      n.text = std::move(text);
      n.accelerator = std::move(accel);
      n.editing_command = std::move(command);
      return resources_->add(std::make_unique<MenuNode>(std::move(n)));
    };
    MenuNode separator;
    separator.kind = Kind::Separator;
    MenuNode edit;
    edit.kind = Kind::Submenu;
    edit.id = "edit";
    edit.text = "Edit";
    edit.children = {item("undo", "Undo", "CmdOrCtrl+Z", "Undo"), item("redo", "Redo", "CmdOrCtrl+Shift+Z", "Redo"),
                     resources_->add(std::make_unique<MenuNode>(separator)), item("cut", "Cut", "CmdOrCtrl+X", "Cut"),
                     item("copy", "Copy", "CmdOrCtrl+C", "Copy"), item("paste", "Paste", "CmdOrCtrl+V", "Paste"),
                     item("select-all", "Select All", "CmdOrCtrl+A", "SelectAll")};
    const std::uint32_t edit_rid = resources_->add(std::make_unique<MenuNode>(std::move(edit)));
    MenuNode menu;
    menu.root = true;
    menu.kind = Kind::Submenu;
    menu.children = {edit_rid};
    return create(std::move(menu), {});
  });

  auto parent_of = [this](const json::object& args) -> std::expected<std::pair<std::uint32_t, MenuNode*>, bridge::BridgeError> {
    auto n = node(args);
    if (!n) return std::unexpected(n.error());
    if ((*n)->kind != Kind::Submenu) return fail(ErrorKind::Invalid, "only menus and submenus have items");
    return std::pair{static_cast<std::uint32_t>(bridge::id_arg(args, "rid").value()), *n};
  };
  auto add_items = [this, parent_of, changed](const json::object& args, std::optional<std::size_t> at) -> bridge::Result {
    auto parent = parent_of(args);
    if (!parent) return std::unexpected(parent.error());
    auto items = entries(args, parent->first);
    if (!items) return std::unexpected(items.error());
    auto& children = parent->second->children;
    const std::size_t pos = std::min(at.value_or(children.size()), children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(pos), items->begin(), items->end());
    return changed(nullptr);
  };
  ctx.bridge.add_sync_command("menu.append", [add_items](const bridge::Invocation& inv) { return add_items(inv.args, std::nullopt); });
  ctx.bridge.add_sync_command("menu.prepend", [add_items](const bridge::Invocation& inv) { return add_items(inv.args, 0); });
  ctx.bridge.add_sync_command("menu.insert", [add_items](const bridge::Invocation& inv) -> bridge::Result {
    auto position = bridge::id_arg(inv.args, "position");
    if (!position) return std::unexpected(position.error());
    return add_items(inv.args, static_cast<std::size_t>(*position));
  });
  ctx.bridge.add_sync_command("menu.remove", [parent_of, changed](const bridge::Invocation& inv) -> bridge::Result {
    auto parent = parent_of(inv.args);
    if (!parent) return std::unexpected(parent.error());
    auto item = bridge::id_arg(inv.args, "item");
    if (!item) return std::unexpected(item.error());
    auto& children = parent->second->children;
    auto it = std::find(children.begin(), children.end(), *item);
    if (it == children.end()) return fail(ErrorKind::Invalid, "the menu has no item with id " + std::to_string(*item));
    children.erase(it);
    return changed(nullptr);
  });
  ctx.bridge.add_sync_command("menu.removeAt", [this, parent_of, changed](const bridge::Invocation& inv) -> bridge::Result {
    auto parent = parent_of(inv.args);
    if (!parent) return std::unexpected(parent.error());
    auto position = bridge::id_arg(inv.args, "position");
    if (!position) return std::unexpected(position.error());
    auto& children = parent->second->children;
    if (*position >= children.size()) return json::value(nullptr);
    const std::uint32_t removed = children[*position];
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(*position));
    return changed(describe(removed));
  });
  ctx.bridge.add_sync_command("menu.items", [this, parent_of](const bridge::Invocation& inv) -> bridge::Result {
    auto parent = parent_of(inv.args);
    if (!parent) return std::unexpected(parent.error());
    json::array out;
    for (std::uint32_t c : parent->second->children)
      if (resources_->get_as<MenuNode>(c)) out.push_back(describe(c));
    return out;
  });
  ctx.bridge.add_sync_command("menu.get", [this, parent_of](const bridge::Invocation& inv) -> bridge::Result {
    auto parent = parent_of(inv.args);
    if (!parent) return std::unexpected(parent.error());
    auto id = bridge::string_arg(inv.args, "id");
    if (!id) return std::unexpected(id.error());
    // Depth first through the submenus.
    std::function<json::value(const MenuNode&, int)> find = [&](const MenuNode& m, int depth) -> json::value {
      for (std::uint32_t c : m.children) {
        const auto* n = resources_->get_as<MenuNode>(c);
        if (!n) continue;
        if (n->id == *id) return describe(c);
        if (n->kind == Kind::Submenu && depth < kMaxDepth)
          if (json::value found = find(*n, depth + 1); !found.is_null()) return found;
      }
      return nullptr;
    };
    return find(*parent->second, 0);
  });

  auto item_of = [this](const json::object& args) -> std::expected<MenuNode*, bridge::BridgeError> {
    auto n = node(args);
    if (n && (*n)->kind == Kind::Separator) return fail(ErrorKind::Invalid, "a separator has no text or state");
    return n;
  };
  ctx.bridge.add_sync_command("menu.text", [item_of](const bridge::Invocation& inv) -> bridge::Result {
    auto n = item_of(inv.args);
    if (!n) return std::unexpected(n.error());
    return json::value((*n)->text);
  });
  ctx.bridge.add_sync_command("menu.setText", [item_of, changed](const bridge::Invocation& inv) -> bridge::Result {
    auto n = item_of(inv.args);
    if (!n) return std::unexpected(n.error());
    auto text = bridge::string_arg(inv.args, "text");
    if (!text) return std::unexpected(text.error());
    (*n)->text = *text;
    return changed(nullptr);
  });
  ctx.bridge.add_sync_command("menu.isEnabled", [item_of](const bridge::Invocation& inv) -> bridge::Result {
    auto n = item_of(inv.args);
    if (!n) return std::unexpected(n.error());
    return (*n)->enabled;
  });
  ctx.bridge.add_sync_command("menu.setEnabled", [item_of, changed](const bridge::Invocation& inv) -> bridge::Result {
    auto n = item_of(inv.args);
    if (!n) return std::unexpected(n.error());
    auto enabled = bool_arg(inv.args, "enabled");
    if (!enabled) return std::unexpected(enabled.error());
    (*n)->enabled = *enabled;
    return changed(nullptr);
  });
  auto check_of = [this](const json::object& args) -> std::expected<MenuNode*, bridge::BridgeError> {
    auto n = node(args);
    if (n && (*n)->kind != Kind::Check) return fail(ErrorKind::Invalid, "only a check item is checked or not");
    return n;
  };
  ctx.bridge.add_sync_command("menu.isChecked", [check_of](const bridge::Invocation& inv) -> bridge::Result {
    auto n = check_of(inv.args);
    if (!n) return std::unexpected(n.error());
    return (*n)->checked;
  });
  ctx.bridge.add_sync_command("menu.setChecked", [check_of, changed](const bridge::Invocation& inv) -> bridge::Result {
    auto n = check_of(inv.args);
    if (!n) return std::unexpected(n.error());
    auto checked = bool_arg(inv.args, "checked");
    if (!checked) return std::unexpected(checked.error());
    (*n)->checked = *checked;
    return changed(nullptr);
  });
  ctx.bridge.add_sync_command("menu.setAccelerator", [item_of, changed](const bridge::Invocation& inv) -> bridge::Result {
    auto n = item_of(inv.args);
    if (!n) return std::unexpected(n.error());
    const json::value* a = inv.args.if_contains("accelerator");
    if (a && a->is_null()) {
      (*n)->accelerator.clear();
    } else {
      auto text = bridge::string_arg(inv.args, "accelerator");
      if (!text) return std::unexpected(text.error());
      if (auto converted = gtk_accelerator(*text); !converted) return fail(ErrorKind::Invalid, converted.error());
      (*n)->accelerator = *text;
    }
    return changed(nullptr);
  });
  ctx.bridge.add_sync_command("menu.setIcon", [this, item_of, changed](const bridge::Invocation& inv) -> bridge::Result {
    auto n = item_of(inv.args);
    if (!n) return std::unexpected(n.error());
    const json::value* icon = inv.args.if_contains("icon");
    if (!icon || icon->is_null()) {
      (*n)->icon.reset();
    } else {
      auto rid = bridge::id_arg(inv.args, "icon");
      auto* image = rid && *rid <= UINT32_MAX ? resources_->get_as<ImageResource>(static_cast<std::uint32_t>(*rid)) : nullptr;
      if (!image) return fail(ErrorKind::Invalid, "the icon is the id of an image, or null");
      (*n)->icon = image->image;
    }
    return changed(nullptr);
  });

  // The application and window menus are the one window's menu bar; the window-list and help menus are
  // submenus placed at its end. Each answers the id of the menu it replaced, or null.
  auto install = [this](std::optional<std::uint32_t>& slot, bool needs_root) {
    return [this, &slot, needs_root](const bridge::Invocation& inv) -> bridge::Result {
      auto n = node(inv.args);
      if (!n) return std::unexpected(n.error());
      if (needs_root ? !(*n)->root : ((*n)->kind != Kind::Submenu || (*n)->root))
        return fail(ErrorKind::Invalid, needs_root ? "only a menu can be the menu bar" : "only a submenu can be placed in the menu bar");
      const std::optional<std::uint32_t> previous = slot;
      slot = static_cast<std::uint32_t>(bridge::id_arg(inv.args, "rid").value());
      if (auto shown = refresh_bar(); !shown) {
        slot = previous;
        return fail(ErrorKind::Failed, shown.error());
      }
      return previous ? json::value(*previous) : json::value(nullptr);
    };
  };
  ctx.bridge.add_sync_command("menu.setAsAppMenu", install(bar_, true));
  ctx.bridge.add_sync_command("menu.setAsWindowMenu", install(bar_, true));
  ctx.bridge.add_sync_command("menu.setAsWindowListMenu", install(window_list_, false));
  ctx.bridge.add_sync_command("menu.setAsHelpMenu", install(help_, false));

  ctx.bridge.add_sync_command("menu.popup", [this](const bridge::Invocation& inv) -> bridge::Result {
    auto n = node(inv.args);
    if (!n) return std::unexpected(n.error());
    if ((*n)->kind != Kind::Submenu) return fail(ErrorKind::Invalid, "only a menu or submenu pops up");
    std::optional<Point> at;
    const json::value* x = inv.args.if_contains("x");
    const json::value* y = inv.args.if_contains("y");
    if (x || y) {
      if (!x || !y || !x->is_number() || !y->is_number()) return fail(ErrorKind::Invalid, "a pop-up position has numbers x and y");
      at = Point{x->to_number<double>(), y->to_number<double>()};
    }
    auto menu = snapshot(static_cast<std::uint32_t>(bridge::id_arg(inv.args, "rid").value()));
    if (auto shown = platform_->popup_menu(inv.caller.window_label, *menu, at, [this](std::uint32_t a) { activated(a); }); !shown)
      return fail(ErrorKind::Failed, shown.error());
    return nullptr;
  });
}

}  // namespace orbela::services
