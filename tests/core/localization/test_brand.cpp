#include <QtTest>

#include "core/localization/brand.h"

using namespace tovaka;

class TestBrand : public QObject {
    Q_OBJECT
private Q_SLOTS:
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

    void fixedValues() {
        QCOMPARE(QColor::fromRgba(kBrandColor), QColor(0x7C, 0xB6, 0x7C));
        QCOMPARE(qAlpha(kBrandColor), 255);
        QCOMPARE(QString(kTextFontFamily), QStringLiteral("Heebo"));
        QCOMPARE(QString(kFallbackFontFamily), QStringLiteral("NotoSansArabic"));
    }
};

QTEST_MAIN(TestBrand)
#include "test_brand.moc"
