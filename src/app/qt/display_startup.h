#pragma once
// The window system the program starts on, from its command line and
// environment, asked before Qt is started (Qt aborts when its platform
// cannot connect).

#include <span>
#include <string_view>

#include "window/display_choice.h"

namespace veltra {

// Decides as PlanDisplay does, asking the display servers named in the
// environment whether they answer.
DisplayPlan PlanDisplayForThisSession(std::span<const std::string_view> args);

}  // namespace veltra
