#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tovaka {

class AppProviders;
struct BoardCreateArgs;
struct BoardCreateServices;

// The creation screen's services over the composition root: the AI run with the prompt's languages and the
// remembered AI language, reading a photographed board through the backend and storing it with its tiles, and
// copying the therapist's boards to the workspace's patient (the board sheet, then the sending to patients).
BoardCreateServices boardCreateServicesFor(AppProviders& providers, std::function<void()> closeApplication);

// The screen at /create.
QWidget* makeBoardCreateScreen(AppProviders& providers, const BoardCreateArgs& args,
                               std::function<void()> closeApplication);

}  // namespace tovaka
