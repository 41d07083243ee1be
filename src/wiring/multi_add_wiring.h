#pragma once

#include "presentation/board_edit/multi_add/multi_add_flow_screen.h"

namespace tovaka {

class AppProviders;

// The services of the multi-add page, cut from the composition root.
MultiAddPageServices multiAddPageServicesFor(AppProviders& providers);

}  // namespace tovaka
