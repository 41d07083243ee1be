#include <QRawFont>
#include <QtTest>

#include "core/fonts/bundled_fonts.h"
#include "core/localization/app_localizations.h"
#include "core/localization/brand.h"

using namespace tovaka;

namespace {

// The font the family resolves to; without the bundled files loaded the system would answer with a stand-in.
QRawFont rawFontOf(const QString& family) {
    QFont font(family);
    font.setPixelSize(32);
    return QRawFont::fromFont(font);
}

// Characters a font need not draw: layout marks and blanks.
bool isDrawn(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return !QChar::isSpace(c) && category != QChar::Other_Format && category != QChar::Other_Control;
}

QString codePoint(char32_t c) { return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')); }

}  // namespace

class TestBrand : public QObject {
    Q_OBJECT

    // Each language with the family its brand font resolves to.
    static void addLanguageRows() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("bundledFamily");
        QTest::newRow("he") << QStringLiteral("he") << QStringLiteral("Suez One");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Suez One");
        QTest::newRow("ar") << QStringLiteral("ar") << QStringLiteral("Lalezar");
    }

private Q_SLOTS:
    void initTestCase() {
        const QString folder = qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts");
        QCOMPARE(loadBundledFonts(folder), QStringList());
    }

    void nameAndFontPerLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::newRow("he") << "he" << QStringLiteral("טוֹבָקָה") << "SuezOne";
        QTest::newRow("en") << "en" << QStringLiteral("Tovaka") << "SuezOne";
        QTest::newRow("ar") << "ar" << QStringLiteral("طوفاكا") << "Lalezar";
    }

    void nameAndFontPerLanguage() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, family);
        const AppLanguage language = enumFromName<AppLanguage>(code).value();
        QCOMPARE(brandName(language), name);
        QCOMPARE(brandFontFamily(language), family);
        QCOMPARE(brandFontFamilies(language), QStringList({family, QStringLiteral("NotoSansArabic")}));
    }

    // The texts that name the program name it by the brand name of their own language, never another's.
    void textsNameTheProgramByTheBrandName_data() { addLanguageRows(); }
    void textsNameTheProgramByTheBrandName() {
        QFETCH(QString, code);
        const AppLanguage language = enumFromName<AppLanguage>(code).value();
        const AppLocalizations& l10n = AppLocalizations::forLanguage(language);
        for (const QString& text : {l10n.authWelcomeSubtitle(), l10n.guidedModeBody()}) {
            QVERIFY2(text.contains(brandName(language)), qPrintable(text));
            for (AppLanguage other : allValues<AppLanguage>()) {
                if (other != language) QVERIFY2(!text.contains(brandName(other)), qPrintable(text));
            }
        }
    }

    // The splash screen and the sign-in title draw the brand name in the brand font: it is one of the bundled
    // files and has every letter and point of the name, so nothing falls back to another font.
    void theBrandFontDrawsTheBrandName_data() { addLanguageRows(); }
    void theBrandFontDrawsTheBrandName() {
        QFETCH(QString, code);
        QFETCH(QString, bundledFamily);
        const AppLanguage language = enumFromName<AppLanguage>(code).value();
        QVERIFY(BundledFontFamilies::all().contains(brandFontFamily(language)));
        const QRawFont font = rawFontOf(brandFontFamily(language));
        QCOMPARE(QFontInfo(QFont(brandFontFamily(language))).family(), bundledFamily);
        const QString name = brandName(language);
        for (const char32_t c : name.toUcs4())
            QVERIFY2(font.supportsCharacter(c), qPrintable(codePoint(c) + QStringLiteral(" of ") + name));
    }

    // Every text of the interface is set in the text family with its fallback: together they draw every
    // character of every message in every language.
    void theTextFamiliesDrawEveryMessage_data() { addLanguageRows(); }
    void theTextFamiliesDrawEveryMessage() {
        QFETCH(QString, code);
        QVERIFY(BundledFontFamilies::all().contains(QString(kTextFontFamily)));
        QVERIFY(BundledFontFamilies::all().contains(QString(kFallbackFontFamily)));
        const QRawFont text = rawFontOf(QString(kTextFontFamily));
        const QRawFont fallback = rawFontOf(QString(kFallbackFontFamily));
        QCOMPARE(QFontInfo(QFont(QString(kTextFontFamily))).family(), QStringLiteral("Heebo"));
        QCOMPARE(QFontInfo(QFont(QString(kFallbackFontFamily))).family(), QStringLiteral("Noto Sans Arabic"));
        const AppLocalizations& l10n = AppLocalizations::forLanguage(enumFromName<AppLanguage>(code).value());
        for (std::size_t i = 0; i < kMessageCount; ++i) {
            const QString message = l10n.text(static_cast<MessageId>(i));
            for (const char32_t c : message.toUcs4()) {
                if (!isDrawn(c)) continue;
                QVERIFY2(text.supportsCharacter(c) || fallback.supportsCharacter(c),
                         qPrintable(codePoint(c) + QStringLiteral(" in ") + message));
            }
        }
    }

    // The one brand colour, pinned so that changing it is a deliberate act; it is the pen of the name on the
    // splash screen, so it must be opaque.
    void fixedValues() {
        QCOMPARE(QColor::fromRgba(kBrandColor), QColor(0x7C, 0xB6, 0x7C));
        QCOMPARE(qAlpha(kBrandColor), 255);
    }
};

QTEST_MAIN(TestBrand)
#include "test_brand.moc"
