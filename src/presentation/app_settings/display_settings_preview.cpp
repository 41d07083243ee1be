/*
 * Paints a live preview of six sample word tiles in a framed box, so display settings can be seen
 * before they are saved. The constructor builds a title, a description and the Box, then calls
 * rebuild again whenever the settings, the category colour overrides, the locale or the palette
 * change. rebuild makes one shared WordTileStyle, reuses the existing WordTile widgets and ends in
 * layoutTiles. layoutTiles places the tiles in a three-by-two grid inside gridArea, spaced by gap,
 * and the Box calls it again on each resize. setScales takes slider values and rebuilds only when
 * the picture scale changed; otherwise it only lays the tiles out again.
 */
#include "presentation/app_settings/display_settings_preview.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/board_tile_spacing.h"
#include "core/theme/category_colors.h"
#include "data/providers/catalog_resolver_state.h"
#include "data/providers/user_settings_state.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/word_tile.h"

namespace tovaka {

// The framed box: it paints the frame and keeps the grid area twice as wide as high.
class DisplaySettingsPreview::Box : public QWidget {
public:
    // The box ignores the mouse and focus like the rest of the preview, and turns on
    // height-for-width so the parent column asks heightForWidth for a height that keeps the grid's
    // aspect.
    Box(DisplaySettingsPreview* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setObjectName(QStringLiteral("display-settings-preview-grid"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Takes the margins off, divides by the aspect and adds the margins back: a width of 300 gives
    // 284, then 142, then 158. Any width up to 16 gives 16.
    int heightForWidth(int width) const override {
        const int inner = std::max(0, width - 2 * kMargin);
        return static_cast<int>(std::lround(inner / kAspect)) + 2 * kMargin;
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }
    // With the minimum width of 120 the inner 104 becomes 52, so the box is never smaller than 120
    // by 68.
    QSize minimumSizeHint() const override { return {120, heightForWidth(120)}; }

protected:
    // In high contrast the frame takes the fixed high-contrast colours, not the palette of the
    // surrounding widgets.
    void paintEvent(QPaintEvent*) override {
        const AppPalette& palette = AppPaletteContext::colors(this);
        const bool highContrast = owner_->services_.settings.highContrastMode();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-pixel pen on whole pixels, so the outline is neither
        // blurred nor cut off at the widget's edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(frame, kRadius, kRadius);
        painter.fillPath(path, highContrast ? AppPalette::highContrast().background : palette.background);
        painter.setPen(QPen(highContrast ? AppPalette::highContrast().border : palette.border, 1));
        painter.drawPath(path);
    }
    // Tile geometry depends on the box's size, so every resize lays the tiles out again.
    void resizeEvent(QResizeEvent*) override { owner_->layoutTiles(); }

private:
    // Gives the box its owner's private services_ and layoutTiles. The owner creates the box as
    // its own child.
    DisplaySettingsPreview* owner_;
};

// box_ has to exist before the closing rebuild, which creates the tiles as its children.
DisplaySettingsPreview::DisplaySettingsPreview(DisplayPreviewServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), title_(new QLabel(this)), description_(new QLabel(this)) {
    setObjectName(QStringLiteral("display-settings-preview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_->setProperty("textRole", AppTheme::roleName(TextRole::titleMedium));
    description_->setProperty("textRole", AppTheme::roleName(TextRole::bodyMedium));
    description_->setWordWrap(true);
    column->addWidget(title_);
    column->addSpacing(4);
    column->addWidget(description_);
    column->addSpacing(12);
    box_ = new Box(this, this);
    column->addWidget(box_);

    connect(&services_.settings, &UserSettingsState::changed, this, &DisplaySettingsPreview::rebuild);
    connect(&services_.categoryColors, &CategoryColors::overridesChanged, this, &DisplaySettingsPreview::rebuild);
    if (services_.pictures) {
        CatalogResolverState& catalog = services_.pictures->catalogResolver;
        // A change in picture facts only refreshes the tiles that already exist; style and layout
        // stay as they are.
        connect(&catalog, &CatalogResolverState::pictureFactsChanged, this, [this] {
            for (WordTile* tile : tiles_) tile->refresh();
        });
        // This runs after the connection above, so any pictureFactsChanged signal that prepare
        // leads to reaches the tiles.
        catalog.prepare();
    }
    rebuild();
}

DisplaySettingsPreview::~DisplaySettingsPreview() = default;

QWidget* DisplaySettingsPreview::box() const { return box_; }

// With accessibleImages the first and fifth samples change (a walker and a wheelchair, both
// nouns); the other four are the same either way. Each id is "display-preview-" followed by the
// name, so 1885 gives "display-preview-1885".
std::vector<TileEntity> DisplaySettingsPreview::samples(bool accessibleImages, const AppLocalizations& l10n) {
    // `name` keeps each sample's tile id; `picture` is its own-set pictogram. The shipped own set numbers its
    // pictures from 100001, and only ids it holds resolve to a picture: any other id leaves the tile blank.
    struct Sample {
        int name;
        int picture;
        MessageId word;
        WordCategory category;
    };
    const Sample first = accessibleImages ? Sample{17869, 100759, MessageId::stSampleWalker, WordCategory::noun}
                                          : Sample{1885, 100074, MessageId::stSamplePerson, WordCategory::person};
    const Sample fifth = accessibleImages ? Sample{16023, 100360, MessageId::stSampleWheelchair, WordCategory::noun}
                                          : Sample{11754, 100144, MessageId::stSampleBig, WordCategory::adjective};
    const Sample all[] = {
        first,
        {2771, 100051, MessageId::stSampleWant, WordCategory::verb},
        {11657, 100386, MessageId::stSampleLove, WordCategory::emotion},
        {7167, 100269, MessageId::stSampleWater, WordCategory::noun},
        fifth,
        {11929, 100011, MessageId::stSampleYes, WordCategory::functionWord},
    };
    // One fixed moment for all six: they are never stored, so no real time belongs to them.
    const Timestamp moment = Timestamp::fromLocalFields(2026, 1, 1).value_or(Timestamp());
    std::vector<TileEntity> tiles;
    for (const Sample& s : all) {
        tiles.push_back(TileEntity{
            .id = QStringLiteral("display-preview-%1").arg(s.name),
            .boardId = QStringLiteral("settings-preview"),
            .wordHebrew = l10n.text(s.word),
            .wordCategory = s.category,
            .imageSource = ImageSource::arasaac,
            .tovakaId = s.picture,
            .createdAt = moment,
            .updatedAt = moment,
        });
    }
    return tiles;
}

void DisplaySettingsPreview::setScales(double tileSpacingScale, double pictogramScale) {
    // The exact comparison makes a repeated call with the same two values do nothing.
    if (tileSpacingScale == spacing_ && pictogramScale == pictogram_) return;
    const bool pictureChanged = pictogramScale != pictogram_;
    spacing_ = tileSpacingScale;
    pictogram_ = pictogramScale;
    // The picture scale is part of the tile style and needs a rebuild. The spacing only changes
    // gap(), so a relayout is enough: moving the spacing from 1.0 to 1.2 with the picture scale
    // left at 1.0 never touches the tiles' style.
    if (pictureChanged)
        rebuild();
    else
        layoutTiles();
}

void DisplaySettingsPreview::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // The texts are set again here, so a locale change, which leads to rebuild, translates them.
    title_->setText(l10n.text(MessageId::stLivePreview));
    description_->setText(l10n.text(MessageId::stPreviewDescription));

    const UserSettingsState& settings = services_.settings;
    const ResponsiveContext responsive(static_cast<const QWidget*>(this));
    // One style object, made afresh on each rebuild and shared by all six tiles. The preview's
    // picture scale goes into both the scale and its override.
    auto style = std::make_shared<WordTileStyle>(WordTileStyle{
        .categoryColors = services_.categoryColors,
        .neutralText = services_.neutralText,
        .highContrast = settings.highContrastMode(),
        .adultMode = settings.adultMode(),
        .tileStyle = settings.tileStyle(),
        .displayMode = TileDisplayMode::pictureAndWord,
        .pictogramScale = pictogram_,
        .pictogramScaleOverride = pictogram_,
        .densityScale = responsive.densityScale(),
        .isPhone = responsive.isPhone(),
        .pictures = services_.pictures,
    });
    if (services_.pictures) {
        CatalogResolverState* catalog = &services_.pictures->catalogResolver;
        // Only set when pictures exist. The lambda holds a pointer into services_.pictures, which
        // lives as long as the preview.
        style->hasCatalogPicture = [catalog](const TileEntity& tile) {
            return catalog->hasPicture(CatalogTileImage::keyFor(tile));
        };
    }
    std::vector<TileEntity> tiles = samples(settings.imagePreferences().accessible, l10n);
    // Made afresh on every change; the widgets stay, so a dragged slider does not rebuild six pictures per step.
    for (size_t i = 0; i < tiles.size(); ++i) {
        // An existing widget gets the new style first and then its new tile entity. Only missing
        // widgets are created, so after the first rebuild the six widgets are only updated.
        if (i < tiles_.size()) {
            tiles_[i]->setStyle(style);
            tiles_[i]->setTile(tiles[i]);
        } else {
            // New tiles are children of box_, so their geometry is in the box's coordinates and
            // they are deleted with it. tiles_ only keeps the pointers.
            auto* tile = new WordTile(tiles[i], style, box_);
            tile->setAttribute(Qt::WA_TransparentForMouseEvents);
            tile->setFocusPolicy(Qt::NoFocus);
            tile->setAnimationsEnabled(false);
            tile->show();
            tiles_.push_back(tile);
        }
        // The object name follows the sample id, so it changes when the accessible choice swaps
        // the first or fifth sample.
        tiles_[i]->setObjectName(tiles[i].id);
    }
    // Repaints the frame, whose colours depend on high contrast.
    box_->update();
    layoutTiles();
}

QRectF DisplaySettingsPreview::gridArea() const {
    // Fits the widest 2:1 rectangle into the box inside its margins, centred across and held at
    // the top. A 400 by 158 box has an inner area of 384 by 142; 384 is more than 142 × 2, so the
    // width shrinks to 284 and the left edge lands at 200 − 142 = 58.
    const QRectF inner = QRectF(box_->rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    double width = std::max(0.0, inner.width());
    double height = std::max(0.0, inner.height());
    if (width > height * kAspect)
        width = height * kAspect;
    else
        height = width / kAspect;
    return QRectF(inner.center().x() - width / 2, inner.top(), width, height);
}

double DisplaySettingsPreview::gap() const {
    const QRectF area = gridArea();
    const ResponsiveContext responsive(static_cast<const QWidget*>(this));
    // Resolved the way a board resolves it: from the tile style, the 3 × 2 grid, the density, the
    // area's size and the slider's spacing scale.
    return BoardTileSpacing::resolve(services_.settings.tileStyle(), kColumns, kRows, responsive.densityScale(),
                                     area.width(), area.height(), spacing_);
}

void DisplaySettingsPreview::layoutTiles() {
    const QRectF area = gridArea();
    const double g = gap();
    // Three columns share two gaps and two rows share the one gap g. With an area of 284 by 142
    // and a gap of 8, each cell is (284 − 16) / 3 ≈ 89.3 wide and (142 − 8) / 2 = 67 high.
    const double cellWidth = (area.width() - (kColumns - 1) * g) / kColumns;
    const double cellHeight = (area.height() - g) / kRows;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const int row = static_cast<int>(i) / kColumns;
        int column = static_cast<int>(i) % kColumns;
        // Right to left mirrors only the column, so the first sample goes to the rightmost cell of
        // the top row and the fourth to the rightmost cell of the bottom row.
        if (rightToLeft) column = kColumns - 1 - column;
        const QRectF cell(area.left() + column * (cellWidth + g), area.top() + row * (cellHeight + g), cellWidth,
                          cellHeight);
        // toAlignedRect rounds the cell out to whole pixels, so neighbouring tiles never leave a
        // gap smaller than g.
        tiles_[i]->setGeometry(cell.toAlignedRect());
    }
}

void DisplaySettingsPreview::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Locale and palette changes reach texts, colours and the style, so they rebuild; a direction
    // change only moves the cells.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange)
        rebuild();
    else if (event->type() == QEvent::LayoutDirectionChange)
        layoutTiles();
}

}  // namespace tovaka
