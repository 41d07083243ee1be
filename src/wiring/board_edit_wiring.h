#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tovaka {

class AppProviders;
struct BoardEditScreenServices;

// The services of the board editor over the composition root, for a board edited in `workspace` when given. The
// tile editor and the band's colour names need the screen itself: makeBoardEditScreen adds them.
BoardEditScreenServices boardEditServicesFor(AppProviders& providers, std::function<void()> closeApplication,
                                             std::optional<QString> workspace = std::nullopt);

// The board editor at "/board/<id>/edit" (with the workspace of "?workspace=").
QWidget* makeBoardEditScreen(AppProviders& providers, QString boardId, std::optional<QString> workspace,
                             std::function<void()> closeApplication);

}  // namespace tovaka
