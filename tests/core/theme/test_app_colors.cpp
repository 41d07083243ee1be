/*
 * Pins the theme's colour values and helpers. It covers colorFromHex parsing and its fallback, the
 * light and high-contrast palette tokens, the border radii, the hex form and board border of
 * CollectionStyle, and the ready glow of AiCreateStyle. Each check compares exact ARGB values, so
 * changing any design colour fails here.
 */
#include <QtTest>

#include "core/theme/ai_create_style.h"
#include "core/theme/app_borders.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette.h"
#include "core/theme/collection_style.h"

using namespace tovaka;

class TestAppColors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Accepted input is trimmed whitespace, then at most one leading hash, then exactly six hex
    // digits (made opaque) or eight (read as AARRGGBB). Anything else yields the fallback, which
    // by default is 0xFF2D3436, the same value as the light palette's textPrimary. For example,
    // "##7CB67C" still starts with a hash after one is removed, so it falls back.
    void colorFromHex_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("customFallback");
        QTest::addColumn<uint>("expected");
        QTest::newRow("lower case with hash") << "#7cb67c" << false << 0xFF7CB67Cu;
        QTest::newRow("upper case in spaces") << "  7CB67C \t" << false << 0xFF7CB67Cu;
        QTest::newRow("eight digits keep alpha") << "807CB67C" << false << 0x807CB67Cu;
        QTest::newRow("eight digits with hash") << "#00000000" << false << 0x00000000u;
        QTest::newRow("hash after spaces") << " #FFFFFF" << false << 0xFFFFFFFFu;
        QTest::newRow("only the first hash is removed") << "##7CB67C" << false << 0xFF2D3436u;
        QTest::newRow("empty") << "" << false << 0xFF2D3436u;
        QTest::newRow("three digits") << "#fff" << false << 0xFF2D3436u;
        QTest::newRow("six non-hex characters") << "#7cb67g" << false << 0xFF2D3436u;
        QTest::newRow("sign is no digit") << "+7CB67" << false << 0xFF2D3436u;
        QTest::newRow("prefix is no digit") << "0x7CB67C" << false << 0xFF2D3436u;
        QTest::newRow("seven digits") << "7CB67C0" << false << 0xFF2D3436u;
        // With a fallback passed in, malformed text returns that colour instead of the default.
        QTest::newRow("malformed with own fallback") << "zzzzzz" << true << 0xFF123456u;
    }
    void colorFromHex() {
        QFETCH(QString, text);
        QFETCH(bool, customFallback);
        QFETCH(uint, expected);
        const QColor color =
            customFallback ? tovaka::colorFromHex(text, QColor::fromRgba(0xFF123456)) : tovaka::colorFromHex(text);
        QCOMPARE(color.rgba(), expected);
    }

    void palettesHoldTheDesignColours() {
        const AppPalette& l = AppPalette::light();
        const AppPalette& h = AppPalette::highContrast();
        // Each row names a token with its light and high-contrast colours and the ARGB values they
        // must hold. The name is passed to QVERIFY2 so a failure says which token broke.
        const QList<std::tuple<const char*, QColor, QColor, QRgb, QRgb>> rows{
            {"primary", l.primary, h.primary, 0xFF7CB67C, 0xFFFFEB3B},
            {"onPrimary", l.onPrimary, h.onPrimary, 0xFFFFFFFF, 0xFF000000},
            {"primaryDark", l.primaryDark, h.primaryDark, 0xFF5A9A5A, 0xFFFFEB3B},
            {"textPrimary", l.textPrimary, h.textPrimary, 0xFF2D3436, 0xFFFFFFFF},
            {"textSecondary", l.textSecondary, h.textSecondary, 0xFF636E72, 0xFFCFCFCF},
            {"textHint", l.textHint, h.textHint, 0xFF95A5A6, 0xFFA0A0A0},
            {"surface", l.surface, h.surface, 0xFFFFFFFF, 0xFF000000},
            {"card", l.card, h.card, 0xFFFFFFFF, 0xFF1A1A1A},
            {"background", l.background, h.background, 0xFFFAF8F5, 0xFF000000},
            {"border", l.border, h.border, 0xFFE0E0E0, 0xFFFFFFFF},
            {"divider", l.divider, h.divider, 0xFFF0F0F0, 0xFF757575},
            {"error", l.error, h.error, 0xFFEF5350, 0xFFFF5252},
            {"success", l.success, h.success, 0xFF66BB6A, 0xFF66BB6A},
            {"warning", l.warning, h.warning, 0xFFFFA726, 0xFFFFA726},
            {"info", l.info, h.info, 0xFF42A5F5, 0xFF64B5F6},
            {"highlight", l.highlight, h.highlight, 0xFFFFA726, 0xFFFFEB3B},
            {"shadow", l.shadow, h.shadow, 0x1A000000, 0x00000000},
        };
        for (const auto& [name, light, high, lightRgba, highRgba] : rows) {
            QVERIFY2(light.rgba() == lightRgba, name);
            QVERIFY2(high.rgba() == highRgba, name);
        }
        QVERIFY(!l.isHighContrast);
        QVERIFY(h.isHighContrast);
        // light returns the same instance on every call, so references to it stay valid.
        QCOMPARE(&AppPalette::light(), &l);
    }

    void radii() {
        QCOMPARE(AppBorders::borderRadiusSm, 8.0);
        QCOMPARE(AppBorders::borderRadiusMd, 12.0);
        QCOMPARE(AppBorders::borderRadiusLg, 16.0);
        QCOMPARE(AppBorders::borderRadiusXl, 20.0);
    }

    // The hex form is #RRGGBB in upper case with two digits per channel, and alpha is dropped. For
    // example, 0x80000A0B becomes #000A0B, keeping its leading zeros.
    void collectionHex_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("brand green") << QColor::fromRgba(0xFF7CB67C) << "#7CB67C";
        QTest::newRow("alpha dropped, leading zeros kept") << QColor::fromRgba(0x80000A0B) << "#000A0B";
        QTest::newRow("white") << QColor(Qt::white) << "#FFFFFF";
    }
    void collectionHex() {
        QFETCH(QColor, color);
        QFETCH(QString, expected);
        QCOMPARE(CollectionStyle::hex(color), expected);
    }

    // No colour gives no border. Any string gives a 5-wide border, and text that does not parse
    // falls back to 0xFF7CB67C, the light palette's primary.
    void boardBorder() {
        QCOMPARE(CollectionStyle::boardBorder(std::nullopt), std::nullopt);
        const auto malformed = CollectionStyle::boardBorder(QStringLiteral("not a colour"));
        QVERIFY(malformed);
        QCOMPARE(malformed->color.rgba(), 0xFF7CB67Cu);
        QCOMPARE(malformed->width, 5.0);
        const auto red = CollectionStyle::boardBorder(QStringLiteral("#E53935"));
        QVERIFY(red);
        QCOMPARE(red->color.rgba(), 0xFFE53935u);
        QCOMPARE(red->width, 5.0);
    }

    void readyGlow() {
        // High contrast gets no glow at all. The light theme gets one centred shadow in the
        // primary colour with alpha 0x5A.
        QVERIFY(AiCreateStyle::readyGlow(AppPalette::highContrast()).isEmpty());
        const QList<ShadowSpec> glow = AiCreateStyle::readyGlow(AppPalette::light());
        QCOMPARE(glow.size(), 1);
        QCOMPARE(glow[0].color.rgba(), 0x5A7CB67Cu);  // alpha 90
        QCOMPARE(glow[0].blurRadius, 24.0);
        QCOMPARE(glow[0].spread, 4.0);
        QCOMPARE(glow[0].offset, QPointF(0, 0));
    }
};

// No widgets are created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAppColors)
#include "test_app_colors.moc"
