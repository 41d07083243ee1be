/*
 * Tests a pool that parks board tile widgets given back by one board and hands them to the next
 * board, checking that a reused widget is indistinguishable from one built new. A shared Boards
 * fixture supplies two tiles that differ in picture, word, category and look. Each test gives
 * widgets to a WordTilePool and then takes them out for another parent. The data-driven test
 * leaves one kind of state per row on the last board's tile and compares the reused widget with a
 * fresh one. Other tests cover rebuilding a picture view of another kind, rescueFrom keeping
 * parked widgets alive when their parent is deleted, and the capacity limit.
 */
#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

#include "core/fonts/bundled_fonts.h"
#include "presentation/board/word_tile_pool.h"
#include "presentation/widgets/tile_image.h"
#include "presentation/widgets/word_tile.h"
#include "presentation/widgets/word_tile_ring.h"
#include "support/tile_picture_fixture.h"
#include "support/window_input.h"

using namespace tovaka;
using tovaka::test::TilePictureFixture;

namespace {

// The picture view inside a board tile, or null.
// The press rings among a widget's children (the ring class has no meta-object of its own).
QList<WordTileRing*> ringsIn(const QWidget& parent) {
    QList<WordTileRing*> rings;
    for (QWidget* child : parent.findChildren<QWidget*>())
        if (auto* ring = dynamic_cast<WordTileRing*>(child)) rings << ring;
    return rings;
}

// Unwraps two layers: the tile's picture view must be a TileImage whose content is a
// TilePictureView; either failed cast yields null, as for a tile with no picture view at all.
TilePictureView* pictureOf(const WordTile& tile) {
    auto* image = qobject_cast<TileImage*>(tile.pictureView());
    return image ? qobject_cast<TilePictureView*>(image->content()) : nullptr;
}

// Samples the middle pixel, e.g. (50, 40) for a 100x80 picture, which is enough to tell the red
// artwork from the blue one.
QColor centreColour(const QImage& picture) { return picture.pixelColor(picture.width() / 2, picture.height() / 2); }

}  // namespace

class TestWordTilePool : public QObject {
    Q_OBJECT

    // The last board's tile: a red-pictured noun in the high-contrast look. The next board's: a blue-pictured verb
    // in the plain look, with another word.
    struct Boards {
        // Owns the test artwork; both styles take their picture services and category colours from
        // it, so it must outlive the tiles built here.
        TilePictureFixture pictures;
        std::shared_ptr<WordTileStyle> lastStyle;
        std::shared_ptr<WordTileStyle> nextStyle;
        TileEntity last;
        TileEntity next;

        Boards() {
            // Two artworks with known colours let the picture row prove which board's picture a
            // tile shows by its colour alone.
            pictures.addArtwork(100001, Qt::red);
            pictures.addArtwork(100002, Qt::blue);
            pictures.mapArasaac(1, 100001);
            pictures.mapArasaac(2, 100002);
            lastStyle = std::make_shared<WordTileStyle>(
                WordTileStyle{.categoryColors = pictures.categoryColors, .pictures = pictures.services()});
            // Only the last board's style is high-contrast, so a reused tile that kept its old
            // look fails the colours row.
            lastStyle->highContrast = true;
            nextStyle = std::make_shared<WordTileStyle>(
                WordTileStyle{.categoryColors = pictures.categoryColors, .pictures = pictures.services()});
            last = TilePictureFixture::tile(ImageSource::arasaac, {}, {}, 100001);
            last.id = QStringLiteral("last");
            last.wordHebrew = QStringLiteral("אני");
            next = TilePictureFixture::tile(ImageSource::arasaac, {}, {}, 100002);
            next.id = QStringLiteral("next");
            next.wordHebrew = QStringLiteral("רוצה");
            // The category change means colours derived from the entity also differ between the
            // two boards.
            next.wordCategory = WordCategory::verb;
        }
    };

private Q_SLOTS:
    void initTestCase() {
        // Fonts come from the source tree named by TOVAKA_SOURCE_DIR and are loaded once, before
        // any tile lays out its label.
        loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
    }

    // Each row leaves one kind of state on the last board's tile; the widget the pool hands to the next board must
    // match a new widget built for that board, field by field.
    void aReusedTileCarriesNothingOfTheLastBoard_data() {
        // The row name is the only data; the test body branches on it, and an unmatched name ends
        // in QFAIL.
        QTest::addColumn<QString>("field");
        for (const char* field : {"word", "colours", "accessible name", "picture", "pressed", "ring", "tap handler",
                                  "tap listeners", "play count", "animations", "hidden", "geometry"})
            QTest::newRow(field) << QString::fromLatin1(field);
    }

    void aReusedTileCarriesNothingOfTheLastBoard() {
        QFETCH(QString, field);
        Boards b;
        WordTilePool pool;
        QWidget lastBoard;
        lastBoard.resize(400, 300);
        auto* used = new WordTile(b.last, b.lastStyle, &lastBoard);
        used->setGeometry(10, 20, 150, 110);
        used->show();
        lastBoard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lastBoard));
        // Waiting until the red picture is decoded and shown means the picture row checks that a
        // real, displayed picture is dropped.
        QTRY_COMPARE(pictureOf(*used)->showing(), TilePictureView::Showing::picture);
        int taps = 0;
        // The finger lives across give and take, so the pressed row can release the same press
        // after the tile has moved.
        test::Finger onLastBoard(lastBoard);

        if (field == QLatin1String("pressed")) {
            // A press with no release leaves the tile pressed when it is given to the pool.
            onLastBoard.press(test::centreInWindow(*used));
            QVERIFY(used->isPressed());
        } else if (field == QLatin1String("ring")) {
            used->setAnimationsEnabled(false);
            QTest::mouseClick(used, Qt::LeftButton);
            // The click is expected to leave a ring among the last board's children right away,
            // for the ring row to check later.
            QVERIFY(!ringsIn(lastBoard).isEmpty());
        } else if (field == QLatin1String("tap handler")) {
            // taps is captured by reference; any later increment shows that the old handler or
            // connection survived reuse.
            used->setOnTap([&taps] { ++taps; });
        } else if (field == QLatin1String("tap listeners")) {
            connect(used, &WordTile::tapped, this, [&taps] { ++taps; });
        } else if (field == QLatin1String("play count")) {
            // Two activations raise the play count, which a new tile starts without.
            used->activate();
            used->activate();
        } else if (field == QLatin1String("animations")) {
            used->setAnimationsEnabled(false);
        } else if (field == QLatin1String("hidden")) {
            used->hide();
        }
        // give parks the widget instead of deleting it, hence one parked.
        pool.give(used);
        QCOMPARE(pool.parkedCount(), 1);

        QWidget nextBoard;
        nextBoard.resize(400, 300);
        // take hands back the very widget that was given and moves it under the new parent with
        // the next board's entity and style.
        WordTile* reused = pool.take(b.next, b.nextStyle, &nextBoard);
        QCOMPARE(reused, used);
        QCOMPARE(pool.parkedCount(), 0);
        QCOMPARE(reused->parentWidget(), &nextBoard);
        // Built the same way as the reused tile, this is the reference each row compares against.
        auto* fresh = new WordTile(b.next, b.nextStyle, &nextBoard);

        if (field == QLatin1String("word")) {
            QCOMPARE(reused->labelText(), fresh->labelText());
            QCOMPARE(reused->labelDirection(), fresh->labelDirection());
        } else if (field == QLatin1String("colours")) {
            QCOMPARE(reused->look().fill, fresh->look().fill);
            QCOMPARE(reused->look().border, fresh->look().border);
            QCOMPARE(reused->look().label, fresh->look().label);
            QCOMPARE(reused->look().borderWidth, fresh->look().borderWidth);
        } else if (field == QLatin1String("accessible name")) {
            QCOMPARE(reused->accessibleName(), fresh->accessibleName());
            QAccessibleInterface* reusedFace = QAccessible::queryAccessibleInterface(reused);
            QAccessibleInterface* freshFace = QAccessible::queryAccessibleInterface(fresh);
            QCOMPARE(reusedFace->text(QAccessible::Name), freshFace->text(QAccessible::Name));
        } else if (field == QLatin1String("picture")) {
            // Never the last board's picture, not even before the next one is decoded.
            QVERIFY(pictureOf(*reused));
            // Right after take the picture is already empty, so the red image never shows on the
            // next board while the blue one decodes.
            QVERIFY(pictureOf(*reused)->picture().isNull());
            QCOMPARE(pictureOf(*reused)->showing(), pictureOf(*fresh)->showing());
            reused->setGeometry(10, 20, 150, 110);
            fresh->setGeometry(200, 20, 150, 110);
            reused->show();
            fresh->show();
            nextBoard.show();
            QTRY_COMPARE(pictureOf(*reused)->showing(), TilePictureView::Showing::picture);
            QTRY_COMPARE(pictureOf(*fresh)->showing(), TilePictureView::Showing::picture);
            // Blue at the centre proves the reused tile decoded the next board's artwork, with the
            // same size and request as the fresh tile.
            QCOMPARE(centreColour(pictureOf(*reused)->picture()), QColor(Qt::blue));
            QCOMPARE(pictureOf(*reused)->picture().size(), pictureOf(*fresh)->picture().size());
            QCOMPARE(pictureOf(*reused)->pictureRequest(), pictureOf(*fresh)->pictureRequest());
        } else if (field == QLatin1String("pressed")) {
            QCOMPARE(reused->isPressed(), fresh->isPressed());
            QCOMPARE(reused->currentScale(), fresh->currentScale());
            // A release after the move is no tap.
            QSignalSpy tapped(reused, &WordTile::tapped);
            reused->setGeometry(10, 20, 150, 110);
            reused->show();
            nextBoard.show();
            QVERIFY(QTest::qWaitForWindowExposed(&nextBoard));
            // (85, 75) is the centre of the tile's old rectangle (10, 20, 150, 110) on the last
            // board, where the press began; releasing there after the tile moved must not count as
            // a tap.
            onLastBoard.release(QPoint(85, 75));
            QCOMPARE(tapped.count(), 0);
            QVERIFY(!reused->isPressed());
        } else if (field == QLatin1String("ring")) {
            // Pressed on the next board, the ring shows there, not on the last board (still on screen while it is
            // being left).
            reused->setGeometry(10, 20, 150, 110);
            reused->show();
            nextBoard.show();
            QVERIFY(QTest::qWaitForWindowExposed(&nextBoard));
            test::Finger onNextBoard(nextBoard);
            onNextBoard.press(test::centreInWindow(*reused));
            const QList<WordTileRing*> rings = ringsIn(nextBoard);
            QCOMPARE(rings.size(), 1);
            QVERIFY(rings.first()->isVisible());
            // Any ring left on the last board must be hidden, so only the next board shows a press
            // highlight.
            for (const WordTileRing* ring : ringsIn(lastBoard)) QVERIFY(!ring->isVisible());
            onNextBoard.release(test::centreInWindow(*reused));
        } else if (field == QLatin1String("tap handler") || field == QLatin1String("tap listeners")) {
            // Activation on the reused tile must reach neither the handler nor the connection set
            // on the last board, so taps stays at 0.
            reused->activate();
            QCOMPARE(taps, 0);
        } else if (field == QLatin1String("play count")) {
            QCOMPARE(reused->playCount(), fresh->playCount());
        } else if (field == QLatin1String("animations")) {
            // A press animates its scale, as on a new tile.
            reused->setGeometry(10, 20, 150, 110);
            fresh->setGeometry(200, 20, 150, 110);
            reused->show();
            fresh->show();
            nextBoard.show();
            QVERIFY(QTest::qWaitForWindowExposed(&nextBoard));
            test::Finger onNextBoard(nextBoard);
            onNextBoard.press(test::centreInWindow(*reused));
            // Read at the moment of the press: matching the fresh tile and still at 1.0, the scale
            // has not jumped, so animations are back on after being disabled on the last board.
            const qreal reusedScale = reused->currentScale();
            onNextBoard.release(test::centreInWindow(*reused));
            onNextBoard.press(test::centreInWindow(*fresh));
            QCOMPARE(reusedScale, fresh->currentScale());
            QCOMPARE(reusedScale, 1.0);
            onNextBoard.release(test::centreInWindow(*fresh));
        } else if (field == QLatin1String("hidden")) {
            // A tile hidden on the last board must come back with the same hidden flag as a new
            // one and still show when asked.
            QCOMPARE(reused->isHidden(), fresh->isHidden());
            nextBoard.show();
            reused->show();
            QVERIFY(reused->isVisible());
        } else if (field == QLatin1String("geometry")) {
            // The old rectangle (10, 20, 150, 110) must not carry over; the reused tile starts
            // with a fresh tile's geometry.
            QCOMPARE(reused->geometry(), fresh->geometry());
        } else {
            QFAIL("unknown field");
        }
    }

    void picturesOfAnotherKindAreBuiltAnew() {
        Boards b;
        WordTilePool pool;
        QWidget board;
        auto* used = new WordTile(b.last, b.lastStyle, &board);
        // A QPointer turns null when the old picture view is deleted, which the checks below rely
        // on.
        QPointer<QWidget> oldPicture = used->pictureView();
        pool.give(used);
        TileEntity wordOnly = b.next;
        // Word-only content needs no picture view, so the pool must delete the old one instead of
        // keeping it hidden.
        wordOnly.displayMode = TileDisplayMode::wordOnly;
        WordTile* reused = pool.take(wordOnly, b.nextStyle, &board);
        QCOMPARE(reused->content(), WordTile::Content::word);
        QVERIFY(!reused->pictureView());
        QVERIFY(oldPicture.isNull());
    }

    // A given widget waits where it was (moving it re-applies the style sheet); only when its board goes away is
    // it moved out, so the pool still has it for the next board.
    void aGivenWidgetMovesOnlyWhenItsBoardGoesAway() {
        Boards b;
        WordTilePool pool;
        QWidget window;
        window.resize(400, 300);
        auto* lastBoard = new QWidget(&window);
        QPointer<WordTile> tile = new WordTile(b.last, b.lastStyle, lastBoard);
        window.show();
        pool.give(tile);
        QCOMPARE(tile->parentWidget(), lastBoard);
        // Given but not moved: the tile keeps its parent and is only hidden.
        QVERIFY(tile->isHidden());

        // rescueFrom must come before the parent's deletion; it moves the parked tile under the
        // top-level window, still hidden, so deleting the board does not delete it.
        pool.rescueFrom(lastBoard);
        delete lastBoard;
        QVERIFY(!tile.isNull());
        QCOMPARE(pool.parkedCount(), 1);
        QVERIFY(tile->window() == &window);
        QVERIFY(!tile->isVisible());

        QWidget nextBoard;
        QCOMPARE(pool.take(b.next, b.nextStyle, &nextBoard), tile.data());
        QCOMPARE(tile->parentWidget(), &nextBoard);
    }

    void thePoolKeepsNoMoreThanItsCapacity() {
        Boards b;
        // Capacity 3: at most three widgets stay parked.
        WordTilePool pool(3);
        QWidget board;
        QList<QPointer<WordTile>> given;
        for (int i = 0; i < 5; ++i) given << new WordTile(b.last, b.lastStyle, &board);
        for (const QPointer<WordTile>& tile : given) pool.give(tile);
        QCOMPARE(pool.parkedCount(), 3);
        // The two widgets given past capacity are deleted, which their QPointers show as null.
        QCOMPARE(std::count_if(given.begin(), given.end(), [](const QPointer<WordTile>& t) { return t.isNull(); }), 2);
        // Taking more than is parked builds new widgets.
        QList<WordTile*> taken;
        // Four takes: the three parked widgets plus one built new, all distinct and leaving
        // nothing parked.
        for (int i = 0; i < 4; ++i) taken << pool.take(b.next, b.nextStyle, &board);
        QCOMPARE(pool.parkedCount(), 0);
        QCOMPARE(QSet<WordTile*>(taken.begin(), taken.end()).size(), 4);
        pool.clear();
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestWordTilePool)
#include "test_word_tile_pool.moc"
