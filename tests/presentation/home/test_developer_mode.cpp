/*
 * Tests DeveloperModeSwitch: counting taps that open the password prompt, checking the password,
 * and the throttle that makes wrong entries wait longer each time. A FakeClock shared by the
 * switch and its throttle means time moves only when a test advances it, so the tap gaps and waits
 * are exact. The fixture builds the switch from the UI state, clock, password and throttle, and
 * data-driven rows cover the edge cases of gaps and password spellings. constantTimeEquals is
 * checked against plain QString equality in both argument orders.
 */
#include <QtTest>

#include "data/providers/home_ui_state.h"
#include "presentation/home/developer_mode.h"
#include "support/fake_clock.h"

using namespace tovaka;
using Tap = DeveloperModeSwitch::TapOutcome;
using Entry = DeveloperModeSwitch::Entry;

namespace {

const QString kPassword = QStringLiteral("Open Sesame");

struct SwitchFixture {
    // ui, clock and throttle are declared before modeSwitch, so they already exist when its
    // initializer receives them.
    explicit SwitchFixture(QString password = kPassword) : modeSwitch({ui, clock, std::move(password), throttle}) {}

    // Taps `count` times, `gapMs` apart, and gives the last outcome.
    Tap tapTimes(int count, qint64 gapMs) {
        // Starting at Counting means a count of zero reports Counting.
        Tap last = Tap::Counting;
        for (int i = 0; i < count; ++i) {
            // Time moves only between taps, so five taps 1500 ms apart span 4 × 1500 = 6000 ms in
            // all.
            if (i > 0) clock.advanceMicroseconds(gapMs * 1000);
            last = modeSwitch.tap();
        }
        return last;
    }

    HomeUiState ui;
    FakeClock clock;
    DeveloperPasswordThrottle throttle{clock};
    DeveloperModeSwitch modeSwitch;
};

}  // namespace

class TestDeveloperMode : public QObject {
    Q_OBJECT

private slots:
    void tapSequences_data() {
        QTest::addColumn<int>("taps");
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<bool>("asksPassword");
        QTest::newRow("five taps 1.5 s apart") << 5 << qint64(1500) << true;
        QTest::newRow("five taps just under 2 s apart") << 5 << qint64(1999) << true;
        // A gap of 1999 ms still counts but 2000 ms breaks the run, so each gap must stay under
        // two seconds.
        QTest::newRow("five taps 2 s apart") << 5 << qint64(2000) << false;
        QTest::newRow("four quick taps") << 4 << qint64(100) << false;
        // After five quick taps have asked for the password, the sixth begins a new count and
        // returns to Counting.
        QTest::newRow("a sixth quick tap starts a new count") << 6 << qint64(100) << false;
    }
    void tapSequences() {
        QFETCH(int, taps);
        QFETCH(qint64, gapMs);
        QFETCH(bool, asksPassword);
        SwitchFixture f;
        QCOMPARE(f.tapTimes(taps, gapMs) == Tap::AskPassword, asksPassword);
        // Tapping alone never turns developer mode on; only the prompt does that after a password
        // is accepted.
        QVERIFY(!f.ui.devMode());
    }

    void aPauseRestartsTheCount() {
        SwitchFixture f;
        f.tapTimes(4, 100);
        // The two-second pause drops the first four taps, so four more only count, and the fifth
        // of the new run asks. 100'000 µs is 100 ms.
        f.clock.advanceSeconds(2);
        QCOMPARE(f.tapTimes(4, 100), Tap::Counting);
        f.clock.advanceMicroseconds(100'000);
        QCOMPARE(f.modeSwitch.tap(), Tap::AskPassword);
    }

    void fiveTapsInDeveloperModeSwitchItOffWithoutAPassword() {
        SwitchFixture f;
        f.ui.setDevMode(true);
        // When developer mode is already on, five taps switch it off directly, with no password
        // prompt.
        QCOMPARE(f.tapTimes(5, 100), Tap::SwitchedOff);
        QVERIFY(!f.ui.devMode());
    }

    void entries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << kPassword << true;
        // Only an exact match is accepted, with no trimming of spaces and no case folding.
        QTest::newRow("trailing space") << kPassword + ' ' << false;
        QTest::newRow("leading space") << ' ' + kPassword << false;
        QTest::newRow("other letter case") << kPassword.toLower() << false;
        QTest::newRow("a prefix") << kPassword.left(4) << false;
        QTest::newRow("empty") << QString() << false;
    }
    void entries() {
        QFETCH(QString, entry);
        QFETCH(bool, accepted);
        SwitchFixture f;
        QCOMPARE(f.modeSwitch.submitPassword(entry), accepted ? Entry::Accepted : Entry::Wrong);
        // Checking never switches by itself; the screen does after the dialog closed.
        QVERIFY(!f.ui.devMode());
    }

    void withoutAConfiguredPasswordNothingOpens() {
        SwitchFixture f{QString()};
        // With no password configured, even an empty entry is rejected, so an empty configuration
        // can never be matched.
        QCOMPARE(f.modeSwitch.submitPassword(QString()), Entry::Wrong);
        QCOMPARE(f.modeSwitch.submitPassword(QStringLiteral(" ")), Entry::Wrong);
    }

    void repeatedWrongEntriesMustWaitLongerAndLonger() {
        SwitchFixture f;
        for (int i = 0; i < DeveloperModeSwitch::kFreeAttempts; ++i) {
            // The first kFreeAttempts wrong entries carry no wait at all.
            QCOMPARE(f.modeSwitch.waitBeforeNextEntry().count(), 0);
            QCOMPARE(f.modeSwitch.submitPassword(QStringLiteral("guess")), Entry::Wrong);
        }
        // Even the right password is not compared during the wait.
        QCOMPARE(f.modeSwitch.waitBeforeNextEntry(), DeveloperModeSwitch::kFirstWait);
        QCOMPARE(f.modeSwitch.submitPassword(kPassword), Entry::TooSoon);
        f.clock.advanceSeconds(DeveloperModeSwitch::kFirstWait.count());
        // Waiting out kFirstWait allows one more wrong entry, which doubles the wait to 2 ×
        // kFirstWait.
        QCOMPARE(f.modeSwitch.submitPassword(QStringLiteral("guess")), Entry::Wrong);
        QCOMPARE(f.modeSwitch.waitBeforeNextEntry(), 2 * DeveloperModeSwitch::kFirstWait);
        f.clock.advanceSeconds(2 * DeveloperModeSwitch::kFirstWait.count() - 1);
        // One second short of the wait still returns TooSoon. The password is accepted at exactly
        // the end of the wait.
        QCOMPARE(f.modeSwitch.submitPassword(kPassword), Entry::TooSoon);
        f.clock.advanceSeconds(1);
        QCOMPARE(f.modeSwitch.submitPassword(kPassword), Entry::Accepted);
        // The right password clears the count.
        QCOMPARE(f.modeSwitch.submitPassword(QStringLiteral("guess")), Entry::Wrong);
        QCOMPARE(f.modeSwitch.waitBeforeNextEntry().count(), 0);
    }

    void theWaitHasACeiling() {
        SwitchFixture f;
        // Forty wrong entries, each after waiting out the wait before it, would double the wait
        // far past any limit. The final wait must equal kLongestWait.
        for (int i = 0; i < 40; ++i) {
            f.modeSwitch.submitPassword(QStringLiteral("guess"));
            f.clock.advanceSeconds(f.modeSwitch.waitBeforeNextEntry().count());
        }
        f.modeSwitch.submitPassword(QStringLiteral("guess"));
        QCOMPARE(f.modeSwitch.waitBeforeNextEntry(), DeveloperModeSwitch::kLongestWait);
    }

    void constantTimeEqualsIsEquality_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The rows cover equal strings, a prefix of a different length, a change in the last
        // letter, and non-Latin text that differs at the end.
        QTest::newRow("same") << "abc"
                              << "abc";
        QTest::newRow("both empty") << ""
                                    << "";
        QTest::newRow("prefix") << "abc"
                                << "ab";
        QTest::newRow("last letter") << "abc"
                                     << "abd";
        QTest::newRow("Hebrew") << "סיסמה"
                                << "סיסמא";
    }
    void constantTimeEqualsIsEquality() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(constantTimeEquals(a, b), a == b);
        // Both argument orders are checked, so a mismatch in length must be handled whichever
        // string is longer.
        QCOMPARE(constantTimeEquals(b, a), a == b);
    }
};

// No widgets are needed here, so no GUI application is created.
QTEST_GUILESS_MAIN(TestDeveloperMode)
#include "test_developer_mode.moc"
