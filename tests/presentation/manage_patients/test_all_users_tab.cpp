/*
 * Tests for the staff tab that lists every account, run against WorkspaceFixture's fake backend.
 * Each UI test shows a route, waits for the AllUsersTab to appear, drives its search field or sort
 * buttons, and checks the user-list requests the backend recorded. Sort buttons are judged by
 * grabbing them as images and counting pixels near palette colours, so the checks depend on
 * SortButton's geometry and on a left-to-right layout. The data-driven cases call the envelope and
 * row parsing, the relative login time and the account-boards address directly, without a window.
 */
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "data/providers/admin_users_state.h"
#include "presentation/manage_patients/all_users_tab.h"
#include "presentation/manage_patients/manage_patients_screen.h"
#include "presentation/manage_patients/sort_button.h"
#include "support/workspace_fixture.h"
#include "wiring/workspace_wiring.h"

namespace tovaka {

using test::awaitTask;
using test::WorkspaceFixture;
using Json = nlohmann::ordered_json;

namespace {

// The newest user-list request, or nothing before the first one.
QString lastListRequest(test::WorkspaceFixture& f) {
    // The last entry is taken as the newest request. The empty check keeps last() from being
    // called on an empty list, which Qt does not allow.
    const QStringList& requests = f.backend().admin().userListRequests();
    return requests.isEmpty() ? QString() : requests.last();
}

}  // namespace

// Staff's list of all accounts: one request per settled search, lenient reading of the backend's rows, the age of
// a last login, and the address of an account's boards.
class TestAllUsersTab : public QObject {
    Q_OBJECT

private:
    // What a sort button shows, read from its pixels.
    struct Drawn {
        QColor edge;      // the middle of its top border
        QColor inside;    // just inside its start border, clear of the label
        int labelPixels;  // pixels of the label's colour
        int arrowAbove;   // accent pixels of the arrow's box, upper and lower half
        int arrowBelow;
    };

    // Each channel must differ by less than 40, so anti-aliased edges and tints still match. For
    // example, (200,100,50) is near (230,70,60), but not near (245,100,50), because 245 - 200 =
    // 45.
    static bool near(const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
    }

    // Only the interior is scanned, with a 2-pixel margin on every side so border pixels never
    // count. Label pixels come from a band of 11 rows around the middle (|y - h/2| <= 5), from x =
    // 4 on, and only outside the arrow box, so arrow pixels never count as label. For a
    // 30-pixel-high image the band is rows 10 to 20.
    static Drawn drawn(SortButton* button, const QColor& label) {
        const QImage image = button->grab().toImage();
        const AppPalette& colors = AppPaletteContext::colors(button);
        // The three counters start at zero and are filled by the scan below.
        Drawn d{image.pixelColor(image.width() / 2, 0), image.pixelColor(3, image.height() / 2), 0, 0, 0};
        // Left to right, the arrow's box ends at the padding before the end border.
        const QRect arrowBox(image.width() - 12 - SortButton::arrowSize, 2, SortButton::arrowSize, image.height() - 4);
        for (int y = 2; y < image.height() - 2; ++y) {
            for (int x = 2; x < image.width() - 2; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (arrowBox.contains(x, y)) {
                    // The ternary picks the counter to bump: rows above the middle row count as
                    // above, and the middle row and everything below it count as below.
                    if (near(pixel, colors.highlight)) (y < image.height() / 2 ? d.arrowAbove : d.arrowBelow)++;
                } else if (qAbs(y - image.height() / 2) <= 5 && x >= 4 && near(pixel, label)) {
                    ++d.labelPixels;
                }
            }
        }
        return d;
    }

    // Waits up to five seconds for the tab to be built after navigation. On timeout it returns
    // null, and the caller's QVERIFY fails. qWaitFor's result is dropped because the pointer
    // carries the outcome.
    static AllUsersTab* tabOf(WorkspaceFixture& f) {
        AllUsersTab* tab = nullptr;
        (void)QTest::qWaitFor([&] { return (tab = f.view->findChild<AllUsersTab*>()) != nullptr; }, 5000);
        return tab;
    }

private slots:
    // Test mode points QStandardPaths at test locations, so runs do not touch the real user's
    // settings or data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Typing a, ab, abc before the search settles asks once, for abc; blanks around the same text ask nothing.
    void aSettledSearchAsksOnce() {
        WorkspaceFixture f;
        f.addAccount(QStringLiteral("abc@example.org"));
        f.addAccount(QStringLiteral("zed@example.org"));
        f.show(QStringLiteral("/manage-patients"));
        AllUsersTab* tab = tabOf(f);
        QVERIFY(tab);
        // The first list request comes from entering the screen, before anything is typed.
        QTRY_COMPARE(int(f.backend().admin().userListRequests().size()), 1);
        // The three texts are set back to back without waiting. flushSearch then settles the
        // pending search, and the count of 2 shows that only one request followed.
        for (const char* text : {"a", "ab", "abc"}) tab->searchField()->setText(QString::fromLatin1(text));
        tab->flushSearch();
        QTRY_COMPARE(int(f.backend().admin().userListRequests().size()), 2);
        // The trailing ampersand pins the whole value, so a request for "a" or "ab" would not
        // match.
        QVERIFY(lastListRequest(f).contains(QStringLiteral("q=abc&")));
        // The same text with blanks around it counts as no change, so this flush asks nothing. The
        // fixed 50 ms wait gives a stray request time to be recorded before the count is checked.
        tab->searchField()->setText(QStringLiteral("  abc "));
        tab->flushSearch();
        QTest::qWait(50);
        QCOMPARE(int(f.backend().admin().userListRequests().size()), 2);
        // Rows are named allUsersRow_ followed by the account id, so this confirms that the
        // matching account's row was built from the reply.
        QTRY_VERIFY(tab->findChild<QWidget*>(QStringLiteral("allUsersRow_") +
                                             f.backend().account(QStringLiteral("abc@example.org"))->id));
    }

    // The active key shows its label and border in the accent colour on a tint of it, with an arrow for the order;
    // the other key a neutral border, the secondary text colour and no arrow. Tapping the active key turns the
    // order, tapping the other one moves the key and keeps the order.
    void sortButtonsShowTheKeyAndTheOrder() {
        WorkspaceFixture f;
        f.show(QStringLiteral("/manage-patients"));
        AllUsersTab* tab = tabOf(f);
        QVERIFY(tab);
        // drawn() assumes the arrow box sits at the right end, so the locale and direction are
        // fixed before any grab.
        f.view->setLocale(QLocale(QLocale::English));
        f.view->setLayoutDirection(Qt::LeftToRight);
        auto* screen = qobject_cast<ManagePatientsScreen*>(f.view->currentScreen());
        QVERIFY(screen);
        // Switching to tab index 2 is what lets the sort buttons become visible, which the
        // QTRY_VERIFY below waits for.
        screen->tabs()->setCurrentIndex(2);
        SortButton* boards = tab->sortButton(AdminUsersSort::boardsCount);
        SortButton* login = tab->sortButton(AdminUsersSort::lastLogin);
        QTRY_VERIFY(boards->isVisible());
        const AppPalette& colors = AppPaletteContext::colors(boards);
        // ascending expects more accent pixels in the upper half of the active arrow box, and
        // descending expects more in the lower half. The other button must have no accent pixels
        // in that box at all.
        const auto check = [&](SortButton* active, SortButton* other, bool ascending) {
            const Drawn on = drawn(active, colors.highlight);
            const Drawn off = drawn(other, colors.textSecondary);
            QVERIFY(near(on.edge, colors.highlight));
            QVERIFY(near(off.edge, colors.border));
            QVERIFY2(on.labelPixels > 5, "the active label is in the accent colour");
            QVERIFY2(off.labelPixels > 5, "the other label is in the secondary text colour");
            // The tint leans the active box towards the accent colour.
            const auto distance = [&](const QColor& c) {
                return qAbs(c.red() - colors.highlight.red()) + qAbs(c.green() - colors.highlight.green()) +
                       qAbs(c.blue() - colors.highlight.blue());
            };
            // The summed channel distance to the accent is compared, so the tinted active inside
            // must be strictly closer to the accent than the neutral one.
            QVERIFY(distance(on.inside) < distance(off.inside));
            QVERIFY2(on.arrowAbove + on.arrowBelow > 10, "the active key has its arrow");
            QCOMPARE(off.arrowAbove + off.arrowBelow, 0);
            QVERIFY2(ascending ? on.arrowAbove > on.arrowBelow : on.arrowBelow > on.arrowAbove, "the arrow's head");
        };
        // At the start, boardsCount is the active key, in descending order.
        check(boards, login, false);

        // Tapping the active key flips the order. Waiting for order=asc in the newest request
        // shows that the tap reached the list query.
        QTest::mouseClick(boards, Qt::LeftButton);
        QTRY_VERIFY(lastListRequest(f).contains(QStringLiteral("order=asc")));
        QVERIFY(boards->isActive() && boards->isAscending());
        check(boards, login, true);

        // Tapping the other key moves the sort there and keeps ascending, which the previous tap
        // set.
        QTest::mouseClick(login, Qt::LeftButton);
        QTRY_VERIFY(lastListRequest(f).contains(QStringLiteral("sort=last_login")));
        QVERIFY(login->isActive() && login->isAscending() && !boards->isActive());
        check(login, boards, true);
    }

    // The list of accounts is asked for afresh each time the patients screen is entered: an account made while
    // staff were elsewhere is there when they come back. The search they typed stays.
    void enteringTheScreenAgainAsksAfresh() {
        WorkspaceFixture f;
        f.show(QStringLiteral("/manage-patients"));
        AllUsersTab* tab = tabOf(f);
        QVERIFY(tab);
        QTRY_COMPARE(int(f.backend().admin().userListRequests().size()), 1);
        tab->searchField()->setText(QStringLiteral("kid"));
        tab->flushSearch();
        QTRY_COMPARE(int(f.backend().admin().userListRequests().size()), 2);
        // Going home removes the tab. Waiting for it to vanish ensures the return below builds a
        // new tab rather than finding this one.
        f.show(QStringLiteral("/home"));
        QTRY_VERIFY(!f.view->findChild<AllUsersTab*>());
        // The account is added while the screen is gone, so only a fresh request on return can
        // list it.
        const QString kid = f.addAccount(QStringLiteral("kid@example.org"));
        f.show(QStringLiteral("/manage-patients"));
        QTRY_VERIFY((tab = f.view->findChild<AllUsersTab*>()) != nullptr);
        // The third request, made on re-entry, still carries the typed search, so the query
        // outlives the tab that held it.
        QTRY_COMPARE(int(f.backend().admin().userListRequests().size()), 3);
        QVERIFY(lastListRequest(f).contains(QStringLiteral("q=kid&")));
        QCOMPARE(tab->searchField()->text(), QStringLiteral("kid"));
        QTRY_VERIFY(tab->findChild<QWidget*>(QStringLiteral("allUsersRow_") + kid));
        // The fixed wait lets any extra request arrive, and the unchanged count then shows that
        // re-entry asked exactly once.
        QTest::qWait(50);
        QCOMPARE(int(f.backend().admin().userListRequests().size()), 3);
    }

    // Someone who is not staff never asks.
    void aUserWhoIsNotStaffNeverAsks() {
        // The fixture is signed in with the USER role rather than as staff.
        WorkspaceFixture f(QStringLiteral("ther@example.org"), QStringLiteral("USER"));
        AdminUsersState& state = f.p().workspace().adminUsers();
        // ensureLoaded and setQuery are the calls that ask for the list. A count of zero GETs to
        // /admin/users shows that neither asked for this role, and the page stays empty.
        state.ensureLoaded();
        state.setQuery(AdminUsersQuery{.q = QStringLiteral("x")});
        QTest::qWait(50);
        QCOMPARE(f.requestsTo("GET", QStringLiteral("/admin/users")), 0);
        QVERIFY(state.page().items.isEmpty());
    }

    void pages_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("hasNext");
        // Fifteen rows, each holding only an id, joined into one JSON array.
        const QString rows15 = QStringLiteral("[") + QStringList(15, QStringLiteral("{\"id\":1}")).join(',') + "]";
        // Page 3 of size 40 gives from = (3 - 1) * 40 + 1 = 81 and to = 80 + 15 = 95. With 95 of
        // 95 shown, there is no next page.
        QTest::newRow("last page") << QStringLiteral(R"({"items":%1,"total":95,"page":3,"page_size":40})").arg(rows15)
                                   << 81 << 95 << 95 << false;
        // Without a total, the total falls back to the 15 rows shown.
        QTest::newRow("no totals") << QStringLiteral(R"({"items":%1,"page":1,"page_size":40})").arg(rows15) << 1 << 15
                                   << 15 << false;
        // filtered_total takes precedence over total, so this reads as 3 rows of 3, not 3 of 500.
        QTest::newRow("filtered total wins")
            << QStringLiteral(R"({"items":[{},{},{}],"filtered_total":3,"total":500})") << 1 << 3 << 3 << false;
        // Numbers given as strings are read as numbers. The expectations imply a default page size
        // of 20: page 2 starts at 21, one row ends at 21, and 21 < 50 leaves a next page.
        QTest::newRow("page size missing")
            << QStringLiteral(R"({"items":[{}],"total":"50","page":"2"})") << 21 << 21 << 50 << true;
        // An object in place of the list gives no rows, so from and to are 0, while a total of 9
        // still reports a next page.
        QTest::newRow("items not a list") << QStringLiteral(R"({"items":{"id":1},"total":9})") << 0 << 0 << 9 << true;
    }
    void pages() {
        QFETCH(QString, reply);
        const AdminUsersPage page = AdminUsersPage::fromEnvelope(Json::parse(reply.toStdString()));
        QTEST(page.from(), "from");
        QTEST(page.to(), "to");
        QTEST(page.total, "total");
        QTEST(page.hasNext(), "hasNext");
    }

    void rows_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("boards");
        QTest::addColumn<bool>("therapist");
        QTest::addColumn<bool>("everLoggedIn");
        QTest::newRow("plain")
            << R"({"id":"u","boards_count":4,"is_therapist":true,"last_login":"2026-01-01T10:00:00Z"})" << 4 << true
            << true;
        // A count given as text is read (here 12), but the string true does not count as a true
        // flag, and an unparseable last_login gives no login.
        QTest::newRow("texts") << R"({"id":7,"boards_count":"12","is_therapist":"true","last_login":"yesterday"})" << 12
                               << false << false;
        // A real count is truncated, so 3.9 becomes 3. A null login and a missing flag read as no
        // login and false.
        QTest::newRow("real and null") << R"({"boards_count":3.9,"last_login":null})" << 3 << false << false;
    }
    void rows() {
        QFETCH(QString, row);
        const AdminUserOverview user = AdminUserOverview::fromRow(Json::parse(row.toStdString()));
        QTEST(user.boardsCount, "boards");
        QTEST(user.isTherapist, "therapist");
        QTEST(user.lastLogin.has_value(), "everLoggedIn");
    }

    void relativeTimes_data() {
        QTest::addColumn<qint64>("hoursAgo");
        QTest::addColumn<QString>("text");
        // Under 24 hours reads Today and exactly 24 reads Yesterday. Thirty days already counts as
        // a month, 364 days stays in months, and 365 starts the years. A time in the future falls
        // back to Today.
        QTest::newRow("23 hours") << qint64(23) << QStringLiteral("Today");
        QTest::newRow("24 hours") << qint64(24) << QStringLiteral("Yesterday");
        QTest::newRow("5 days") << qint64(5 * 24) << QStringLiteral("5 days ago");
        QTest::newRow("30 days") << qint64(30 * 24) << QStringLiteral("1 month ago");
        QTest::newRow("364 days") << qint64(364 * 24) << QStringLiteral("12 months ago");
        QTest::newRow("365 days") << qint64(365 * 24) << QStringLiteral("1 year ago");
        QTest::newRow("800 days") << qint64(800 * 24) << QStringLiteral("2 years ago");
        QTest::newRow("future") << qint64(-30) << QStringLiteral("Today");
    }
    void relativeTimes() {
        QFETCH(qint64, hoursAgo);
        // A fixed now keeps the result independent of the clock the test runs on.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-06-01T12:00:00Z"), Qt::ISODate);
        // hoursAgo is turned into seconds and subtracted, so a negative value puts the login in
        // the future.
        QTEST(relativeTime(AppLocalizations::forLanguage(AppLanguage::en), now.addSecs(-hoursAgo * 3600), now), "text");
    }

    // Ids and e-mails never change the address they go into.
    void accountAddressesAreEncoded_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("location");
        // The plus, the space and the at sign are percent-encoded in the e-mail. A raw plus in a
        // query would read back as a space.
        QTest::newRow("plus and space") << "u-1"
                                        << "a+b c@x.org"
                                        << "/admin-users/u-1?email=a%2Bb%20c%40x.org";
        // The slash is encoded, so the id stays one path segment, dots included. An empty e-mail
        // still writes email=.
        QTest::newRow("slash in id") << "a/../b"
                                     << ""
                                     << "/admin-users/a%2F..%2Fb?email=";
        // In the path, ? is encoded but = is left as is. In the query, & and = are both encoded,
        // so neither part leaks into the other.
        QTest::newRow("query in id") << "u?x=1"
                                     << "e&f=g"
                                     << "/admin-users/u%3Fx=1?email=e%26f%3Dg";
    }
    void accountAddressesAreEncoded() {
        QFETCH(QString, id);
        QFETCH(QString, email);
        QTEST(adminUserBoardsLocation(id, email), "location");
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestAllUsersTab)
#include "test_all_users_tab.moc"
