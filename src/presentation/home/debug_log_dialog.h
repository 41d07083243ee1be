#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;
class QToolButton;

namespace tovaka {

class AppIcons;
class DebugLogService;

// The entries of the in-memory debug log, newest first, each in a box of selectable monospace text; error entries
// are tinted red. The list is taken when the dialog is built and again after "Clear", not when entries arrive
// while it is open. Object names: "debugLogDialog", "debugLogTitle", "debugLogCopy", "debugLogClear",
// "debugLogClose", "debugLogEmpty", and "debugLogEntry" for every entry's box (property "level").
class DebugLogDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;
    static constexpr int kMaxHeight = 600;
    static constexpr int kEntrySpacing = 8;
    static constexpr int kEntryFontPixels = 12;

    // The log must outlive the dialog. Window-modal, deleted when closed.
    DebugLogDialog(DebugLogService& log, const AppIcons* icons, QWidget* parent);

    // Puts every entry on the clipboard and says "Copied" for a second.
    void copyAll();
    // Empties the log and shows the now empty list.
    void clearAll();

private:
    void rebuild();

    DebugLogService& log_;
    QLabel* title_ = nullptr;
    QToolButton* copy_ = nullptr;
    QToolButton* clear_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace tovaka
