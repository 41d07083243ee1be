#pragma once

#include <functional>

class QWidget;

namespace tovaka {

class AppProviders;

// The home screen with its sections, cards and developer tools, over the composition root.
QWidget* makeHomeScreen(AppProviders& providers, std::function<void()> closeApplication);

}  // namespace tovaka
