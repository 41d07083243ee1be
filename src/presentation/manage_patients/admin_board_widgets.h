#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace tovaka {

class ProgressRing;
class TilePictureCache;

// What stands in for a board's miniature on an account's board card: a rounded box with a small spinner while
// the board is on its way, or the faint mascot when it could not be had.
class AdminPreviewPlaceholder : public QWidget {
    Q_OBJECT
public:
    static constexpr int mascotSide = 48;
    static constexpr qreal mascotOpacity = 0.4;
    static constexpr int spinnerSide = 20;
    static const QString mascotAsset;

    // The cache must outlive the placeholder.
    AdminPreviewPlaceholder(TilePictureCache& pictures, QWidget* parent = nullptr);

    bool failed() const { return failed_; }
    // Shows the mascot instead of the spinner, for good.
    void setFailed();
    // The mascot once it has been read (failed placeholders only).
    QImage mascot() const { return mascot_; }
    ProgressRing* spinner() const { return spinner_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QCoro::Task<void> loadMascot(QPointer<AdminPreviewPlaceholder> self);

    TilePictureCache& pictures_;
    ProgressRing* spinner_;
    bool failed_ = false;
    QImage mascot_;
};

// An account's board cards in columns by the grid's own width: 4 from 900, 3 above 550, else 2, with 12 between
// cards; each card is 1.3 times as wide as it is high. The grid is as high as its rows; the screen's list scrolls.
class AdminBoardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int gap = 12;
    static constexpr double widthToHeight = 1.3;
    static int columnsFor(int width) { return width >= 900 ? 4 : width > 550 ? 3 : 2; }

    explicit AdminBoardGrid(QWidget* parent = nullptr);

    // The cards become the grid's children, in this order; cards it holds already keep their widgets.
    void setCards(const QList<QWidget*>& cards);
    int columns() const { return columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize cellFor(int width) const;
    void place();

    QList<QWidget*> cards_;
};

}  // namespace tovaka
