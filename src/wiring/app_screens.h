#pragma once

#include "presentation/navigation/router_view.h"

namespace tovaka {

class AppProviders;

// The screen of every route, built over the composition root. Routes whose screens come later show a
// placeholder.
RouterView::ScreenFactory makeAppScreenFactory(AppProviders& providers);

}  // namespace tovaka
