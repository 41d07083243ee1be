/*
 * Tests the prefetch that, while a board is open, decodes the pictures of the boards its tiles
 * link to, so the linked board can show them without decoding again. Player starts the app past
 * start-up with board from, whose first tile navigates to board to, and board to, whose twelve
 * tiles each have a catalog picture. It waits for the catalog resolver to know about the pictures
 * and then shows the router's view. The tests compare the prefetch's ready requests with what the
 * opened board requests. They use the picture cache's decode count to see how many decodes
 * happened.
 */
#include <QtTest>

#include "core/fonts/bundled_fonts.h"
#include "data/providers/catalog_resolver_state.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board/board_screen.h"
#include "presentation/board/board_watches.h"
#include "presentation/board/linked_board_prefetch.h"
#include "presentation/board/tile_grid.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/tile_picture_cache.h"
#include "presentation/widgets/tile_picture_view.h"
#include "presentation/widgets/word_tile.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"
#include "wiring/screen_services.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

BoardEntity board(const QString& id, int columns, int rows) {
    const Timestamp now = Timestamp::systemNow();
    BoardEntity b{.id = id, .name = id, .createdAt = now, .updatedAt = now};
    b.gridColumns = columns;
    b.gridRows = rows;
    return b;
}

// Tiles are placed in row-major order: with 4 columns, index 5 goes to column 1, row 1. A catalog
// id gives the arasaac image source, and no id gives custom.
TileEntity tile(const QString& boardId, int index, int columns, std::optional<int> tovakaId,
                TileAction action = TileAction::addWord, const QString& target = {}) {
    const Timestamp now = Timestamp::systemNow();
    TileEntity t{.id = boardId + QLatin1Char('-') + QString::number(index),
                 .boardId = boardId,
                 .wordHebrew = QStringLiteral("מילה%1").arg(index),
                 .wordCategory = WordCategory::noun,
                 .imageSource = tovakaId ? ImageSource::arasaac : ImageSource::custom,
                 .sortOrder = index,
                 .createdAt = now,
                 .updatedAt = now};
    t.gridColumn = index % columns;
    t.gridRow = index / columns;
    t.tileAction = action;
    t.tovakaId = tovakaId;
    // Only a non-empty target sets a navigation board.
    if (!target.isEmpty()) t.navigationBoardId = target;
    return t;
}

// Number of tiles on board to, with catalog ids 100001 to 100012.
constexpr int linkedPictures = 12;

// The program after start-up: "from" links to "to", whose twelve tiles each have their own catalog picture.
struct Player {
    Player() {
        AppProviders& p = h.build();
        p.startup().markCompleted();
        awaitTask(p.boards().createBoard(board(QStringLiteral("from"), 2, 1)));
        awaitTask(p.tiles().createTile(
            tile(QStringLiteral("from"), 0, 2, 100101, TileAction::navigate, QStringLiteral("to"))));
        awaitTask(p.tiles().createTile(tile(QStringLiteral("from"), 1, 2, std::nullopt)));
        // Four by three, exactly enough cells for the twelve tiles.
        awaitTask(p.boards().createBoard(board(QStringLiteral("to"), 4, 3)));
        for (int i = 0; i < linkedPictures; ++i)
            awaitTask(p.tiles().createTile(tile(QStringLiteral("to"), i, 4, 100001 + i)));
        // The catalog's facts decide which tiles have pictures: known before any board opens.
        p.catalogResolver().prepare();
        // A copy of one tile of board to serves as a probe. The loop polls every 20 ms for up to
        // 20 seconds until the resolver reports its picture, and it does not fail on timeout, so
        // later checks catch a resolver that never got ready.
        TileEntity probe = tile(QStringLiteral("to"), 0, 4, 100001);
        QElapsedTimer waited;
        waited.start();
        while (!p.catalogResolver().hasPicture(CatalogTileImage::keyFor(probe)) && waited.elapsed() < 20000)
            QTest::qWait(20);
        p.router().go(QStringLiteral("/home"));
        view = std::make_unique<RouterView>(p.router(), makeAppScreenFactory(p));
        view->resize(1000, 700);
        view->show();
    }

    AppProviders& p() { return h.providers(); }
    BoardScreen* screen() const { return qobject_cast<BoardScreen*>(view->currentScreen()); }

    // True only when the current screen is a board screen for that board and its grid holds that
    // many tiles, all fully shown.
    bool shows(const QString& boardId, int tiles) const {
        BoardScreen* s = screen();
        return s && s->route().boardId == boardId && s->grid()->tileCount() == tiles && s->grid()->isCompletelyShown();
    }

    AppHarness h;
    std::unique_ptr<RouterView> view;
};

// Counts only views showing a picture that is not null.
int picturesShown(const BoardScreen& screen) {
    int shown = 0;
    for (const TilePictureView* view : screen.grid()->findChildren<TilePictureView*>())
        shown += view->showing() == TilePictureView::Showing::picture && !view->picture().isNull() ? 1 : 0;
    return shown;
}

}  // namespace

class TestLinkedBoardPrefetch : public QObject {
    Q_OBJECT

private slots:
    // Loads the bundled fonts from the assets folder under the source directory given by
    // TOVAKA_SOURCE_DIR.
    void initTestCase() {
        loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
    }

    // Opening board from prefetches board to's pictures. Once the prefetch is idle with bytes
    // decoded, twelve requests are ready. Tapping the link must then show board to with every
    // view's request among those ready.
    void aLinkFindsTheNextBoardsPicturesDecoded() {
        Player player;
        player.p().router().go(QStringLiteral("/board/from"));
        QTRY_VERIFY(player.shows(QStringLiteral("from"), 2));
        LinkedBoardPrefetch& prefetch = player.p().linkedBoardPrefetch();
        QTRY_VERIFY_WITH_TIMEOUT(prefetch.isIdle() && prefetch.prefetchedBytes() > 0, 10000);
        const QSet<PictureRequest> ready = prefetch.readyRequests();
        QCOMPARE(ready.size(), linkedPictures);

        WordTile* link = player.screen()->grid()->tileWidget(QStringLiteral("from-0"));
        QTest::mouseClick(link, Qt::LeftButton);
        QTRY_VERIFY(player.shows(QStringLiteral("to"), linkedPictures));
        QCOMPARE(picturesShown(*player.screen()), linkedPictures);
        // Every picture the board shows was decoded before the tap, at the size the board shows it.
        for (const TilePictureView* view : player.screen()->grid()->findChildren<TilePictureView*>()) {
            QVERIFY(view->pictureRequest());
            QVERIFY2(ready.contains(*view->pictureRequest()), qPrintable(view->pictureRequest()->path));
        }
    }

    // Opened with nothing decoded ahead, a board asks for each picture once, at the size it shows it: it is never
    // laid out and shown first at a passing size (its own default one, in the phone size class).
    void aBoardDecodesEachPictureOnceAtTheSizeItShowsIt() {
        Player player;
        const int before = player.p().pictureCache().decodeCount();
        player.p().router().go(QStringLiteral("/board/to"));
        QTRY_VERIFY(player.shows(QStringLiteral("to"), linkedPictures));
        QCOMPARE(picturesShown(*player.screen()), linkedPictures);
        // Exactly one new decode per picture.
        QCOMPARE(player.p().pictureCache().decodeCount() - before, linkedPictures);
    }

    // A one-byte budget fits no picture, while 300 KiB fits some but not all twelve.
    void decodingStopsAtItsBudget_data() {
        QTest::addColumn<qsizetype>("budget");
        QTest::newRow("nothing fits") << qsizetype(1);
        QTest::newRow("a few fit") << qsizetype(300 * 1024);
    }

    void decodingStopsAtItsBudget() {
        QFETCH(qsizetype, budget);
        Player player;
        AppProviders& p = player.p();
        player.p().router().go(QStringLiteral("/board/from"));
        QTRY_VERIFY(player.shows(QStringLiteral("from"), 2));
        QTRY_VERIFY_WITH_TIMEOUT(p.linkedBoardPrefetch().isIdle(), 10000);
        // The app's own prefetch is cleared once idle, so the separate prefetch below starts from
        // nothing.
        p.linkedBoardPrefetch().clear();
        const int decodes = p.pictureCache().decodeCount();

        // A second prefetch with the tested budget and a boards value of 8, fed by the same
        // picture services. Its Screen gives every board a fixed 1000 by 560 area and uses the
        // open grid's tile style.
        LinkedBoardPrefetch prefetch(tilePictureServicesFor(p), {.budgetBytes = budget, .boards = 8});
        LinkedBoardPrefetch::Screen screen;
        screen.areaFor = [](const BoardEntity&) { return QSizeF(1000, 560); };
        screen.style = player.screen()->grid()->config().tileStyle;
        screen.neutral = &p.neutralTextLanguage();
        QSignalSpy idle(&prefetch, &LinkedBoardPrefetch::idle);
        prefetch.prefetchFor(QStringLiteral("from"), p.boardWatches().tiles(QStringLiteral("from")).tiles(),
                             p.boardWatches(), screen);
        // Waits both for idle and for at least one idle signal.
        QTRY_VERIFY_WITH_TIMEOUT(prefetch.isIdle() && idle.count() > 0, 10000);
        QVERIFY(prefetch.prefetchedBytes() <= budget);
        const int decoded = p.pictureCache().decodeCount() - decodes;
        QVERIFY2(decoded < linkedPictures, qPrintable(QString::number(decoded)));
        // A budget over one byte decodes something; a budget of one byte decodes nothing.
        if (budget > 1)
            QVERIFY(decoded > 0);
        else
            QCOMPARE(decoded, 0);
    }

    // After clear brings the prefetched bytes to 0, opening board to must decode all twelve
    // pictures again, so the count grows by at least twelve.
    void clearingDropsWhatWasDecoded() {
        Player player;
        player.p().router().go(QStringLiteral("/board/from"));
        LinkedBoardPrefetch& prefetch = player.p().linkedBoardPrefetch();
        QTRY_VERIFY_WITH_TIMEOUT(prefetch.isIdle() && prefetch.prefetchedBytes() > 0, 10000);
        prefetch.clear();
        QCOMPARE(prefetch.prefetchedBytes(), qsizetype(0));
        const int decodes = player.p().pictureCache().decodeCount();
        player.p().router().go(QStringLiteral("/board/to"));
        QTRY_VERIFY(player.shows(QStringLiteral("to"), linkedPictures));
        QVERIFY(player.p().pictureCache().decodeCount() >= decodes + linkedPictures);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestLinkedBoardPrefetch)
#include "test_linked_board_prefetch.moc"
