// Reading an iCalendar file into an import plan.
#include "app/exchange/exchange.hpp"

namespace orbela::app {

Result<ImportDocument> readCalendar(std::string_view, domain::Date, std::string_view) {
  return fail(Error::invalid("format", "Calendar files cannot be imported by this service yet."));
}

}  // namespace orbela::app
