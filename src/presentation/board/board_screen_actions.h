#pragma once

#include <QString>
#include <QtGlobal>

#include "presentation/widgets/app_toast.h"

class QWidget;

namespace tovaka {

// What the tile tap dispatcher and the edit gate need of the board screen that hosts them. The screen
// implements it for one visit; it owns the dispatcher and the gate, so they never outlive it.
// goToBoard, navigateBack and goHome may end the visit (and delete the screen) before they return.
class BoardScreenActions {
public:
    virtual ~BoardScreenActions() = default;

    // Leaves for another board: stops this visit's effects, keeps speech going, replaces the location.
    virtual void goToBoard(const QString& boardId) = 0;
    // One step back along the back stack, or home when it is empty.
    virtual void navigateBack() = 0;
    // To the home target of the screen's mode.
    virtual void goHome() = 0;
    // Plays the current reading line; the screen ignores it when the line is empty or a playback of this
    // visit runs.
    virtual void speakReadingLine() = 0;
    // The board editor of this board ("/board/<boardId>/edit", never with the workspace).
    virtual void openEditor() = 0;
    virtual void showMessage(const QString& text, ToastType type) = 0;
    // Whole milliseconds since this visit began.
    virtual qint64 visitDurationMs() const = 0;
    // Parent of the dialogs; its locale also picks the UI language of spoken labels.
    virtual QWidget* dialogParent() = 0;
    // The reading line's edit button while it is on screen, else null; anchors the help bubble.
    virtual QWidget* editButton() = 0;
};

}  // namespace tovaka
