#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tovaka {

class AppProviders;
struct BoardEditScreenServices;

// The services of the board editor over the composition root. The seams of parts that come later (the tile
// editor, multi-add, the AI chat, the batch edit panel, the dynamic row) are left empty here.
BoardEditScreenServices boardEditServicesFor(AppProviders& providers, std::function<void()> closeApplication);

// The board editor at "/board/<id>/edit" (with the workspace of "?workspace=").
QWidget* makeBoardEditScreen(AppProviders& providers, QString boardId, std::optional<QString> workspace,
                             std::function<void()> closeApplication);

}  // namespace tovaka
