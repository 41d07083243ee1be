#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace tovaka {

// A non-scrolling, shrink-wrapped grid of cards inside an 8 px margin, for embedding in a scroll area (it has a
// height for its width). With expandAfterIndex a band opens below the row that holds that item: the band is
// expandedChild, or a 16 px gap when none is given and items remain below, else nothing. Its height change
// animates over 300 ms (in-out cubic) unless animations are off. Items after the band's row form a second grid.
//
// Item widgets are built once per index through itemBuilder and owned by this widget; moving the band or
// changing columns only moves them (so cards keep their state). Changing itemCount or the builder, or calling
// rebuild(), builds them anew. A caller that keeps its own widgets (a grid whose cards change places) hands them
// over in display order with setItems instead. Column 0 stands at the start side, so right-to-left layouts fill
// rows from the right.
class BoardGridLayout : public QWidget {
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget*(int index)>;

    static constexpr int margin = 8;
    static constexpr int gap = 16;
    static constexpr int emptyBandHeight = 16;
    static constexpr int bandAnimationMs = 300;

    explicit BoardGridLayout(QWidget* parent = nullptr);

    void setItemBuilder(ItemBuilder builder);
    void setItemCount(int count);
    int itemCount() const { return itemCount_; }
    void setColumns(int columns);  // at least 1
    int columns() const { return columns_; }
    // Cell width over height.
    void setAspectRatio(qreal ratio);
    qreal aspectRatio() const { return aspectRatio_; }
    void setExpandAfterIndex(std::optional<int> index);
    std::optional<int> expandAfterIndex() const { return expandAfterIndex_; }
    // Takes ownership; null removes the band's content. The previous child is deleted.
    void setExpandedChild(QWidget* child);
    QWidget* expandedChild() const { return expandedChild_; }
    // Off: band changes are immediate (reduced motion).
    void setAnimationsEnabled(bool enabled);
    bool animationsEnabled() const { return animationsEnabled_; }
    // Deletes and builds every item widget again.
    void rebuild();
    // Lays out the caller's widgets in this order instead of built ones. They become children of this widget but
    // stay the caller's: a widget left out of a later list is neither hidden nor deleted here.
    void setItems(QList<QWidget*> items);

    // Where the first grid ends: columns * (expandAfterIndex / columns + 1), limited to 0..itemCount; itemCount
    // without expandAfterIndex.
    static int splitIndex(int itemCount, int columns, std::optional<int> expandAfterIndex);
    QList<int> firstGridIndices() const;
    QList<int> secondGridIndices() const;
    // The band's target height for the current width (0: no band).
    int bandTargetHeight() const;
    // The band's height now (differs from the target while it animates).
    int bandHeight() const { return bandHeight_; }
    bool hasBand() const { return bandTargetHeight() > 0; }
    // The item widget of an index, null when out of range.
    QWidget* itemWidget(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Metrics {
        qreal cellWidth = 0;
        qreal cellHeight = 0;
    };
    Metrics metricsFor(int width) const;
    int gridHeight(int count, const Metrics& m) const;
    int bandTargetHeightFor(int width) const;
    void updateBand();
    void relayout();

    ItemBuilder builder_;
    int itemCount_ = 0;
    int columns_ = 1;
    qreal aspectRatio_ = 1.0;
    std::optional<int> expandAfterIndex_;
    QPointer<QWidget> expandedChild_;
    QWidget* bandClip_ = nullptr;
    QList<QPointer<QWidget>> items_;
    bool ownsItems_ = true;
    int bandHeight_ = 0;
    bool animationsEnabled_ = true;
    QVariantAnimation* bandAnimation_ = nullptr;
};

}  // namespace tovaka
