#pragma once

#include <QAction>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "presentation/home/board_card.h"
#include "presentation/widgets/window_overlay.h"

class QLineEdit;

namespace tovaka {

class NeutralTextLanguage;

// A modal sheet rising from the bottom of the window with one column of entries; tapping outside it or Escape
// dismisses it. Entries have the object name "board-card-menu-" + key. Actions given as entries are triggered when
// chosen, after the sheet has closed.
class BoardCardSheet : public WindowOverlay {
    Q_OBJECT
public:
    struct Entry {
        QString key;
        QIcon icon;
        QString text;
        std::optional<QColor> color{};
        QAction* action = nullptr;  // a separator action draws a divider
    };

    static constexpr qreal topCornerRadius = 20;
    static constexpr qreal maxHeightShare = 0.85;
    static constexpr int maxWidth = 640;

    // Covers `host`'s window; deletes itself once closed.
    BoardCardSheet(QWidget* host, const QList<Entry>& entries, bool limitHeight);

    // Shows the sheet and finishes with the chosen key once it has closed; none when dismissed or when the window
    // goes away.
    static QCoro::Task<std::optional<QString>> choose(QPointer<BoardCardSheet> sheet);

    QStringList keys() const;
    QWidget* panel() const override { return panel_; }
    void dismiss() override;

signals:
    void closed(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void place() override;

private:
    void finish(const QString& key);

    QWidget* panel_ = nullptr;
    QList<Entry> entries_;
    bool limitHeight_ = false;
};

// The rename dialog: one field with the board's name whose writing direction follows the script of its text.
class RenameBoardDialog : public QDialog {
    Q_OBJECT
public:
    RenameBoardDialog(const BoardEntity& board, const NeutralTextLanguage& neutral, QWidget* parent);
    QLineEdit* field() const { return field_; }

private:
    QLineEdit* field_ = nullptr;
};

// The menus of the board cards and the actions behind their entries. Every action runs after its sheet has
// closed; after each awaited step it checks that the card is still there before it gives feedback or goes on.
// A failed write, export or share shows "Error: <text>"; analytics hears only of what succeeded.
class BoardCardMenus {
public:
    BoardCardMenus() = delete;

    // The menu of an own or template board (unlocked home only).
    static QCoro::Task<void> showContextMenu(QPointer<QWidget> card, BoardCardServices services, BoardPtr board,
                                             BoardCardOptions options);
    // The short menus of a built-in pack board, of a special (locked) board and of a received board.
    static QCoro::Task<void> showPackMenu(QPointer<QWidget> card, BoardCardServices services, BoardPtr board);
    static QCoro::Task<void> showSpecialBoardMenu(QPointer<QWidget> card, BoardCardServices services, BoardPtr board);
    static QCoro::Task<void> showReceivedActions(QPointer<QWidget> card, BoardCardServices services, BoardPtr board);

    // The entries a sheet offers now, in order, without showing it.
    static QStringList contextMenuKeys(const BoardCardServices& services, const BoardEntity& board,
                                       const BoardCardOptions& options);

    static QCoro::Task<void> rename(QPointer<QWidget> card, BoardCardServices services, BoardPtr board);
    // Copies the board as "<name> (copy)" in the interface language; a received board's copy is confirmed.
    static QCoro::Task<void> duplicate(QPointer<QWidget> card, BoardCardServices services, BoardPtr board,
                                       bool confirm);
    // Sets the board as the opening board, or removes it when it is the one.
    static QCoro::Task<void> toggleOpeningBoard(QPointer<QWidget> card, BoardCardServices services, BoardPtr board,
                                                bool isOpeningBoard);
    static QCoro::Task<void> sendToPatients(QPointer<QWidget> card, BoardCardServices services, BoardPtr board);
    static QCoro::Task<void> exportJson(QPointer<QWidget> card, BoardCardServices services, BoardPtr board);
    static QCoro::Task<void> confirmDelete(QPointer<QWidget> card, BoardCardServices services, BoardPtr board);
    static void openSettings(const BoardCardServices& services, const BoardEntity& board);

    // "tovaka_" + the sanitised name + "_" + milliseconds since the epoch + ".json".
    static QString exportFileName(const BoardEntity& board, qint64 epochMs);
    // Whether "Send to patients" is offered: sending is wired and some patient is not built in.
    static bool canSendToPatients(const BoardCardServices& services);
};

}  // namespace tovaka
