/*
 * Tests for the therapist's patients screen and the staff-only account boards screen, driven
 * through WorkspaceFixture with a fake backend that records requests and can hold replies. Most
 * tests show a route, wait for the screen with QTRY macros, act through buttons, dialogs or screen
 * methods, and then check widgets, toasts and recorded request counts. Screens rebuild their cards
 * and the old ones are deleted later, so the helpers flush DeferredDelete events before searching
 * children; otherwise a stale card could match. The data-driven cases check addresses, titles,
 * column counts and localized texts directly, without a window.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/localization/message_id.h"
#include "data/providers/board_sync_providers.h"
#include "presentation/board/board_screen.h"
#include "presentation/home/home_section_widgets.h"
#include "presentation/manage_patients/admin_board_widgets.h"
#include "presentation/manage_patients/admin_user_boards_screen.h"
#include "presentation/manage_patients/manage_patients_screen.h"
#include "presentation/navigation/placeholder_screen.h"
#include "presentation/widgets/toast_view.h"
#include "support/window_input.h"
#include "support/workspace_fixture.h"
#include "wiring/workspace_wiring.h"

namespace tovaka {

using test::awaitTask;
using test::WorkspaceFixture;

// The therapist's patients screen and the staff-only routes beside it.
class TestManagePatientsScreen : public QObject {
    Q_OBJECT

private:
    // Returns null while the current screen is of another type, which the callers' QTRY loops rely
    // on while navigation settles.
    static ManagePatientsScreen* screenOf(WorkspaceFixture& f) {
        return qobject_cast<ManagePatientsScreen*>(f.view->currentScreen());
    }
    // Looks a patient card up by its recipientId property and returns null when none is shown.
    static QWidget* card(ManagePatientsScreen* screen, const QString& recipientId) {
        // Cards of an earlier build are still there until their deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : screen->findChildren<QWidget*>()) {
            // Hidden widgets are skipped, so a card on its way out does not match.
            if (w->property("recipientId").toString() == recipientId && !w->isHidden()) return w;
        }
        return nullptr;
    }
    // Clicks the widget's centre, then processes events so that work queued by the click runs
    // before the test checks anything.
    static void click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Selecting two patients counts two; a patient who leaves the list leaves the selection, so the bar never
    // counts (or sends to) someone who is gone.
    void aPatientWhoLeavesTheListLeavesTheSelection() {
        // Both patients are added with the signed-in id, which after the refresh lists them on
        // this non-staff therapist's screen.
        WorkspaceFixture f(QStringLiteral("ther@example.org"), QStringLiteral("USER"));
        const QString dana = f.addAccount(QStringLiteral("dana@example.org"), f.signedInId);
        const QString eli = f.addAccount(QStringLiteral("eli@example.org"), f.signedInId);
        f.p().patients().refresh();
        f.show(QStringLiteral("/manage-patients"));
        ManagePatientsScreen* screen = nullptr;
        QTRY_VERIFY((screen = screenOf(f)) != nullptr);
        // A non-staff user gets the screen without its tabs.
        QVERIFY(screen->tabs()->isHidden());
        QTRY_VERIFY(card(screen, dana) && card(screen, eli));
        screen->selectionToggle()->click();
        QTRY_VERIFY(screen->selectionBar()->isVisible());
        // With nothing selected, adding boards is disabled.
        QVERIFY(!screen->addBoardsButton()->isEnabled());
        click(card(screen, dana));
        // A click may rebuild the list, so eli's card is looked up again rather than reused from
        // the earlier check.
        QTRY_VERIFY(card(screen, eli));
        click(card(screen, eli));
        const AppLocalizations& l10n = AppLocalizations::of(screen);
        QTRY_COMPARE(screen->selectionLabel()->text(), l10n.text(MessageId::wsSelectedCount, {QStringLiteral("2")}));
        QVERIFY(screen->addBoardsButton()->isEnabled());

        // Removing eli's link on the backend and refreshing drops eli from the list. The selection
        // must then shrink to dana alone.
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
        // The plus and at sign in the e-mail are percent-encoded.
        QTest::newRow("e-mail") << "p-1"
                                << "a+b@x.org" << false << "/manage-patients/p-1?email=a%2Bb%40x.org";
        // Without an e-mail, the address still ends with email=.
        QTest::newRow("no e-mail") << "p-1"
                                   << "" << false << "/manage-patients/p-1?email=";
        // The slash in a built-in id is encoded, and builtin=1 follows the e-mail.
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
        // A language with no title of its own gets the same title as the he row.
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
            // The USER sign-in gets a placeholder at the inspection address, while the default
            // sign-in below gets a board screen.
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
        // The empty list gives the board no tiles.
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
        // By the time importing ends, b-1 can be read from the inspection boards.
        QVERIFY(awaitTaskResult(f));
    }

    void accountBoardColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The bands are 900 and wider for four columns, 551 to 899 for three, and 550 and below
        // for two, with a width of 0 also giving two.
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
        // Counts distinct card x positions as the column count. It returns -1 while there is no
        // grid, and -2 when a card's width-to-height ratio strays more than 0.02 from
        // widthToHeight, so QTRY keeps waiting in either case.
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
        // Each width falls in a different band: 1100 gives 4, 700 gives 3, 520 gives 2, and back
        // at 1000 it gives 4. This checks that the grid follows both shrinking and growing.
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
        // The row is written straight into the fake store, for the kid and authored by the
        // therapist. Its payload holds only an empty tiles list, and the preview is expected to
        // fail to read it.
        FakeBackendStore::Board row;
        row.ownerId = kid;
        row.id = QStringLiteral("b-broken");
        row.authorId = therapist;
        row.name = QStringLiteral("Broken");
        row.payload = QByteArray(R"({"tiles":[]})");
        row.updatedUs = f.backend().nowMicroseconds();
        f.backend().store().putBoard(row);
        // The screen is opened for the therapist, and its one entry is the kid's board that the
        // therapist authored.
        f.show(adminUserBoardsLocation(therapist, QString()));
        AdminUserBoardsScreen* boards = nullptr;
        QTRY_VERIFY((boards = qobject_cast<AdminUserBoardsScreen*>(f.view->currentScreen())) != nullptr);
        QTRY_COMPARE(int(boards->entries().size()), 1);
        QTRY_VERIFY(!boards->importing());
        // The cards of earlier builds go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPointer<AdminPreviewPlaceholder> placeholder = boards->findChild<AdminPreviewPlaceholder*>();
        QVERIFY(placeholder);
        // The placeholder must report failure and hold a mascot image, and its spinner must be
        // gone.
        QTRY_VERIFY(placeholder->failed());
        QTRY_VERIFY(!placeholder->mascot().isNull());
        QVERIFY(placeholder->isVisible());
        QVERIFY(!placeholder->spinner()->isVisible());
        // The mascot is drawn in the middle of the box, not only held.
        const QImage drawn = placeholder->grab().toImage();
        // Seven pixels are sampled across the middle row, 4 apart from -12 to +12. More than one
        // distinct colour means something is painted there rather than a flat fill.
        QSet<QRgb> middle;
        for (int dx = -12; dx <= 12; dx += 4) middle.insert(drawn.pixel(drawn.width() / 2 + dx, drawn.height() / 2));
        QVERIFY2(middle.size() > 1, "the middle of the box is not one plain fill");
    }

    // The miniatures of an account's boards are had once while the screen lives: its rebuilds (the import's
    // progress, a refresh of the list, a copy on one card, a change of language) keep every card, so no board is
    // asked for again and no miniature is drawn anew.
    void miniaturesAreHadOnceWhileTheScreenLives() {
        WorkspaceFixture f;
        const QString therapist = f.addAccount(QStringLiteral("ther@example.org"));
        const QString kid = f.addAccount(QStringLiteral("kid@example.org"), therapist);
        // The therapist's own board has no tiles. The board made for the kid has one, which is how
        // the miniature's content is checked later.
        f.putRemoteBoard(therapist, WorkspaceFixture::board(QStringLiteral("b-own"), QStringLiteral("Own")), {});
        f.putRemoteBoard(kid, WorkspaceFixture::board(QStringLiteral("b-made"), QStringLiteral("Made")),
                         {WorkspaceFixture::tile(QStringLiteral("t-1"), QStringLiteral("b-made"), QStringLiteral("a"))},
                         therapist);
        AdminUserBoardsScreen* boards = openBoards(f, therapist);
        QVERIFY(boards);
        QTRY_COMPARE(int(boards->entries().size()), 2);
        QTRY_VERIFY(!boards->importing());
        // The board made for the kid is fetched under the therapist's address.
        const QString madePath = QStringLiteral("/admin/users/") + therapist + QStringLiteral("/boards/b-made");
        QTRY_COMPARE(f.requestsExactly("GET", madePath), 1);
        // A QPointer turns null if its widget is deleted, so a rebuild that replaced a preview
        // would show up below.
        QPointer<BoardPreview> made = previewOf(boards, QStringLiteral("b-made"));
        QPointer<BoardPreview> own = previewOf(boards, QStringLiteral("b-own"));
        QVERIFY(made && own);
        QTRY_VERIFY(made->isVisible() && own->isVisible());
        QTRY_COMPARE(made->tiles().size(), size_t(1));

        // The list request count before the refresh, used to confirm that the refresh really
        // reached the backend.
        const int listRequests =
            f.requestsExactly("GET", QStringLiteral("/admin/users/") + therapist + QStringLiteral("/boards"));
        boards->refresh();
        QTRY_COMPARE(f.requestsExactly("GET", QStringLiteral("/admin/users/") + therapist + QStringLiteral("/boards")),
                     listRequests + 1);
        QTRY_VERIFY(!boards->importing());
        // Switching the locale twice drives rebuilds for a language change. The wait lets any
        // re-fetch arrive before the request count is checked.
        f.view->setLocale(QLocale(QLocale::English));
        QCoreApplication::processEvents();
        f.view->setLocale(QLocale(QLocale::Hebrew));
        QCoreApplication::processEvents();
        QTest::qWait(100);
        QCOMPARE(f.requestsExactly("GET", madePath), 1);
        // The same pointer after every rebuild means the card and its preview were kept, not made
        // again.
        QVERIFY2(made && previewOf(boards, QStringLiteral("b-made")) == made, "the miniature is the same widget");
        QVERIFY2(own && previewOf(boards, QStringLiteral("b-own")) == own, "the miniature is the same widget");
        QCOMPARE(made->tiles().size(), size_t(1));
    }

    // Opening a board whose store another import or a purge took over meanwhile does not open it: the store no
    // longer holds that account's boards. The screen says it could not load them.
    void anOpeningOvertakenByAPurgeOpensNothing() {
        WorkspaceFixture f;
        const QString kid = f.addAccount(QStringLiteral("kid@example.org"));
        f.putRemoteBoard(kid, WorkspaceFixture::board(QStringLiteral("b-1"), QStringLiteral("Food")), {});
        QPointer<AdminUserBoardsScreen> boards = openBoards(f, kid);
        QVERIFY(boards);
        QTRY_COMPARE(int(boards->entries().size()), 1);
        QTRY_VERIFY(!boards->importing());
        // A board the account made after its collection came in.
        f.putRemoteBoard(kid, WorkspaceFixture::board(QStringLiteral("b-late"), QStringLiteral("Late")), {});
        // The refresh lists b-late, whose content has not been fetched yet.
        boards->refresh();
        QTRY_COMPARE(int(boards->entries().size()), 2);
        // Holding this board's reply keeps the opening waiting at its fetch, so the purge below
        // runs in between.
        f.backend().holdReplies(QStringLiteral("/admin/users/") + kid + QStringLiteral("/boards/b-late"));
        AdminUserBoardEntry late;
        // late stays a default entry if b-late is missing. The refresh above lists it, so it is
        // found.
        for (const AdminUserBoardEntry& entry : boards->entries())
            if (entry.id == QLatin1String("b-late")) late = entry;
        auto opening = boards->openInspect(late);
        // The purge waits until the fetch is actually held; otherwise it could run before the
        // opening had started.
        QTRY_COMPARE(f.backend().heldReplyCount(), 1);
        // The purge finishes first and the held reply is released after it, so the opening only
        // learns of its content once its store has been taken over.
        awaitTask(f.p().workspace().inspectImports().purge());
        f.backend().releaseHeldReplies();
        awaitTask(std::move(opening));
        QCoreApplication::processEvents();
        QVERIFY2(boards && f.view->currentScreen() == boards, "the screen stays");
        // The board never reached the inspection store.
        QVERIFY(!awaitTask(f.p().inspectBoards().getBoardByIdAnyState(QStringLiteral("b-late"))));
        // Exactly one toast is shown, and it is the cannot-load message.
        QCOMPARE(toasts(f), QStringList{AppLocalizations::of(boards).text(MessageId::wsCantLoadForView)});
    }

    // Copying a board of another account into one's own: the question, then what the backend did, told in a
    // message; a full sync brings a copy in, and nothing else does.
    void copyingABoard_data() {
        QTest::addColumn<QString>("boardId");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("goneMeanwhile");
        QTest::addColumn<QString>("outcome");  // the message: "copied", "none copied", "failed", or "" for none
        QTest::newRow("copied") << QStringLiteral("b-1") << true << false << QStringLiteral("copied");
        QTest::newRow("cancelled") << QStringLiteral("b-1") << false << false << QString();
        QTest::newRow("gone meanwhile") << QStringLiteral("b-1") << true << true << QStringLiteral("none copied");
        // Another account's id that is no plain id: the backend refuses it.
        QTest::newRow("refused") << QStringLiteral("b 1") << true << false << QStringLiteral("failed");
    }
    void copyingABoard() {
        QFETCH(QString, boardId);
        QFETCH(bool, confirm);
        QFETCH(bool, goneMeanwhile);
        QFETCH(QString, outcome);
        // Only a real copy is expected to be followed by a full sync.
        const bool synced = outcome == QLatin1String("copied");
        WorkspaceFixture f;
        const QString kid = f.addAccount(QStringLiteral("kid@example.org"));
        f.putRemoteBoard(kid, WorkspaceFixture::board(boardId, QStringLiteral("Food")), {});
        AdminUserBoardsScreen* boards = openBoards(f, kid);
        QVERIFY(boards);
        QTRY_COMPARE(int(boards->entries().size()), 1);
        QTRY_VERIFY(!boards->importing());
        // Waiting for idle keeps a sync still running from the import out of the manifest baseline
        // taken below.
        QTRY_COMPARE(f.p().syncStatus().status(), SyncStatus::idle);
        if (goneMeanwhile) {
            // Marking the row deleted after the list has shown it leaves the copy nothing to copy.
            FakeBackendStore::Board row = *f.backend().store().board(kid, boardId);
            row.deletedUs = f.backend().nowMicroseconds();
            f.backend().store().putBoard(row);
        }
        // The baseline count of manifest requests. Only a successful copy should raise it.
        const int manifests = f.requestsExactly("GET", QStringLiteral("/sync/boards"));
        QWidget* copy = boards->findChild<QWidget*>(QStringLiteral("adminCopyButton"));
        QVERIFY(copy);
        QTRY_VERIFY(copy->isVisible());
        test::Finger(*copy).click(copy->rect().center());
        QMessageBox* question = nullptr;
        QTRY_VERIFY((question = boards->findChild<QMessageBox*>(QStringLiteral("copyBoardDialog"))) != nullptr);
        const AppLocalizations& l10n = AppLocalizations::of(boards);
        QCOMPARE(question->text(), l10n.copyBoardConfirm(QStringLiteral("Food")));
        // The confirm and cancel buttons are found by object name.
        question
            ->findChild<QAbstractButton*>(confirm ? QStringLiteral("copyBoardConfirm")
                                                  : QStringLiteral("copyBoardCancel"))
            ->click();
        // Maps the outcome column to the expected toast text. An empty string means no toast.
        const QString expected = outcome == QLatin1String("copied")        ? l10n.boardsCopied(1)
                                 : outcome == QLatin1String("none copied") ? l10n.boardNoneCopied()
                                 : outcome == QLatin1String("failed")      ? l10n.boardCopyFailed()
                                                                           : QString();
        if (expected.isEmpty()) {
            // A fixed wait, since the absence of a toast cannot be polled for.
            QTest::qWait(200);
            QVERIFY(toasts(f).isEmpty());
        } else {
            QTRY_COMPARE(toasts(f), QStringList{expected});
        }
        // The card is itself again: its copy button is back.
        QTRY_VERIFY(copy->isVisible());
        QVERIFY(!boards->findChild<QWidget*>(QStringLiteral("adminCopySpinner"))->isVisible());
        // The backend holds a board for the signed-in account only when the copy succeeded.
        QCOMPARE(int(f.backend().store().boards(f.signedInId).size()), synced ? 1 : 0);
        if (synced) {
            QTRY_VERIFY(f.requestsExactly("GET", QStringLiteral("/sync/boards")) > manifests);
            // The count above is 1, so front() is the copy.
            const QString copyId = f.backend().store().boards(f.signedInId).front().id;
            QTRY_VERIFY(awaitTask(f.p().boards().getBoardById(copyId)) != nullptr);
            QCOMPARE(awaitTask(f.p().boards().getBoardById(copyId))->name, QStringLiteral("Food"));
        } else {
            // The wait gives any unexpected sync time to ask before the count is compared with the
            // baseline.
            QTest::qWait(200);
            QCOMPARE(f.requestsExactly("GET", QStringLiteral("/sync/boards")), manifests);
        }
        // No tile here leads elsewhere, so no dangling-navigation warning is raised.
        QVERIFY(!boards->findChild<QDialog*>(QStringLiteral("danglingNavWarning")));
    }

    // What copying another account's board says, word for word in every language, the quotation marks around
    // the name included.
    void copyTexts_data() {
        QTest::addColumn<int>("language");  // an AppLanguage
        QTest::addColumn<QString>("text");  // which text
        QTest::addColumn<QString>("expected");
        // Row names join the language code and the text key, for example "he title".
        const auto row = [](AppLanguage language, const char* name, const QString& text, const QString& expected) {
            QTest::addRow("%s %s", qPrintable(languageCode(language)), name) << int(language) << text << expected;
        };
        const QString q = QStringLiteral("question");
        row(AppLanguage::en, "question", q, QStringLiteral("Copy the board “Food” to your boards?"));
        row(AppLanguage::he, "question", q, QStringLiteral("האם להעתיק את הלוח ״Food״ ללוחות שלכם?"));
        row(AppLanguage::ar, "question", q, QStringLiteral("هل تريدون نسخ اللوحة ”Food“ إلى لوحاتكم؟"));
        row(AppLanguage::he, "title", QStringLiteral("title"), QStringLiteral("העתקת לוח"));
        row(AppLanguage::ar, "title", QStringLiteral("title"), QStringLiteral("نسخ اللوحة"));
        row(AppLanguage::he, "copy", QStringLiteral("copy"), QStringLiteral("העתקה"));
        row(AppLanguage::ar, "copy", QStringLiteral("copy"), QStringLiteral("نسخ"));
        row(AppLanguage::he, "failed", QStringLiteral("failed"), QStringLiteral("ההעתקה נכשלה"));
        row(AppLanguage::ar, "failed", QStringLiteral("failed"), QStringLiteral("فشل النسخ"));
        row(AppLanguage::he, "none", QStringLiteral("none"), QStringLiteral("לא הועתקו לוחות"));
        row(AppLanguage::ar, "none", QStringLiteral("none"), QStringLiteral("لم تُنسخ أي لوحات"));
        row(AppLanguage::he, "one", QStringLiteral("one"), QStringLiteral("הלוח הועתק ללוחות שלכם"));
        row(AppLanguage::ar, "one", QStringLiteral("one"), QStringLiteral("تم نسخ اللوحة إلى لوحاتكم"));
        row(AppLanguage::he, "three", QStringLiteral("three"), QStringLiteral("3 לוחות הועתקו ללוחות שלכם"));
        row(AppLanguage::ar, "three", QStringLiteral("three"), QStringLiteral("تم نسخ 3 لوحات إلى لوحاتكم"));
    }
    void copyTexts() {
        QFETCH(int, language);
        QFETCH(QString, text);
        const AppLocalizations& l10n = AppLocalizations::forLanguage(AppLanguage(language));
        // Maps the key to its localization call. Any key not listed, here "three", gives
        // boardsCopied(3).
        const QString shown = text == QLatin1String("question") ? l10n.copyBoardConfirm(QStringLiteral("Food"))
                              : text == QLatin1String("title")  ? l10n.copyBoardTitle()
                              : text == QLatin1String("copy")   ? l10n.commonCopy()
                              : text == QLatin1String("failed") ? l10n.boardCopyFailed()
                              : text == QLatin1String("none")   ? l10n.boardNoneCopied()
                              : text == QLatin1String("one")    ? l10n.boardsCopied(1)
                                                                : l10n.boardsCopied(3);
        QTEST(shown, "expected");
    }

    // Tiles of the copy that lead to boards not copied along are listed, in the order the backend gave them,
    // each label between gershayim (blanks kept) or "Unnamed tile" when blank, without the board's name.
    void aCopyWithTilesThatLeadNowhereWarns() {
        WorkspaceFixture f;
        const QString kid = f.addAccount(QStringLiteral("kid@example.org"));
        std::vector<TileEntity> tiles;
        int n = 0;
        for (const QString& word :
             {QStringLiteral("drink"), QStringLiteral("  "), QStringLiteral(" tea "), QStringLiteral("apple")}) {
            TileEntity t = WorkspaceFixture::tile(QStringLiteral("t-%1").arg(n), QStringLiteral("b-1"), word);
            // Distinct columns 0 to 3 give the tiles a definite order for the listed labels.
            t.gridColumn = n++;
            // The last one leads nowhere else: it names no board.
            if (word != QLatin1String("apple")) t.navigationBoardId = QStringLiteral("b-elsewhere");
            tiles.push_back(t);
        }
        f.putRemoteBoard(kid, WorkspaceFixture::board(QStringLiteral("b-1"), QStringLiteral("Food")), tiles);
        AdminUserBoardsScreen* boards = openBoards(f, kid);
        QVERIFY(boards);
        QTRY_COMPARE(int(boards->entries().size()), 1);
        QTRY_VERIFY(!boards->importing());
        // copyToSelf is called directly instead of through the button. Its task is awaited only
        // after the warning has been dismissed.
        auto copying = boards->copyToSelf(boards->entries().front());
        QMessageBox* question = nullptr;
        QTRY_VERIFY((question = boards->findChild<QMessageBox*>(QStringLiteral("copyBoardDialog"))) != nullptr);
        question->findChild<QAbstractButton*>(QStringLiteral("copyBoardConfirm"))->click();
        QDialog* warning = nullptr;
        QTRY_VERIFY((warning = boards->findChild<QDialog*>(QStringLiteral("danglingNavWarning"))) != nullptr);
        const AppLocalizations& l10n = AppLocalizations::of(boards);
        // The success toast is shown alongside the warning.
        QCOMPARE(toasts(f), QStringList{l10n.boardsCopied(1)});
        QStringList lines;
        for (QLabel* line : warning->findChildren<QLabel*>(QStringLiteral("danglingNavLine"))) lines << line->text();
        // U+05F4, the gershayim, wraps each non-blank label.
        const QChar g(0x05F4);
        // One line holds drink, the unnamed-tile text for the blank label, and " tea " with its
        // blanks kept. apple is absent because it names no board.
        QCOMPARE(lines, QStringList{QStringLiteral("• ") + g + QStringLiteral("drink") + g + QStringLiteral(", ") +
                                    l10n.text(MessageId::wsUnnamedTile) + QStringLiteral(", ") + g +
                                    QStringLiteral(" tea ") + g});
        QCOMPARE(warning->windowTitle(), l10n.text(MessageId::wsDanglingTitle));
        // Got it dismisses the warning, after which the copy's task is awaited and the dialog must
        // be gone.
        warning->findChild<QPushButton*>(QStringLiteral("danglingNavGotIt"))->click();
        awaitTask(std::move(copying));
        QTRY_VERIFY(!boards->findChild<QDialog*>(QStringLiteral("danglingNavWarning")));
    }

private:
    // Waits up to five seconds for the boards screen. It returns null on timeout, and the callers'
    // QVERIFY catches that.
    static AdminUserBoardsScreen* openBoards(WorkspaceFixture& f, const QString& uid) {
        f.show(adminUserBoardsLocation(uid, QString()));
        AdminUserBoardsScreen* boards = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (boards = qobject_cast<AdminUserBoardsScreen*>(f.view->currentScreen())) != nullptr; }, 5000);
        return boards;
    }
    // Deferred deletions are flushed first so a card from an earlier build cannot match. It
    // returns the preview inside the card whose boardId matches, or null.
    static BoardPreview* previewOf(AdminUserBoardsScreen* boards, const QString& boardId) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* card : boards->findChildren<QWidget*>(QStringLiteral("adminBoardCard"))) {
            if (card->property("boardId").toString() == boardId) return card->findChild<BoardPreview*>();
        }
        return nullptr;
    }
    // Toasts that are being dismissed are left out, so only those still showing count.
    static QStringList toasts(WorkspaceFixture& f) {
        QStringList texts;
        for (ToastView* toast : f.view->findChildren<ToastView*>())
            if (!toast->isDismissing()) texts << toast->message();
        return texts;
    }
    // True when b-1 can be read from the inspection boards in any state.
    static bool awaitTaskResult(WorkspaceFixture& f) {
        return test::awaitTask(f.p().inspectBoards().getBoardByIdAnyState(QStringLiteral("b-1"))) != nullptr;
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestManagePatientsScreen)
#include "test_manage_patients_screen.moc"
