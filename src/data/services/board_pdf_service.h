#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <memory>

#include "core/util/alive_flag.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"
#include "platform/printer.h"

namespace tovaka {

class AssetBundle;
class BoardPdfFonts;
class BoardPdfPainter;
class CatalogImageResolver;
class CategoryColors;
class MediaStorageService;
class NeutralTextLanguage;
class TovakaIdMap;

// A board as a paper communication board: its tiles with pictures, words, colours and shapes on A4 landscape
// pages, one page per group of visible columns, first column on the right for Hebrew and Arabic boards.
class BoardPdfService {
public:
    // The collaborators must outlive the service.
    BoardPdfService(const AssetBundle& assets, TovakaIdMap& idMap, MediaStorageService& media,
                    const CategoryColors& categoryColors, const NeutralTextLanguage& neutral, Printer& printer);
    ~BoardPdfService();

    // The whole PDF document. `resolver` may be null (catalogue pictures are then left out); `pictureScale` is
    // the user's pictogram scale. Throws BoardPdfException for an empty grid or a missing font; a picture that
    // cannot be had only leaves its tile without one.
    QCoro::Task<QByteArray> generateBoardPdf(BoardEntity board, QList<TileEntity> tiles,
                                             std::shared_ptr<const CatalogImageResolver> resolver, double pictureScale);

    // The same pages through the print dialog, the job named after the board. Everything is prepared before the
    // dialog opens, so its errors (as above) reach the caller without a dialog. Then what the dialog came to:
    // cancelled, printed, saved to a file or failed.
    QCoro::Task<PrintResult> printBoard(BoardEntity board, QList<TileEntity> tiles,
                                        std::shared_ptr<const CatalogImageResolver> resolver, double pictureScale);

    // The pictures of the tiles by tile id, each read once; tiles whose picture cannot be had are absent.
    QCoro::Task<QHash<QString, QImage>> preparePictures(QList<TileEntity> tiles,
                                                        std::shared_ptr<const CatalogImageResolver> resolver);

    // Paints every page of `painter` onto a new PDF document. Throws BoardPdfException when the writer fails.
    static QByteArray writePdf(const BoardPdfPainter& painter, const QString& title);

private:
    QCoro::Task<std::shared_ptr<BoardPdfPainter>> prepare(BoardEntity board, QList<TileEntity> tiles,
                                                          std::shared_ptr<const CatalogImageResolver> resolver,
                                                          double pictureScale);
    QCoro::Task<QImage> loadPicture(TileEntity tile, std::shared_ptr<const CatalogImageResolver> resolver);
    const BoardPdfFonts& fonts();

    const AssetBundle& assets_;
    TovakaIdMap& idMap_;
    MediaStorageService& media_;
    const CategoryColors& categoryColors_;
    const NeutralTextLanguage& neutral_;
    Printer& printer_;
    std::unique_ptr<BoardPdfFonts> fonts_;
    AliveFlag alive_;
};

}  // namespace tovaka
