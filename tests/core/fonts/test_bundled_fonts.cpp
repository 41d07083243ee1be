/*
 * Loads the bundled font files from the source tree's assets/fonts folder and checks that each
 * family, requested by its compact name, resolves to the installed family. loadBundledFonts
 * returns the families it could not provide. An empty list therefore means all of them loaded, and
 * a missing folder returns all four.
 */
#include <QFont>
#include <QFontInfo>
#include <QtTest>

#include "core/fonts/bundled_fonts.h"

namespace tovaka {

class TestBundledFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString folder = qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts");
        // initTestCase runs before the other slots, so the resolution tests see the fonts
        // registered here.
        QCOMPARE(loadBundledFonts(folder), QStringList());
    }

    void everyNamedFamilyResolves_data() {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("text") << QStringLiteral("Heebo") << QStringLiteral("Heebo");
        QTest::newRow("arabic fallback") << QStringLiteral("NotoSansArabic") << QStringLiteral("Noto Sans Arabic");
        QTest::newRow("brand") << QStringLiteral("SuezOne") << QStringLiteral("Suez One");
        QTest::newRow("arabic brand") << QStringLiteral("Lalezar") << QStringLiteral("Lalezar");
    }

    void everyNamedFamilyResolves() {
        QFETCH(QString, requested);
        QFETCH(QString, resolved);
        QFont font(requested);
        // QFontInfo reports the family that was actually matched, not the requested one, so a font
        // that failed to load would show up as some other family.
        QCOMPARE(QFontInfo(font).family(), resolved);
    }

    void aMissingFolderReportsEveryFamily() {
        // Loading again from nowhere must not pretend the families are there on their own account.
        QCOMPARE(loadBundledFonts(QStringLiteral("/nonexistent-folder")).size(), 4);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestBundledFonts)
#include "test_bundled_fonts.moc"
