#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tovaka {

class AppProviders;
struct BoardCreateArgs;
struct BoardCreateServices;

// The creation screen's services over the composition root. The seams that other parts fill (the AI run, the
// prompt's languages and the remembered AI language, reading a photographed board and storing it, copying boards
// to a patient) stay empty here until those parts are joined: their controls then say the service is unavailable.
BoardCreateServices boardCreateServicesFor(AppProviders& providers, std::function<void()> closeApplication);

// The screen at /create.
QWidget* makeBoardCreateScreen(AppProviders& providers, const BoardCreateArgs& args,
                               std::function<void()> closeApplication);

}  // namespace tovaka
