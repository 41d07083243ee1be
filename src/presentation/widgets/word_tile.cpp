/*
 * Draws one board tile (a word, a picture, or both) in a shape, fill and border worked out from
 * the tile and a shared style, and turns a tap, a key or an accessibility action into the tile's
 * callbacks. rebuild derives the look and content kind, then the label, the picture child and the
 * layout. The tile's own drawing is rendered into a pixmap shared through QPixmapCache under
 * bodyKey and blitted on each paint. The picture is a child widget, placed on the tile or in a
 * clipping viewport, and relayout moves it with the press scale; the press ring is a sibling in
 * the parent.
 */
#include "presentation/widgets/word_tile.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/fonts/bundled_fonts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette.h"
#include "core/theme/category_colors.h"
#include "core/theme/drop_shadow_colors.h"
#include "core/theme/motion_curves.h"
#include "core/theme/tile_color_resolver.h"
#include "core/theme/tile_style_spec.h"
#include "core/utils/neutral_text_language.h"
#include "core/utils/text_script.h"
#include "core/utils/tile_label.h"
#include "presentation/widgets/tile_image.h"
#include "presentation/widgets/word_lines.h"
#include "presentation/widgets/word_tile_contrast_effect.h"
#include "presentation/widgets/word_tile_ring.h"

namespace tovaka {

namespace {

// The second gradient stop is the fill moved this share of the way toward its border or shade
// colour, so the fill darkens only slightly toward the bottom.
constexpr double gradientShade = 0.18;
// Alpha out of 255 for the pin's colour: 100 draws it at about 39% opacity over the fill.
constexpr int pinAlpha = 100;
// The pin's side and its distance from the outline's bottom and end edges, in pixels; neither
// follows the density scale.
constexpr qreal pinSize = 14;
constexpr qreal pinMargin = 4;

// textRegion takes the smaller of 30% of the content height, 52 pixels times density and the
// height left after the gap; the gap is 2 pixels times density, at most 8% of the height.
constexpr qreal regionFactor = 0.3;
constexpr qreal regionCap = 52;
constexpr qreal gapBase = 2;
constexpr qreal gapCapFactor = 0.08;
// A word alone fills 70% of its region at text scale 1; minScale and maxScale bound the text and
// picture scale factors.
constexpr double wordOnlyFactor = 0.7;
constexpr double minScale = 0.3;
constexpr double maxScale = 3;

// High contrast outranks the tile's own width, which outranks the adult and simple defaults; the
// result is before density, which lookFor multiplies in.
qreal borderWidthFor(const TileEntity& tile, const WordTileStyle& style, bool folder) {
    if (style.highContrast) return folder ? 4 : 3.5;
    if (tile.borderWidth) return *tile.borderWidth;
    if (style.adultMode) return folder ? 3.5 : 3;
    if (style.tileStyle == TileStyle::simple) return 1;
    return folder ? 2.5 : 2;
}

// A background string that is present but empty counts as none, so the category colours apply.
bool hasOwnBackground(const TileEntity& tile) { return tile.backgroundColor && !tile.backgroundColor->isEmpty(); }

// Slow at both ends and fastest in the middle, for the press scale.
QEasingCurve easeInOut() { return cubicBezier(0.42, 0, 0.58, 1); }

// Families are tried in order, so glyphs the text family lacks come from the Arabic fallback; the
// pixel size is the fixed layout size the label is later scaled from.
QFont labelFont() {
    QFont font;
    font.setFamilies({BundledFontFamilies::text(), BundledFontFamilies::arabicFallback()});
    font.setPixelSize(int(WordTile::labelLayoutSize));
    font.setWeight(QFont::Bold);
    return font;
}

// The top-left moves toward or away from the centre by the scale: (0,0,100,100) about (50,50) at
// 0.9 gives (5,5,90,90).
QRectF scaledAbout(const QRectF& rect, QPointF centre, qreal scale) {
    if (scale == 1.0) return rect;
    return QRectF(centre + (rect.topLeft() - centre) * scale, rect.size() * scale);
}

// A push pin on a 24-unit grid.
QPainterPath pinPath() {
    QPainterPath path;
    path.addRect(QRectF(7, 2, 10, 2));
    QPolygonF body;
    body << QPointF(9, 4) << QPointF(15, 4) << QPointF(16, 11) << QPointF(8, 11);
    path.addPolygon(body);
    path.addRect(QRectF(5, 11, 14, 2.5));
    path.addRect(QRectF(11.25, 13.5, 1.5, 8.5));
    // Winding fill keeps every part solid whichever way its outline runs.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// An outlined camera on a 24-unit grid.
QPainterPath cameraPath() {
    // Stroked, not filled, by paintCamera: a body with a raised top and a round lens at (12,13).
    QPainterPath path;
    path.moveTo(3, 7);
    path.lineTo(7.5, 7);
    path.lineTo(9, 4.5);
    path.lineTo(15, 4.5);
    path.lineTo(16.5, 7);
    path.lineTo(21, 7);
    path.lineTo(21, 19.5);
    path.lineTo(3, 19.5);
    path.closeSubpath();
    path.addEllipse(QPointF(12, 13), 3.8, 3.8);
    return path;
}

// Exposes a tile to assistive technology as a button named by its wordHebrew, whose one press
// action runs activate, the same path as a click or key, without the press animation or ring.
class WordTileAccessible : public QAccessibleWidget {
public:
    explicit WordTileAccessible(WordTile* tile) : QAccessibleWidget(tile, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<WordTile*>(widget())->tile().wordHebrew;
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<WordTile*>(widget())->activate();
    }
};

// Matches only the exact WordTile class name, so any other class, a subclass included, gets
// nullptr and falls through to Qt's other factories.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String(WordTile::staticMetaObject.className()) && object)
        return new WordTileAccessible(static_cast<WordTile*>(object));
    return nullptr;
}

// Fields the picture view depends on; other changes keep the view (and a running animation).
bool samePicture(const TileEntity& a, const TileEntity& b) {
    return a.id == b.id && a.imageSource == b.imageSource && a.imagePath == b.imagePath && a.tovakaId == b.tovakaId &&
           a.arasaacId == b.arasaacId && a.conceptId == b.conceptId && a.imagePinned == b.imagePinned &&
           a.tileShape == b.tileShape && a.animationPlayMode == b.animationPlayMode &&
           a.animationLineMode == b.animationLineMode && a.animationShowBackground == b.animationShowBackground &&
           a.wordCategory == b.wordCategory && a.isCorePack == b.isCorePack && a.backgroundColor == b.backgroundColor;
}

}  // namespace

// style must not be null: rebuild and the geometry methods read through it at once.
WordTile::WordTile(TileEntity tile, std::shared_ptr<const WordTileStyle> style, QWidget* parent)
    : QWidget(parent), tile_(std::move(tile)), style_(std::move(style)) {
    Q_ASSERT(style_);
    // A function-local static runs its initialiser once, on the first tile built, so the factory
    // is installed once per process.
    [[maybe_unused]] static const bool accessibleRegistered = [] {
        QAccessible::installFactory(&accessibleFor);
        return true;
    }();
    setObjectName(QStringLiteral("wordTile"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);

    // Each frame sets scale_, then relayout moves the picture child, which the painter's scale
    // does not reach, and update blits the cached body at the new scale.
    scaleAnimation_ = new QVariantAnimation(this);
    scaleAnimation_->setDuration(pressAnimationMs);
    scaleAnimation_->setEasingCurve(easeInOut());
    connect(scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toReal();
        relayout();
        update();
    });

    // After a release the ring stays for ringHoldMs, then this clears the pressed state; a new
    // press stops the timer first.
    ringTimer_ = new QTimer(this);
    ringTimer_->setSingleShot(true);
    ringTimer_->setInterval(ringHoldMs);
    connect(ringTimer_, &QTimer::timeout, this, [this] { setPressed(false); });

    // rebuild needs tile_ and style_ set, which the initialiser list has done.
    rebuild();
}

WordTile::~WordTile() {
    // The ring is made with the parent as its parent, not this tile, so it would outlive the tile
    // without this delete.
    delete ring_.data();
    // The picture listens to the trigger, a member: let it go first.
    dropPicture();
}

void WordTile::setTile(TileEntity tile) {
    // Decided before tile_ is overwritten, since samePicture compares the old tile with the new
    // one. A kept TileImage is handed the new tile; any other kind of view is kept as it is.
    const bool keepPicture = samePicture(tile_, tile);
    tile_ = std::move(tile);
    if (!keepPicture) {
        dropPicture();
    } else if (auto* image = qobject_cast<TileImage*>(picture_.data())) {
        image->setTile(tile_);
    }
    rebuild();
}

void WordTile::setStyle(std::shared_ptr<const WordTileStyle> style) {
    Q_ASSERT(style);
    // Only a change in which kind of source is present, services or a factory, drops the picture;
    // rebuildPicture then makes a new one if one is wanted.
    const bool samePictureSource = style->pictures.has_value() == style_->pictures.has_value() &&
                                   bool(style->createPicture) == bool(style_->createPicture);
    style_ = std::move(style);
    if (!samePictureSource) dropPicture();
    rebuild();
}

// Runs rebuild with the current tile and style, which clears the cached body and derives look,
// content and picture again.
void WordTile::refresh() { rebuild(); }

// Puts a tile back in the state of a new one for another tile and style: press, ring, timer,
// callbacks, animation switch and play trigger all start over.
void WordTile::reset(TileEntity tile, std::shared_ptr<const WordTileStyle> style) {
    Q_ASSERT(style);
    scaleAnimation_->stop();
    ringTimer_->stop();
    pointerDown_ = false;
    pressed_ = false;
    scale_ = 1.0;
    delete ring_.data();
    onTap_ = {};
    onEditTap_ = {};
    animationsEnabled_ = true;
    playTrigger_.reset();
    // A picture view of the same services and kind of source is kept, emptied; any other goes.
    auto* image = qobject_cast<TileImage*>(picture_.data());
    // Compared by address, so the new style must point at the very same service objects and have
    // no picture factory; this reads both styles, so it comes before style_ is replaced.
    const bool sameServices = image && style->pictures && style_->pictures && !style->createPicture &&
                              &style->pictures->pictures == &style_->pictures->pictures &&
                              &style->pictures->catalogResolver == &style_->pictures->catalogResolver &&
                              &style->pictures->mediaStorage == &style_->pictures->mediaStorage;
    // The || stops before reuseFor when the services differ, since image may then be null;
    // reuseFor itself can still refuse the new tile.
    if (!sameServices || !image->reuseFor(tile)) dropPicture();
    tile_ = std::move(tile);
    style_ = std::move(style);
    // Where and how a new child widget starts: at Qt's first geometry, not hidden by hand (its host shows it).
    if (isVisible()) hide();
    if (!isWindow()) {
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        setAttribute(Qt::WA_WState_Hidden, false);
    }
    setGeometry(QRect(0, 0, 100, 30));
    // rebuild comes last so the look, content and picture follow the new tile and style at the
    // reset geometry.
    rebuild();
}

void WordTile::setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

void WordTile::setOnEditTap(std::function<void()> onEditTap) { onEditTap_ = std::move(onEditTap); }

// Disabling mid-press jumps to where the animation was heading: the pressed scale while the
// pointer is still down, 1 otherwise. Enabling changes nothing until the next press or release.
void WordTile::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    if (!enabled && scaleAnimation_->state() == QAbstractAnimation::Running) {
        scaleAnimation_->stop();
        scale_ = pointerDown_ ? pressedScale : 1.0;
        relayout();
        update();
    }
}

TileShape WordTile::shapeOf(const TileEntity& tile, const WordTileStyle& style) {
    return tile.tileShape.value_or(style.defaultShape);
}

// A camera tile with no photo saved yet: it counts as having a picture, drawn as a camera outline
// instead of a picture widget.
bool WordTile::isEmptyCameraTile(const TileEntity& tile) {
    return tile.tileAction == TileAction::openCamera && tile.imagePath.isEmpty();
}

// Saturation is raised by a quarter and lightness cut to 72%, both clamped to 0..1: HSL (hue, 0.6,
// 0.5) becomes (hue, 0.75, 0.36). Qt gives a grey hue -1; it is passed as 0, and with zero
// saturation the result stays grey.
QColor WordTile::shadeOf(const QColor& color) {
    const QColor hsl = color.toHsl();
    const double s = std::clamp(hsl.hslSaturationF() * 1.25, 0.0, 1.0);
    const double l = std::clamp(hsl.lightnessF() * 0.72, 0.0, 1.0);
    const double hue = hsl.hslHueF();
    return QColor::fromHslF(hue < 0 ? 0 : hue, s, l, hsl.alphaF()).toRgb();
}

// WordTileContrastEffect's contrastPixel mapping, applied to a single colour.
QColor WordTile::contrastPictureColor(const QColor& color) {
    return QColor::fromRgba(WordTileContrastEffect::contrastPixel(color.rgba()));
}

// A pure function of tile and style. High contrast and adult mode resolve colours through the
// resolver, which then wins border, label, camera and fill; otherwise a tile's own colour wins
// over the category set, which the simple style first maps to its plain colours.
WordTileLook WordTile::lookFor(const TileEntity& tile, const WordTileStyle& style) {
    WordTileLook look;
    look.shape = shapeOf(tile, style);
    const bool folder = look.shape == TileShape::folder;
    const bool simple = style.tileStyle == TileStyle::simple;

    const TileColorResolver resolver(style.categoryColors);
    const CategoryColorSet contrastSet = resolver.categoryColorsFor(tile, style.highContrast);
    CategoryColorSet set = contrastSet;
    std::optional<ResolvedTileColors> resolved;
    if (style.highContrast || style.adultMode)
        resolved = resolver.resolve(tile, style.adultMode, style.highContrast);
    else if (simple)
        set = TileStyleSpec::simpleColors(set);

    look.border = resolved ? resolved->border : tile.borderColor ? colorFromHex(*tile.borderColor) : set.border;
    look.borderWidth = borderWidthFor(tile, style, folder) * style.densityScale;
    look.label = resolved ? resolved->text : tile.textColor ? colorFromHex(*tile.textColor) : set.text;
    // The camera keeps the category text colour from before the simple mapping, while the label
    // follows the mapped set.
    look.cameraIcon = resolved ? resolved->text : tile.textColor ? colorFromHex(*tile.textColor) : contrastSet.text;
    // The pin always takes the set's text colour, even when resolved colours are in use.
    look.pin = set.text;
    look.pin.setAlpha(pinAlpha);

    // Fill is one colour (resolved, simple) or a top-to-bottom list: own background toward its
    // border or shade, the category's gradient, or the category background toward its border.
    if (resolved) {
        look.fill = {resolved->background};
    } else if (simple) {
        look.fill = {hasOwnBackground(tile) ? colorFromHex(*tile.backgroundColor) : set.background};
    } else if (hasOwnBackground(tile)) {
        const QColor c = colorFromHex(*tile.backgroundColor);
        // The category table may give a border for this background; otherwise shadeOf derives a
        // darker one.
        const QColor k = style.categoryColors.borderForBackground(c).value_or(shadeOf(c));
        look.fill = {c, TileStyleSpec::lerp(c, k, gradientShade)};
    } else if (set.gradient && !set.gradient->isEmpty()) {
        look.fill = *set.gradient;
    } else {
        look.fill = {set.background, TileStyleSpec::lerp(set.background, set.border, gradientShade)};
    }

    look.radius = TileStyleSpec::borderRadiusFor(look.shape, style.tileStyle);
    // Only folders are ever flat, and only in high contrast or simple; the drop shadow is skipped
    // for folders and in the simple and high-contrast styles.
    look.flat = folder && (style.highContrast || simple);
    look.dropShadow = !folder && !simple && !style.highContrast;
    return look;
}

// An empty camera tile always has something to show; catalog pictures ask the style's check when
// there is one, otherwise any id or path will do; every other source needs a saved path.
bool WordTile::hasRenderablePicture() const {
    if (isEmptyCameraTile(tile_)) return true;
    if (tile_.imageSource == ImageSource::arasaac) {
        if (style_->hasCatalogPicture) return style_->hasCatalogPicture(tile_);
        return tile_.tovakaId || tile_.arasaacId || !tile_.imagePath.isEmpty();
    }
    return !tile_.imagePath.isEmpty();
}

// Empty for a picture-only tile, so no label is laid out or drawn and the body key ends empty.
QString WordTile::labelText() const {
    return content_ == Content::picture ? QString() : formatTileLabel(tile_.wordHebrew);
}

double WordTile::effectiveTextScale() const { return tile_.textScale.value_or(style_->textScale); }

double WordTile::effectivePictureScale() const {
    const double pictogram = style_->pictogramScaleOverride.value_or(style_->pictogramScale);
    return std::clamp(pictogram * tile_.imageScale.value_or(style_->imageScale), minScale, maxScale);
}

void WordTile::rebuild() {
    // Dropping the body makes the next paint look up the cache under a key built from the new
    // look.
    body_ = QPixmap();
    look_ = lookFor(tile_, *style_);
    const TileDisplayMode mode = tile_.displayMode.value_or(style_->displayMode);
    // A picture-only tile for which hasRenderablePicture is false shows its word instead.
    if (mode == TileDisplayMode::wordOnly || !hasRenderablePicture())
        content_ = Content::word;
    else
        content_ = mode == TileDisplayMode::pictureOnly ? Content::picture : Content::pictureAndWord;
    // The camera outline needs a picture slot; a word-only camera tile shows no camera.
    cameraIcon_ = content_ != Content::word && isEmptyCameraTile(tile_);

    // Label and picture follow content_, and relayout places the picture made here, so this order
    // holds.
    rebuildLabel();
    rebuildPicture();
    setAccessibleName(tile_.wordHebrew);
    if (ring_) updateRing();
    relayout();
    update();
}

// Only the direction is worked out now; the text is laid out by layOutLabel on a paint that misses
// the cache, so a tile blitted from the cache never lays out its word.
void WordTile::rebuildLabel() {
    labelLines_.clear();
    labelNaturalSize_ = {};
    labelLaidOut_ = false;
    // The style's neutral text language decides the direction when given; otherwise a
    // default-constructed NeutralTextLanguage does.
    if (style_->neutralText) {
        labelDirection_ = scriptDirectionOf(tile_.wordHebrew, *style_->neutralText);
    } else {
        const NeutralTextLanguage hebrew;
        labelDirection_ = scriptDirectionOf(tile_.wordHebrew, hebrew);
    }
}

void WordTile::layOutLabel() {
    if (labelLaidOut_) return;
    // Set before the empty check so an empty label is not retried on every paint until the next
    // rebuild.
    labelLaidOut_ = true;
    const QString text = labelText();
    if (text.isEmpty()) return;
    WordLines laidOut = layOutWordLines(text, labelFont(), labelDirection_, labelLayoutSize);
    labelLines_ = std::move(laidOut.lines);
    labelNaturalSize_ = laidOut.natural;
}

void WordTile::rebuildPicture() {
    // A picture needs a slot, no camera outline in its place, and a source: picture services or a
    // factory.
    const bool wantPicture =
        content_ != Content::word && !cameraIcon_ && (style_->pictures.has_value() || bool(style_->createPicture));
    if (!wantPicture) {
        dropPicture();
        return;
    }
    if (!picture_) {
        // The style's factory wins over a TileImage; either gets playTrigger_, which activate
        // fires on a tap.
        QWidget* picture = style_->createPicture ? style_->createPicture(tile_, playTrigger_, this)
                                                 : new TileImage(*style_->pictures, tile_,
                                                                 TileAnimationContext::boardCell, &playTrigger_, this);
        // A factory may return null: the tile then draws without a picture, and the next rebuild
        // asks again.
        if (!picture) return;
        // A picture made with another parent is taken over by the tile.
        if (picture->parentWidget() != this) picture->setParent(this);
        // Taps on the picture belong to the tile.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->setFocusPolicy(Qt::NoFocus);
        picture_ = picture;
        picture->show();
    }
    // Runs for a kept picture too: the scale or shape may have changed, so it may need to move
    // into or out of the viewport and get another effect.
    holdPicture();
    treatPicture();
}

bool WordTile::picturePointsBack() const {
    // A back tile's pictogram is an arrow drawn for boards that read left to right; a picture of the user's own
    // (a photo, a saved web image, a generated one) is shown as it is.
    return tile_.tileAction == TileAction::goBack &&
           (tile_.imageSource == ImageSource::arasaac || tile_.imageSource == ImageSource::animation);
}

void WordTile::treatPicture() {
    if (!picture_) return;
    const bool contrast = style_->highContrast;
    // Mirroring applies only when the tile itself is laid out right to left.
    const bool mirrored = picturePointsBack() && layoutDirection() == Qt::RightToLeft;
    auto* effect = dynamic_cast<WordTileContrastEffect*>(picture_->graphicsEffect());
    // With no treatment, an effect of this type is removed; Qt deletes a widget's previous effect
    // when another, or none, is set.
    if (!contrast && !mirrored) {
        if (effect) picture_->setGraphicsEffect(nullptr);
        return;
    }
    // An effect of another type already on the picture is replaced here, and Qt deletes it.
    if (!effect) {
        effect = new WordTileContrastEffect(picture_);
        picture_->setGraphicsEffect(effect);
    }
    effect->setTreatments(contrast, mirrored);
}

bool WordTile::isPictureMirrored() const {
    const auto* effect = picture_ ? dynamic_cast<const WordTileContrastEffect*>(picture_->graphicsEffect()) : nullptr;
    return effect && effect->isMirrored();
}

// A circle is the largest centred square: a 120×80 tile gives (20,0,80,80); ellipses and the other
// shapes use the whole widget.
QRectF WordTile::outlineRect() const {
    const QRectF box(rect());
    if (look_.shape != TileShape::circle) return box;
    const qreal side = std::min(box.width(), box.height());
    return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

// The inset scales with density. normalized() keeps the size non-negative when the inset exceeds
// half the outline.
QRectF WordTile::contentRect() const {
    const qreal d = style_->densityScale;
    const qreal inset = contentInset * d;
    if (look_.shape == TileShape::folder) {
        const qreal w = width();
        const qreal h = height();
        // Inside the front flap: its inset and top, plus the usual inset.
        const tile_painters::FolderGeometry folder = tile_painters::FolderGeometry::forBox(size(), style_->tileStyle);
        const qreal left = folder.flapInset + inset;
        const qreal top = folder.flapTop + inset;
        return QRectF(left, top, std::max<qreal>(0, w - left - inset), std::max<qreal>(0, h - top - inset));
    }
    const QRectF box = outlineRect();
    return box.adjusted(inset, inset, -inset, -inset).normalized();
}

// Text sits on top in picture-and-word: for a content height of 100 at density 1 the gap is min(2,
// 8) = 2 and the region min(30, 52, 98) = 30 high; at 200 the 52 cap applies.
QRectF WordTile::textRegion() const {
    const QRectF area = contentRect();
    if (content_ == Content::pictureAndWord) {
        const qreal d = style_->densityScale;
        const qreal h = area.height();
        const qreal gap = std::min(gapBase * d, gapCapFactor * h);
        const qreal regionHeight = std::max<qreal>(0, std::min({regionFactor * h, regionCap * d, h - gap}));
        return QRectF(area.left(), area.top(), area.width(), regionHeight);
    }
    return area;
}

// With a picture the box hangs from the region's top, its width scale capped at 1 on phones and 3
// elsewhere and its height scale at 3, so it may pass the region; alone it is 70% of the region
// times the scale, centred: region 100×80 at scale 1 gives 70×56. Picture only gets an empty box.
QRectF WordTile::labelBox() const {
    const double scale = effectiveTextScale();
    const double widthCap = style_->isPhone ? 1.0 : maxScale;
    const QRectF region = textRegion();
    if (content_ == Content::pictureAndWord) {
        const qreal w = region.width() * std::clamp(scale, minScale, widthCap);
        const qreal h = region.height() * std::clamp(scale, minScale, maxScale);
        return QRectF(region.center().x() - w / 2, region.top(), w, h);
    }
    if (content_ == Content::word) {
        const qreal w = region.width() * std::clamp(wordOnlyFactor * scale, minScale, widthCap);
        const qreal h = region.height() * std::clamp(wordOnlyFactor * scale, minScale, maxScale);
        return QRectF(region.center().x() - w / 2, region.center().y() - h / 2, w, h);
    }
    return {};
}

// Beside the word the picture takes what lies below the text region and the gap: an area 100 high
// from the top gives a viewport from 32 down to 100.
QRectF WordTile::imageViewport() const {
    const QRectF area = contentRect();
    switch (content_) {
        case Content::word:
            return {};
        case Content::picture:
            return area;
        case Content::pictureAndWord: {
            const qreal d = style_->densityScale;
            const qreal gap = std::min(gapBase * d, gapCapFactor * area.height());
            const qreal top = textRegion().bottom() + gap;
            return QRectF(area.left(), top, area.width(), std::max<qreal>(0, area.bottom() - top));
        }
    }
    return {};
}

// Scaled boxes can pass the viewport: a 100×68 viewport at 1.2 becomes 120×81.6, 10 wider on each
// side and growing downward; holdPicture cuts such a picture.
QRectF WordTile::imageScaleBox() const {
    const QRectF viewport = imageViewport();
    if (viewport.isEmpty()) return {};
    const qreal s = effectivePictureScale();
    const QSizeF size = viewport.size() * s;
    // Scaled about the viewport's top centre beside the word, about its centre alone.
    const qreal left = viewport.center().x() - size.width() / 2;
    const qreal top = content_ == Content::pictureAndWord ? viewport.top() : viewport.center().y() - size.height() / 2;
    return QRectF(QPointF(left, top), size);
}

// The same centre scale paintEvent applies to the body, so child widgets keep pace with the drawn
// tile during a press.
QRectF WordTile::scaledRect(const QRectF& rect) const {
    return scaledAbout(rect, QRectF(this->rect()).center(), scale_);
}

void WordTile::dropPicture() {
    // Both pointers are guarded, so deleting an absent one does nothing; the picture goes before
    // the viewport that may hold it.
    delete picture_.data();
    delete viewport_.data();
}

// A picture is cut to its place only where it could leave it: larger than its place, on an oval, or with the high
// contrast outline around it. Elsewhere it sits on the tile itself: every widget of a tile is styled again each
// time a board takes the tile over, the dearest step of a board switch.
void WordTile::holdPicture() {
    if (!picture_) {
        delete viewport_.data();
        return;
    }
    const bool cut = effectivePictureScale() > 1.0 || look_.shape == TileShape::circle ||
                     look_.shape == TileShape::ellipse || style_->highContrast;
    // Nothing to do when the current arrangement already matches.
    if (cut == bool(viewport_)) return;
    if (cut) {
        auto* viewport = new QWidget(this);
        viewport->setObjectName(QStringLiteral("word-tile-image-viewport"));
        viewport->setAttribute(Qt::WA_TransparentForMouseEvents);
        viewport->setFocusPolicy(Qt::NoFocus);
        viewport_ = viewport;
        // setParent hides a widget, hence the show below on both paths.
        picture_->setParent(viewport);
        viewport->show();
    } else {
        picture_->setParent(this);
        delete viewport_.data();
    }
    picture_->show();
}

// Runs on every resize and every frame of the press scale: rebuilds the outline path for the
// current size, then moves the picture, directly on the tile or inside the viewport in viewport
// coordinates.
void WordTile::relayout() {
    if (look_.shape == TileShape::folder)
        folderGeometry_ = tile_painters::FolderGeometry::forBox(size(), style_->tileStyle);
    outline_ = QPainterPath();
    const QRectF box = outlineRect();
    switch (look_.shape) {
        case TileShape::circle:
        case TileShape::ellipse:
            outline_.addEllipse(box);
            break;
        case TileShape::folder:
            outline_ = tile_painters::folderBackPath(box, folderGeometry_);
            break;
        default:
            outline_.addRoundedRect(box, look_.radius, look_.radius);
    }

    if (!picture_) return;
    if (!viewport_) {
        picture_->setGeometry(scaledRect(imageScaleBox()).toRect());
        return;
    }
    const QRectF viewport = scaledRect(imageViewport());
    // The viewport is rounded outward so it covers the whole scaled area; the picture box is then
    // shifted into the viewport's coordinates.
    const QRect viewportGeometry = viewport.toAlignedRect();
    viewport_->setGeometry(viewportGeometry);
    const QRectF pictureBox = scaledRect(imageScaleBox()).translated(-QPointF(viewportGeometry.topLeft()));
    picture_->setGeometry(pictureBox.toRect());
    if (look_.shape == TileShape::circle || look_.shape == TileShape::ellipse) {
        // Children do not take the painter's clip: keep the picture inside the oval's border.
        const qreal inset = look_.borderWidth;
        // Inset by the border width and scaled like the tile, then moved into viewport coordinates
        // for the mask.
        const QRectF oval = scaledRect(outlineRect().adjusted(inset, inset, -inset, -inset));
        viewport_->setMask(QRegion(oval.toRect().translated(-viewportGeometry.topLeft()), QRegion::Ellipse));
    } else {
        viewport_->clearMask();
    }
}

void WordTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The ring is a sibling, so it must follow the tile's geometry by hand on resize and move.
    relayout();
    if (ring_) updateRing();
}

void WordTile::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (ring_) updateRing();
}

void WordTile::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The pin sits at the end edge of the surrounding direction; a back arrow points to its start.
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The body key holds the layout direction, so the body is drawn again.
        body_ = QPixmap();
        treatPicture();
        update();
    }
}

void WordTile::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden tile gets no release: the press is cancelled and a ring held by the timer goes at
    // once.
    cancelPress();
    ringTimer_->stop();
    setPressed(false);
}

// Everything the tile's own drawing (shape, fill, border, word, pin, camera) is made of, so that tiles drawn
// alike share one drawing: the next board's tiles, or a board shown again, are blitted instead of drawn.
QString WordTile::bodyKey(QSize pixels, qreal dpr) const {
    // Pixel size and device ratio first, then every fill colour in order, then the single colours,
    // border width and radius.
    QString key =
        QStringLiteral("wordTile:%1x%2@%3|%4|").arg(pixels.width()).arg(pixels.height()).arg(dpr).arg(int(look_.shape));
    for (const QColor& c : look_.fill) key += QString::number(c.rgba(), 16) + QLatin1Char(',');
    key +=
        QStringLiteral("|%1|%2|%3|%4|%5|%6|%7|%8|")
            .arg(QString::number(look_.border.rgba(), 16))
            .arg(look_.borderWidth)
            .arg(QString::number(look_.label.rgba(), 16))
            .arg(QString::number(look_.pin.rgba(), 16))
            .arg(QString::number(look_.cameraIcon.rgba(), 16))
            .arg(look_.radius)
            .arg(int(look_.flat) | int(look_.dropShadow) << 1 | int(style_->isEditing) << 2 |
                 int(style_->isPhone) << 3 | int(cameraIcon_) << 4 | int(tile_.isAnchored && !tile_.isCorePack) << 5 |
                 int(layoutDirection() == Qt::RightToLeft) << 6 | int(labelDirection_ == Qt::RightToLeft) << 7)
            .arg(int(style_->tileStyle));
    key += QStringLiteral("%1|%2|%3|%4|")
               .arg(int(content_))
               .arg(style_->densityScale)
               .arg(effectiveTextScale())
               .arg(effectivePictureScale());
    // The label goes last: whatever characters it holds, the fixed-count fields before it stay
    // apart. The picture is not part of the key, being a child widget drawn on its own.
    key += labelText();
    return key;
}

void WordTile::paintEvent(QPaintEvent*) {
    // The tile's own drawing changes only with its inputs and size: drawn once, then blitted (also while the
    // press scales it).
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Consulted only when there is no body or the size or ratio changed since it was made; rebuild
    // and direction changes clear it.
    if (body_.isNull() || body_.size() != pixels || body_.devicePixelRatio() != dpr) {
        const QString key = bodyKey(pixels, dpr);
        // On a miss the label is laid out and the body drawn once, then shared: body_ keeps its
        // copy even if the cache later evicts the entry.
        if (!QPixmapCache::find(key, &body_) || body_.devicePixelRatio() != dpr) {
            body_ = QPixmap(pixels);
            body_.setDevicePixelRatio(dpr);
            body_.fill(Qt::transparent);
            layOutLabel();
            {
                QPainter cache(&body_);
                cache.setRenderHint(QPainter::Antialiasing);
                if (look_.shape == TileShape::folder)
                    paintFolder(cache);
                else
                    paintRegular(cache);
            }
            QPixmapCache::insert(key, body_);
        }
    }
    QPainter painter(this);
    // During a press the blitted body is scaled about the centre, smoothed, without redrawing it.
    if (scale_ != 1.0) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(scale_, scale_);
        painter.translate(-centre);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    painter.drawPixmap(QPointF(0, 0), body_);
}

void WordTile::paintRegular(QPainter& painter) {
    const QRectF box = outlineRect();
    // Example: radius 16 on an 80-high tile clips to the band from 17 above the bottom to 1 below
    // it; the fill drawn next covers all but the 1-pixel rim of the shifted outline.
    if (look_.dropShadow) {
        // Only its rim below the curved bottom shows past the fill: draw just that band.
        const qreal curve = std::min(look_.radius, box.height() / 2);
        painter.save();
        painter.setClipRect(QRectF(box.left(), box.bottom() - curve - 1, box.width(), curve + 2), Qt::IntersectClip);
        painter.fillPath(outline_.translated(0, 1), QColor::fromRgba(drop_shadow_colors::raised));
        painter.restore();
    }

    if (look_.fill.size() == 1) {
        painter.fillPath(outline_, look_.fill.first());
    } else {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        const qsizetype last = look_.fill.size() - 1;
        // Stops are spread evenly: three colours land at 0, 0.5 and 1.
        for (qsizetype i = 0; i <= last; ++i) gradient.setColorAt(qreal(i) / qreal(last), look_.fill[i]);
        painter.fillPath(outline_, gradient);
    }

    painter.save();
    // Word and camera are clipped to the outline; the pin is drawn after, outside that clip, inset
    // by its margin.
    painter.setClipPath(outline_, Qt::IntersectClip);
    paintLabel(painter);
    paintCamera(painter);
    painter.restore();
    paintPin(painter);

    const qreal w = look_.borderWidth;
    const bool oval = look_.shape == TileShape::circle || look_.shape == TileShape::ellipse;
    if (style_->isEditing) {
        if (oval)
            tile_painters::paintDashedOvalBorder(painter, box, look_.border, w);
        else
            tile_painters::paintDashedBorder(painter, box, look_.border, w, look_.radius);
    } else if (oval) {
        tile_painters::paintSolidOvalBorder(painter, box, look_.border, w);
    } else if (w > 0) {
        // Inside the edge: the outline minus the same outline inset by the width.
        QPainterPath ring;
        ring.addRoundedRect(box, look_.radius, look_.radius);
        // Inner radius shrinks by the width and stops at 0: radius 16 and width 2 give 14, keeping
        // the band even around corners.
        const qreal inner = std::max<qreal>(0, look_.radius - w);
        ring.addRoundedRect(box.adjusted(w, w, -w, -w), inner, inner);
        ring.setFillRule(Qt::OddEvenFill);
        painter.fillPath(ring, look_.border);
    }
}

// Folder fill first, then word and camera clipped inside the front flap, then a dashed border
// while editing or an outline-only pass of the same shape; folders get no pin.
void WordTile::paintFolder(QPainter& painter) {
    const QRectF box(rect());
    tile_painters::paintFolderShape(painter, box, folderGeometry_, {.fillColors = look_.fill, .flat = look_.flat});

    painter.save();
    painter.setClipRect(contentRect(), Qt::IntersectClip);
    paintLabel(painter);
    paintCamera(painter);
    painter.restore();

    if (style_->isEditing)
        tile_painters::paintFolderDashedBorder(painter, box, folderGeometry_, look_.border, look_.borderWidth);
    else
        tile_painters::paintFolderShape(painter, box, folderGeometry_,
                                        {.fillColors = {},
                                         .outlineColor = look_.border,
                                         .outlineWidth = look_.borderWidth,
                                         .flat = look_.flat,
                                         .outlineOnly = true});
}

void WordTile::paintLabel(QPainter& painter) const {
    // Nothing was laid out for an empty or picture-only label.
    if (labelLines_.empty() || labelNaturalSize_.isEmpty()) return;
    const QRectF box = labelBox();
    if (box.width() <= 0 || box.height() <= 0) return;
    // Laid out once at a fixed size and only scaled down to its box.
    const qreal fit =
        std::min({1.0, box.width() / labelNaturalSize_.width(), box.height() / labelNaturalSize_.height()});
    painter.save();
    // Example: natural 300×80 in a 150×60 box gives fit min(1, 0.5, 0.75) = 0.5, so the word is
    // drawn 150×40 and centred.
    painter.translate(box.center().x() - labelNaturalSize_.width() * fit / 2,
                      box.center().y() - labelNaturalSize_.height() * fit / 2);
    painter.scale(fit, fit);
    painter.setPen(look_.label);
    for (const auto& layout : labelLines_) {
        if (layout->lineCount() == 0) continue;
        const QTextLine line = layout->lineAt(0);
        // Each line is centred within the widest line's width; subtracting naturalTextRect().x()
        // cancels the offset the line's alignment and direction put on its text.
        const qreal x = (labelNaturalSize_.width() - line.naturalTextWidth()) / 2 - line.naturalTextRect().x();
        layout->draw(&painter, QPointF(x, 0));
    }
    painter.restore();
}

void WordTile::paintPin(QPainter& painter) const {
    // Only anchored tiles outside the core pack get a pin.
    if (!tile_.isAnchored || tile_.isCorePack) return;
    const QRectF box = outlineRect();
    // Bottom end corner: right in a left-to-right tile, left in a right-to-left one, the 24-unit
    // path scaled to 14 pixels.
    const qreal x = layoutDirection() == Qt::RightToLeft ? box.left() + pinMargin : box.right() - pinMargin - pinSize;
    const qreal y = box.bottom() - pinMargin - pinSize;
    painter.save();
    painter.translate(x, y);
    painter.scale(pinSize / 24, pinSize / 24);
    painter.fillPath(pinPath(), look_.pin);
    painter.restore();
}

void WordTile::paintCamera(QPainter& painter) const {
    if (!cameraIcon_) return;
    // A square of the smaller side, centred in the scale box and clipped to the viewport the box
    // may overflow.
    const QRectF area = imageScaleBox();
    const qreal side = std::min(area.width(), area.height());
    if (side <= 0) return;
    painter.save();
    painter.setClipRect(imageViewport(), Qt::IntersectClip);
    painter.translate(area.center().x() - side / 2, area.center().y() - side / 2);
    painter.scale(side / 24, side / 24);
    // The pen width is in grid units, so it grows with the icon: a 48-pixel side draws a 3.6-pixel
    // line.
    QPen pen(look_.cameraIcon, 1.8);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(cameraPath());
    painter.restore();
}

void WordTile::setPressed(bool pressed) {
    // A repeated value does nothing, so the ring is not updated on every call.
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    updateRing();
}

void WordTile::updateRing() {
    // No ring while editing, without a parent to hold it, or while hidden; an existing one is
    // hidden, not deleted.
    const bool show = pressed_ && !style_->isEditing && parentWidget() && isVisible();
    if (!show) {
        if (ring_) ring_->hide();
        return;
    }
    // Made lazily in the parent, set outset beyond the tile on every side and raised over its
    // siblings so neighbouring tiles do not cover it.
    if (!ring_) ring_ = new WordTileRing(parentWidget());
    const AppPalette& palette = style_->highContrast ? AppPalette::highContrast() : AppPalette::light();
    ring_->set(look_.shape, look_.radius, palette.highlight);
    ring_->setGeometry(
        geometry().adjusted(-WordTileRing::outset, -WordTileRing::outset, WordTileRing::outset, WordTileRing::outset));
    ring_->raise();
    ring_->show();
}

void WordTile::animateScale(qreal target) {
    // Starts from the current scale, so a release during the press animation turns back from where
    // it got.
    scaleAnimation_->stop();
    if (!animationsEnabled_) {
        scale_ = target;
        relayout();
        update();
        return;
    }
    scaleAnimation_->setStartValue(scale_);
    scaleAnimation_->setEndValue(target);
    scaleAnimation_->start();
}

void WordTile::cancelPress() {
    // Only a press in progress is cancelled: the scale returns to 1 and the ring goes at once,
    // without the timer's hold.
    if (!pointerDown_) return;
    pointerDown_ = false;
    animateScale(1.0);
    setPressed(false);
}

void WordTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pointerDown_ = true;
    // Stops the hold of a previous tap's ring so it is not cleared in the middle of this press;
    // editing scales but shows no ring.
    ringTimer_->stop();
    animateScale(pressedScale);
    if (!style_->isEditing) setPressed(true);
}

void WordTile::mouseMoveEvent(QMouseEvent* event) {
    // Sliding off the tile cancels the tap.
    if (pointerDown_ && !rect().contains(event->position().toPoint())) cancelPress();
    QWidget::mouseMoveEvent(event);
}

void WordTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pointerDown_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release outside the tile cancels without activating.
    if (!rect().contains(event->position().toPoint())) {
        cancelPress();
        return;
    }
    pointerDown_ = false;
    animateScale(1.0);
    // The ring lingers for ringHoldMs after a tap outside editing.
    if (!style_->isEditing) ringTimer_->start();
    activate();
}

void WordTile::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Auto-repeat is ignored so a held key activates once; keys get no scale or ring.
            if (!event->isAutoRepeat()) activate();
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

void WordTile::activate() {
    // A handler may navigate away and delete this tile: take what is needed first.
    const QPointer<WordTile> self(this);
    if (style_->isEditing) {
        const std::function<void()> onEditTap = onEditTap_;
        emit editTapped();
        // The handler is a copy taken before the signal, so a slot replacing onEditTap_ still lets
        // the original run, but only if the tile survived.
        if (self && onEditTap) onEditTap();
        return;
    }
    const std::function<void()> onTap = onTap_;
    // The play trigger fires before the signal and callback; its listeners may delete the tile, so
    // the tile is checked before emitting.
    playTrigger_.fire();
    if (!self) return;
    emit tapped();
    if (self && onTap) onTap();
}

}  // namespace tovaka
