#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "core/localization/app_localizations.h"
#include "core/localization/message_id.h"
#include "data/providers/board_sync_providers.h"
#include "presentation/board/board_screen.h"
#include "presentation/home/home_section_widgets.h"
#include "presentation/manage_patients/admin_board_widgets.h"
#include "presentation/manage_patients/admin_user_boards_screen.h"
#include "presentation/manage_patients/manage_patients_screen.h"
#include "presentation/navigation/placeholder_screen.h"
#include "support/workspace_fixture.h"
#include "wiring/workspace_wiring.h"

namespace tovaka {

using test::WorkspaceFixture;

// The therapist's patients screen and the staff-only routes beside it.
class TestManagePatientsScreen : public QObject {
    Q_OBJECT

private:
    static ManagePatientsScreen* screenOf(WorkspaceFixture& f) {
        return qobject_cast<ManagePatientsScreen*>(f.view->currentScreen());
    }
    static QWidget* card(ManagePatientsScreen* screen, const QString& recipientId) {
        // Cards of an earlier build are still there until their deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            if (w->property("recipientId").toString() == recipientId && !w->isHidden()) return w;
        }
        return nullptr;
    }
    static void click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Selecting two patients counts two; a patient who leaves the list leaves the selection, so the bar never
    // counts (or sends to) someone who is gone.
    void aPatientWhoLeavesTheListLeavesTheSelection() {
        WorkspaceFixture f(QStringLiteral("ther@example.org"), QStringLiteral("USER"));
        const QString dana = f.addAccount(QStringLiteral("dana@example.org"), f.signedInId);
        const QString eli = f.addAccount(QStringLiteral("eli@example.org"), f.signedInId);
        f.p().patients().refresh();
        f.show(QStringLiteral("/manage-patients"));
        ManagePatientsScreen* screen = nullptr;
        QTRY_VERIFY((screen = screenOf(f)) != nullptr);
        QVERIFY(screen->tabs()->isHidden());
        QTRY_VERIFY(card(screen, dana) && card(screen, eli));
        screen->selectionToggle()->click();
        QTRY_VERIFY(screen->selectionBar()->isVisible());
        QVERIFY(!screen->addBoardsButton()->isEnabled());
        click(card(screen, dana));
        QTRY_VERIFY(card(screen, eli));
        click(card(screen, eli));
        const AppLocalizations& l10n = AppLocalizations::of(screen);
        QTRY_COMPARE(screen->selectionLabel()->text(), l10n.text(MessageId::wsSelectedCount, {QStringLiteral("2")}));
        QVERIFY(screen->addBoardsButton()->isEnabled());

        f.backend().store().removeControllerLink(QStringLiteral("link-") + eli);
        f.p().patients().refresh();
        QTRY_COMPARE(screen->selectionLabel()->text(), l10n.text(MessageId::wsSelectedCount, {QStringLiteral("1")}));
        QCOMPARE(f.p().workspace().patientsUi().selectedIds(), QStringList{dana});
    }

    // A patient card opens the workspace; without an e-mail the card says "Patient" and the address carries an
    // empty e-mail; built-in recipients open with builtin=1.
    void workspaceAddresses_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("builtin");
        QTest::addColumn<QString>("location");
        QTest::newRow("e-mail") << "p-1"
                                << "a+b@x.org" << false << "/manage-patients/p-1?email=a%2Bb%40x.org";
        QTest::newRow("no e-mail") << "p-1"
                                   << "" << false << "/manage-patients/p-1?email=";
        QTest::newRow("built in") << "b/1"
                                  << "" << true << "/manage-patients/b%2F1?email=&builtin=1";
    }
    void workspaceAddresses() {
        QFETCH(QString, id);
        QFETCH(QString, email);
        QFETCH(bool, builtin);
        QTEST(patientWorkspaceLocation(Patient{
                  .recipientId = id, .recipientEmail = email, .isBuiltin = builtin, .builtinLanguage = std::nullopt}),
              "location");
    }

    void builtinTitles_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << "en"
                            << "Built-in boards — English";
        QTest::newRow("ar") << "ar"
                            << "Built-in boards — العربية";
        QTest::newRow("he") << "he"
                            << "Built-in Tovaka boards — עברית";
        QTest::newRow("unknown") << "fr"
                                 << "Built-in Tovaka boards — עברית";
    }
    void builtinTitles() {
        QFETCH(QString, language);
        QTEST(builtinPatientTitle(AppLocalizations::forLanguage(AppLanguage::en), language), "title");
    }

    // Another account's boards are for staff only: anyone else finds no page at the inspection address.
    void theInspectionRouteIsForStaffOnly() {
        {
            WorkspaceFixture f(QStringLiteral("ther@example.org"), QStringLiteral("USER"));
            f.show(QStringLiteral("/inspect-board/b-1?uid=u-1"));
            QTRY_VERIFY(f.view->currentScreen());
            QVERIFY(qobject_cast<PlaceholderScreen*>(f.view->currentScreen()));
            QVERIFY(!qobject_cast<BoardScreen*>(f.view->currentScreen()));
        }
        {
            WorkspaceFixture f;
            f.show(QStringLiteral("/inspect-board/b-1?uid=u-1"));
            QTRY_VERIFY(qobject_cast<BoardScreen*>(f.view->currentScreen()));
        }
    }

    // Staff see three tabs, and the account boards screen lists what the account has.
    void staffSeeTheAccountsBoards() {
        WorkspaceFixture f;
        const QString kid = f.addAccount(QStringLiteral("kid@example.org"));
        f.putRemoteBoard(kid, WorkspaceFixture::board(QStringLiteral("b-1"), QStringLiteral("Food")), {});
        f.show(QStringLiteral("/manage-patients"));
        ManagePatientsScreen* screen = nullptr;
        QTRY_VERIFY((screen = screenOf(f)) != nullptr);
        QVERIFY(!screen->tabs()->isHidden());
        QCOMPARE(screen->tabs()->count(), 3);
        f.show(adminUserBoardsLocation(kid, QStringLiteral("kid@example.org")));
        AdminUserBoardsScreen* boards = nullptr;
        QTRY_VERIFY((boards = qobject_cast<AdminUserBoardsScreen*>(f.view->currentScreen())) != nullptr);
        QTRY_COMPARE(int(boards->entries().size()), 1);
        QCOMPARE(boards->entries()[0].name, QStringLiteral("Food"));
        QTRY_VERIFY(!boards->importing());
        QVERIFY(awaitTaskResult(f));
    }

    void accountBoardColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("900") << 900 << 4;
        QTest::newRow("899") << 899 << 3;
        QTest::newRow("551") << 551 << 3;
        QTest::newRow("550") << 550 << 2;
        QTest::newRow("none") << 0 << 2;
    }
    void accountBoardColumns() {
        QFETCH(int, width);
        QTEST(AdminBoardGrid::columnsFor(width), "columns");
    }

    // The account's boards take as many columns as the window's width allows, again after every resize, and the
    // cards keep their proportions.
    void accountBoardsFollowTheWindowWidth() {
        WorkspaceFixture f;
        const QString kid = f.addAccount(QStringLiteral("kid@example.org"));
        for (int i = 0; i < 5; ++i) {
            f.putRemoteBoard(kid, WorkspaceFixture::board(QStringLiteral("b-%1").arg(i), QStringLiteral("B%1").arg(i)),
                             {});
        }
        f.show(adminUserBoardsLocation(kid, QString()));
        AdminUserBoardsScreen* boards = nullptr;
        QTRY_VERIFY((boards = qobject_cast<AdminUserBoardsScreen*>(f.view->currentScreen())) != nullptr);
        QTRY_COMPARE(int(boards->entries().size()), 5);
        QTRY_VERIFY(!boards->importing());
        const auto shownColumns = [boards] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            AdminBoardGrid* grid = boards->findChild<AdminBoardGrid*>();
            if (!grid) return -1;
            QSet<int> lefts;
            for (QWidget* card :
                 grid->findChildren<QWidget*>(QStringLiteral("adminBoardCard"), Qt::FindDirectChildrenOnly)) {
                lefts.insert(card->x());
                if (qAbs(double(card->width()) / card->height() - AdminBoardGrid::widthToHeight) > 0.02) return -2;
            }
            return int(lefts.size());
        };
        for (const auto& [width, columns] :
             {std::pair{1100, 4}, std::pair{700, 3}, std::pair{520, 2}, std::pair{1000, 4}}) {
            f.view->resize(width, 800);
            QTRY_COMPARE(shownColumns(), columns);
        }
    }

    // A board for a patient whose content cannot be read shows the faint mascot where its miniature would be.
    void anUnreadableBoardShowsTheMascot() {
        WorkspaceFixture f;
        const QString therapist = f.addAccount(QStringLiteral("ther@example.org"));
        const QString kid = f.addAccount(QStringLiteral("kid@example.org"), therapist);
        FakeBackendStore::Board row;
        row.ownerId = kid;
        row.id = QStringLiteral("b-broken");
        row.authorId = therapist;
        row.name = QStringLiteral("Broken");
        row.payload = QByteArray(R"({"tiles":[]})");
        row.updatedUs = f.backend().nowMicroseconds();
        f.backend().store().putBoard(row);
        f.show(adminUserBoardsLocation(therapist, QString()));
        AdminUserBoardsScreen* boards = nullptr;
        QTRY_VERIFY((boards = qobject_cast<AdminUserBoardsScreen*>(f.view->currentScreen())) != nullptr);
        QTRY_COMPARE(int(boards->entries().size()), 1);
        QTRY_VERIFY(!boards->importing());
        // The cards of earlier builds go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPointer<AdminPreviewPlaceholder> placeholder = boards->findChild<AdminPreviewPlaceholder*>();
        QVERIFY(placeholder);
        QTRY_VERIFY(placeholder->failed());
        QTRY_VERIFY(!placeholder->mascot().isNull());
        QVERIFY(placeholder->isVisible());
        QVERIFY(!placeholder->spinner()->isVisible());
        // The mascot is drawn in the middle of the box, not only held.
        const QImage drawn = placeholder->grab().toImage();
        QSet<QRgb> middle;
        for (int dx = -12; dx <= 12; dx += 4) middle.insert(drawn.pixel(drawn.width() / 2 + dx, drawn.height() / 2));
        QVERIFY2(middle.size() > 1, "the middle of the box is not one plain fill");
    }

private:
    static bool awaitTaskResult(WorkspaceFixture& f) {
        return test::awaitTask(f.p().inspectBoards().getBoardByIdAnyState(QStringLiteral("b-1"))) != nullptr;
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestManagePatientsScreen)
#include "test_manage_patients_screen.moc"
