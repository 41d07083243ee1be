/*
 * Builds printable pages of a board and delivers them as a PDF or to the printer. prepare first
 * lets the layout and font loading refuse the board, then loads each drawn tile's picture once. It
 * lays the board out with the pictures' sizes and pairs every laid-out tile with its look in a
 * BoardPdfPainter. generateBoardPdf passes that painter to writePdf, which paints every page into
 * an in-memory A4 landscape PDF. printBoard hands the painter to the Printer, which fits each page
 * to the chosen sheet. After most awaits an AliveFlag token is checked, so a service closed
 * mid-task throws GoneException rather than using its members.
 */
#include "data/services/board_pdf_service.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtDebug>
#include <exception>

#include "core/theme/tile_color_resolver.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "core/utils/tile_label.h"
#include "data/repositories/catalog_image_resolver.h"
#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/services/animated_pictogram_set.h"
#include "data/services/board_pdf_exception.h"
#include "data/services/board_pdf_fonts.h"
#include "data/services/board_pdf_layout.h"
#include "data/services/board_pdf_painter.h"
#include "data/services/media_storage_service.h"
#include "platform/asset_bundle.h"

namespace tovaka {

namespace {

// Enough for a picture across a whole printed page; camera photos are far larger and would only bloat the PDF.
constexpr int kMaxPictureSide = 1600;

// Missing, empty or undecodable bytes give a null image, which callers read as no picture. A 4000
// × 3000 photo is scaled to 1600 × 1200.
QImage decodePicture(const std::optional<QByteArray>& bytes) {
    if (!bytes || bytes->isEmpty()) return {};
    QImage picture = QImage::fromData(*bytes);
    if (picture.isNull()) return {};
    if (std::max(picture.width(), picture.height()) > kMaxPictureSide) {
        picture = picture.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

// A file that cannot be opened gives nullopt, and decodePicture turns that into no picture.
std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Drops alpha, since the painter's looks are expected to be opaque.
QColor opaque(const QColor& color) { return QColor(color.red(), color.green(), color.blue()); }

}  // namespace

BoardPdfService::BoardPdfService(const AssetBundle& assets, TovakaIdMap& idMap, MediaStorageService& media,
                                 const CategoryColors& categoryColors, const NeutralTextLanguage& neutral,
                                 Printer& printer)
    : assets_(assets),
      idMap_(idMap),
      media_(media),
      categoryColors_(categoryColors),
      neutral_(neutral),
      printer_(printer) {}

BoardPdfService::~BoardPdfService() = default;

const BoardPdfFonts& BoardPdfService::fonts() {
    // Kept once loaded; a failed load is tried again next time.
    if (!fonts_) fonts_ = BoardPdfFonts::load(assets_);
    // The reference stays valid while the service owns the fonts, so a painter that holds it must
    // not outlive the service.
    return *fonts_;
}

QCoro::Task<QByteArray> BoardPdfService::generateBoardPdf(BoardEntity board, QList<TileEntity> tiles,
                                                          std::shared_ptr<const CatalogImageResolver> resolver,
                                                          double pictureScale) {
    // Copied before board is moved into prepare.
    const QString title = board.name;
    auto prepared = prepare(std::move(board), std::move(tiles), std::move(resolver), pictureScale);
    // writePdf is static and uses no member of the service, so no alive check follows this await.
    const std::shared_ptr<BoardPdfPainter> painter = co_await prepared;
    co_return writePdf(*painter, title);
}

QCoro::Task<PrintResult> BoardPdfService::printBoard(BoardEntity board, QList<TileEntity> tiles,
                                                     std::shared_ptr<const CatalogImageResolver> resolver,
                                                     double pictureScale) {
    const QString jobName = board.name;
    const AliveFlag::Token alive = alive_.token();
    auto prepared = prepare(std::move(board), std::move(tiles), std::move(resolver), pictureScale);
    const std::shared_ptr<BoardPdfPainter> painter = co_await prepared;
    // After this check, printer_ is still used.
    if (!*alive) throw GoneException("the printing service was closed");
    // The dialog may propose any sheet; the A4 landscape pages are fitted onto it.
    Printer::PaintPage paintPage = [painter](QPainter& device, int index, QRectF pageRect) {
        painter->paintPageInto(device, index, pageRect);
    };
    auto printing = printer_.printPages(jobName, painter->pageCount(), std::move(paintPage));
    co_return co_await printing;
}

QCoro::Task<std::shared_ptr<BoardPdfPainter>> BoardPdfService::prepare(
    BoardEntity board, QList<TileEntity> tiles, std::shared_ptr<const CatalogImageResolver> resolver,
    double pictureScale) {
    // Refusals first: an empty grid or a missing font must not cost any picture loading.
    layoutBoardPdf(board, {}, {}, pictureScale, neutral_);
    // Also loaded before any picture, so a missing font refuses the board early. The same fonts
    // are handed to the painter at the end.
    const BoardPdfFonts& labelFonts = fonts();

    // Pictures are loaded only for the tiles that will be drawn.
    const QList<TileEntity> drawn = boardPdfDrawnTiles(board, tiles);
    const AliveFlag::Token alive = alive_.token();
    auto loading = preparePictures(drawn, std::move(resolver));
    const QHash<QString, QImage> pictures = co_await loading;
    if (!*alive) throw GoneException("the printing service was closed");
    // The layout only needs each picture's size, not its pixels.
    QHash<QString, QSizeF> pictureSizes;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) pictureSizes.insert(it.key(), it.value().size());

    // The looks are built in the order of layout.tiles, because the painter indexes looks in
    // parallel with those tiles.
    BoardPdfLayout layout = layoutBoardPdf(board, drawn, pictureSizes, pictureScale, neutral_);
    const TileColorResolver colors(categoryColors_);
    QList<BoardPdfTileLook> looks;
    looks.reserve(layout.tiles.size());
    for (const TileEntity& tile : layout.tiles) {
        const ResolvedTileColors resolved = colors.resolve(tile);
        // A tile without its own shape takes the board's default. A tile with no loaded picture
        // gets a null image, which the painter skips.
        looks.append(BoardPdfTileLook{
            .colors = {opaque(resolved.background), opaque(resolved.text), opaque(resolved.border)},
            .shape = tile.tileShape.value_or(board.defaultTileShape),
            .label = formatTileLabel(tile.wordHebrew),
            .labelDirection = scriptDirectionOf(tile.wordHebrew, neutral_),
            .picture = pictures.value(tile.id),
        });
    }
    co_return std::make_shared<BoardPdfPainter>(std::move(layout), std::move(looks), labelFonts);
}

QCoro::Task<QHash<QString, QImage>> BoardPdfService::preparePictures(
    QList<TileEntity> tiles, std::shared_ptr<const CatalogImageResolver> resolver) {
    const AliveFlag::Token alive = alive_.token();
    QHash<QString, QImage> pictures;
    for (const TileEntity& tile : tiles) {
        // Tiles that share an id are loaded once. Loads run one after another, not in parallel.
        if (pictures.contains(tile.id)) continue;
        auto loading = loadPicture(tile, resolver);
        QImage picture = co_await loading;
        if (!*alive) throw GoneException("the printing service was closed");
        // Failed loads are not inserted, so absent keys mean no picture.
        if (!picture.isNull()) pictures.insert(tile.id, std::move(picture));
    }
    co_return pictures;
}

QCoro::Task<QImage> BoardPdfService::loadPicture(TileEntity tile,
                                                 std::shared_ptr<const CatalogImageResolver> resolver) {
    // Only the arasaac source can be resolved without a path, from the tile's ids; any other
    // source needs imagePath.
    if (tile.imagePath.isEmpty() && tile.imageSource != ImageSource::arasaac) co_return QImage();
    const AliveFlag::Token alive = alive_.token();
    try {
        switch (tile.imageSource) {
            // The id map is loaded first so the canonical id can be found. The poster frame is
            // then read from the asset bundle.
            case ImageSource::animation: {
                auto loadingMap = idMap_.ensureLoaded();
                co_await loadingMap;
                if (!*alive) co_return QImage();
                const std::optional<int> id = canonicalTovakaId(idMap_, tile.arasaacId, tile.tovakaId, QString());
                if (!id) co_return QImage();
                co_return decodePicture(assets_.readBytes(animationPosterPath(*id)));
            }
            case ImageSource::arasaac: {
                // A null resolver leaves catalogue pictures out.
                if (!resolver) co_return QImage();
                const CatalogImageKey key{
                    .arasaacId = tile.arasaacId,
                    .conceptId = tile.conceptId,
                    .tovakaId = tile.tovakaId,
                    .imagePath = tile.imagePath.isEmpty() ? std::nullopt : std::optional<QString>(tile.imagePath),
                    .imagePinned = tile.imagePinned,
                };
                auto resolving = resolver->resolveKey(key);
                const std::optional<ResolvedCatalogImage> image = co_await resolving;
                if (!image) co_return QImage();
                auto reading = resolver->loadResolvedBytes(*image);
                const std::optional<QByteArray> bytes = co_await reading;
                co_return decodePicture(bytes);
            }
            default: {
                // A path carrying a web id is downloaded into local media first; a failed download
                // means no picture.
                if (const std::optional<QString> webId = pixabayIdFromPath(tile.imagePath)) {
                    auto downloading = media_.ensurePixabayImage(*webId);
                    const bool downloaded = co_await downloading;
                    if (!*alive || !downloaded) co_return QImage();
                }
                const QString path = media_.resolveMediaPath(tile.imagePath);
                // Web and remote references come back unchanged and are no file of ours.
                if (path.isEmpty() || !QFileInfo(path).isAbsolute()) co_return QImage();
                co_return decodePicture(readFile(path));
            }
        }
    } catch (const std::exception& error) {
        // A failure from any source is logged, and the tile is left without a picture instead of
        // failing the document.
        qCWarning(lcPrint).noquote() << "[PDF] no picture for tile" << tile.id << ":" << error.what();
    }
    co_return QImage();
}

// The writer, painter and buffer live in an inner block, so they are destroyed before the bytes
// are returned.
QByteArray BoardPdfService::writePdf(const BoardPdfPainter& painter, const QString& title) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        // One device unit per point, so the layout's numbers are the page's.
        writer.setResolution(72);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter device;
        if (!device.begin(&writer)) {
            throw BoardPdfException(BoardPdfException::Reason::writeFailed,
                                    QStringLiteral("PDF export: the PDF writer could not be started"));
        }
        for (int page = 0; page < painter.pageCount(); ++page) {
            // begin already opened the first page, so newPage is called only between pages. On
            // refusal the painter is ended before throwing.
            if (page > 0 && !writer.newPage()) {
                device.end();
                throw BoardPdfException(BoardPdfException::Reason::writeFailed,
                                        QStringLiteral("PDF export: the PDF writer refused a new page"));
            }
            // paintPage draws in page points from the origin, which at 72 dpi matches the writer's
            // device units.
            painter.paintPage(device, page);
        }
        if (!device.end()) {
            throw BoardPdfException(BoardPdfException::Reason::writeFailed,
                                    QStringLiteral("PDF export: the PDF document could not be finished"));
        }
    }
    return bytes;
}

}  // namespace tovaka
