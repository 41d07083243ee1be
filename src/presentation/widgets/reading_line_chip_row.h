#pragma once

#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "domain/repositories/tile_repository.h"
#include "presentation/widgets/reading_line.h"
#include "presentation/widgets/reading_line_chip.h"

namespace tovaka {

class NeutralTextLanguage;
class ReadingLineSpaceIndicator;

// The reading line's chips in the sentence's direction: it scrolls them by drag or wheel, keeps the newest in view
// and turns a press without a drag into a chip tap.
class ReadingLineChipRow : public QWidget {
    Q_OBJECT
public:
    ReadingLineChipRow(const NeutralTextLanguage& neutral, ReadingLine::PictureFactory pictures, QWidget* parent);

    std::function<void(int)> onTap;

    const std::vector<ReadingLineChip*>& chips() const { return chips_; }
    Qt::LayoutDirection direction() const { return direction_; }
    double offset() const { return offset_; }
    double maxOffset() const { return std::max(0.0, contentWidth_ - width()); }
    double contentWidth() const { return contentWidth_; }
    ReadingLineSpaceIndicator* spaceIndicator() const { return space_; }

    void setScaleToFit(bool on);
    void setAnimationsEnabled(bool enabled);

    // The tallest chip at full size (the space mark included).
    double naturalHeight() const;

    // Keeps the chip of every entity object still on the line; returns whether the natural height may have
    // changed.
    void setItems(const TileList& tiles, std::optional<int> selected, const ChipOptions& options, bool showSpace);

    void tap(int index);

    void setOffset(double offset);

    void scrollToEnd();

    void layoutChips();

protected:
    void resizeEvent(QResizeEvent* event) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Left edge of an item that starts `start` from the line's start.
    double xFor(double start, double itemWidth) const;

    void applyOffset(double offset);
    ReadingLineChip* makeChip();
    void holdChipReady();

    const NeutralTextLanguage& neutral_;
    ReadingLine::PictureFactory pictures_;
    ReadingLineSpaceIndicator* space_;
    std::vector<ReadingLineChip*> chips_;
    // Made and shown ahead for the next word: showing a widget under the pointer asks the display server where
    // the pointer is (a round trip), and a new chip's picture view is styled as it is shown.
    ReadingLineChip* ready_ = nullptr;
    bool readyQueued_ = false;
    ChipOptions options_;
    Qt::LayoutDirection direction_ = Qt::RightToLeft;
    bool showSpace_ = false;
    bool scaleToFit_ = false;
    bool animationsEnabled_ = true;
    int previousCount_ = 0;
    double offset_ = 0;
    double contentWidth_ = 0;
    QVariantAnimation scroll_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressPos_;
    double pressOffset_ = 0;
};

}  // namespace tovaka
