/*
 * Checks UserSettings defaults, copyWith, the pictogram set derived from the image pack, and the
 * category colour overrides. fullySetSettings gives a record with every field set, and
 * settingsDifferences returns the names of the fields where two records differ. The copy tests can
 * therefore state exactly which fields a copy changes and require an empty list when none should
 * change.
 */
#include <QTest>

#include "domain/entities/user_settings.h"
#include "support/user_settings_compare.h"

using namespace tovaka;
using tovaka::test::fullySetSettings;
using tovaka::test::settingsDifferences;

class TestUserSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultsOfANewRecord() {
        const Timestamp now = Timestamp::fromSecondsSinceEpoch(1705314600);
        const UserSettings s{.id = QStringLiteral("id"), .createdAt = now, .updatedAt = now};
        QCOMPARE(s.defaultTtsSpeed, 0.4);
        QCOMPARE(s.defaultGridColumns, 4);
        QCOMPARE(s.defaultGridRows, 4);
        QCOMPARE(s.userGender, UserGender::doNotMention);
        QCOMPARE(s.activeImagePackId, QStringLiteral("tovaka"));
        QCOMPARE(s.preferredImageStyle, QStringLiteral("realistic"));
        QCOMPARE(s.tileStyle, TileStyle::tovaka);
        QCOMPARE(s.readingLineButtonScale, 1.0);
        QCOMPARE(s.pictogramScale, 1.0);
        QCOMPARE(s.tileSpacingScale, 1.0);
        // Each of these flags must default to false, and each optional below must start empty.
        QVERIFY(!s.preventConsecutiveDuplicates && !s.tovakaFallbackToArasaac && !s.localOnlyDevice &&
                !s.highContrastMode && !s.adultMode && !s.accessibleImages);
        QVERIFY(!s.userName && !s.userDescription && !s.defaultBoardId && !s.appTheme && !s.defaultTtsVoice);
        QVERIFY(s.categoryColors.isEmpty());
        QVERIFY(s.imagePackConsents.isEmpty());
    }

    void copyWithoutArgumentsKeepsEveryField() {
        const UserSettings source = fullySetSettings();
        // An empty list means no field differs.
        QCOMPARE(settingsDifferences(source.copyWith({}), source), QStringList{});
    }

    void copyWithReplacesOnlyTheNamedFields() {
        const UserSettings source = fullySetSettings();
        const Timestamp later = source.updatedAt.addSeconds(5);
        // tileStyle is set to tovaka, yet it is still listed as changed, so fullySetSettings must
        // hold a different style.
        const UserSettings copy = source.copyWith({.defaultTtsSpeed = 1.2,
                                                   .userGender = UserGender::male,
                                                   .tileStyle = TileStyle::tovaka,
                                                   .updatedAt = later});
        QCOMPARE(copy.defaultTtsSpeed, 1.2);
        QCOMPARE(copy.userGender, UserGender::male);
        QCOMPARE(copy.tileStyle, TileStyle::tovaka);
        QCOMPARE(copy.updatedAt, later);
        QCOMPARE(settingsDifferences(copy, source),
                 (QStringList{"defaultTtsSpeed", "userGender", "tileStyle", "updatedAt"}));
    }

    // userName and userDescription ignore nullptr and keep their values; of the three, only
    // defaultBoardId is cleared by nullptr.
    void onlyTheOpeningBoardCanBeClearedWithNull() {
        const UserSettings source = fullySetSettings();
        const UserSettings cleared =
            source.copyWith({.userName = nullptr, .userDescription = nullptr, .defaultBoardId = nullptr});
        QVERIFY(!cleared.defaultBoardId.has_value());
        QCOMPARE(cleared.userName, source.userName);
        QCOMPARE(cleared.userDescription, source.userDescription);

        // An optional text is emptied with an empty text, not with null.
        const UserSettings emptied = source.copyWith({.userName = QString()});
        QCOMPARE(emptied.userName, std::optional<QString>(QString()));
        QCOMPARE(emptied.defaultBoardId, source.defaultBoardId);
    }

    void copyWithCarriesConsentsAndFixedFieldsOver() {
        const UserSettings source = fullySetSettings();
        // Passing an empty CategoryColorOverrides replaces the colours with none.
        // imagePackConsents, id and createdAt are not passed, so they must carry over unchanged.
        const UserSettings copy = source.copyWith(
            {.activeImagePackId = QStringLiteral("tovaka"), .categoryColors = CategoryColorOverrides{}});
        QCOMPARE(copy.imagePackConsents, source.imagePackConsents);
        QCOMPARE(copy.id, source.id);
        QCOMPARE(copy.createdAt, source.createdAt);
        QVERIFY(copy.categoryColors.isEmpty());
    }

    // Only the exact lowercase id "arasaac" selects the arasaac set; any other id, including the
    // empty one and other cases, gives tovaka.
    void pictogramSetFollowsThePack_data() {
        QTest::addColumn<QString>("packId");
        QTest::addColumn<PictogramSet>("expected");
        QTest::newRow("arasaac") << "arasaac" << PictogramSet::arasaac;
        QTest::newRow("tovaka") << "tovaka" << PictogramSet::tovaka;
        QTest::newRow("mulberry") << "mulberry" << PictogramSet::tovaka;
        QTest::newRow("empty") << "" << PictogramSet::tovaka;
        QTest::newRow("other case") << "ARASAAC" << PictogramSet::tovaka;
    }
    void pictogramSetFollowsThePack() {
        QFETCH(QString, packId);
        QFETCH(PictogramSet, expected);
        QCOMPARE(fullySetSettings().copyWith({.activeImagePackId = packId}).pictogramSet(), expected);
    }

    void categoryOverrideCopyReplacesOneColour() {
        const CategoryColorOverride o{.bg = "#111111", .border = "#222222", .text = "#333333"};
        // Replacing one colour keeps the other two, and copyWith({}) returns an equal value.
        QCOMPARE(o.copyWith({.border = QStringLiteral("#ABCDEF")}),
                 (CategoryColorOverride{.bg = "#111111", .border = "#ABCDEF", .text = "#333333"}));
        QCOMPARE(o.copyWith({}), o);
    }

    // Setting an existing key replaces its value where it stands. size counts distinct categories,
    // and remove returns true when it takes a key out.
    void categoryColorsKeepInsertionOrder() {
        CategoryColorOverrides colors;
        const CategoryColorOverride a{.bg = "#A", .border = "#A", .text = "#A"};
        const CategoryColorOverride b{.bg = "#B", .border = "#B", .text = "#B"};
        colors.set(WordCategory::verb, a);
        colors.set(WordCategory::noun, a);
        colors.set(WordCategory::verb, b);  // replaced in place, stays first
        QCOMPARE(colors.begin()->first, WordCategory::verb);
        QCOMPARE(*colors.find(WordCategory::verb), b);
        QCOMPARE(colors.size(), 2);
        QVERIFY(colors.remove(WordCategory::verb));
        QVERIFY(!colors.contains(WordCategory::verb));
    }
};

QTEST_GUILESS_MAIN(TestUserSettings)
#include "test_user_settings.moc"
