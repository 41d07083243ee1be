/*
 * Finds the distinct boards that the shown board's link tiles open and lays each one out as the
 * shown screen would. It measures each tile's picture box with one hidden WordTile and loads the
 * pictures through the shared cache, one per event-loop turn. prefetchFor resets state and queues
 * work; enqueueBoard either queues items or waits on the board's watches; start launches the run
 * coroutine, which resolves each item and loads it within the byte budget. A generation counter,
 * bumped by cancel, makes lambdas and coroutines from an older round return without touching
 * state.
 */
#include "presentation/board/linked_board_prefetch.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <cmath>
#include <utility>

#include "core/utils/text_script.h"
#include "data/providers/catalog_resolver_state.h"
#include "presentation/board/board_watch.h"
#include "presentation/board/board_watches.h"
#include "presentation/board/tile_grid_layout.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/tile_image.h"
#include "presentation/widgets/word_tile.h"

namespace tovaka {

namespace {

// As the grid places its tiles: edges rounded, so neighbours keep even gaps.
QSize snappedSize(const QRectF& rect) {
    // Rounding each edge rather than the width matches the grid. A rect spanning 10.4..20.6 gives
    // 21 − 10 = 11 pixels, where rounding its width of 10.2 would give 10.
    return {qRound(rect.right()) - qRound(rect.left()), qRound(rect.bottom()) - qRound(rect.top())};
}

bool opensBoard(const TileEntity& tile) {
    // Only navigate and navigateAndReturn tiles count, and only when they have a non-empty target
    // id.
    return (tile.tileAction == TileAction::navigate || tile.tileAction == TileAction::navigateAndReturn) &&
           tile.navigationBoardId && !tile.navigationBoardId->isEmpty();
}

// The next turn of the event loop, after the input and paint events waiting now.
QCoro::Task<void> nextTurn() {
    // A zero-interval single-shot timer fires only once the event loop turns again, so each await
    // yields to events already queued.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await qCoro(timer).waitForTimeout();
}

}  // namespace

LinkedBoardPrefetch::LinkedBoardPrefetch(TilePictureServices pictures, QObject* parent)
    : LinkedBoardPrefetch(std::move(pictures), Limits{}, parent) {}

LinkedBoardPrefetch::LinkedBoardPrefetch(TilePictureServices pictures, Limits limits, QObject* parent)
    : QObject(parent), pictures_(std::move(pictures)), limits_(limits) {}

LinkedBoardPrefetch::~LinkedBoardPrefetch() { cancel(); }

void LinkedBoardPrefetch::cancel() {
    // Bumping the generation makes the running coroutine and every pending ready lambda of the old
    // round give up. Dropping the connections stops old watches from calling back. Decoded
    // pictures and ready_ are kept.
    ++generation_;
    running_ = false;
    queue_.clear();
    waiting_.clear();
    for (const QMetaObject::Connection& connection : std::exchange(watching_, {})) disconnect(connection);
}

void LinkedBoardPrefetch::clear() {
    cancel();
    prefetchedBytes_ = 0;
    ready_.clear();
    // Unlike cancel, this also empties the shared picture cache, not just this object's
    // bookkeeping.
    pictures_.pictures.clear();
}

void LinkedBoardPrefetch::prefetchFor(const QString& boardId, const TileList& tiles, BoardWatches& watches,
                                      Screen screen) {
    cancel();
    // The budget and the ready set belong to one shown board, so they restart before anything is
    // queued.
    prefetchedBytes_ = 0;
    ready_.clear();
    watches_ = &watches;
    screen_ = std::move(screen);
    // Without a style or an area function no layout can be computed, so nothing is queued and idle
    // is not emitted.
    if (!screen_.style || !screen_.areaFor) return;
    QStringList targets;
    for (const auto& tile : tiles) {
        // Null and dynamic-row tiles are skipped. The shown board itself and repeated targets
        // count once at most, and only the first limits_.boards targets in tile order are taken (8
        // by default).
        if (!tile || tile->isDynamicRow || !opensBoard(*tile)) continue;
        const QString& target = *tile->navigationBoardId;
        if (target == boardId || targets.contains(target)) continue;
        targets << target;
        if (targets.size() >= limits_.boards) break;
    }
    for (const QString& target : targets) enqueueBoard(target);
    start();
}

// The board's tiles as its screen would lay them out, queued; a board still loading is queued once it is read.
void LinkedBoardPrefetch::enqueueBoard(const QString& boardId) {
    BoardWatch& boardWatch = watches_->board(boardId);
    BoardTilesWatch& tilesWatch = watches_->tiles(boardId);
    // While a board or its tiles still load, both watches' changed signals run one lambda. It
    // re-enters enqueueBoard only when both have finished loading, and only in the same
    // generation.
    if (boardWatch.isLoading() || tilesWatch.isLoading()) {
        // Already waited on: a second link to the same board must not add duplicate connections.
        if (waiting_.contains(boardId)) return;
        waiting_.insert(boardId);
        const quint64 generation = generation_;
        const auto ready = [this, boardId, generation] {
            if (generation != generation_ || !waiting_.contains(boardId)) return;
            if (watches_->board(boardId).isLoading() || watches_->tiles(boardId).isLoading()) return;
            waiting_.remove(boardId);
            enqueueBoard(boardId);
            start();
        };
        watching_ << connect(&boardWatch, &BoardWatch::changed, this, ready);
        watching_ << connect(&tilesWatch, &BoardTilesWatch::changed, this, ready);
        return;
    }
    const BoardPtr& board = boardWatch.board();
    // A board that failed to load, has no entity or is deleted queues nothing.
    if (!boardWatch.isReady() || !tilesWatch.isReady() || !board || board->deletedAt) return;

    TileGridLayoutInput input;
    input.area = screen_.areaFor(*board);
    input.gridColumns = board->gridColumns;
    input.gridRows = board->gridRows;
    // A visibleColumns value below 1, or at least gridColumns, means the full width. On a 6-column
    // grid, both 0 and 6 give 6.
    input.visibleColumns = board->visibleColumns < 1 || board->visibleColumns >= board->gridColumns
                               ? board->gridColumns
                               : board->visibleColumns;
    input.corePackColumns = board->corePackColumns;
    input.showBand = screen_.showBand || board->dynamicRowEnabled;
    input.bandRows = screen_.bandRows;
    input.magnify = screen_.magnify;
    input.isPhone = screen_.isPhone;
    input.tileStyle = screen_.style->tileStyle;
    input.tileSpacingScale = screen_.tileSpacingScale;
    QStringList words;
    std::vector<std::shared_ptr<const TileEntity>> onGrid;
    // Every tile's word feeds the reading direction, but dynamic-row tiles take no grid cell.
    // onGrid and input.cells stay index-aligned, so layout.tileRects[i] belongs to onGrid[i].
    for (const auto& tile : tilesWatch.tiles()) {
        if (!tile) continue;
        words << tile->wordHebrew;
        if (tile->isDynamicRow) continue;
        onGrid.push_back(tile);
        input.cells.push_back({tile->gridColumn, tile->gridRow, tile->gridColumnSpan, tile->gridRowSpan});
    }
    if (screen_.neutral) input.direction = boardDirectionOf(words, *screen_.neutral);
    const TileGridLayout layout = TileGridLayout::compute(input);

    // As the grid's style: the board's defaults over the screen's.
    auto style = std::make_shared<WordTileStyle>(*screen_.style);
    style->displayMode = board->tileDisplayMode;
    style->textScale = board->defaultTextScale;
    style->imageScale = board->defaultImageScale;
    style->isEditing = false;
    // Measured without building picture views.
    style->pictures.reset();
    style->createPicture = {};
    // The loop is bounded by both sizes in case the layout yields fewer rects than tiles.
    for (size_t i = 0; i < onGrid.size() && i < layout.tileRects.size(); ++i)
        queue_.push_back(Item{*onGrid[i], snappedSize(layout.tileRects[i]), style});
}

void LinkedBoardPrefetch::start() {
    // Only one run coroutine goes at a time. With nothing queued, idle is emitted now unless a
    // board is still awaited.
    if (running_) return;
    if (queue_.empty()) {
        if (isIdle()) emit idle();
        return;
    }
    running_ = true;
    // The QPointer lets the coroutine notice across its awaits that this object was destroyed.
    run(QPointer<LinkedBoardPrefetch>(this), generation_);
}

std::optional<QSize> LinkedBoardPrefetch::pictureBoxFor(const Item& item) {
    if (item.tileSize.isEmpty()) return std::nullopt;
    // One hidden WordTile is built on first use and reset for each later item, so measuring
    // creates no widget per tile.
    if (!scratch_) {
        scratch_ = std::make_unique<WordTile>(item.tile, item.style);
    } else {
        scratch_->reset(item.tile, item.style);
    }
    scratch_->resize(item.tileSize);
    // A word-only tile or an empty camera tile draws no decoded picture, so it needs no request.
    if (scratch_->content() == WordTile::Content::word || WordTile::isEmptyCameraTile(item.tile)) return std::nullopt;
    // As the tile places its picture: in its viewport, the picture view filling the scaled box.
    const QRect viewport = scratch_->imageViewport().toAlignedRect();
    // The scale box is taken relative to the viewport's aligned top-left, as the picture view sits
    // inside the viewport.
    const QRect box = scratch_->imageScaleBox().translated(-QPointF(viewport.topLeft())).toRect();
    const qreal dpr = screen_.devicePixelRatio;
    // Logical pixels become device pixels: a 100 × 80 box at ratio 2 gives 200 × 160.
    const QSize device(int(std::lround(box.width() * dpr)), int(std::lround(box.height() * dpr)));
    if (device.isEmpty()) return std::nullopt;
    return device;
}

QCoro::Task<std::optional<PictureRequest>> LinkedBoardPrefetch::resolve(QPointer<LinkedBoardPrefetch> self, Item item) {
    std::optional<PictureRequest> none;
    if (!self) co_return none;
    const std::optional<QSize> box = self->pictureBoxFor(item);
    if (!box) co_return none;
    // Custom and AI pictures are files in media storage; a path that maps to no file yields no
    // request.
    if (item.tile.imageSource == ImageSource::custom || item.tile.imageSource == ImageSource::aiGenerated) {
        const std::optional<QString> file = TileImage::mediaFileFor(self->pictures_.mediaStorage, item.tile.imagePath);
        if (!file) co_return none;
        PictureRequest request{PictureOrigin::file, *file, *box};
        co_return request;
    }
    // Only catalog pictures remain. They need the resolver, which may still be loading, and then a
    // key lookup; the object may be gone after either await.
    if (item.tile.imageSource != ImageSource::arasaac) co_return none;
    try {
        auto current = self->pictures_.catalogResolver.current();
        const std::shared_ptr<const CatalogImageResolver> resolver = co_await current;
        if (!self || !resolver) co_return none;
        auto resolving = resolver->resolveKey(CatalogTileImage::keyFor(item.tile));
        const std::optional<ResolvedCatalogImage> resolved = co_await resolving;
        if (!self || !resolved) co_return none;
        const PictureOrigin origin =
            resolved->location == CatalogImageLocation::asset ? PictureOrigin::asset : PictureOrigin::file;
        PictureRequest request{origin, resolved->path, *box};
        co_return request;
    } catch (const std::exception&) {
        // A throwing resolver yields no request, so one bad item does not end the run.
        co_return none;
    }
}

QCoro::Task<void> LinkedBoardPrefetch::run(QPointer<LinkedBoardPrefetch> self, quint64 generation) {
    // The loop stops when the object dies, a newer round starts or the queue empties.
    while (self && self->generation_ == generation && !self->queue_.empty()) {
        Item item = std::move(self->queue_.front());
        self->queue_.pop_front();
        auto resolving = resolve(self, std::move(item));
        const std::optional<PictureRequest> request = co_await resolving;
        if (!self || self->generation_ != generation) co_return;
        TilePictureCache& cache = self->pictures_.pictures;
        // Only pictures that are neither cached nor known missing are loaded; one already cached
        // is just recorded as ready.
        if (request && cache.cached(*request).isNull() && !cache.knownMissing(*request)) {
            // Contain never decodes past the box: this is the most the picture can hold.
            const qsizetype most = qsizetype(request->box.width()) * request->box.height() * 4;
            if (self->prefetchedBytes_ + most > self->limits_.budgetBytes) {
                self->queue_.clear();
                break;
            }
            auto loading = cache.load(*request);
            const QImage picture = co_await loading;
            if (!self || self->generation_ != generation) co_return;
            // The budget is charged with the decoded image's real size, which may be below the
            // worst case.
            self->prefetchedBytes_ += picture.sizeInBytes();
            if (!picture.isNull()) self->ready_.insert(*request);
        } else if (request && !cache.cached(*request).isNull()) {
            self->ready_.insert(*request);
        }
        // One picture per turn of the event loop: input and painting go first.
        auto pause = nextTurn();
        co_await pause;
    }
    // A newer round owns running_, so a stale run leaves it and idle alone.
    if (!self || self->generation_ != generation) co_return;
    self->running_ = false;
    if (self->isIdle()) emit self->idle();
}

}  // namespace tovaka
