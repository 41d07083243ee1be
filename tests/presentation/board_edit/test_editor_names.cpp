/*
 * Checks the board editor's display-name helpers and the TileEditSection widget. Data-driven slots
 * pass a language (through AppLocalizations::forLanguage) and a key or category to
 * colorDisplayName and categoryDisplayName, and pass the administrator flag, synthesized flag,
 * optional pointed form and word to globalNikudMutationFor, then compare each result with its
 * row's expectation. Two widget tests build TileEditSection directly: one checks where the divider
 * appears and that an added child spans the section's width, the other compares the card fill read
 * from a light and a dark palette.
 */
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "presentation/board_edit/editor_names.h"
#include "presentation/board_edit/panels/tile_edit_section.h"

using namespace tovaka;

// QTest::addColumn and QFETCH carry values in QVariant, so every enum or optional used as a column
// type must be declared as a metatype here.
Q_DECLARE_METATYPE(tovaka::AppLanguage)
Q_DECLARE_METATYPE(tovaka::WordCategory)
Q_DECLARE_METATYPE(std::optional<tovaka::GlobalNikudMutation>)

namespace {

// "שלום" pointed, and the same letters bare.
const QString kShalomPointed = QStringLiteral("שָׁלוֹם");
// The bare letters serve as the word in most rows, and also as a pointed form with no marks, which
// must produce no mutation.
const QString kShalom = QStringLiteral("שלום");

}  // namespace

class TestEditorNames : public QObject {
    Q_OBJECT

private slots:
    // Rows cover each of the three languages, then keys that must fall back to the key text.
    void colourNamesFollowTheLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("white en") << AppLanguage::en << "white"
                                  << "White";
        QTest::newRow("white he") << AppLanguage::he << "white"
                                  << "לבן";
        QTest::newRow("white ar") << AppLanguage::ar << "white"
                                  << "أبيض";
        QTest::newRow("last key he") << AppLanguage::he << "peach"
                                     << "אפרסק";
        QTest::newRow("gradient ar") << AppLanguage::ar << "candy"
                                     << "حلوى";
        // A camel-case key maps to a sentence-case phrase with a hyphen, so the shown name is not
        // the key text itself.
        QTest::newRow("two words en") << AppLanguage::en << "darkBlueGray"
                                      << "Dark blue-gray";
        // Keys are matched exactly: a near miss or an unknown key shows the key itself.
        QTest::newRow("capital letter") << AppLanguage::en << "White"
                                        << "White";
        // The fallback does not depend on the language: in Hebrew the near-miss key also comes
        // back unchanged.
        QTest::newRow("capital letter he") << AppLanguage::he << "White"
                                           << "White";
        QTest::newRow("unknown") << AppLanguage::he << "ultraviolet"
                                 << "ultraviolet";
        // An empty key gives an empty name, not a placeholder.
        QTest::newRow("empty") << AppLanguage::ar << ""
                               << "";
    }
    void colourNamesFollowTheLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, key);
        QFETCH(QString, name);
        // The helper receives the localization table for the row's language rather than reading a
        // current language itself.
        QCOMPARE(colorDisplayName(AppLocalizations::forLanguage(language), key), name);
    }

    void categoryNames_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<WordCategory>("category");
        QTest::addColumn<QString>("name");
        // The name for functionWord is not derived from the enum's spelling.
        QTest::newRow("function word en") << AppLanguage::en << WordCategory::functionWord << "Core";
        QTest::newRow("function word he") << AppLanguage::he << WordCategory::functionWord << "ליבה";
        QTest::newRow("emotion ar") << AppLanguage::ar << WordCategory::emotion << "شعور";
        QTest::newRow("noun he") << AppLanguage::he << WordCategory::noun << "שם עצם";
        // These rows expect the stored category name in every language, so folder and rainbow have
        // no translated display name.
        QTest::newRow("folder he") << AppLanguage::he << WordCategory::folder << "folder";
        QTest::newRow("folder ar") << AppLanguage::ar << WordCategory::folder << "folder";
        QTest::newRow("colour category en") << AppLanguage::en << WordCategory::rainbow << "rainbow";
    }
    void categoryNames() {
        QFETCH(AppLanguage, language);
        QFETCH(WordCategory, category);
        QFETCH(QString, name);
        QCOMPARE(categoryDisplayName(AppLocalizations::forLanguage(language), category), name);
    }

    void globalDefaultDecision_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("synthesized");
        QTest::addColumn<std::optional<QString>>("pointed");
        QTest::addColumn<QString>("word");
        QTest::addColumn<std::optional<GlobalNikudMutation>>("expected");
        // The empty optional is the expectation for every row where no default should change.
        const std::optional<GlobalNikudMutation> none;
        // With an administrator, synthesized speech and a Hebrew word, a missing pointed form
        // clears the default, and so does one that is only spaces.
        QTest::newRow("no pointed form clears")
            << true << true << std::optional<QString>() << kShalom << std::optional(GlobalNikudMutation::clearDefault);
        QTest::newRow("blank pointed form clears") << true << true << std::optional<QString>(QStringLiteral("  "))
                                                   << kShalom << std::optional(GlobalNikudMutation::clearDefault);
        QTest::newRow("own pointed form sets") << true << true << std::optional(kShalomPointed) << kShalom
                                               << std::optional(GlobalNikudMutation::setDefault);
        // The word itself carries points here, yet it still matches the pointed form, because the
        // two are compared by their letters.
        QTest::newRow("a word typed with points counts by its letters")
            << true << true << std::optional(kShalomPointed) << kShalomPointed
            << std::optional(GlobalNikudMutation::setDefault);
        // A pointed form whose letters differ from the word changes nothing.
        QTest::newRow("pointed form of another word")
            << true << true << std::optional(QStringLiteral("בַּיִת")) << kShalom << none;
        // A pointed form equal to the bare word carries no marks, so there is nothing to set.
        QTest::newRow("pointed form without marks") << true << true << std::optional(kShalom) << kShalom << none;
        // The remaining rows each break one precondition: no administrator, not synthesized, a
        // blank word, or a word that is not Hebrew.
        QTest::newRow("not an administrator") << false << true << std::optional(kShalomPointed) << kShalom << none;
        QTest::newRow("recording or custom text") << true << false << std::optional<QString>() << kShalom << none;
        QTest::newRow("empty word") << true << true << std::optional<QString>() << QStringLiteral(" ") << none;
        QTest::newRow("English word") << true << true << std::optional<QString>() << QStringLiteral("hello") << none;
        QTest::newRow("Arabic word") << true << true << std::optional<QString>() << QStringLiteral("مرحبا") << none;
    }
    void globalDefaultDecision() {
        QFETCH(bool, admin);
        QFETCH(bool, synthesized);
        QFETCH(std::optional<QString>, pointed);
        QFETCH(QString, word);
        QFETCH(std::optional<GlobalNikudMutation>, expected);
        // QCOMPARE on two optionals checks both presence and the contained value.
        QCOMPARE(globalNikudMutationFor(admin, synthesized, pointed, word), expected);
    }

    // The section at index 0 gets no divider, while the one at index 1 does.
    void onlyLaterSectionsOpenWithADivider() {
        TileEditSection first(0, QStringLiteral("Shape"));
        TileEditSection second(1, QStringLiteral("Text size"));
        QVERIFY(first.findChild<QFrame*>(QStringLiteral("sectionDivider")) == nullptr);
        QVERIFY(second.findChild<QFrame*>(QStringLiteral("sectionDivider")) != nullptr);
        QCOMPARE(second.title(), QStringLiteral("Text size"));

        auto* child = new QLabel(QStringLiteral("content"));
        second.addChild(child);
        second.resize(300, 200);
        // The window must be shown and exposed so the layout runs before the child's width is
        // read.
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        // The child stretches to the section's full width, with no side margins.
        QCOMPARE(child->width(), second.width());
    }

    // fill reads the palette of the widget it is given, so setting the palette on each plain
    // widget is enough to choose the theme.
    void cardFillFollowsTheTheme() {
        QWidget light;
        light.setPalette(AppTheme::palette(false));
        QWidget dark;
        dark.setPalette(AppTheme::palette(true));
        QCOMPARE(TileEditSection::fill(&light), QColor(0xE0, 0xE0, 0xE0));
        // The dark fill is the same kind of grey with alpha 90 of 255, so it is partly transparent
        // over the card behind it.
        QColor expected(0x75, 0x75, 0x75, 90);
        QCOMPARE(TileEditSection::fill(&dark), expected);
    }
};

// QTEST_MAIN creates the application object, which these widget tests need, and runs each private
// slot in turn.
QTEST_MAIN(TestEditorNames)
#include "test_editor_names.moc"
