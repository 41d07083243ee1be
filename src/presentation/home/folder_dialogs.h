#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QLayout>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "core/theme/collection_colors.h"
#include "domain/repositories/board_repository.h"
#include "presentation/home/board_preview.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tovaka {

class AppLocalizations;

// Items in rows that wrap, aligned to the start side (or the end side), with fixed gaps between items and lines.
class WrapLayout : public QLayout {
public:
    WrapLayout(QWidget* parent, int spacing, Qt::Alignment alignment = Qt::AlignLeading);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    // All items on one line: what the layout asks for when the room is there.
    QSize sizeHint() const override;
    // The widest item: below that the items cannot wrap any further.
    QSize minimumSize() const override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    Qt::Alignment alignment_;
};

// The name of a collection colour in the interface language.
QString collectionColorName(const AppLocalizations& l10n, CollectionColor color);

// The choices of a folder colour or a board frame: optionally "No border", then the eight collection colours as
// 48 × 48 swatches with their names as tooltips and accessibility labels, in a wrapping row. It keeps no selection
// of its own: the dialog that shows it sets `selected` again after each choice. A colour is selected only when
// `selected` is exactly its upper-case text.
class CollectionColorChoices : public QWidget {
    Q_OBJECT
public:
    static constexpr int swatchSize = 48;

    explicit CollectionColorChoices(bool allowNone, QWidget* parent = nullptr);

    void setSelected(std::optional<QString> selected);
    const std::optional<QString>& selected() const { return selected_; }

signals:
    // A colour text, or none for "No border".
    void chosen(std::optional<QString> color);

private:
    QList<QAbstractButton*> buttons_;
    std::optional<QString> selected_;
};

struct FolderDetails {
    QString name;  // trimmed
    QString color;
};

// Asks for a folder's name and colour: a new folder without `folder`. None when cancelled or dismissed, or when
// `parent` goes while it is open. The dialog (object name "folderDetailsDialog") is a window-modal child of
// `parent`, opened without a nested event loop.
QCoro::Task<std::optional<FolderDetails>> showFolderDetails(QWidget* parent, std::optional<BoardEntity> folder);

// The boards of `boards` that may be added to the folder: no folders, no locked boards and none already in this
// folder (boards of other folders included), in list order.
BoardList addBoardCandidates(const BoardEntity& folder, const BoardList& boards);

// Lets the user tick boards of the collection and moves them into the folder, in ticking order. Finishes at once
// when nothing was chosen or `parent` is gone; a failed move reaches the caller, and then no board has moved.
QCoro::Task<void> showAddBoardsToFolder(QWidget* parent, BoardRepository& repository,
                                        const BoardPreviewServices& previews, BoardEntity folder, BoardList boards);

// The add-boards dialog: a search field, a row per candidate (object name "add-board-" + id) with a tick box, the
// name, the folder it is in (or "Outside folders") and a small preview, and the add button with the count.
class AddBoardsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int previewSize = 64;

    AddBoardsDialog(const BoardPreviewServices& previews, BoardEntity folder, BoardList candidates, BoardList allBoards,
                    QWidget* parent);

    // Ticked ids, in ticking order.
    const QStringList& selectedIds() const { return selected_; }
    void setQuery(const QString& query);
    // The ids of the rows shown for the current search, in order.
    QStringList shownIds() const;

private:
    void toggle(const QString& id);
    void refresh();

    BoardList candidates_;
    QStringList selected_;
    QString query_;
    QLineEdit* search_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* add_ = nullptr;
    QList<QWidget*> rows_;  // parallel to the candidates
};

}  // namespace tovaka
