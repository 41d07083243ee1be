#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <vector>

#include "domain/repositories/board_repository.h"
#include "presentation/home/board_preview.h"
#include "presentation/home/folder_tab_border.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVariantAnimation;

namespace tovaka {

class FolderChevron;
class FolderPreviewGrid;

// The cell of a folder in a collection grid: a paper-folder surface tinted with the folder's colour, with the
// folder's name, small previews of up to six member boards (tile shapes only), the number of members, an optional
// add button and a chevron that points up while the folder is open. The whole card is one tap target that emits
// tapped(); the add button emits addRequested(). Changes of tint and shape animate over 200 ms, the chevron's turn
// over 300 ms.
class BoardFolderCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int openTintAlpha = 40;
    static constexpr int closedTintAlpha = 18;
    static constexpr int surfaceAnimationMs = 200;
    static constexpr int chevronAnimationMs = 300;
    static constexpr int maxPreviews = 6;
    static constexpr qreal previewSpacing = 4;
    static constexpr qreal previewCornerRadius = 8;
    // Inside the surface: start, end and bottom; the top includes the tab.
    static constexpr int sideInset = 12;
    static constexpr int topInset = 22;

    // `members` in collection order. The colour starts as the folder's own colour (the brand colour without one).
    BoardFolderCard(const BoardPreviewServices& services, BoardEntity folder, BoardList members,
                    QWidget* parent = nullptr);
    ~BoardFolderCard() override;

    const BoardEntity& folder() const { return folder_; }
    void setFolder(BoardEntity folder);
    const BoardList& members() const { return members_; }
    void setMembers(BoardList members);

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // Shows the add button; without it the collection cannot add boards to the folder.
    void setCanAddBoards(bool canAdd);
    bool canAddBoards() const { return canAdd_; }
    // Off: tint, shape and chevron change at once (reduced motion, tests).
    void setAnimationsEnabled(bool enabled);

    // The outline in force once the animations have ended.
    FolderTabBorder border() const { return FolderTabBorder::forFolderCard(open_, color_); }
    // The surface's colour once the animations have ended: the folder colour at the open or closed alpha over the
    // palette's surface colour.
    QColor surfaceColor() const;
    // "N boards" in the interface language.
    QString memberCountText() const;

    // Where the previews of `memberCount` members go in a preview area of `area`: at most six cells, 1 column for
    // one member, 3 for five or six, else 2; rows filled from the start side, 4 apart.
    static std::vector<QRectF> previewCells(QSizeF area, int memberCount, Qt::LayoutDirection direction);

signals:
    void tapped();
    void addRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void restyle();
    void animateTo(bool open);

    BoardPreviewServices services_;
    BoardEntity folder_;
    BoardList members_;
    QColor color_;
    bool open_ = false;
    bool canAdd_ = false;
    bool animationsEnabled_ = true;
    bool phone_ = false;
    qreal openness_ = 0;  // 0 closed … 1 open, as painted

    QAbstractButton* toggle_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* name_ = nullptr;
    FolderPreviewGrid* previews_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* count_ = nullptr;
    QAbstractButton* add_ = nullptr;
    QHBoxLayout* footer_ = nullptr;
    QSpacerItem* addGap_ = nullptr;
    FolderChevron* chevron_ = nullptr;
    QVariantAnimation* surfaceAnimation_ = nullptr;
};

}  // namespace tovaka
