/*
 * Tests the pure rules behind several settings sections: how the opening-board picker groups and
 * filters boards, and when a sync counts as gone through. It also covers which people sample id a
 * style picks, how colours become hex text and swatch lightness, and which e-mail texts are
 * accepted. No widgets are shown; each rule is called with built values and compared to fixed
 * results.
 */
#include <QTest>

#include "core/localization/app_localizations.h"
#include "presentation/app_settings/category_colors_section.h"
#include "presentation/app_settings/opening_board_setting.h"
#include "presentation/app_settings/people_preferences.h"
#include "presentation/app_settings/refresh_data_section.h"
#include "presentation/app_settings/remote_controllers_section.h"

namespace tovaka {

namespace {

// Makes a shared immutable board entity with default timestamps; folder marks it as a folder,
// which the picker leaves out.
BoardPtr board(const QString& id, const QString& name, bool folder = false) {
    return std::make_shared<const BoardEntity>(
        BoardEntity{.id = id, .name = name, .isFolder = folder, .createdAt = Timestamp(), .updatedAt = Timestamp()});
}

// Reduces the picker's groups to their titles so their order can be compared as one list.
QStringList titles(const std::vector<OpeningBoardGroup>& sections) {
    QStringList out;
    for (const OpeningBoardGroup& s : sections) out << s.title;
    return out;
}

}  // namespace

class TestSettingsSectionRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Senders are ordered by e-mail, or id without one, lower-cased; a label titles a section but keeps its place.
    void pickerSectionsInOrder() {
        const AppLocalizations& en = AppLocalizations::forLanguage(AppLanguage::en);
        OpeningBoardSources sources;
        sources.own = {board("o1", "Mine"), board("of", "Folder", true)};
        sources.pack = {board("p1", "Pack")};
        sources.special = {board("s1", "Keyboard")};
        // c-17 has no e-mail, so it sorts by its id; u-empty has no boards and gets no section.
        sources.received = {{"u-zoe", {board("r1", "From Zoe")}},
                            {"c-17", {board("r2", "From nobody")}},
                            {"u-adam", {board("r3", "From Adam")}},
                            {"u-empty", {}}};
        sources.senderEmails = {{"u-zoe", "zoe@x.org"}, {"u-adam", "Adam@x.org"}};
        sources.senderLabels = {{"u-zoe", "Speech therapist"}};
        QCOMPARE(titles(openingBoardSections(en, sources, QString())),
                 (QStringList{"My boards", "Boards from Adam", "Received boards", "Speech therapist", "Tovaka boards",
                              "Special boards"}));
        // Folders never, with or without a query; a query matches any case once trimmed.
        const auto mine = openingBoardSections(en, sources, QStringLiteral(" MINE "));
        QCOMPARE(titles(mine), QStringList{"My boards"});
        // Only the non-folder board matches, so the one section holds one board.
        QCOMPARE(mine.front().boards.size(), std::size_t(1));
        // A query that hits only a folder yields no sections at all, not an empty one.
        QVERIFY(openingBoardSections(en, sources, QStringLiteral("folder")).empty());
        // The Arabic catalogue names the built-in boards in Hebrew.
        const AppLocalizations& ar = AppLocalizations::forLanguage(AppLanguage::ar);
        QVERIFY(
            titles(openingBoardSections(ar, sources, QStringLiteral("pack"))).contains(QStringLiteral("לוחות טובקה")));
    }

    void syncWentThrough_data() {
        QTest::addColumn<int>("failed");
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<bool>("through");
        // Only zero failures with a non-error status count as through; an error status fails even
        // when the report lists no failures.
        QTest::newRow("clean") << 0 << SyncStatus::idle << true;
        QTest::newRow("an entry failed") << 1 << SyncStatus::error << false;
        QTest::newRow("manifest failed, empty report") << 0 << SyncStatus::error << false;
    }

    void syncWentThrough() {
        QFETCH(int, failed);
        QFETCH(SyncStatus, status);
        QFETCH(bool, through);
        // Only the failed count is set in the report.
        QCOMPARE(tovaka::syncWentThrough(SyncReport{.failed = failed}, status), through);
    }

    void peopleSamples_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<UserGender>("gender");
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<int>("id");
        // Each row pairs a style, gender and accessibility flag with the exact id expected; in the
        // accessible style rows, the flag and the gender both vary.
        QTest::newRow("realistic female") << "realistic" << UserGender::female << false << 1883;
        QTest::newRow("realistic female accessible") << "realistic" << UserGender::female << true << 15552;
        QTest::newRow("realistic male") << "realistic" << UserGender::male << false << 1885;
        QTest::newRow("realistic unspecified accessible") << "realistic" << UserGender::doNotMention << true << 17869;
        QTest::newRow("stick") << "stick" << UserGender::female << false << 1886;
        QTest::newRow("stick accessible") << "stick" << UserGender::male << true << 13755;
        QTest::newRow("adult") << "adult" << UserGender::female << false << 18835;
        QTest::newRow("adult accessible") << "adult" << UserGender::male << true << 20081;
        QTest::newRow("accessibility choice female") << "accessible" << UserGender::female << true << 16022;
        QTest::newRow("accessibility choice other") << "accessible" << UserGender::male << false << 16023;
    }

    void peopleSamples() {
        QFETCH(QString, style);
        QFETCH(UserGender, gender);
        QFETCH(bool, accessible);
        QFETCH(int, id);
        QCOMPARE(peopleSampleId(style, gender, accessible), id);
    }

    void colourTexts() {
        // Hex text is upper-case #RRGGBB with alpha dropped, so a nearly clear black still gives
        // #000000.
        QCOMPARE(colorToHex(QColor(251, 140, 0)), QStringLiteral("#FB8C00"));
        QCOMPARE(colorToHex(QColor(0, 0, 0, 10)), QStringLiteral("#000000"));
        // White counts as light and a dark blue does not.
        QVERIFY(isLightSwatch(QColor(QStringLiteral("#FFFFFF"))));
        QVERIFY(!isLightSwatch(QColor(QStringLiteral("#0D47A1"))));
    }

    void emailPattern_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Valid text needs something before a single at sign, a dot after it with something
        // following, and no spaces.
        QTest::newRow("plain") << "a@b.co" << true;
        QTest::newRow("nothing before") << "@b.co" << false;
        QTest::newRow("no dot after") << "a@bco" << false;
        QTest::newRow("dot last") << "a@b." << false;
        QTest::newRow("space") << "a b@c.de" << false;
        QTest::newRow("two at signs") << "a@b@c.de" << false;
    }

    void emailPattern() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(RemoteControllersSection::isValidEmail(text), valid);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestSettingsSectionRules)
#include "test_settings_section_rules.moc"
