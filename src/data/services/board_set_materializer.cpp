/*
 * Writes a generated set of boards into storage as boards with their tiles. materialize sorts the
 * specs by index and gives each a new id. It then resolves the set's links into target board ids,
 * dropping those to failed, unknown or same boards. For each spec it computes the cell layout,
 * trims words and links to the free cells, saves the board, and builds the board's tiles. The
 * order is photo, core words, back, words, then links, each with a catalogue picture looked up.
 * The tiles are then laid out by the organizer and written in one call. Index 0 is the main board,
 * the only one with a photo, core words or template flag; every other board gets a back tile.
 */
#include "data/services/board_set_materializer.h"

#include <QHash>
#include <QLoggingCategory>
#include <algorithm>
#include <map>

#include "core/theme/ai_generation_colors.h"
#include "core/util/log_categories.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/repositories/word_overrides.h"
#include "data/services/animated_tile_matcher.h"
#include "domain/repositories/aac_image_provider.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "domain/services/board_organizer_service.h"
#include "domain/services/grid_placement.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"

namespace tovaka {

namespace {

// Also the length of every core word table, so the count never runs past a table.
constexpr int kMaxCoreWords = 6;

// The switch only returns for en and ar; he and any other value fall through to the Hebrew word
// after it.
QString backWordFor(AppLanguage language) {
    switch (language) {
        case AppLanguage::en:
            return QStringLiteral("back");
        case AppLanguage::ar:
            return QStringLiteral("رجوع");
        case AppLanguage::he:
            break;
    }
    return QStringLiteral("חזרה");
}

// Falls back to the Hebrew word the same way backWordFor does.
QString pictureWordFor(AppLanguage language) {
    switch (language) {
        case AppLanguage::en:
            return QStringLiteral("picture");
        case AppLanguage::ar:
            return QStringLiteral("صورة");
        case AppLanguage::he:
            break;
    }
    return QStringLiteral("תמונה");
}

// Layout numbers of one board of the set.
struct BoardLayout {
    // Both zero on every board but the main one.
    int coreColumns = 0;
    bool photoTile = false;
    int coreWords = 0;
    // The cells left for word and link tiles once the photo, back and core tiles have theirs: the word area
    // (outside the core columns), in reading order. Every word and link tile starts on a cell of its own here,
    // so even a board the organizer cannot lay out never has two tiles in one cell.
    std::vector<GridCell> freeCells;
};

// The main board reserves a 2 × 2 photo block at the top left and one cell in column 0 for each
// core word below it. Any other board reserves (0, 0) for its back tile. Consider a main board, 6
// × 4, with 1 core column and a photo. The photo takes columns 0–1 of rows 0–1, and clamp(4 − 2)
// gives 2 core words in rows 2–3. The free cells in columns 1–5 then come to 20 − 2 = 18.
BoardLayout layoutFor(bool isMain, const MaterializeRequest& request) {
    BoardLayout layout;
    layout.coreColumns = isMain ? std::max(0, request.coreColumns) : 0;
    layout.photoTile = isMain && request.photoPath && !request.photoPath->isEmpty() &&
                       BoardSetMaterializer::photoTileFits(request.gridColumns, request.gridRows);
    layout.coreWords =
        isMain ? BoardSetMaterializer::corePackCountFor(layout.coreColumns, request.gridRows, layout.photoTile) : 0;
    Occupancy taken = GridPlacement::emptyOccupancy(request.gridColumns, request.gridRows);
    if (layout.photoTile) GridPlacement::markCells(taken, {.column = 0, .row = 0, .columnSpan = 2, .rowSpan = 2});
    if (!isMain) GridPlacement::markCells(taken, {.column = 0, .row = 0});
    for (int j = 0; j < layout.coreWords; ++j)
        GridPlacement::markCells(taken, {.column = 0, .row = j + (layout.photoTile ? 2 : 0)});
    // A limit of the whole grid lets every free cell through; negative grid sizes count as zero.
    const int cells = std::max(0, request.gridColumns) * std::max(0, request.gridRows);
    for (const GridCell& cell :
         GridPlacement::freeCellsInReadingOrder(taken, request.gridColumns, request.gridRows, cells))
        if (cell.column >= layout.coreColumns) layout.freeCells.push_back(cell);
    return layout;
}

// How many of a board's links get a tile. Each link takes the cell of a word (the backend fills a board with
// words), but links never crowd out more than half of the free cells while there are words for them: a plan
// that asks for more links than that would leave a board without the words it was made for.
std::size_t linksThatFit(std::size_t links, std::size_t words, std::size_t room) {
    // With room 10, words 8 and links 5: spare is 2, half the room is 5, so 5 links fit. With room
    // 10, words 3 and links 9: spare is 7, so 7 fit. The result never exceeds room.
    const std::size_t spare = room > words ? room - words : 0;
    return std::min(links, std::max(spare, room / 2));
}

}  // namespace

BoardSetMaterializer::BoardSetMaterializer(BoardRepository& boards, TileRepository& tiles, AacImageProvider& catalog,
                                           WordOverrides& overrides, TovakaIdMap& idMap, UuidGenerator& uuids,
                                           const Clock& clock)
    : boards_(boards),
      tiles_(tiles),
      catalog_(catalog),
      overrides_(overrides),
      idMap_(idMap),
      uuids_(uuids),
      clock_(clock) {}

// Each table has six words; their order is the order of the core rows from the top.
std::vector<std::pair<QString, WordCategory>> BoardSetMaterializer::coreWordsFor(AppLanguage language) {
    switch (language) {
        case AppLanguage::en:
            return {{QStringLiteral("yes"), WordCategory::functionWord},
                    {QStringLiteral("no"), WordCategory::functionWord},
                    {QStringLiteral("more"), WordCategory::functionWord},
                    {QStringLiteral("want"), WordCategory::verb},
                    {QStringLiteral("I"), WordCategory::person},
                    {QStringLiteral("help"), WordCategory::functionWord}};
        case AppLanguage::ar:
            return {{QStringLiteral("نعم"), WordCategory::functionWord},
                    {QStringLiteral("لا"), WordCategory::functionWord},
                    {QStringLiteral("المزيد"), WordCategory::functionWord},
                    {QStringLiteral("أريد"), WordCategory::verb},
                    {QStringLiteral("أنا"), WordCategory::person},
                    {QStringLiteral("مساعدة"), WordCategory::functionWord}};
        case AppLanguage::he:
            break;
    }
    return {{QStringLiteral("כן"), WordCategory::functionWord},  {QStringLiteral("לא"), WordCategory::functionWord},
            {QStringLiteral("עוד"), WordCategory::functionWord}, {QStringLiteral("רוצה"), WordCategory::verb},
            {QStringLiteral("אני"), WordCategory::person},       {QStringLiteral("עזרה"), WordCategory::functionWord}};
}

// The core words fill column 0 below the photo, up to six. For 8 rows with a photo the count is 6,
// for 3 rows it is 1, and for 1 row it is 0.
int BoardSetMaterializer::corePackCountFor(int coreColumns, int gridRows, bool withPhoto) {
    if (coreColumns <= 0) return 0;
    const int rowsLeft = gridRows - (withPhoto ? 2 : 0);
    return std::clamp(rowsLeft, 0, kMaxCoreWords);
}

// The first corePackCountFor entries of the language's table, in row order.
QStringList BoardSetMaterializer::mainBoardCoreWords(int coreColumns, int gridRows, bool withPhoto,
                                                     AppLanguage language) {
    const auto table = coreWordsFor(language);
    const int count = corePackCountFor(coreColumns, gridRows, withPhoto);
    QStringList words;
    for (int i = 0; i < count && i < int(table.size()); ++i) words << table[std::size_t(i)].first;
    return words;
}

int BoardSetMaterializer::mainBoardReservedCells(int coreColumns, int gridRows, bool withPhoto) {
    // The four extra cells are the 2 × 2 photo block.
    return corePackCountFor(coreColumns, gridRows, withPhoto) + (withPhoto ? 4 : 0);
}

// A word with no catalogue picture keeps an empty path under the custom source. With withNikud the
// override for the lookup word and category is also stored.
QCoro::Task<TileEntity> BoardSetMaterializer::pictureTile(TileEntity tile, QString lookupWord, QString category,
                                                          QString language, bool withNikud) {
    const AliveFlag::Token alive = alive_.token();
    QCoro::Task<QString> lookup = catalog_.getImagePath(lookupWord, category, language);
    const QString path = co_await lookup;
    if (!*alive) throw GoneException("the board writer was closed");
    tile.imagePath = path;
    tile.imageSource = path.isEmpty() ? ImageSource::custom : ImageSource::arasaac;
    if (withNikud) {
        QCoro::Task<std::optional<QString>> pointing = overrides_.nikudFor(lookupWord, category);
        tile.nikudText = co_await pointing;
    }
    co_return tile;
}

QCoro::Task<QStringList> BoardSetMaterializer::materialize(MaterializeRequest request) {
    const AliveFlag::Token alive = alive_.token();
    // Loaded only when clips will be matched, since a matched clip's arasaac id is read from the
    // map.
    if (request.clipMatcher) {
        QCoro::Task<void> loading = idMap_.ensureLoaded();
        co_await loading;
        if (!*alive) throw GoneException("the board writer was closed");
    }
    // A copy sorted stably, so specs sharing an index keep their given order.
    std::vector<GeneratedBoardSpec> specs = request.set.specs;
    std::stable_sort(specs.begin(), specs.end(),
                     [](const GeneratedBoardSpec& a, const GeneratedBoardSpec& b) { return a.index < b.index; });
    QStringList created;
    if (specs.empty()) co_return created;

    const Timestamp now = clock_.now();
    const QString language = storedName(request.language);
    std::map<int, QString> boardIds;
    // Every board has its id before any is written, so links can point to boards written later.
    for (const GeneratedBoardSpec& spec : specs) boardIds.emplace(spec.index, uuids_.newUuid());
    const QSet<int> failed(request.set.failedBoardIndices.begin(), request.set.failedBoardIndices.end());

    std::map<int, std::vector<ResolvedLink>> links;
    // A link needs a non-blank word and a source board that exists and did not fail. Its target is
    // either a board of this set that did not fail or an outside board listed in linkableBoardIds.
    // A link that ends with no target, or with its own board as target, is dropped.
    for (const GeneratedBoardLink& link : request.set.links) {
        const QString word = link.word.trimmed();
        if (word.isEmpty()) continue;
        if (failed.contains(link.fromIndex) || !boardIds.contains(link.fromIndex)) continue;
        QString target;
        if (link.toIndex) {
            if (failed.contains(*link.toIndex) || !boardIds.contains(*link.toIndex)) continue;
            target = boardIds.at(*link.toIndex);
        } else if (link.toBoardId && request.linkableBoardIds.contains(*link.toBoardId)) {
            target = *link.toBoardId;
        }
        if (target.isEmpty() || target == boardIds.at(link.fromIndex)) continue;
        links[link.fromIndex].push_back({word, target, link.returnAfterSelect});
    }

    const std::vector<std::pair<QString, WordCategory>> coreTable = coreWordsFor(request.language);
    for (const GeneratedBoardSpec& spec : specs) {
        // Cancellation is checked between boards. Boards already saved stay saved and are still
        // returned.
        if (request.isCancelled && request.isCancelled()) break;
        const bool isMain = spec.index == 0;
        const BoardLayout layout = layoutFor(isMain, request);
        const QString boardId = boardIds.at(spec.index);

        // The words (without the core words the board already has) and the links that get a cell, in order.
        QSet<QString> coreWordsHere;
        // The core words placed on this board, so the same word is not placed again among the word
        // tiles.
        for (int j = 0; j < layout.coreWords && j < int(coreTable.size()); ++j)
            coreWordsHere.insert(coreTable[std::size_t(j)].first);
        std::vector<GeneratedWord> words;
        for (const GeneratedWord& word : spec.words)
            if (!coreWordsHere.contains(word.wordHebrew)) words.push_back(word);
        // Boards without links get an empty list.
        std::vector<ResolvedLink> boardLinks = links[spec.index];
        const std::size_t room = layout.freeCells.size();
        const std::size_t linkCount = linksThatFit(boardLinks.size(), words.size(), room);
        for (std::size_t k = linkCount; k < boardLinks.size(); ++k)
            qCInfo(lcBoard).noquote() << "[BoardSetMaterializer] No free cell for the link" << boardLinks[k].word
                                      << "on board" << spec.index << "- left out";
        boardLinks.resize(linkCount);
        // linkCount never exceeds room, so the subtraction cannot wrap. With room 18, 20 words and
        // 3 links, the words are cut to 15.
        if (words.size() > room - linkCount) words.resize(room - linkCount);

        BoardEntity board;
        board.id = boardId;
        board.name = spec.name;
        board.createdAt = now;
        board.updatedAt = now;
        // A main board name that is blank after trimming keeps the spec's name.
        if (isMain && !request.mainBoardName.trimmed().isEmpty()) board.name = request.mainBoardName.trimmed();
        board.gridColumns = request.gridColumns;
        board.gridRows = request.gridRows;
        board.backgroundColor = request.backgroundColor;
        board.keepBackgroundOnNavigation = false;
        board.showReadingLine = request.showReadingLine;
        board.readingLinePosition = request.readingLinePosition;
        board.readingLineDisplayMode = request.readingLineDisplayMode;
        board.defaultTileShape = TileShape::rounded;
        board.tileDisplayMode = TileDisplayMode::pictureAndWord;
        board.corePackColumns = layout.coreColumns;
        board.dynamicRowEnabled = false;
        board.creationMethod = QString::fromUtf8("ai");
        board.isTemplate = isMain && request.isTemplate;
        board.syncMode = BoardSyncMode::synced;
        // The hook may change any field before the board is saved.
        if (request.prepareBoard) board = request.prepareBoard(std::move(board));
        // The board is saved before its tiles, and onBoardSaved runs only after that save.
        QCoro::Task<void> saving = boards_.createBoard(board);
        co_await saving;
        if (!*alive) throw GoneException("the board writer was closed");
        created << boardId;
        if (request.onBoardSaved) request.onBoardSaved(boardId);

        std::vector<TileEntity> tiles;
        // sortOrder is the number of tiles built so far, so tiles keep the order in which they are
        // built.
        const auto newTile = [&](const QString& word, WordCategory category) {
            TileEntity tile;
            tile.id = uuids_.newUuid();
            tile.boardId = boardId;
            tile.wordHebrew = word;
            tile.wordCategory = category;
            tile.source = QString::fromUtf8("ai");
            tile.soundSource = SoundSource::tts;
            tile.sortOrder = int(tiles.size());
            tile.createdAt = now;
            tile.updatedAt = now;
            return tile;
        };

        // The photo is picture only, plays the reading line when pressed, and uses one stored
        // colour for its background, text and border.
        if (layout.photoTile) {
            const QString imageWord = spec.imageWord.value_or(QString()).trimmed();
            TileEntity tile = newTile(imageWord.isEmpty() ? pictureWordFor(request.language) : imageWord,
                                      spec.imageCategory.value_or(WordCategory::noun));
            tile.imageSource = ImageSource::custom;
            tile.imagePath = *request.photoPath;
            tile.tileAction = TileAction::playReadingLine;
            tile.backgroundColor = tile.textColor = tile.borderColor = QString(ai_generation_colors::photoTileStored);
            tile.displayMode = TileDisplayMode::pictureOnly;
            tile.isAnchored = true;
            tile.gridColumnSpan = tile.gridRowSpan = 2;
            tiles.push_back(std::move(tile));
        }

        // Core tiles go down the rows under the photo, in the table's order.
        for (int j = 0; j < layout.coreWords && j < int(coreTable.size()); ++j) {
            const auto& [word, category] = coreTable[std::size_t(j)];
            TileEntity tile = newTile(word, category);
            tile.isAnchored = true;
            tile.isCorePack = true;
            tile.gridRow = j + (layout.photoTile ? 2 : 0);
            QCoro::Task<TileEntity> picturing =
                pictureTile(std::move(tile), word, storedName(category), language, true);
            tiles.push_back(co_await picturing);
            if (!*alive) throw GoneException("the board writer was closed");
        }

        if (!isMain) {
            TileEntity tile = newTile(backWordFor(request.language), WordCategory::functionWord);
            tile.tileAction = TileAction::goBack;
            tile.isAnchored = true;
            // The back picture is the same in every language; vowel points only belong on the Hebrew word.
            QCoro::Task<TileEntity> picturing =
                pictureTile(std::move(tile), QString::fromUtf8("חזרה"), QString::fromUtf8("functionWord"),
                            QString::fromUtf8("he"), false);
            TileEntity back = co_await picturing;
            if (!*alive) throw GoneException("the board writer was closed");
            if (request.language == AppLanguage::he) {
                QCoro::Task<std::optional<QString>> pointing =
                    overrides_.nikudFor(back.wordHebrew, QString::fromUtf8("functionWord"));
                back.nikudText = co_await pointing;
                if (!*alive) throw GoneException("the board writer was closed");
            }
            tiles.push_back(std::move(back));
        }

        // Words take the first free cells and links the ones after them. Words plus links never
        // exceed room, so placed stays within freeCells.
        std::size_t placed = 0;
        for (const GeneratedWord& word : words) {
            TileEntity tile = newTile(word.wordHebrew, word.category);
            tile.gridColumn = layout.freeCells[placed].column;
            tile.gridRow = layout.freeCells[placed].row;
            QCoro::Task<TileEntity> picturing =
                pictureTile(std::move(tile), word.wordHebrew, storedName(word.category), language, true);
            TileEntity pictured = co_await picturing;
            if (!*alive) throw GoneException("the board writer was closed");
            // A matching clip replaces the still picture with the animation asset, and the arasaac
            // id is taken from the map for the clip's id.
            if (request.clipMatcher) {
                if (const std::optional<AnimatedPictogram> clip =
                        request.clipMatcher->clipFor(pictured.imagePath, pictured.wordHebrew)) {
                    pictured.imageSource = ImageSource::animation;
                    pictured.imagePath = animationAssetPath(clip->id);
                    pictured.tovakaId = clip->id;
                    pictured.arasaacId = idMap_.arasaacForTovaka(clip->id);
                }
            }
            tiles.push_back(std::move(pictured));
            ++placed;
        }

        for (const ResolvedLink& link : boardLinks) {
            TileEntity tile = newTile(link.word, WordCategory::noun);
            tile.gridColumn = layout.freeCells[placed].column;
            tile.gridRow = layout.freeCells[placed].row;
            ++placed;
            tile.tileAction = link.returnAfterSelect ? TileAction::navigateAndReturn : TileAction::navigate;
            tile.navigationBoardId = link.targetBoardId;
            tile.tileShape = TileShape::folder;
            QCoro::Task<TileEntity> picturing =
                pictureTile(std::move(tile), link.word, QString::fromUtf8("noun"), language, true);
            tiles.push_back(co_await picturing);
            if (!*alive) throw GoneException("the board writer was closed");
        }

        // Laid out before anything is written, so the board's tiles go in as one transaction in their final cells.
        // When the organizer finds no layout the tiles keep their starting cells, which never overlap.
        std::vector<TileEntity> laidOut = std::move(tiles);
        if (!laidOut.empty()) {
            OrganizeResult organized = BoardOrganizerService::organize(board, laidOut);
            // On failure the tiles keep their starting cells.
            if (organized.status != OrganizeStatus::failed) laidOut = std::move(organized.tiles);
        }
        TileWrites writes;
        writes.created = std::move(laidOut);
        // One write per board carries all of its tiles.
        QCoro::Task<void> writing = tiles_.applyTileWrites(std::move(writes), std::nullopt);
        co_await writing;
        if (!*alive) throw GoneException("the board writer was closed");
    }
    co_return created;
}

}  // namespace tovaka
