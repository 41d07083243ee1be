/*
 * Tests the local-only sync widgets built on LocalOnlyControlsFixture: the device indicator, the
 * per-board badge and switch, and the device-wide section. Boards are added with change sets
 * picked by Kind, sign-in and the device flag are set through the fixture, and each test reads
 * visibility, texts of labels found by object name and chip colours. The switch and section tests
 * go through a confirm dialog the fixture finds and presses, then wait for the board, the settings
 * and the pending-purge queue to settle and compare what the fixture records as pushed boards and
 * purge requests.
 */
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include "core/theme/app_palette.h"
#include "presentation/widgets/local_only/board_sync_badge.h"
#include "presentation/widgets/local_only/board_sync_switch.h"
#include "presentation/widgets/local_only/local_only_device_indicator.h"
#include "presentation/widgets/local_only/local_only_device_section.h"
#include "presentation/widgets/local_only/sync_state_chip.h"
#include "presentation/widgets/local_only_controls_fixture.h"

using namespace tovaka;
using test::LocalOnlyControlsFixture;

namespace {

// The board shapes the tests need, each turned into a change set by changesFor.
enum class Kind { localOnly, synced, locked, pack, received };

// synced is the empty change set, so a board added with no changes counts as synced; locked and
// pack are also local-only, which lets the tests show that those flags hide the controls even in
// local mode, while received only sets a remote role.
BoardEntity::Changes changesFor(Kind kind) {
    switch (kind) {
        case Kind::localOnly:
            return {.syncMode = BoardSyncMode::localOnly};
        case Kind::synced:
            return {};
        case Kind::locked:
            return {.isLocked = true, .syncMode = BoardSyncMode::localOnly};
        case Kind::pack:
            return {.description = QStringLiteral("tovaka_pack"), .syncMode = BoardSyncMode::localOnly};
        case Kind::received:
            return {.remoteRole = QStringLiteral("received")};
    }
    // Reached only for a value outside the enum, and gives no changes then.
    return {};
}

// An absent label gives an empty string, so the comparison fails instead of dereferencing null.
QString textOf(const QWidget* parent, const char* name) {
    const auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Counts how often a widget was shown, however briefly.
class ShowCounter : public QObject {
public:
    // Number of Show events seen so far.
    int shows = 0;

protected:
    // Returning false lets every event through; only Show is counted, so a widget shown and hidden
    // again between two checks still adds one.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};

// The click lands at the centre of the check box's own rect, so it hits the indicator whatever the
// widget's size.
void clickSwitch(QCheckBox* toggle) { QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center()); }

}  // namespace

// Kind and AppLanguage must be declared metatypes to be used as QTest data columns.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(tovaka::AppLanguage)

class TestLocalOnlyControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // All three widgets stay hidden for a local-only board until the device flag is set, and hide
    // again once it is cleared.
    void nothingShowsWhileTheDeviceSyncs() {
        LocalOnlyControlsFixture f;
        const BoardEntity board = f.addBoard("b1", changesFor(Kind::localOnly));
        auto* indicator = f.show(new LocalOnlyDeviceIndicator(f.services));
        auto* badge = f.show(new BoardSyncBadge(f.services, board));
        auto* toggle = f.show(new BoardSyncSwitch(f.services, board));
        QVERIFY(!indicator->isVisible());
        QVERIFY(!badge->isVisible());
        QVERIFY(!toggle->isVisible());

        // Setting the flag shows all three at once, without any wait.
        f.setDeviceFlag(true);
        QVERIFY(indicator->isVisible());
        QCOMPARE(indicator->chip()->label(), QStringLiteral("Local-only mode"));
        QCOMPARE(indicator->chip()->toolTip(),
                 QStringLiteral("This device is in local-only mode: new boards are not uploaded"));
        // The device indicator uses the light palette's warning colour.
        QCOMPARE(indicator->chip()->color(), AppPalette::light().warning);
        QVERIFY(badge->isVisible());
        QVERIFY(toggle->isVisible());

        f.setDeviceFlag(false);
        QVERIFY(!indicator->isVisible());
        QVERIFY(!badge->isVisible());
        QVERIFY(!toggle->isVisible());
    }

    // An empty label means no badge is expected. A local-only board shows "Local" even signed out,
    // a synced one shows "Cloud" only while signed in, and locked, built-in pack and received
    // boards show none.
    void badge_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("label");  // empty: no badge
        QTest::addColumn<QString>("description");
        QTest::newRow("local") << true << Kind::localOnly << "Local"
                               << "This board is kept on this device only and is not synced";
        QTest::newRow("cloud") << true << Kind::synced << "Cloud"
                               << "This board syncs to your account and is stored in the cloud";
        QTest::newRow("local, signed out") << false << Kind::localOnly << "Local"
                                           << "This board is kept on this device only and is not synced";
        QTest::newRow("cloud, signed out") << false << Kind::synced << ""
                                           << "";
        QTest::newRow("locked") << true << Kind::locked << ""
                                << "";
        QTest::newRow("built-in pack") << true << Kind::pack << ""
                                       << "";
        QTest::newRow("received") << true << Kind::received << ""
                                  << "";
    }
    void badge() {
        QFETCH(bool, signedIn);
        QFETCH(Kind, kind);
        QFETCH(QString, label);
        QFETCH(QString, description);
        LocalOnlyControlsFixture f(signedIn);
        f.setDeviceFlag(true);
        auto* badge = f.show(new BoardSyncBadge(f.services, f.addBoard("b1", changesFor(kind))));
        QCOMPARE(badge->isVisible(), !label.isEmpty());
        // A hidden badge has no chip worth checking.
        if (label.isEmpty()) return;
        SyncStateChip* chip = badge->chip();
        QCOMPARE(chip->label(), label);
        QCOMPARE(chip->toolTip(), description);
        // The description serves as both tooltip and accessible name.
        QCOMPARE(chip->accessibleName(), description);
        // Local uses the warning colour, Cloud the info colour.
        QCOMPARE(chip->color(), kind == Kind::localOnly ? AppPalette::light().warning : AppPalette::light().info);

        // Compact mode must give a narrower size hint than the full chip had.
        const int fullWidth = chip->sizeHint().width();
        badge->setCompact(true);
        QVERIFY(chip->isCompact());
        QVERIFY(chip->sizeHint().width() < fullWidth);
    }

    // A synced board's badge depends on the session: logging out hides it, as the "cloud, signed
    // out" row expects.
    void badgeFollowsTheSession() {
        LocalOnlyControlsFixture f;
        f.setDeviceFlag(true);
        auto* badge = f.show(new BoardSyncBadge(f.services, f.addBoard("b1")));
        QVERIFY(badge->isVisible());
        // awaitTask waits for the logout to finish before checking.
        test::awaitTask(f.auth.logout());
        QVERIFY(!badge->isVisible());
    }

    void switchStates_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("state");  // empty: no switch
        QTest::addColumn<QString>("note");
        // The general note shown for every row with a switch, except a local board while signed
        // out.
        const QString generic =
            "When sync is off, the board and its photos and recordings stay on this device only: they are not "
            "backed up, do not appear on other devices and cannot be shared.";
        QTest::newRow("synced") << true << Kind::synced << "Synced: stored in the cloud and on your account's devices"
                                << generic;
        QTest::newRow("synced, signed out")
            << false << Kind::synced << "Synced: stored in the cloud and on your account's devices" << generic;
        QTest::newRow("local") << true << Kind::localOnly << "Local-only: kept on this device only" << generic;
        // Signed out, a local board gets a note that nothing is synced at all instead of the
        // general one.
        QTest::newRow("local, signed out") << false << Kind::localOnly << "Local-only: kept on this device only"
                                           << "No account is signed in, so no board is synced right now.";
        QTest::newRow("locked") << true << Kind::locked << ""
                                << "";
        QTest::newRow("received") << true << Kind::received << ""
                                  << "";
    }
    void switchStates() {
        QFETCH(bool, signedIn);
        QFETCH(Kind, kind);
        QFETCH(QString, state);
        QFETCH(QString, note);
        LocalOnlyControlsFixture f(signedIn);
        f.setDeviceFlag(true);
        auto* control = f.show(new BoardSyncSwitch(f.services, f.addBoard("b1", changesFor(kind))));
        QCOMPARE(control->isVisible(), !state.isEmpty());
        // Rows with an empty state expect no switch, so the texts are not read.
        if (state.isEmpty()) return;
        QCOMPARE(textOf(control, "boardSyncSwitchTitle"), QStringLiteral("Sync this board"));
        QCOMPARE(textOf(control, "boardSyncSwitchState"), state);
        QCOMPARE(textOf(control, "boardSyncSwitchNote"), note);
        // The toggle is checked only for a synced board.
        QCOMPARE(control->toggle()->isChecked(), kind == Kind::synced);
        QCOMPARE(control->toggle()->accessibleName(), QStringLiteral("Sync this board"));
    }

    // The switch asks first; only a confirmed answer changes the board, and the switch shows the board's mode.
    void switchAsksBeforeChangingTheBoard_data() {
        // startsSynced picks the board's mode, hasCloudCopy whether it was ever synced, title the
        // dialog heading expected, and confirm which dialog button is pressed.
        QTest::addColumn<bool>("startsSynced");
        QTest::addColumn<bool>("hasCloudCopy");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("upload") << false << false << "Upload this board to the cloud?" << true;
        QTest::newRow("upload cancelled") << false << false << "Upload this board to the cloud?" << false;
        QTest::newRow("keep local, never synced") << true << false << "Keep this board on this device only?" << true;
        QTest::newRow("keep local, with a cloud copy")
            << true << true << "Keep this board on this device only?" << true;
        QTest::newRow("keep local cancelled") << true << true << "Keep this board on this device only?" << false;
    }
    void switchAsksBeforeChangingTheBoard() {
        QFETCH(bool, startsSynced);
        QFETCH(bool, hasCloudCopy);
        QFETCH(QString, title);
        QFETCH(bool, confirm);
        LocalOnlyControlsFixture f;
        f.setDeviceFlag(true);
        BoardEntity::Changes changes;
        // Default changes leave the board synced; any lastSyncedAt marks an existing cloud copy.
        if (!startsSynced) changes.syncMode = BoardSyncMode::localOnly;
        if (hasCloudCopy) changes.lastSyncedAt = Timestamp::fromSecondsSinceEpoch(1);
        auto* control = f.show(new BoardSyncSwitch(f.services, f.addBoard("b1", changes)));

        // The click only opens the dialog; the check state follows the board, not the click.
        clickSwitch(control->toggle());
        QCOMPARE(control->toggle()->isChecked(), startsSynced);  // unchanged until the board changes
        QDialog* dialog = f.dialog("localOnlyConfirmDialog");
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, "localOnlyConfirmTitle"), title);
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>("localOnlyConfirmText")) texts << label->text();
        const QString cloudCopy = QStringLiteral(
            "The cloud copy of these boards, and their copies on other devices of the same account, will be removed.");
        // The text about removing cloud copies appears only when the board has one.
        QCOMPARE(texts.contains(cloudCopy), hasCloudCopy);
        // The list of what stops is shown only when leaving sync.
        QCOMPARE(dialog->findChild<QWidget*>("localOnlyStopsList") != nullptr, startsSynced);

        // The QPointer turns null once the dialog is deleted, which is how the test waits for it
        // to close.
        QPointer<QDialog> open = dialog;
        LocalOnlyControlsFixture::press(dialog, confirm ? "localOnlyConfirmAccept" : "localOnlyConfirmCancel");
        QTRY_VERIFY(open.isNull());
        // A confirmed answer flips the mode and a cancelled one keeps it: starting synced and
        // confirming gives localOnly, starting local and cancelling also stays localOnly, and the
        // other two cases give synced.
        const BoardSyncMode expected = confirm == startsSynced ? BoardSyncMode::localOnly : BoardSyncMode::synced;
        QTRY_COMPARE(f.board("b1").syncMode, expected);
        // Only a confirmed upload pushes the board.
        QCOMPARE(f.pushed, confirm && !startsSynced ? QStringList{"b1"} : QStringList{});
        // A purge is requested only when keeping local is confirmed for a board with a cloud copy.
        QTRY_COMPARE(f.purgeRequests, confirm && hasCloudCopy ? 1 : 0);
        // Online, any purge runs, so the pending queue ends empty in every row.
        QTRY_VERIFY(test::awaitTask(f.localOnly.pendingServerPurges()).isEmpty());

        // The switch shows the board it is given, so after setBoard it matches the mode the board
        // now has.
        control->setBoard(f.board("b1"));
        QCOMPARE(control->toggle()->isChecked(), expected == BoardSyncMode::synced);
    }

    // Turning the device mode on offline leaves cloud copies waiting, which the section says; turning it off
    // puts every board back to sync and empties the queue.
    void sectionSwitchesTheWholeDevice() {
        // One board with a cloud copy to purge and one locked board that must be left alone.
        LocalOnlyControlsFixture f;
        f.addBoard("own", {.lastSyncedAt = Timestamp::fromSecondsSinceEpoch(1)});
        f.addBoard("locked", {.isLocked = true});
        // Offline, the purge cannot run and is queued, which the section reports later.
        f.offline = true;
        auto* section = f.show(new LocalOnlyDeviceSection(f.services));
        QCOMPARE(textOf(section, "localOnlyHeadingStatus"),
                 QStringLiteral("Off: new boards sync to your account and the cloud"));
        QVERIFY(!section->findChild<QWidget*>("localOnlyStopsList"));
        QVERIFY(!section->findChild<QLabel*>("localOnlyPendingPurges")->isVisible());

        clickSwitch(section->toggle());
        // The toggle stays off until the dialog is confirmed and the change is done.
        QVERIFY(!section->toggle()->isChecked());
        QDialog* dialog = f.dialog("localOnlyConfirmDialog");
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, "localOnlyConfirmTitle"), QStringLiteral("Turn on local-only mode?"));
        QVERIFY(dialog->findChild<QWidget*>("localOnlyStopsList"));
        // Declares the deferred-purge warning as expected, so the run also requires that it
        // appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Sync\\] local-only purge deferred: "));
        auto* spinner = section->findChild<QProgressBar*>("localOnlyDeviceSpinner");
        // Counts the spinner's shows, so one that blinks on during the switch is still caught
        // after it hides.
        ShowCounter spinnerShown;
        spinner->installEventFilter(&spinnerShown);
        LocalOnlyControlsFixture::press(dialog, "localOnlyConfirmAccept");
        QTRY_VERIFY(f.settings.localOnlyDevice());
        QTRY_VERIFY(!section->isBusy());
        // The spinner was shown exactly once for the whole switch and is hidden when it ends.
        QCOMPARE(spinnerShown.shows, 1);
        QVERIFY(!spinner->isVisible());

        QVERIFY(f.settings.localOnlyDevice());
        QCOMPARE(f.board("own").syncMode, BoardSyncMode::localOnly);
        // The locked board keeps syncing when the whole device goes local-only.
        QCOMPARE(f.board("locked").syncMode, BoardSyncMode::synced);
        QVERIFY(section->toggle()->isChecked());
        QVERIFY(section->toggle()->isVisible());
        QCOMPARE(textOf(section, "localOnlyHeadingStatus"),
                 QStringLiteral("On: new boards are kept on this device only"));
        // The stops list appears in the section once the mode is on, after a wait.
        QTRY_VERIFY(section->findChild<QWidget*>("localOnlyStopsList"));
        QVERIFY(section->findChild<LocalOnlyDeviceIndicator*>()->isVisible());
        // The queued purge is still pending, since the device is offline.
        QVERIFY(section->hasPendingPurges());
        QCOMPARE(textOf(section, "localOnlyPendingPurges"),
                 QStringLiteral("Removing the cloud copies will finish next time the device is online."));
        QVERIFY(section->findChild<QLabel*>("localOnlyPendingPurges")->isVisible());

        // Turning the mode off asks again, with an accept button that turns sync on and uploads
        // all.
        clickSwitch(section->toggle());
        dialog = f.dialog("localOnlyConfirmDialog");
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, "localOnlyConfirmTitle"), QStringLiteral("Turn off local-only mode"));
        QCOMPARE(dialog->findChild<QPushButton*>("localOnlyConfirmAccept")->text(),
                 QStringLiteral("Turn on sync and upload all"));
        LocalOnlyControlsFixture::press(dialog, "localOnlyConfirmAccept");
        QTRY_VERIFY(!f.settings.localOnlyDevice());
        QTRY_VERIFY(!section->isBusy());
        QCOMPARE(f.board("own").syncMode, BoardSyncMode::synced);
        // Turning it off pushes the board that was local-only; the locked board was never changed
        // and is not pushed.
        QCOMPARE(f.pushed, QStringList{"own"});
        // Turning the mode off also empties the pending-purge queue.
        QVERIFY(!section->hasPendingPurges());
        QVERIFY(!section->toggle()->isChecked());
    }

    void cancellingTheSectionChangesNothing() {
        LocalOnlyControlsFixture f;
        f.addBoard("own");
        auto* section = f.show(new LocalOnlyDeviceSection(f.services));
        clickSwitch(section->toggle());
        QDialog* dialog = f.dialog("localOnlyConfirmDialog");
        QVERIFY(dialog);
        QPointer<QDialog> open = dialog;
        LocalOnlyControlsFixture::press(dialog, "localOnlyConfirmCancel");
        QTRY_VERIFY(open.isNull());
        // Lets any queued work from the closed dialog run, so the checks below cannot pass only
        // because it had not run yet.
        QCoreApplication::processEvents();
        QVERIFY(!f.settings.localOnlyDevice());
        QCOMPARE(f.board("own").syncMode, BoardSyncMode::synced);
        QVERIFY(!section->toggle()->isChecked());
        QVERIFY(!section->isBusy());
    }

    // Right to left in Hebrew and Arabic: the switch sits at the row's start, which is then the left.
    void sectionFollowsTheLanguage_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("en") << AppLanguage::en << "Local-only mode" << false;
        QTest::newRow("he") << AppLanguage::he << "מצב מקומי בלבד" << true;
        QTest::newRow("ar") << AppLanguage::ar << "الوضع المحلي فقط" << true;
    }
    void sectionFollowsTheLanguage() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, title);
        QFETCH(bool, rightToLeft);
        LocalOnlyControlsFixture f;
        f.setDeviceFlag(true);
        auto* section = f.show(new LocalOnlyDeviceSection(f.services));
        // Switching the language retranslates the section, which the title check waits for.
        f.setLanguage(language);
        QTRY_COMPARE(textOf(section, "localOnlyHeadingTitle"), title);
        QCOMPARE(section->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QTRY_VERIFY(section->toggle()->isVisible());
        QWidget* heading = section->findChild<QWidget*>("localOnlyHeading");
        QTRY_VERIFY(heading && heading->isVisible());
        // Both positions are mapped into the section's coordinates, so they compare directly: in
        // right to left the toggle's x is below the heading's.
        const int toggleX = section->toggle()->mapTo(section, QPoint(0, 0)).x();
        const int headingX = heading->mapTo(section, QPoint(0, 0)).x();
        QCOMPARE(toggleX < headingX, rightToLeft);
        // The section toggle's accessible name follows the translated title.
        QCOMPARE(section->toggle()->accessibleName(), title);
    }
};

QTEST_MAIN(TestLocalOnlyControls)
#include "test_local_only_controls.moc"
