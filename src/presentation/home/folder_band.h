#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

#include "domain/repositories/board_repository.h"
#include "presentation/home/reorderable_board_grid.h"

class QAbstractButton;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

namespace tovaka {

class AppIcons;
class BoardCollectionView;

// The band's header: the collapse button (the folder's name, " · " and "Collapse folder") at the start, and in an
// editable view the add, edit and delete buttons at the end. When both do not fit on one line the buttons go to a
// second line, 8 below, still at the end; a name too long for the whole line is cut with an ellipsis, so the
// header never asks for more width than it is given.
class FolderBandHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int groupGap = 12;
    static constexpr int lineGap = 8;
    static constexpr int buttonGap = 8;
    static constexpr int iconSize = 22;

    // One button at the end.
    struct Action {
        QString objectName;
        QString icon;
        QString tooltip;
        std::function<void()> run;
    };

    explicit FolderBandHeader(const AppIcons& icons, QWidget* parent = nullptr);

    // The collapse button's text: the folder's name, " · " and the action. When it does not fit, the name is cut so
    // that the action still shows.
    void setCollapseText(const QString& name, const QString& action);
    QString collapseText() const { return text_; }
    // The text as shown now: the whole text, or the name cut with an ellipsis and then the action.
    QString shownText() const { return shown_; }
    // The buttons at the end, in order; buttons are made again only when their names change.
    void setActions(QList<Action> actions);
    void setActionsEnabled(bool enabled);

    QPushButton* collapseButton() const { return collapse_; }
    const QList<QAbstractButton*>& actionButtons() const { return buttons_; }
    // Whether the buttons stand on a line of their own at the current width.
    bool wrapped() const { return wrapped_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void collapseRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int collapseWidth() const;
    int actionsWidth() const;
    bool wrapsAt(int width) const;
    void place();
    void restyle();

    const AppIcons& icons_;
    QString name_;
    QString action_;
    QString text_;
    QString shown_;  // the text as shown, cut to fit
    QPushButton* collapse_ = nullptr;
    QList<Action> actions_;
    QList<QAbstractButton*> buttons_;
    bool actionsEnabled_ = true;
    bool wrapped_ = false;
};

// The open folder's band under its row: a bridge hanging from the folder card into a tinted box with the header
// (collapse, and in an editable view add, edit and delete) and the folder's boards or an empty-folder text. It
// takes boards dropped on it into the folder. It follows its folder in place: its header and grid stay while the
// folder, its members and the view's inputs change.
class FolderBand : public QWidget, public BoardDropZone {
    Q_OBJECT
public:
    FolderBand(BoardCollectionView& view, BoardPtr folder, int column, int columns, QWidget* parent = nullptr);

    const BoardPtr& folder() const { return folder_; }
    void setFolder(BoardPtr folder, BoardList members, int column, int columns);
    void setBusy(bool busy);
    ReorderableBoardGrid* grid() const { return grid_; }
    FolderBandHeader* header() const { return header_; }
    // The colours once the hover animation has ended.
    QColor bandColor() const;
    QColor bridgeColor() const;
    bool hovered() const { return hovered_; }
    // Where the bridge stands and which top corners of the box are square, for the current width.
    QRect bridgeRect() const;
    bool squareStartCorner() const { return column_ == 0; }
    bool squareEndCorner() const { return column_ == columns_ - 1; }

    bool acceptsBoardDrag(const BoardGridDrag& drag) const override;
    void setBoardDragHover(const BoardGridDrag* drag) override;
    void dropBoardDrag(BoardGridDrag& drag) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuildContent(const BoardList& members);
    QColor blend(int alpha) const;

    BoardCollectionView& view_;
    BoardPtr folder_;
    int column_ = 0;
    int columns_ = 1;
    bool hovered_ = false;
    qreal hoverAmount_ = 0;
    bool busy_ = false;
    QWidget* bridge_ = nullptr;
    QVBoxLayout* boxLayout_ = nullptr;
    FolderBandHeader* header_ = nullptr;
    QWidget* empty_ = nullptr;
    ReorderableBoardGrid* grid_ = nullptr;
    QVariantAnimation* hoverAnimation_ = nullptr;
};

}  // namespace tovaka
