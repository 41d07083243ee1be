/*
 * Checks BoardTileSpacing::resolve, which turns a tile style, column and row counts, a density,
 * the available width and height, a scale and extra row gaps into one gap size. Each data row
 * gives all inputs and the exact gap expected, compared with QCOMPARE. With everything neutral the
 * gap is 8; density multiplies it (0.6 gives 4.8), the scale is held to the range 0 to 6 (10 gives
 * 48), and NaN or infinite scales count as 1. The rows then show width and height capping the gap
 * when there is more than one column or row.
 */
#include <QtTest>
#include <limits>

#include "core/theme/board_tile_spacing.h"

// Registering TileStyle lets it be a QTest data column.
Q_DECLARE_METATYPE(tovaka::TileStyle)

using namespace tovaka;

class TestBoardTileSpacing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolve_data() {
        QTest::addColumn<TileStyle>("style");
        QTest::addColumn<double>("columns");
        QTest::addColumn<double>("rows");
        QTest::addColumn<double>("density");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("extraRowGaps");
        QTest::addColumn<double>("gap");
        // NaN and infinity test that a scale that is not finite falls back to the plain gap
        // instead of spreading into the result.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const auto t = TileStyle::tovaka;
        const auto s = TileStyle::simple;
        QTest::newRow("normal") << t << 4.0 << 3.0 << 1.0 << 2000.0 << 2000.0 << 1.0 << 0.0 << 8.0;
        QTest::newRow("scale 0") << t << 4.0 << 3.0 << 1.0 << 2000.0 << 2000.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("scale limited to 6") << t << 4.0 << 3.0 << 1.0 << 2000.0 << 2000.0 << 10.0 << 0.0 << 48.0;
        QTest::newRow("negative scale") << t << 4.0 << 3.0 << 1.0 << 2000.0 << 2000.0 << -3.0 << 0.0 << 0.0;
        QTest::newRow("scale not a number") << t << 4.0 << 3.0 << 1.0 << 2000.0 << 2000.0 << nan << 0.0 << 8.0;
        QTest::newRow("infinite scale") << t << 4.0 << 3.0 << 1.0 << 2000.0 << 2000.0 << inf << 0.0 << 8.0;
        QTest::newRow("simple scale 1") << s << 4.0 << 3.0 << 1.0 << 2000.0 << 2000.0 << 1.0 << 0.0 << 0.0;
        // The simple style shows no gap at scale 1 or below; only from scale 2 does it reach the
        // gap of 8.
        QTest::newRow("simple scale 2") << s << 4.0 << 3.0 << 1.0 << 2000.0 << 2000.0 << 2.0 << 0.0 << 8.0;
        QTest::newRow("simple scale 0.5") << s << 4.0 << 3.0 << 1.0 << 2000.0 << 2000.0 << 0.5 << 0.0 << 0.0;
        QTest::newRow("phone density") << t << 4.0 << 3.0 << 0.6 << 2000.0 << 2000.0 << 1.0 << 0.0 << 4.8;
        // Density and scale combine: 8 × 2 × 0.25 = 4.
        QTest::newRow("preview density") << t << 4.0 << 3.0 << 0.25 << 2000.0 << 2000.0 << 2.0 << 0.0 << 4.0;
        // Five columns in 40 px cap the gap at 40 / 8 = 5, under the 8 that scale 1 would give.
        QTest::newRow("width limit 40 / 8") << t << 5.0 << 1.0 << 1.0 << 40.0 << 2000.0 << 1.0 << 0.0 << 5.0;
        QTest::newRow("negative width counts as 0") << t << 5.0 << 1.0 << 1.0 << -40.0 << 2000.0 << 1.0 << 0.0 << 0.0;
        // With one column and one row nothing divides the space, so tiny sizes leave scale 6 free
        // to reach 48.
        QTest::newRow("one column, one row: no limit") << t << 1.0 << 1.0 << 1.0 << 1.0 << 1.0 << 6.0 << 0.0 << 48.0;
        QTest::newRow("height limit") << t << 1.0 << 3.0 << 1.0 << 2000.0 << 20.0 << 1.0 << 0.0 << 5.0;
        QTest::newRow("extra row gaps tighten") << t << 1.0 << 3.0 << 1.0 << 2000.0 << 40.0 << 6.0 << 2.0 << 5.0;
        QTest::newRow("extra gaps on one row") << t << 1.0 << 1.0 << 1.0 << 2000.0 << 16.0 << 6.0 << 2.0 << 4.0;
        // Column counts may be fractional, as when the board scrolls; 4.3 columns in 33 px still
        // give a cap of 5.
        QTest::newRow("scrolling columns") << t << 4.3 << 1.0 << 1.0 << 33.0 << 2000.0 << 6.0 << 0.0 << 5.0;
    }
    void resolve() {
        QFETCH(TileStyle, style);
        QFETCH(double, columns);
        QFETCH(double, rows);
        QFETCH(double, density);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, scale);
        QFETCH(double, extraRowGaps);
        QFETCH(double, gap);
        // The comparison is exact, so the expected gaps must be reached without rounding error.
        QCOMPARE(BoardTileSpacing::resolve(style, columns, rows, density, width, height, scale, extraRowGaps), gap);
    }
};

// No widgets are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBoardTileSpacing)
#include "test_board_tile_spacing.moc"
