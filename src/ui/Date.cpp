// Dates from the replaceable clock.
#include "ui/Date.h"

#include "ui/Services.h"

namespace ui {

std::shared_ptr<Date> Date::Now() { return std::make_shared<Date>(services().now()); }

}  // namespace ui
