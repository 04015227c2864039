// The assistant's tools: each reads its arguments with the request kit, calls one or two operations of the
// application layer (the same ones the HTTP API calls) as the key's owner, and writes the records with the JSON
// writing kit. A refusal becomes a tool result marked as an error, with a sentence the assistant can act on.
#pragma once

#include "app/error.hpp"
#include "mcp/jsonrpc.hpp"
#include "store/store.hpp"

namespace orbela::mcp {

class PlannerTools : public ToolBox {
 public:
  PlannerTools(store::Store& store, app::Caller caller) : store_(store), caller_(caller) {}

  boost::json::array describe() const override;
  std::optional<boost::json::object> call(std::string_view name, const boost::json::object& arguments) const override;

 private:
  store::Store& store_;
  app::Caller caller_;
};

}  // namespace orbela::mcp
