/*
 * Checks the scratch card effect. Static helpers are tested against tabulated values and a
 * brute-force search: card side, reached cells, cover opacity and fade, confetti burst and
 * sparkles. A shown card is then scratched through `addPoint` or through mouse and finger input.
 * The tests check strokes, cleared cells, cover pixels, haptics, the idle limit, the close button
 * and the finish callback. `scratchUntilRevealed` sweeps the card row by row and checks that the
 * reveal comes exactly with the 167th cleared cell. `ShownCard` gives every time-driven test the
 * same 1000 x 800 setup.
 */
#include <QtTest>
#include <cmath>

#include "effect_test_rig.h"
#include "presentation/board/game_effects/easing.h"
#include "presentation/board/game_effects/round_close_button.h"
#include "presentation/board/game_effects/scratch_card_effect_widget.h"
#include "support/board_store_fixture.h"
#include "support/window_input.h"

using namespace tovaka;
using namespace tovaka::test;

namespace {

bool close(double a, double b, double tolerance = 1e-9) { return std::abs(a - b) <= tolerance; }

// The cells a brute-force search finds within reach of the point.
std::vector<int> allCellsWithinReach(QPointF p, double side) {
    std::vector<int> cells;
    // The card is a 14 x 14 grid. For side 380, w is about 27.14, so the reach is about 0.35 *
    // 27.14 + 26 = 35.5.
    const double w = side / 14;
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 14; ++j)
            if (QLineF(QPointF((j + 0.5) * w, (i + 0.5) * w), p).length() <= 0.35 * w + 26) cells.push_back(i * 14 + j);
    return cells;
}

// A scratch card of a 1000 x 800 window (card side 380), shown.
struct ShownCard {
    explicit ShownCard(EffectTestRig& rig) : services(rig.services()) {
        tile = BoardStoreFixture::tile(QStringLiteral("card-tile"), QStringLiteral("b"));
        view = std::make_unique<ScratchCardEffectWidget>(services, &tile, [this] { ++finished; });
        view->resize(1000, 800);
        view->show();
    }
    GameEffectServices services;
    TileEntity tile;
    int finished = 0;
    std::unique_ptr<ScratchCardEffectWidget> view;
};

// Scratches row by row across the card until it is revealed; gives the number of points it took.
int scratchUntilRevealed(ScratchCardEffectWidget& view) {
    // Card coordinates run from 0 to the card's side in both directions.
    const double c = view.cardRect().width();
    int points = 0;
    // Rows are 30 apart and points 20 apart, starting at 10. `first` makes the first point of each
    // row begin a new stroke.
    for (double y = 10; y < c && !view.isRevealed(); y += 30) {
        bool first = true;
        for (double x = 10; x < c && !view.isRevealed(); x += 20) {
            const int before = view.clearedCount();
            view.addPoint(QPointF(x, y), first);
            first = false;
            ++points;
            // The reveal comes with the point that clears the 167th cell, not earlier.
            if (view.isRevealed()) {
                // 167 of the 196 cells. Returns -1 if the reveal came before that cell was
                // cleared, or if 167 were cleared without a reveal.
                if (before >= 167 || view.clearedCount() < 167) return -1;
            } else if (view.clearedCount() >= 167) {
                return -1;
            }
        }
    }
    // The number of points used. Callers require a positive result, meaning at least one point was
    // needed.
    return points;
}

}  // namespace

class TestScratchCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cardSide_data() {
        QTest::addColumn<double>("shorterSide");
        QTest::addColumn<double>("side");
        QTest::newRow("capped") << 800.0 << 380.0;
        QTest::newRow("small window") << 500.0 << 310.0;
    }
    void cardSide() {
        QFETCH(double, shorterSide);
        QFETCH(double, side);
        QVERIFY(close(ScratchCardEffectWidget::cardSide(shorterSide), side));
    }

    // Only cells near the point are tested, and none within reach is missed.
    void cellsReachedMatchABruteForceSearch() {
        for (const double side : {380.0, 310.0}) {
            // The uneven steps of 7.3 and 11.1 land points at many offsets within cells, including
            // up to 30 past every edge.
            for (double y = -30; y <= side + 30; y += 7.3) {
                for (double x = -30; x <= side + 30; x += 11.1) {
                    const std::vector<int> reached = ScratchCardEffectWidget::cellsReached(QPointF(x, y), side);
                    // Comparing vectors checks the order of the cells as well as the set.
                    QCOMPARE(reached, allCellsWithinReach(QPointF(x, y), side));
                }
            }
        }
    }

    void revealAtThe167thCell() {
        EffectTestRig rig;
        ShownCard card(rig);
        QVERIFY(!card.view->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(scratchUntilRevealed(*card.view) > 0);
        // The reveal sends exactly one medium pulse.
        QCOMPARE(rig.haptics.count(HapticFeedback::mediumImpact), 1);
        // Further scratching changes nothing.
        const auto strokes = card.view->strokes();
        const int count = card.view->clearedCount();
        // The card's far corner, in case it was still covered.
        card.view->addPoint(QPointF(370, 370), true);
        QCOMPARE(card.view->strokes(), strokes);
        QCOMPARE(card.view->clearedCount(), count);
        QCOMPARE(rig.haptics.count(HapticFeedback::mediumImpact), 1);
    }

    // The celebration: the cover melts over 630 ms, the burst flies for 80 %, the card fades in the last 360 ms.
    void celebration_data() {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("cover");
        QTest::addColumn<double>("fade");
        QTest::newRow("reveal") << 0.0 << 1.0 << 0.0;
        // 315 ms is halfway through the 630 ms melt, so the cover is 1 - easeOut(0.5).
        QTest::newRow("melting") << 315.0 << 1 - easing::easeOut(0.5) << 0.0;
        QTest::newRow("melted") << 630.0 << 0.0 << 0.0;
        // The fade runs linearly over the last 360 ms: (ms - 1440) / 360, so 1620 ms gives 0.5.
        QTest::newRow("fade begins") << 1440.0 << 0.0 << 0.0;
        QTest::newRow("fading") << 1620.0 << 0.0 << 0.5;
        QTest::newRow("end") << 1800.0 << 0.0 << 1.0;
    }
    void celebration() {
        QFETCH(double, ms);
        QFETCH(double, cover);
        QFETCH(double, fade);
        // Progress through the 1800 ms celebration.
        const double cv = ms / 1800;
        QVERIFY(close(ScratchCardEffectWidget::coverOpacityAt(true, cv), cover, 1e-9));
        QVERIFY(close(ScratchCardEffectWidget::fadeAt(cv), fade, 1e-9));
        // An unrevealed card keeps a fully opaque cover at every tested moment.
        QCOMPARE(ScratchCardEffectWidget::coverOpacityAt(false, cv), 1.0);
    }

    void burst() {
        const MiniConfettiSpec piece{.angle = 0, .speed = 0.5, .size = 10, .spin = 4, .color = Qt::red};
        // At the celebration's start no piece is drawn.
        QVERIFY(!ScratchCardEffectWidget::burstPieceAt(piece, 380, 0));
        const auto half = ScratchCardEffectWidget::burstPieceAt(piece, 380, 0.4);
        QVERIFY(half);
        // The expected values use t = 0.4 / 0.8 = 0.5 of the flight. With angle 0 and side 380, x
        // = 190 + speed * 380 * t, y falls as 190 + 0.35 * 380 * t^2, rotation = spin * t = 2, and
        // opacity = 1 - t.
        QVERIFY(close(half->center.x(), 190 + 0.5 * 380 * 0.5));
        QVERIFY(close(half->center.y(), 190 + 0.35 * 380 * 0.25));
        QVERIFY(close(half->rotation, 2));
        QVERIFY(close(half->opacity, 0.5));
        // Past 80 % a piece is still given, but fully transparent.
        QVERIFY(close(ScratchCardEffectWidget::burstPieceAt(piece, 380, 0.9)->opacity, 0));
    }

    void sparkles_data() {
        QTest::addColumn<int>("i");
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<double>("radius");
        // Each sparkle sits at fixed fractions of the area, here 100 x 100.
        QTest::newRow("0") << 0 << QPointF(0.13 * 100, 0.29 * 100) << 4.0;
        QTest::newRow("1") << 1 << QPointF(0.50 * 100, 0.88 * 100) << 6.0;
        QTest::newRow("2") << 2 << QPointF(0.87 * 100, 0.47 * 100) << 8.0;
        QTest::newRow("3") << 3 << QPointF(0.24 * 100, 0.06 * 100) << 4.0;
    }
    void sparkles() {
        QFETCH(int, i);
        QFETCH(QPointF, center);
        QFETCH(double, radius);
        const auto [at, r] = ScratchCardEffectWidget::sparkle(i, QSizeF(100, 100));
        QVERIFY(close(at.x(), center.x(), 1e-9) && close(at.y(), center.y(), 1e-9));
        QCOMPARE(r, radius);
    }

    // A stroke of one point erases a disc of radius 26; the rest of the cover stays.
    void onePointStrokeErasesADisc() {
        EffectTestRig rig;
        ShownCard card(rig);
        // Card coordinates: (190, 150) is left-right centred on the 380 card.
        card.view->addPoint(QPointF(190, 150), true);
        QCOMPARE(card.view->strokes().size(), std::size_t(1));
        const QImage cover = card.view->renderCover(380, 1);
        QCOMPARE(qAlpha(cover.pixel(190, 150)), 0);
        // 24 px from the point lies inside the radius of 26, 28 px lies outside it, and so does 30
        // px above.
        QCOMPARE(qAlpha(cover.pixel(190 + 24, 150)), 0);
        QCOMPARE(qAlpha(cover.pixel(190 + 28, 150)), 255);
        QCOMPARE(qAlpha(cover.pixel(190, 150 - 30)), 255);
    }

    // A tap is not a scratch; a drag adds its start and each movement to one stroke, with one light pulse.
    void dragging_data() {
        QTest::addColumn<bool>("touch");
        QTest::newRow("mouse") << false;
        QTest::newRow("finger") << true;
    }
    void dragging() {
        QFETCH(bool, touch);
        EffectTestRig rig;
        ShownCard card(rig);
        ScratchCardEffectWidget& view = *card.view;
        const QPoint origin = view.cardRect().topLeft().toPoint();
        test::Pointer pointer(view, touch);
        // A press and release with no movement adds no stroke.
        pointer.click(origin + QPoint(100, 100));
        QVERIFY(view.strokes().empty());
        QCOMPARE(view.clearedCount(), 0);

        pointer.press(origin + QPoint(100, 100));
        pointer.move(origin + QPoint(140, 100));
        pointer.move(origin + QPoint(180, 110));
        pointer.release(origin + QPoint(180, 110));
        QCOMPARE(view.strokes().size(), std::size_t(1));
        QCOMPARE(view.strokes().front(),
                 (std::vector<QPointF>{QPointF(100, 100), QPointF(140, 100), QPointF(180, 110)}));
        QVERIFY(view.clearedCount() > 0);
        // One light pulse for the whole stroke, not one per point.
        QCOMPARE(rig.haptics.count(HapticFeedback::lightImpact), 1);
        // A press beside the card scratches nothing.
        pointer.press(QPoint(5, 5));
        pointer.move(QPoint(60, 60));
        pointer.release(QPoint(60, 60));
        QCOMPARE(view.strokes().size(), std::size_t(1));
    }

    // Nobody touching the card: it closes by itself after 60 s; every scratch point starts the 60 s again.
    void idleLimit() {
        EffectTestRig rig;
        ShownCard card(rig);
        // 30 s with no input, then a point restarts the 60 s limit.
        rig.ticker.run(30000, 50);
        card.view->addPoint(QPointF(50, 50), true);
        rig.ticker.run(59950, 50);
        QCOMPARE(card.finished, 0);
        // Only once 60 s have passed since the point does the card close.
        rig.ticker.run(100, 50);
        QCOMPARE(card.finished, 1);
    }

    void idleLimitWithoutScratching() {
        EffectTestRig rig;
        ShownCard card(rig);
        rig.ticker.run(59950, 50);
        QCOMPARE(card.finished, 0);
        rig.ticker.run(100, 50);
        QCOMPARE(card.finished, 1);
        // The finished effect leaves no clocks running.
        QCOMPARE(card.view->runningClocks(), 0);
    }

    void celebrationEndsTheEffect() {
        EffectTestRig rig;
        ShownCard card(rig);
        QVERIFY(scratchUntilRevealed(*card.view) > 0);
        // 1790 ms after the reveal the celebration is still on; the tick at 1800 ms ends it.
        rig.ticker.run(1790, 10);
        QCOMPARE(card.finished, 0);
        rig.ticker.run(10, 10);
        QCOMPARE(card.finished, 1);
    }

    // The close button ends the effect at once, also during the celebration.
    void closeButton_data() {
        QTest::addColumn<bool>("revealed");
        QTest::newRow("covered") << false;
        QTest::newRow("celebrating") << true;
    }
    void closeButton() {
        QFETCH(bool, revealed);
        EffectTestRig rig;
        ShownCard card(rig);
        if (revealed) {
            QVERIFY(scratchUntilRevealed(*card.view) > 0);
            // Half a second into the celebration, before it ends.
            rig.ticker.run(500, 10);
        }
        RoundCloseButton* button = card.view->closeButton();
        QVERIFY(button->isVisible());
        const QRectF cardRect = card.view->cardRect();
        // The button is centred under the card, 20 + 26 below its bottom edge.
        QCOMPARE(button->circleCenter(), QPointF(cardRect.center().x(), cardRect.bottom() + 20 + 26));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(card.finished, 1);
        rig.ticker.run(2000, 10);
        // Ticks that would have finished the celebration do not finish the effect a second time.
        QCOMPARE(card.finished, 1);
    }

    void picture() {
        EffectTestRig rig;
        ShownCard card(rig);
        // A picture was requested for the card's tile, and only that one.
        QCOMPARE(rig.pictureTileIds, QStringList{QStringLiteral("card-tile")});
        card.view->addPoint(QPointF(190, 190), true);
        const QImage shot = card.view->grab().toImage();
        const QPoint middle = card.view->cardRect().center().toPoint();
        const QColor scratched = shot.pixelColor(middle);
        // (190, 190) is the card's centre. There the scratch uncovered the red picture.
        QVERIFY2(scratched.red() > 200 && scratched.green() < 60, qPrintable(scratched.name()));
        const QColor covered = shot.pixelColor(middle + QPoint(0, 100));
        // 100 px below the centre lies outside the radius of 26, so the greyish cover still shows
        // there.
        QVERIFY2(std::abs(covered.red() - covered.blue()) < 40 && covered.red() > 100, qPrintable(covered.name()));
    }
};

QTEST_MAIN(TestScratchCard)
#include "test_scratch_card.moc"
