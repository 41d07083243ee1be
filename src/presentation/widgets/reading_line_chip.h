#pragma once

#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "domain/entities/enums.h"
#include "domain/entities/tile_entity.h"
#include "presentation/widgets/reading_line.h"

namespace tovaka {

class NeutralTextLanguage;
class TilePlayTrigger;

struct ChipOptions {
    ReadingLineDisplayMode lineMode = ReadingLineDisplayMode::pictureAndWord;
    bool phone = false;
    bool darkTheme = false;

    friend bool operator==(const ChipOptions&, const ChipOptions&) = default;
};

// One word of the reading line: a rounded chip with the tile's picture and/or word. Its row takes the pointer
// events; the chip draws itself at the scale the row gives it and plays its picture once when first shown.
class ReadingLineChip : public QWidget {
    Q_OBJECT
public:
    ReadingLineChip(const NeutralTextLanguage& neutral, const ReadingLine::PictureFactory& pictures, QWidget* parent);

    std::function<void()> onActivate;

    const std::shared_ptr<const TileEntity>& tile() const { return tile_; }
    int index() const { return property("chipIndex").toInt(); }
    void setIndex(int index) { setProperty("chipIndex", index); }
    bool isSelected() const { return selected_; }
    bool hasPicture() const { return picture_ != nullptr; }
    QWidget* picture() const { return picture_; }
    TilePlayTrigger& replay() { return *replay_; }

    void setSelected(bool selected);

    // True when the natural size may have changed.
    bool setContent(const std::shared_ptr<const TileEntity>& tile, const ChipOptions& options);

    // Makes this a chip held ready for a word to come: shown now, with no size and no word, and with the picture
    // view that `like` (the line's last word, if any) needs, so that taking it in needs no showing and most often
    // no new picture view. Its picture plays once it has a word. Views that play on their own are not kept.
    void holdReady(const std::shared_ptr<const TileEntity>& like, const ChipOptions& options);

    QSizeF naturalSize() const { return natural_; }

    // Scaled down on phones so the chip fits the row.
    void place(const QPointF& topLeft, double scale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updatePicture(const std::shared_ptr<const TileEntity>& previous);
    void playOnceShown();

    static bool samePicture(const TileEntity& a, const TileEntity& b);

    void computeNaturalSize();
    void paintChip(QPainter& painter) const;

    const NeutralTextLanguage& neutral_;
    const ReadingLine::PictureFactory& pictures_;
    TilePlayTrigger* replay_;
    std::shared_ptr<const TileEntity> tile_;
    ChipOptions options_;
    bool wantsPicture_ = false;
    bool showsWord_ = true;
    bool selected_ = false;
    bool shownOnce_ = false;
    double pictureSide_ = 0;
    double scale_ = 1;
    QString word_;
    Qt::LayoutDirection wordDirection_ = Qt::LeftToRight;
    QFont font_;
    QSizeF natural_;
    QRectF pictureRect_;
    QRectF wordRect_;
    QWidget* picture_ = nullptr;
    // The chip as drawn for its content, selection and scale; frames that repaint the strip only blit it.
    QPixmap drawing_;
};

}  // namespace tovaka
