/*
 * Draws a miniature of a board: its background, an optional core band, and each tile's shape with
 * its word and picture. The result is painted into a pixmap that is rebuilt only when marked
 * dirty. Tiles come either from setTiles or from a board watch, which setBoard subscribes to on a
 * later event-loop turn. Board, tile, mode and settings changes run syncPictures and then
 * contentDirty; syncPictures keeps one picture slot per source key, and contentDirty recomputes
 * the direction, may ask for the mascot and schedules a repaint. A picture arrives in two
 * asynchronous steps: resolve (source to PictureRequest), then load (request at a box size). Each
 * step is tagged with a generation number, so a late answer for a slot that was re-asked or
 * removed is dropped. While tiles load a ring is drawn; on failure or an empty board, the mascot.
 */
#include "presentation/home/board_preview.h"

#include <QCache>
#include <QCoro/QCoroSignal>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

#include "core/fonts/bundled_fonts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_preview_colors.h"
#include "core/theme/board_tile_spacing.h"
#include "core/theme/tile_color_resolver.h"
#include "core/utils/text_script.h"
#include "core/utils/tile_label.h"
#include "data/providers/catalog_resolver_state.h"
#include "data/providers/user_settings_state.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/animated_pictogram_set.h"
#include "data/services/media_path_resolver.h"
#include "data/services/media_storage_service.h"
#include "presentation/board/board_watches.h"
#include "presentation/home/board_preview_internal.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/word_lines.h"

namespace tovaka {

// Loaded as an asset by requestMascot, and only when the board's tiles failed or the board has
// none.
const QString BoardPreview::mascotAsset = QStringLiteral("assets/images/mascout.png");

namespace {

constexpr qreal kTileRadius = 3;
constexpr qreal kCoreBandRadius = 3;
constexpr qreal kPlainOutline = 0.5;
constexpr qreal kAdultOutline = 1.5;
constexpr int kAdultFillAlpha = 56;
// Passed to BoardTileSpacing::resolve as the density that decides the gap between preview cells.
constexpr qreal kSpacingDensity = 0.25;
constexpr qreal kRingStroke = 2;
// Picture boxes are rounded up to multiples of this step and clamped to kPictureBoxMax device
// pixels; see pictureBoxFor.
constexpr int kPictureBoxStep = 32;
constexpr int kPictureBoxMax = 512;

// Scales the rectangle so the anchor stays put and every other point moves away from it by the
// factor. For example, rect (10,10 20x20), anchor (20,10) and scale 2 give (0,10 40x40).
QRectF scaledAbout(const QRectF& rect, QPointF anchor, qreal scale) {
    return QRectF(anchor + (rect.topLeft() - anchor) * scale, rect.size() * scale);
}

// The picture fitted whole into the box, centred.
QRectF containRect(QSizeF picture, const QRectF& box) {
    // An empty picture or box gives a null rectangle, so nothing visible is drawn. For example, a
    // 200x100 picture in a 50x50 box fits as 50x25, placed 12.5 below the box top.
    if (picture.isEmpty() || box.isEmpty()) return {};
    const QSizeF fitted = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center().x() - fitted.width() / 2, box.center().y() - fitted.height() / 2, fitted.width(),
                  fitted.height());
}

// Lines of one label laid out once at the layout size; shared by every preview that shows the word.
using WordLayout = WordLines;

// The cache owns the layouts, up to 4096 entries at cost one each. A returned pointer can be
// evicted by later insertions, so callers use it before asking for another word.
const WordLayout* wordLayoutFor(const QString& label, Qt::LayoutDirection direction) {
    static QCache<QString, WordLayout> cache(4096);
    // The one-letter prefix keeps the right-to-left and left-to-right layouts of the same label
    // apart.
    const QString key = (direction == Qt::RightToLeft ? QLatin1Char('r') : QLatin1Char('l')) + label;
    if (const WordLayout* hit = cache.object(key)) return hit;
    QFont font;
    font.setFamilies({BundledFontFamilies::text(), BundledFontFamilies::arabicFallback()});
    // Laid out once at wordLayoutSize pixels; paintWord only scales this down to each box.
    font.setPixelSize(int(BoardPreview::wordLayoutSize));
    font.setWeight(QFont::Bold);
    auto* layout = new WordLayout(layOutWordLines(label, font, direction, BoardPreview::wordLayoutSize));
    cache.insert(key, layout);
    return cache.object(key);
}

// Centred in the box, scaled down to fit it and never up.
void paintWord(QPainter& painter, const QString& word, Qt::LayoutDirection direction, const QRectF& box,
               const QColor& ink) {
    // The blank check runs on the formatted label, so a word that formats to whitespace draws
    // nothing.
    const QString label = formatTileLabel(word);
    if (label.trimmed().isEmpty() || box.width() <= 0 || box.height() <= 0) return;
    const WordLayout* layout = wordLayoutFor(label, direction);
    if (!layout || layout->natural.isEmpty()) return;
    // The fit is capped at 1, so small words keep their layout size. For example, natural 120x40
    // in a 60x50 box gives min(1, 0.5, 1.25) = 0.5, drawn as 60x20 centred.
    const qreal fit = std::min({1.0, box.width() / layout->natural.width(), box.height() / layout->natural.height()});
    painter.save();
    painter.translate(box.center().x() - layout->natural.width() * fit / 2,
                      box.center().y() - layout->natural.height() * fit / 2);
    painter.scale(fit, fit);
    painter.setPen(ink);
    // Each entry holds one laid-out line; its x offset centres it within the widest line and
    // cancels the line's own left offset.
    for (const auto& line : layout->lines) {
        if (line->lineCount() == 0) continue;
        const QTextLine row = line->lineAt(0);
        const qreal x = (layout->natural.width() - row.naturalTextWidth()) / 2 - row.naturalTextRect().x();
        line->draw(&painter, QPointF(x, 0));
    }
    painter.restore();
}

// A missing resolver or an unresolvable key gives nullopt, which runResolve turns into a missing
// slot. The box stays empty here; loadSlot sets it.
QCoro::Task<std::optional<PictureRequest>> resolveCatalog(CatalogResolverState* state, CatalogImageKey key) {
    auto current = state->current();
    const std::shared_ptr<const CatalogImageResolver> resolver = co_await current;
    if (!resolver) co_return std::nullopt;
    auto resolving = resolver->resolveKey(key);
    const std::optional<ResolvedCatalogImage> resolved = co_await resolving;
    if (!resolved) co_return std::nullopt;
    co_return PictureRequest{
        .origin = resolved->location == CatalogImageLocation::asset ? PictureOrigin::asset : PictureOrigin::file,
        .path = resolved->path,
        .box = {}};
}

// Waits for the id map to load, then picks the effective id from the tile's three sources; no id
// means no poster.
QCoro::Task<std::optional<PictureRequest>> resolvePoster(TovakaIdMap* idMap, TovakaIdSources sources) {
    auto loading = idMap->ensureLoaded();
    co_await loading;
    const std::optional<int> id = effectiveTovakaId(*idMap, sources);
    if (!id) co_return std::nullopt;
    co_return PictureRequest{.origin = PictureOrigin::asset, .path = animationPosterPath(*id), .box = {}};
}

QCoro::Task<std::optional<PictureRequest>> resolveMediaFile(MediaStorageService* media, QString reference) {
    // A stored path that is absolute or climbs out is refused here and never reaches the disk.
    if (!media->isInitialized() || !MediaPathResolver::normalizeInside(reference, MediaStorageService::mediaFolders()))
        co_return std::nullopt;
    // The worker thread gives an empty path when the reference resolves to nothing inside the
    // media folders; that becomes nullopt.
    auto confining = preview_internal::confineOffThread(media->mediaRoot(), reference);
    const QString path = co_await confining;
    if (path.isEmpty()) co_return std::nullopt;
    co_return PictureRequest{.origin = PictureOrigin::file, .path = path, .box = {}};
}

}  // namespace

namespace preview_internal {

// The ConfinedPath is shared between the coroutine and the worker lambda, so it lives until both
// are done with it.
QCoro::Task<QString> confineOffThread(QString root, QString reference) {
    auto result = std::make_shared<ConfinedPath>();
    // The awaitable connects to resolved before the job starts, so the queued emit cannot fire
    // before anyone listens.
    auto done = qCoro(result.get(), &ConfinedPath::resolved);
    QThreadPool::globalInstance()->start([result, root, reference] {
        // Resolving follows symlinks on the way, which asks the disk: kept off the UI thread.
        // Only a file of the media folders, as everywhere a stored picture path is read.
        const QString path =
            MediaPathResolver(root, MediaStorageService::mediaFolders()).resolve(reference).value_or(QString());
        // Queued to the thread of the result object, so the signal and the resumed coroutine run
        // there rather than on the pool thread.
        QMetaObject::invokeMethod(
            result.get(), [result, path] { emit result->resolved(path); }, Qt::QueuedConnection);
    });
    const QString path = co_await done;
    co_return path;
}

// Builds one key per picture source, so tiles showing the same picture share one slot. A tile with
// no image path gets no key unless it is a catalog tile. For example, an animation tile with
// tovakaId 7, no arasaacId and path "a.png" gives "animation:7||a.png".
std::optional<QString> pictureSourceKey(const TileEntity& tile) {
    if (tile.imagePath.isEmpty() && tile.imageSource != ImageSource::arasaac) return std::nullopt;
    const auto number = [](const std::optional<int>& n) { return n ? QString::number(*n) : QString(); };
    switch (tile.imageSource) {
        case ImageSource::animation:
            return QStringLiteral("animation:") + number(tile.tovakaId) + u'|' + number(tile.arasaacId) + u'|' +
                   tile.imagePath;
        case ImageSource::pixabay: {
            const std::optional<QString> id = pixabayIdFromPath(tile.imagePath);
            // A pixabay path without an id, or with an id isSafeId refuses, gets no key; that tile
            // then shows no picture.
            if (!id || !MediaPathResolver::isSafeId(*id)) return std::nullopt;
            return QStringLiteral("pixabay:") + *id;
        }
        case ImageSource::custom:
        case ImageSource::aiGenerated:
            return QStringLiteral("file:") + tile.imagePath;
        case ImageSource::arasaac:
            break;
    }
    // Catalog tiles key on every field of their catalog key, including whether the image is
    // pinned. Any change there therefore gets a new slot and a new resolve.
    const CatalogImageKey key = CatalogTileImage::keyFor(tile);
    return QStringLiteral("catalog:") + number(key.arasaacId) + u'|' + key.conceptId.value_or(QString()) + u'|' +
           number(key.tovakaId) + u'|' + key.imagePath.value_or(QString()) + u'|' +
           (key.imagePinned ? QLatin1Char('1') : QLatin1Char('0'));
}

// Built in box-local coordinates from (0,0) to (w,h), then moved to the box. The tab runs along
// the top from x 3 to 0.42w, then steps down to the body top at t. For example, h 40 gives t =
// 4.8. Arcs use degrees; a negative sweep turns clockwise.
QPainterPath miniFolderBackPath(const QRectF& box) {
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal t = 0.07 * h + 2;
    const qreal tabRadius = 2.1;
    const qreal r = 3;
    QPainterPath path;
    path.moveTo(3, 0);
    path.lineTo(0.42 * w - tabRadius, 0);
    path.arcTo(QRectF(0.42 * w - 2 * tabRadius, 0, 2 * tabRadius, 2 * tabRadius), 90, -90);
    path.lineTo(0.42 * w, t);
    path.lineTo(w - r, t);
    path.arcTo(QRectF(w - 2 * r, t, 2 * r, 2 * r), 90, -90);
    path.lineTo(w, h - r);
    path.arcTo(QRectF(w - 2 * r, h - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(r, h);
    path.arcTo(QRectF(0, h - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(0, r);
    path.arcTo(QRectF(0, 0, 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    return path.translated(box.topLeft());
}

// The front panel starts lower than the back, at f = t + 0.06h; for example, h 40 gives f = 7.2.
// Its left edge slants from 0.06w at the top to 0 at the bottom.
QPainterPath miniFolderFrontPath(const QRectF& box) {
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal f = 0.07 * h + 2 + 0.06 * h;
    const qreal r = 2.4;
    QPainterPath path;
    path.moveTo(0.06 * w + r, f);
    path.lineTo(w - r, f);
    path.arcTo(QRectF(w - 2 * r, f, 2 * r, 2 * r), 90, -90);
    path.lineTo(w, h - r);
    path.arcTo(QRectF(w - 2 * r, h - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(r, h);
    path.arcTo(QRectF(0, h - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(0.06 * w, f + r);
    path.arcTo(QRectF(0.06 * w, f, 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    return path.translated(box.topLeft());
}

}  // namespace preview_internal

// Turns grid positions into rectangles inside the inset area. The gap and cell size come from the
// spacing rule, and cells never go below zero. For example, a usable width of 100 with 4 columns
// and a gap of 4 gives cells (100 - 12) / 4 = 22 wide.
BoardPreviewLayout BoardPreviewLayout::compute(const BoardEntity& board, const std::vector<TileEntity>& tiles,
                                               QSizeF size, Qt::LayoutDirection direction, TileStyle style,
                                               double tileSpacingScale) {
    BoardPreviewLayout out;
    const int gridColumns = std::max(1, board.gridColumns);
    // Only a visibleColumns value between 1 and gridColumns - 1 narrows the preview. For example,
    // gridColumns 6 with visibleColumns 4 gives 4; with 0 or 6 it gives 6.
    out.columns = board.visibleColumns > 0 && board.visibleColumns < gridColumns ? board.visibleColumns : gridColumns;
    out.rows = std::max(1, board.gridRows);
    out.area = QRectF(QPointF(0, 0), size).adjusted(inset, inset, -inset, -inset);
    const double width = size.width() - 2 * inset;
    const double height = size.height() - 2 * inset;
    out.gap = BoardTileSpacing::resolve(style, out.columns, out.rows, kSpacingDensity, width, height, tileSpacingScale);
    out.cellWidth = std::max(0.0, (width - (out.columns - 1) * out.gap) / out.columns);
    out.cellHeight = std::max(0.0, (height - (out.rows - 1) * out.gap) / out.rows);

    const bool rtl = direction == Qt::RightToLeft;
    // Offsets from the start edge become rectangles in widget coordinates.
    const auto place = [&](double start, double top, double w, double h) {
        // Right-to-left mirrors each offset about the area. For example, an area from 2 to 102
        // with start 24 and width 22 gives x 26 left-to-right and 56 right-to-left.
        const double x = rtl ? out.area.right() - start - w : out.area.left() + start;
        return QRectF(x, out.area.top() + top, w, h);
    };
    if (board.corePackColumns >= 1) {
        const int k = board.corePackColumns;
        // The core band covers the first k columns from the start edge, at full height.
        out.coreBand = place(0, 0, std::max(0.0, k * out.cellWidth + (k - 1) * out.gap), std::max(0.0, height));
    }
    out.tileRects.reserve(tiles.size());
    for (const TileEntity& tile : tiles) {
        // Spans are clamped, positions are not: a tile placed past the visible columns lands
        // beyond the area, and renderContent skips any rectangle that misses the frame.
        const int columnSpan = std::clamp(tile.gridColumnSpan, 1, out.columns);
        const int rowSpan = std::clamp(tile.gridRowSpan, 1, out.rows);
        const double w = std::max(0.0, columnSpan * out.cellWidth + (columnSpan - 1) * out.gap);
        const double h = std::max(0.0, rowSpan * out.cellHeight + (rowSpan - 1) * out.gap);
        // Exactly one rectangle is pushed per tile, in tile order. syncPictures and renderContent
        // rely on this when they index tileRects by tile position.
        out.tileRects.push_back(
            place(tile.gridColumn * (out.cellWidth + out.gap), tile.gridRow * (out.cellHeight + out.gap), w, h));
    }
    return out;
}

BoardPreview::BoardPreview(const BoardPreviewServices& services, QWidget* parent)
    : QWidget(parent), services_(services), preferences_(services.settings.imagePreferences()) {
    // Clicks pass through to whatever lies beneath. The widget is not opaque because the corners
    // outside the rounded outline stay transparent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&services_.settings, &UserSettingsState::changed, this, &BoardPreview::settingsChanged);
    // Only catalog slots that ended missing are reset. Generation 0 is what syncPictures reads as
    // a request to resolve again.
    connect(&services_.pictures.catalogResolver, &CatalogResolverState::pictureFactsChanged, this, [this] {
        // Pictures that could not be had may be drawable now.
        bool again = false;
        for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
            if (it.key().startsWith(QLatin1String("catalog:")) && it->state == PictureState::missing) {
                it->generation = 0;
                again = true;
            }
        }
        if (again) syncPictures();
    });
}

BoardPreview::~BoardPreview() = default;

// Compares the board fields that layout and painting read, plus the id; any other field, such as
// the name, leaves the miniature as it is.
bool BoardPreview::drawsAlike(const BoardEntity& a, const BoardEntity& b) {
    return a.id == b.id && a.gridColumns == b.gridColumns && a.gridRows == b.gridRows &&
           a.visibleColumns == b.visibleColumns && a.corePackColumns == b.corePackColumns &&
           a.backgroundColor == b.backgroundColor && a.tileDisplayMode == b.tileDisplayMode &&
           a.defaultTileShape == b.defaultTileShape && a.defaultImageScale == b.defaultImageScale &&
           a.defaultTextScale == b.defaultTextScale;
}

void BoardPreview::setBoard(BoardPtr board) {
    // The same pointer means nothing to do.
    if (board == board_) return;
    const bool sameId = board_ && board && board_->id == board->id;
    if (sameId && drawsAlike(*board_, *board)) {
        // Nothing drawn changed (a new name, a sync stamp): the miniature stays as drawn.
        board_ = std::move(board);
        return;
    }
    board_ = std::move(board);
    setObjectName(board_ ? QStringLiteral("board-preview-") + board_->id : QString());
    // Tiles handed in with setTiles are kept even when the board changes to a different id.
    if (!ownTiles_ && !sameId) {
        if (watchConnection_) disconnect(watchConnection_);
        watch_.clear();
        tiles_.clear();
        // Subscribed from the event loop, so a caller that hands the tiles right after never reaches the database.
        watchPending_ = true;
        // watchPending_ lets a later setTiles cancel this queued subscription before it runs.
        QMetaObject::invokeMethod(this, &BoardPreview::watchTiles, Qt::QueuedConnection);
    }
    syncPictures();
    contentDirty();
}

void BoardPreview::setTiles(std::vector<TileEntity> tiles) {
    // From now on setBoard no longer subscribes to a watch; the caller supplies every tile list.
    ownTiles_ = true;
    // Cancels a subscription that setBoard queued; the queued watchTiles then returns at once.
    watchPending_ = false;
    if (watchConnection_) disconnect(watchConnection_);
    watch_.clear();
    tiles_ = std::move(tiles);
    syncPictures();
    contentDirty();
}

void BoardPreview::setShapesOnly(bool shapesOnly) {
    // Turning shapes-only on leaves syncPictures wanting no picture, which drops every slot.
    if (shapesOnly == shapesOnly_) return;
    shapesOnly_ = shapesOnly;
    syncPictures();
    contentDirty();
}

void BoardPreview::watchTiles() {
    // Returns when setTiles cancelled this call or a later queued call already ran.
    if (!watchPending_) return;
    watchPending_ = false;
    if (ownTiles_) return;
    if (watchConnection_) disconnect(watchConnection_);
    watch_.clear();
    tiles_.clear();
    if (board_) {
        // The tiles are taken at once too, as the watch may already be ready when it is subscribed
        // to.
        BoardTilesWatch& watch = services_.boardWatches.tiles(board_->id);
        watch_ = &watch;
        watchConnection_ = connect(&watch, &BoardTilesWatch::changed, this, [this] {
            takeWatchedTiles();
            syncPictures();
            contentDirty();
        });
        takeWatchedTiles();
    }
    // Runs even without a board, so the cleared tile list is drawn.
    syncPictures();
    contentDirty();
}

void BoardPreview::takeWatchedTiles() {
    // Only non-null tiles are copied. A watch that is not ready leaves the list empty; tilesState
    // then reports loading or failed.
    tiles_.clear();
    if (!watch_ || !watch_->isReady()) return;
    tiles_.reserve(watch_->tiles().size());
    for (const auto& tile : watch_->tiles()) {
        if (tile) tiles_.push_back(*tile);
    }
}

// No watch yet (subscription pending) reads as loading, so the ring shows between setBoard and the
// queued subscription.
BoardPreview::TilesState BoardPreview::tilesState() const {
    if (ownTiles_) return TilesState::ready;
    if (!watch_) return TilesState::loading;
    switch (watch_->status()) {
        case WatchStatus::loading:
            return TilesState::loading;
        case WatchStatus::failed:
            return TilesState::failed;
        case WatchStatus::ready:
            break;
    }
    return TilesState::ready;
}

void BoardPreview::contentDirty() {
    QStringList words;
    words.reserve(qsizetype(tiles_.size()));
    for (const TileEntity& tile : tiles_) words << tile.wordHebrew;
    // The board direction is judged from all tile words together; paint reads direction_ through
    // currentLayout.
    direction_ = boardDirectionOf(words, services_.neutralText);
    const TilesState state = tilesState();
    // requestMascot guards itself, so the mascot is asked for once at most, however often this
    // runs.
    if (board_ && (state == TilesState::failed || (state == TilesState::ready && tiles_.empty()))) requestMascot();
    dirty_ = true;
    update();
    // Emitted on every call, including loads that only changed one picture.
    emit contentChanged();
}

// Colours, scales and high contrast are read at paint time, so every settings change repaints even
// when the image preferences stay the same.
void BoardPreview::settingsChanged() {
    const ImagePreferences preferences = services_.settings.imagePreferences();
    if (preferences != preferences_) {
        preferences_ = preferences;
        // The preferences choose among a concept's drawings.
        for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
            // Every catalog slot resolves again, ready ones included; each keeps drawing its
            // current image until the answer arrives.
            if (it.key().startsWith(QLatin1String("catalog:"))) it->generation = 0;
        }
    }
    syncPictures();
    contentDirty();
}

// Without a board the layout has no rectangles. Spacing scale 1 stands in until settings are
// loaded.
BoardPreviewLayout BoardPreview::currentLayout() const {
    if (!board_) return {};
    const std::optional<UserSettings>& settings = services_.settings.current();
    return BoardPreviewLayout::compute(*board_, tiles_, size(), direction_, services_.settings.tileStyle(),
                                       settings ? settings->tileSpacingScale : 1.0);
}

// Missing slots do not count as pending. The mascot counts until its load finishes, even if it
// failed.
bool BoardPreview::hasPendingPictures() const {
    for (const PictureSlot& slot : pictures_) {
        if (slot.state == PictureState::resolving || slot.state == PictureState::loading) return true;
    }
    if (mascotRequested_ && !mascotLoaded_) return true;
    return false;
}

// The first tile with that id decides the answer; only the ready state counts.
bool BoardPreview::showsPictureOf(const QString& tileId) const {
    for (const TileEntity& tile : tiles_) {
        if (tile.id != tileId) continue;
        const PictureSlot* slot = slotFor(tile);
        return slot && slot->state == PictureState::ready;
    }
    return false;
}

const BoardPreview::PictureSlot* BoardPreview::slotFor(const TileEntity& tile) const {
    const std::optional<QString> key = preview_internal::pictureSourceKey(tile);
    if (!key) return nullptr;
    const auto it = pictures_.constFind(*key);
    return it == pictures_.constEnd() ? nullptr : &*it;
}

// Runs in three passes: collect the keys the tiles want, drop slots no one wants, then start
// resolves and loads. Tiles sharing a key share one slot; the hash keeps the last such tile as the
// one to resolve from.
void BoardPreview::syncPictures() {
    QHash<QString, const TileEntity*> wanted;
    if (!shapesOnly_ && board_) {
        for (const TileEntity& tile : tiles_) {
            const TileDisplayMode mode = tile.displayMode.value_or(board_->tileDisplayMode);
            // Word-only tiles never need a picture, so they take no slot.
            if (mode == TileDisplayMode::wordOnly) continue;
            if (const std::optional<QString> key = preview_internal::pictureSourceKey(tile)) wanted.insert(*key, &tile);
        }
    }
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (!wanted.contains(it.key()))
            it = pictures_.erase(it);
        else
            ++it;
    }
    const BoardPreviewLayout layout = currentLayout();
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        auto slot = pictures_.find(it.key());
        if (slot == pictures_.end()) {
            // A new key gets an empty slot and its first resolve. Keys whose slot is resolving or
            // loaded are left alone unless their generation was reset to 0.
            pictures_.insert(it.key(), PictureSlot{});
            resolveSlot(it.key(), *it.value());
        } else if (slot->generation == 0) {
            // Asked to resolve again; what it shows stays until the answer.
            resolveSlot(it.key(), *it.value());
        }
    }
    // Pictures already resolved load at the size the current layout asks for.
    for (std::size_t i = 0; i < tiles_.size() && i < layout.tileRects.size(); ++i) {
        const std::optional<QString> key = preview_internal::pictureSourceKey(tiles_[i]);
        if (!key) continue;
        const auto slot = pictures_.find(*key);
        if (slot == pictures_.end() || !slot->request) continue;
        const QSize box = pictureBoxFor(layout.tileRects[i]);
        if (box.isEmpty()) continue;
        const bool bigger = box.width() > slot->box.width();
        // Loads a resolved slot that has no box yet, or reloads a ready one when a wider box is
        // needed. Shrinking never reloads. For example, 40x40 at ratio 2 asks for 96; growing to
        // 60x60 asks for 128, which is wider, so it reloads.
        if ((slot->state == PictureState::loading && slot->box.isEmpty()) ||
            (slot->state == PictureState::ready && bigger)) {
            loadSlot(*key, box);
        }
    }
}

QSize BoardPreview::pictureBoxFor(const QRectF& rect) const {
    const std::optional<UserSettings>& settings = services_.settings.current();
    // The scale is held at least at 1, so lowering the pictogram scale never asks for smaller
    // images.
    const double scale = std::max(1.0, settings ? settings->pictogramScale : 1.0);
    const double side = std::max(rect.width(), rect.height()) * devicePixelRatioF() * scale;
    if (side < 1) return {};
    // Rounded up to the step and clamped to 32..512. For example, a side of 80 becomes 96 and a
    // side of 700 becomes 512. A side below 1 gives an empty box, and no load happens.
    const int stepped = int(std::ceil(side / kPictureBoxStep)) * kPictureBoxStep;
    const int clamped = std::clamp(stepped, kPictureBoxStep, kPictureBoxMax);
    return {clamped, clamped};
}

void BoardPreview::resolveSlot(const QString& key, const TileEntity& tile) {
    PictureSlot& slot = pictures_[key];
    slot.state = PictureState::resolving;
    // The new generation makes any resolve or load still running for this key drop its answer. The
    // slot's image stays until the new answer arrives.
    slot.generation = ++generation_;
    runResolve(QPointer<BoardPreview>(this), key, tile, slot.generation);
}

QCoro::Task<void> BoardPreview::runResolve(QPointer<BoardPreview> self, QString key, TileEntity tile,
                                           quint64 generation) {
    // Key and tile are taken by value because the coroutine outlives the caller's references. self
    // is used before the first suspension, while the caller is still running.
    std::optional<PictureRequest> request;
    try {
        TilePictureServices& pictures = self->services_.pictures;
        switch (tile.imageSource) {
            case ImageSource::animation: {
                auto resolving = resolvePoster(&pictures.idMap, TovakaIdSources{.arasaacId = tile.arasaacId,
                                                                                .tovakaId = tile.tovakaId,
                                                                                .imagePath = tile.imagePath});
                request = co_await resolving;
                break;
            }
            case ImageSource::pixabay: {
                const std::optional<QString> id = pixabayIdFromPath(tile.imagePath);
                if (!id) break;
                auto resolving =
                    resolveMediaFile(&pictures.mediaStorage, MediaStorageService::pixabayRelativePath(*id));
                request = co_await resolving;
                break;
            }
            case ImageSource::custom:
            case ImageSource::aiGenerated: {
                auto resolving = resolveMediaFile(&pictures.mediaStorage, tile.imagePath);
                request = co_await resolving;
                break;
            }
            case ImageSource::arasaac: {
                auto resolving = resolveCatalog(&pictures.catalogResolver, CatalogTileImage::keyFor(tile));
                request = co_await resolving;
                break;
            }
        }
    } catch (...) {
        // Any exception from a resolver counts as no picture, so the slot ends missing.
        request.reset();
    }
    if (!self) co_return;
    const auto slot = self->pictures_.find(key);
    // A slot that is gone or was asked again since this resolve began ignores the answer.
    if (slot == self->pictures_.end() || slot->generation != generation) co_return;
    if (!request) {
        slot->state = PictureState::missing;
        slot->image = QImage();
        self->contentDirty();
        co_return;
    }
    // Same origin and path with an image already at hand keeps it ready at its box. A new picture
    // clears the box, so syncPictures loads it at the current layout size.
    const bool samePicture =
        slot->request && slot->request->origin == request->origin && slot->request->path == request->path;
    slot->request = request;
    if (!samePicture) slot->box = QSize();
    slot->state = samePicture && !slot->image.isNull() ? PictureState::ready : PictureState::loading;
    // Loads at the size of the current layout, or once the preview has a size.
    self->syncPictures();
}

void BoardPreview::loadSlot(const QString& key, QSize box) {
    // The box is recorded before loading, so later syncPictures calls do not start a second load
    // at the same size.
    PictureSlot& slot = pictures_[key];
    if (!slot.request) return;
    PictureRequest request = *slot.request;
    request.box = box;
    slot.box = box;
    // Only a slot with no image yet goes back to loading; a smaller copy keeps drawing while the
    // larger one arrives.
    if (slot.image.isNull()) slot.state = PictureState::loading;
    slot.generation = ++generation_;
    // A picture at hand is drawn in this very paint.
    const QImage hit = services_.pictures.pictures.cached(request);
    // A cache hit is shown synchronously; it marks the pixmap dirty and updates without emitting
    // contentChanged.
    if (!hit.isNull()) {
        slot.image = hit;
        slot.state = PictureState::ready;
        dirty_ = true;
        update();
        return;
    }
    runLoad(QPointer<BoardPreview>(this), key, request, slot.generation);
}

QCoro::Task<void> BoardPreview::runLoad(QPointer<BoardPreview> self, QString key, PictureRequest request,
                                        quint64 generation) {
    // The request carries the box that loadSlot set; the generation check below drops the answer
    // if the slot was re-asked meanwhile.
    auto loading = self->services_.pictures.pictures.load(request);
    const QImage picture = co_await loading;
    if (!self) co_return;
    const auto slot = self->pictures_.find(key);
    if (slot == self->pictures_.end() || slot->generation != generation) co_return;
    // A failed load with no earlier image marks the slot missing, which hands the tile to the
    // word.
    if (!picture.isNull()) {
        slot->image = picture;
        slot->state = PictureState::ready;
    } else if (slot->image.isNull()) {
        slot->state = PictureState::missing;
    } else {
        // A larger copy failed; the smaller one stays.
        slot->state = PictureState::ready;
    }
    self->contentDirty();
}

void BoardPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pixmap is rebuilt at the next paint. The new sizes may also need larger picture loads.
    dirty_ = true;
    syncPictures();
}

void BoardPreview::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (pixels.isEmpty()) return;
    // The pixmap is rebuilt when marked dirty or when the widget size or device pixel ratio
    // changed; otherwise it is just blitted. For example, 100x60 at ratio 1.5 gives a 150x90
    // pixmap painted in logical coordinates.
    if (dirty_ || cache_.size() != pixels || !qFuzzyCompare(cache_.devicePixelRatio(), dpr)) {
        cache_ = QPixmap(pixels);
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(Qt::transparent);
        QPainter painter(&cache_);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        renderContent(painter, QSizeF(size()));
        dirty_ = false;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, cache_);
}

void BoardPreview::renderContent(QPainter& painter, QSizeF size) const {
    const QRectF frame(QPointF(0, 0), size);
    QPainterPath outline;
    outline.addRoundedRect(frame, cornerRadius, cornerRadius);
    // Everything drawn after this, tiles included, stays inside the rounded frame.
    painter.setClipPath(outline);

    const bool highContrast = services_.settings.highContrastMode();
    // High contrast wins over the board's own colour, which wins over the default.
    QColor background = QColor::fromRgba(board_preview_colors::background);
    if (highContrast)
        background = QColor::fromRgba(board_preview_colors::highContrastBackground);
    else if (board_ && !board_->backgroundColor.isEmpty())
        background = colorFromHex(board_->backgroundColor);
    painter.fillRect(frame, background);
    if (!board_) return;

    switch (tilesState()) {
        case TilesState::loading: {
            const QRectF ring(frame.center().x() - ringSize / 2, frame.center().y() - ringSize / 2, ringSize, ringSize);
            QPen pen(AppPaletteContext::colors(this).primary, kRingStroke);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            // Shrunk by half the stroke, so the pen stays within ringSize. Angles are in
            // sixteenths of a degree: the arc starts at 12 o'clock and sweeps 270 degrees
            // clockwise.
            painter.drawArc(ring.adjusted(kRingStroke / 2, kRingStroke / 2, -kRingStroke / 2, -kRingStroke / 2),
                            90 * 16, -270 * 16);
            return;
        }
        case TilesState::failed:
            paintMascot(painter, frame, failedMascotSize);
            return;
        case TilesState::ready:
            break;
    }
    if (tiles_.empty()) {
        paintMascot(painter, frame, mascotSize);
        return;
    }

    const BoardPreviewLayout layout = currentLayout();
    if (layout.coreBand) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(board_preview_colors::coreBand));
        painter.drawRoundedRect(*layout.coreBand, kCoreBandRadius, kCoreBandRadius);
    }
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const QRectF& rect = layout.tileRects[i];
        // Empty rectangles and those outside the frame, such as tiles past the visible columns,
        // are skipped.
        if (rect.isEmpty() || !rect.intersects(frame)) continue;
        paintTile(painter, tiles_[i], rect);
    }
}

void BoardPreview::paintMascot(QPainter& painter, const QRectF& frame, qreal side) const {
    // Draws nothing until the mascot image has arrived, or when its load gave a null image.
    if (mascot_.isNull()) return;
    const QRectF box(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    painter.save();
    painter.setOpacity(mascotOpacity);
    painter.drawImage(containRect(mascot_.size(), box), mascot_);
    painter.restore();
}

void BoardPreview::requestMascot() {
    if (mascotRequested_) return;
    // Never reset, so the mascot is loaded once for the preview's lifetime. The box is in device
    // pixels.
    mascotRequested_ = true;
    const PictureRequest request{.origin = PictureOrigin::asset,
                                 .path = mascotAsset,
                                 .box = (QSizeF(mascotSize, mascotSize) * devicePixelRatioF()).toSize()};
    runLoadMascot(QPointer<BoardPreview>(this), request);
}

QCoro::Task<void> BoardPreview::runLoadMascot(QPointer<BoardPreview> self, PictureRequest request) {
    auto loading = self->services_.pictures.pictures.load(request);
    const QImage picture = co_await loading;
    if (!self) co_return;
    self->mascot_ = picture;
    // Set even when the image is null, so hasPendingPictures stops waiting for it.
    self->mascotLoaded_ = true;
    self->contentDirty();
}

void BoardPreview::paintTile(QPainter& painter, const TileEntity& tile, const QRectF& rect) const {
    const bool highContrast = services_.settings.highContrastMode();
    const bool adult = services_.settings.adultMode();
    const ResolvedTileColors colors =
        TileColorResolver(services_.pictures.categoryColors).resolve(tile, adult, highContrast);
    QColor fill = colors.background;
    qreal outlineWidth = kPlainOutline;
    // Adult mode without high contrast tints the fill with the border colour at alpha 56 and
    // thickens the outline from 0.5 to 1.5.
    if (adult && !highContrast) {
        QColor tint = colors.border;
        tint.setAlpha(kAdultFillAlpha);
        fill = board_preview_colors::composite(tint, colors.background);
        outlineWidth = kAdultOutline;
    }
    const TileShape shape = tile.tileShape.value_or(board_->defaultTileShape);

    QPainterPath path;
    QRectF content = rect;
    QPainterPath front;
    switch (shape) {
        case TileShape::circle: {
            const qreal side = std::min(rect.width(), rect.height());
            // A circle uses the largest centred square of the tile, and its content box shrinks to
            // match.
            content = QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
            path.addEllipse(content);
            break;
        }
        case TileShape::ellipse:
            path.addEllipse(rect);
            break;
        case TileShape::square:
            path.addRect(rect);
            break;
        case TileShape::folder:
            path = preview_internal::miniFolderBackPath(rect);
            front = preview_internal::miniFolderFrontPath(rect);
            // Content sits below the folder's tab. For example, a tile 40 high starts its content
            // 7.2 down and ends 1 above the bottom.
            content = rect.adjusted(2, 0.18 * rect.height(), -2, -1);
            break;
        case TileShape::rounded:
            path.addRoundedRect(rect, kTileRadius, kTileRadius);
            break;
    }

    const QPen outline(colors.border, outlineWidth);
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawPath(path);
    if (!front.isEmpty()) {
        // The front panel is drawn over the back in a colour derived from the fill.
        painter.setBrush(board_preview_colors::folderFront(fill));
        painter.drawPath(front);
    }
    // In shapes-only mode tiles show only their outline and fill, with no word or picture.
    if (shapesOnly_) return;

    painter.save();
    // Word and picture are clipped to the shape itself as well as to the frame.
    painter.setClipPath(path, Qt::IntersectClip);
    paintContent(painter, tile, content, colors.text);
    painter.restore();
}

void BoardPreview::paintContent(QPainter& painter, const TileEntity& tile, const QRectF& box, const QColor& ink) const {
    if (box.width() <= 0 || box.height() <= 0) return;
    const TileDisplayMode mode = tile.displayMode.value_or(board_->tileDisplayMode);
    const bool showWord = mode != TileDisplayMode::pictureOnly;
    const PictureSlot* slot = mode == TileDisplayMode::wordOnly ? nullptr : slotFor(tile);
    // A picture that is on its way keeps its place; one that cannot be had gives the tile to the word.
    const bool showPicture = slot && slot->state != PictureState::missing;
    const std::optional<UserSettings>& settings = services_.settings.current();
    // The global pictogram scale multiplies the tile's own image scale, or the board default when
    // the tile sets none.
    const double pictureScale =
        (settings ? settings->pictogramScale : 1.0) * tile.imageScale.value_or(board_->defaultImageScale);
    const double textScale = tile.textScale.value_or(board_->defaultTextScale);
    const Qt::LayoutDirection wordDirection = scriptDirectionOf(tile.wordHebrew, services_.neutralText);

    const auto drawPicture = [&](const QRectF& viewport, QPointF anchor) {
        if (!slot || slot->image.isNull() || viewport.isEmpty()) return;
        painter.save();
        painter.setClipRect(viewport, Qt::IntersectClip);
        // With a word above, the anchor is the top centre, so scaling grows the picture down and
        // sideways while the viewport clip trims it.
        const QRectF scaled = scaledAbout(viewport, anchor, pictureScale);
        painter.drawImage(containRect(slot->image.size(), scaled), slot->image);
        painter.restore();
    };

    if (showPicture && showWord) {
        const qreal h = box.height();
        // The label takes the top 30 percent. For example, a height of 40 gives a gap of 1, a
        // label of 12 and a picture area of 27 starting 13 down.
        const qreal gap = std::min(1.0, 0.08 * h);
        const qreal labelHeight = std::min(0.3 * h, h - gap);
        const QRectF label(box.left(), box.top(), box.width(), labelHeight);
        // The text scale shrinks the word box within the label, from 30 to 100 percent, keeping it
        // top-aligned and centred across.
        const qreal share = std::clamp(textScale, 0.3, 1.0);
        const QRectF wordBox(label.center().x() - label.width() * share / 2, label.top(), label.width() * share,
                             label.height() * share);
        paintWord(painter, tile.wordHebrew, wordDirection, wordBox, ink);
        const QRectF area(box.left(), box.top() + labelHeight + gap, box.width(), h - labelHeight - gap);
        const QRectF viewport = area.adjusted(1, 1, -1, -1);
        drawPicture(viewport, QPointF(viewport.center().x(), viewport.top()));
    } else if (showPicture) {
        const QRectF viewport = box.adjusted(1, 1, -1, -1);
        drawPicture(viewport, viewport.center());
    } else {
        // A word alone fills 70 percent of the box at text scale 1, clamped between 30 and 100
        // percent.
        const qreal share = std::clamp(0.7 * textScale, 0.3, 1.0);
        const QRectF wordBox(box.center().x() - box.width() * share / 2, box.center().y() - box.height() * share / 2,
                             box.width() * share, box.height() * share);
        paintWord(painter, tile.wordHebrew, wordDirection, wordBox, ink);
    }
}

}  // namespace tovaka
