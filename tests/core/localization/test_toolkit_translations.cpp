/*
 * Checks that ToolkitTranslations installs the Qt toolkit's own translation catalogue for the app
 * language, so built-in texts such as text-field menus and dialog buttons follow it, and removes
 * it when the object is destroyed. apply returns whether a catalogue was loaded. language reports
 * the last requested language even when loading failed. Hebrew and Arabic are recognised by letter
 * ranges, not exact strings, so the test does not depend on the catalogues' wording.
 */
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "core/localization/toolkit_translations.h"

namespace tovaka {

namespace {

// A context-menu entry of text fields and a button of the standard dialogs, as the toolkit shows them now.
QString copyText() { return QCoreApplication::translate("QLineEdit", "&Copy"); }
QString cancelText() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

bool hasLetterIn(const QString& text, char16_t first, char16_t last) {
    // True when any UTF-16 unit lies in the inclusive range from first to last.
    return std::any_of(text.begin(), text.end(), [=](QChar c) { return c.unicode() >= first && c.unicode() <= last; });
}
// The range runs from alef to tav, the Hebrew letters.
bool isHebrew(const QString& text) { return hasLetterIn(text, 0x05D0, 0x05EA); }
// The range covers the basic Arabic letters.
bool isArabic(const QString& text) { return hasLetterIn(text, 0x0620, 0x064A); }

}  // namespace

class TestToolkitTranslations : public QObject {
    Q_OBJECT

private slots:
    void followsTheLanguage() {
        {
            ToolkitTranslations texts;
            QVERIFY(texts.apply(AppLanguage::he));
            QVERIFY2(isHebrew(copyText()), qPrintable(copyText()));
            QVERIFY2(isHebrew(cancelText()), qPrintable(cancelText()));

            QVERIFY(texts.apply(AppLanguage::ar));
            QVERIFY2(isArabic(copyText()), qPrintable(copyText()));
            QVERIFY2(isArabic(cancelText()), qPrintable(cancelText()));

            QVERIFY(texts.apply(AppLanguage::en));
            QCOMPARE(copyText(), QStringLiteral("&Copy"));
            // Hebrew is applied again before the scope ends, so the check after it shows the
            // destructor removing the catalogue rather than the earlier English apply.
            QVERIFY(texts.apply(AppLanguage::he));
        }
        // Gone with its owner.
        QCOMPARE(copyText(), QStringLiteral("&Copy"));
    }

    void aMissingCatalogueLeavesTheToolkitsEnglish() {
        QTemporaryDir empty;
        // Pointing at an empty temporary folder means no catalogue can be found for any language.
        ToolkitTranslations texts(empty.path());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no toolkit catalogue for he"));
        QVERIFY(!texts.apply(AppLanguage::he));
        QCOMPARE(texts.language(), std::optional<AppLanguage>(AppLanguage::he));
        QCOMPARE(copyText(), QStringLiteral("&Copy"));
        // Resets the toolkit texts to English for any later test.
        QVERIFY(texts.apply(AppLanguage::en));
    }
};

}  // namespace tovaka

QTEST_GUILESS_MAIN(tovaka::TestToolkitTranslations)
#include "test_toolkit_translations.moc"
