#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "domain/entities/tile_entity.h"
#include "presentation/widgets/tile_picture_services.h"

class QLabel;

namespace tovaka {

class AppLocalizations;
class CategoryColors;
class NeutralTextLanguage;
class UserSettingsState;
class WordTile;

// What the display preview draws its sample tiles with. Every referenced object must outlive the preview.
struct DisplayPreviewServices {
    // High contrast, adult mode, tile style and the accessible-images choice.
    const UserSettingsState& settings;
    const CategoryColors& categoryColors;
    const NeutralTextLanguage* neutralText = nullptr;
    // Without it the samples show their words only (tests).
    std::optional<TilePictureServices> pictures{};
};

// Six sample tiles drawn as a board draws them with the current display settings, in a framed box of two rows
// and three columns. The gap and picture scales are given, so that a slider being dragged shows before anything
// is saved. Takes no input.
class DisplaySettingsPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr int kRows = 2;
    static constexpr qreal kRadius = 12;
    static constexpr int kMargin = 8;
    // Width to height of the grid area.
    static constexpr double kAspect = 2.0;

    explicit DisplaySettingsPreview(DisplayPreviewServices services, QWidget* parent = nullptr);
    ~DisplaySettingsPreview() override;

    void setScales(double tileSpacingScale, double pictogramScale);
    double tileSpacingScale() const { return spacing_; }
    double pictogramScale() const { return pictogram_; }

    // The samples in grid order (first row, then the second, each in reading order), never stored.
    static std::vector<TileEntity> samples(bool accessibleImages, const AppLocalizations& l10n);

    const std::vector<WordTile*>& tiles() const { return tiles_; }
    QWidget* box() const;
    // The gap between cells for the box's current size.
    double gap() const;
    QRectF gridArea() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Box;

    void rebuild();
    void layoutTiles();

    DisplayPreviewServices services_;
    double spacing_ = 1.0;
    double pictogram_ = 1.0;
    QLabel* title_;
    QLabel* description_;
    Box* box_;
    std::vector<WordTile*> tiles_;
};

}  // namespace tovaka
