#pragma once

#include <functional>

class QWidget;

namespace tovaka {

class AppProviders;
struct AppSettingsServices;

// The settings screen's services over the composition root. The sections built elsewhere are left empty here
// until they exist; each is one factory in AppSettingsServices::sections.
AppSettingsServices appSettingsServicesFor(AppProviders& providers, std::function<void()> closeApplication);

// The screen at /settings.
QWidget* makeAppSettingsScreen(AppProviders& providers, std::function<void()> closeApplication);

}  // namespace tovaka
