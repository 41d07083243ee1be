#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tovaka {

class AppProviders;
struct BoardSettingsPanelServices;

// The services of the full board settings list over the composition root.
BoardSettingsPanelServices boardSettingsServicesFor(AppProviders& providers);

// The page of one board's settings.
QWidget* makeBoardSettingsScreen(AppProviders& providers, QString boardId, std::function<void()> closeApplication);

}  // namespace tovaka
