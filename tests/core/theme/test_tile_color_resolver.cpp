/*
 * Tests how TileColorResolver picks a tile's background, text and border, and how TileStyleSpec
 * derives radii and plain colour sets. The resolver reads a CategoryColors object whose overrides
 * may be set after the resolver is built. The rows show that high contrast ignores a tile's own
 * colours, and that own colours otherwise come before overrides and defaults. Core-pack tiles
 * without their own colours take the function-word set, and the adult view draws a white tile
 * framed by the category or own background. The remaining slots cover border radius per shape and
 * style, the gradient-free simple set, and lerp across all four channels.
 */
#include <QtTest>

#include "core/theme/category_colors.h"
#include "core/theme/high_contrast_colors.h"
#include "core/theme/tile_color_resolver.h"
#include "core/theme/tile_style_spec.h"

// These types travel through test data columns and QFETCH, which need them registered.
Q_DECLARE_METATYPE(tovaka::TileShape)
Q_DECLARE_METATYPE(tovaka::TileStyle)
Q_DECLARE_METATYPE(tovaka::ResolvedTileColors)

using namespace tovaka;

namespace {

// Builds a tile with fixed ids and default timestamps. The optional colours are stored text such
// as "#112233" and stay unset when omitted.
TileEntity tile(WordCategory category, std::optional<QString> background = std::nullopt,
                std::optional<QString> text = std::nullopt, std::optional<QString> border = std::nullopt,
                bool corePack = false) {
    return TileEntity{.id = QStringLiteral("t1"),
                      .boardId = QStringLiteral("b1"),
                      .wordHebrew = QStringLiteral("word"),
                      .wordCategory = category,
                      .backgroundColor = background,
                      .textColor = text,
                      .borderColor = border,
                      .isCorePack = corePack,
                      .createdAt = Timestamp(),
                      .updatedAt = Timestamp()};
}

// Takes its arguments in ResolvedTileColors order: background, text, border.
ResolvedTileColors colors(QRgb background, QRgb text, QRgb border) {
    return {QColor::fromRgba(background), QColor::fromRgba(text), QColor::fromRgba(border)};
}

}  // namespace

class TestTileColorResolver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void categorySet() {
        CategoryColors categories;
        const TileColorResolver resolver(categories);
        const CategoryColorSet functionWord = CategoryColors::defaultForCategory(WordCategory::functionWord);
        const CategoryColorSet noun = CategoryColors::defaultForCategory(WordCategory::noun);

        QCOMPARE(resolver.categoryColorsFor(tile(WordCategory::noun)), noun);
        // Core words look neutral unless the user coloured the tile.
        QCOMPARE(resolver.categoryColorsFor(tile(WordCategory::noun, {}, {}, {}, true)), functionWord);
        // A stored background alone counts as user-coloured, so the core tile gets its own noun
        // set back.
        QCOMPARE(resolver.categoryColorsFor(tile(WordCategory::noun, "#FF0000", {}, {}, true)), noun);
        // In high contrast a core tile still takes the function-word set, this time from the high
        // contrast table.
        QCOMPARE(resolver.categoryColorsFor(tile(WordCategory::noun, {}, {}, {}, true), true),
                 HighContrastColors::forCategory(WordCategory::functionWord));
        QCOMPARE(resolver.categoryColorsFor(tile(WordCategory::verb), true),
                 HighContrastColors::forCategory(WordCategory::verb));

        // Overrides are seen by the next lookup, and never in high contrast.
        const CategoryColorSet mine{QColor::fromRgba(0xFF010101), QColor::fromRgba(0xFF020202),
                                    QColor::fromRgba(0xFF030303)};
        // A CategoryColorSet in braces lists background first and border second, as
        // ownColoursAboveOverride confirms.
        categories.setOverrides({{WordCategory::verb, mine}});
        QCOMPARE(resolver.categoryColorsFor(tile(WordCategory::verb)), mine);
        QCOMPARE(resolver.categoryColorsFor(tile(WordCategory::verb), true),
                 HighContrastColors::forCategory(WordCategory::verb));
    }

    void resolve_data() {
        QTest::addColumn<bool>("ownColours");
        QTest::addColumn<bool>("corePack");
        QTest::addColumn<bool>("adult");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<ResolvedTileColors>("expected");
        // verb: default A5D6A7 / 43A047 / 1B5E20; high contrast 00C853 / B9F6CA / black.
        // Own colours: background #112233, text #445566, border #778899.
        QTest::newRow("category set") << false << false << false << false << colors(0xFFA5D6A7, 0xFF1B5E20, 0xFF43A047);
        QTest::newRow("own colours first")
            << true << false << false << false << colors(0xFF112233, 0xFF445566, 0xFF778899);
        // Adult view: white background and 2D3436 text, with the category background A5D6A7 moved
        // to the border.
        QTest::newRow("adult: white, category colour as frame")
            << false << false << true << false << colors(0xFFFFFFFF, 0xFF2D3436, 0xFFA5D6A7);
        // With own colours, the frame takes the tile's own background 112233 instead.
        QTest::newRow("adult: own background as frame")
            << true << false << true << false << colors(0xFFFFFFFF, 0xFF2D3436, 0xFF112233);
        QTest::newRow("high contrast ignores own colours")
            << true << false << false << true << colors(0xFF00C853, 0xFF000000, 0xFFB9F6CA);
        // High contrast adult: 1A1A1A background, white text, and the high contrast background
        // 00C853 as the frame; own colours play no part.
        QTest::newRow("high contrast and adult")
            << true << false << true << true << colors(0xFF1A1A1A, 0xFFFFFFFF, 0xFF00C853);
        // A core tile with no colours of its own takes the function-word set even though it is a
        // verb.
        QTest::newRow("core pack: function word set")
            << false << true << false << false << colors(0xFFF5F5F5, 0xFF424242, 0xFFBDBDBD);
        QTest::newRow("core pack high contrast")
            << false << true << false << true << colors(0xFF546E7A, 0xFFFFFFFF, 0xFFB0BEC5);
        QTest::newRow("core pack with own colours: own verb tile")
            << true << true << false << false << colors(0xFF112233, 0xFF445566, 0xFF778899);
        // Own colours lift the core-pack fallback, but high contrast then ignores them, which
        // leaves the verb's high contrast set.
        QTest::newRow("core pack with own background in high contrast: verb set")
            << true << true << false << true << colors(0xFF00C853, 0xFF000000, 0xFFB9F6CA);
    }
    void resolve() {
        QFETCH(bool, ownColours);
        QFETCH(bool, corePack);
        QFETCH(bool, adult);
        QFETCH(bool, highContrast);
        QFETCH(ResolvedTileColors, expected);
        const CategoryColors categories;
        const TileColorResolver resolver(categories);
        const TileEntity t = ownColours ? tile(WordCategory::verb, "#112233", "#445566", "#778899", corePack)
                                        : tile(WordCategory::verb, {}, {}, {}, corePack);
        const ResolvedTileColors got = resolver.resolve(t, adult, highContrast);
        // Comparing rgba() values checks alpha too and prints plain numbers on failure.
        QCOMPARE(got.background.rgba(), expected.background.rgba());
        QCOMPARE(got.text.rgba(), expected.text.rgba());
        QCOMPARE(got.border.rgba(), expected.border.rgba());
    }

    void ownColoursAboveOverride() {
        CategoryColors categories;
        categories.setOverrides(
            {{WordCategory::noun, CategoryColorSet{QColor::fromRgba(0xFF010101), QColor::fromRgba(0xFF020202),
                                                   QColor::fromRgba(0xFF030303)}}});
        const TileColorResolver resolver(categories);
        // Own text only: background and border from the override.
        const ResolvedTileColors got = resolver.resolve(tile(WordCategory::noun, {}, "#ABCDEF"));
        QCOMPARE(got.background.rgba(), 0xFF010101u);
        QCOMPARE(got.text.rgba(), 0xFFABCDEFu);
        QCOMPARE(got.border.rgba(), 0xFF020202u);
    }

    void borderRadius_data() {
        QTest::addColumn<TileShape>("shape");
        QTest::addColumn<TileStyle>("style");
        QTest::addColumn<qreal>("radius");
        // Square stays at 0 in either style; rounded and folder depend on style, 4 for simple and
        // 16 for tovaka.
        QTest::newRow("square tovaka") << TileShape::square << TileStyle::tovaka << 0.0;
        QTest::newRow("square simple") << TileShape::square << TileStyle::simple << 0.0;
        // Circle and ellipse give 999 in both styles.
        QTest::newRow("circle simple") << TileShape::circle << TileStyle::simple << 999.0;
        QTest::newRow("ellipse tovaka") << TileShape::ellipse << TileStyle::tovaka << 999.0;
        QTest::newRow("rounded simple") << TileShape::rounded << TileStyle::simple << 4.0;
        QTest::newRow("rounded tovaka") << TileShape::rounded << TileStyle::tovaka << 16.0;
        QTest::newRow("folder tovaka") << TileShape::folder << TileStyle::tovaka << 16.0;
        QTest::newRow("folder simple") << TileShape::folder << TileStyle::simple << 4.0;
    }
    void borderRadius() {
        QFETCH(TileShape, shape);
        QFETCH(TileStyle, style);
        QFETCH(qreal, radius);
        QCOMPARE(TileStyleSpec::borderRadiusFor(shape, style), radius);
    }

    void simpleColors() {
        const CategoryColorSet folder = CategoryColors::defaultForCategory(WordCategory::folder);
        // The default folder set has a gradient, and simpleColors returns a set without one.
        QVERIFY(folder.gradient);
        const CategoryColorSet simple = TileStyleSpec::simpleColors(folder);
        QVERIFY(!simple.gradient);
        // FFE0B2 35 % toward FF9800: E0 + (98 - E0) * 0.35 = 198.8 -> C7; B2 + (00 - B2) * 0.35 = 115.7 -> 74.
        QCOMPARE(simple.background.rgba(), 0xFFFFC774u);
        QCOMPARE(simple.border.rgba(), 0xFFE65100u);
        // E65100 45 % toward black: E6 * 0.55 = 126.5 -> 7F (half away from zero); 51 * 0.55 = 44.55 -> 2D.
        QCOMPARE(simple.text.rgba(), 0xFF7F2D00u);
    }

    void lerpCoversAlpha() {
        // Alpha is interpolated like the colour channels: from 0 to FF at 0.5 is 127.5, stored as
        // 0x80.
        QCOMPARE(TileStyleSpec::lerp(QColor::fromRgba(0x00000000), QColor::fromRgba(0xFFFFFFFF), 0.5).rgba(),
                 0x80808080u);
        // At 0 and 1 the endpoints come back exactly, alpha included.
        QCOMPARE(TileStyleSpec::lerp(QColor::fromRgba(0x10203040), QColor::fromRgba(0xFFFFFFFF), 0).rgba(),
                 0x10203040u);
        QCOMPARE(TileStyleSpec::lerp(QColor::fromRgba(0x10203040), QColor::fromRgba(0xFFFFFFFF), 1).rgba(),
                 0xFFFFFFFFu);
    }
};

// Runs with a non-GUI application object; these tests only build colour values and draw nothing.
QTEST_GUILESS_MAIN(TestTileColorResolver)
#include "test_tile_color_resolver.moc"
