/*
 * Tests PinPad, an on-screen digit keypad whose entry completes at four digits. The tests click
 * its keys by object name and read its entered text, its completed signal, its error label and its
 * shake state. ShownPad hosts a pad in a shown window with a chosen layout direction and an
 * optional starting error. settle flushes pending layout requests so key positions can be compared
 * before and after the error label changes. Other tests check the shake's offset curve at fixed
 * points, how the dots fill in both reading directions, and that the keys never take keyboard
 * focus.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

#include "core/theme/app_palette_context.h"
#include "presentation/widgets/pin_pad.h"

using namespace tovaka;

namespace {

// Taps keys by name: digits, and "<" for backspace.
void tap(PinPad& pad, const QString& keys) {
    // Each character selects one button: '<' means pinKeyBackspace, and anything else means
    // "pinKey" followed by that character. A missing button fails the test and reports its name.
    for (const QChar key : keys) {
        const QString name =
            key == QLatin1Char('<') ? QStringLiteral("pinKeyBackspace") : QStringLiteral("pinKey") + key;
        auto* button = pad.findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// Lets the pad's layout place its parts after a change, as the next frame would.
void settle(QWidget& pad) {
    // Sends any queued layout requests now and then activates the pad's own layout, so geometry
    // reads are current without waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (pad.layout()) pad.layout()->activate();
}

struct ShownPad {
    // The pad is built as a child of host, which works because host is declared first and so
    // already exists at that point.
    explicit ShownPad(Qt::LayoutDirection direction = Qt::LeftToRight, std::optional<QString> error = std::nullopt)
        : pad(nullptr, std::move(error), &host) {
        host.setLayoutDirection(direction);
        host.resize(400, 600);
        host.show();
        // Only a warning is printed; the test carries on, and a real layout problem would show up
        // in its own checks.
        if (!QTest::qWaitForWindowExposed(&host)) qWarning("pad not exposed");
    }
    QLabel* error() const { return pad.findChild<QLabel*>(QStringLiteral("pinPadError")); }

    // Members are destroyed in reverse order, so pad goes before host and removes itself from it,
    // and host never deletes it a second time.
    QWidget host;
    PinPad pad;
};

}  // namespace

class TestPinPad : public QObject {
    Q_OBJECT

private slots:
    void keysEditTheEntry_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("entered");
        QTest::newRow("digits") << QStringLiteral("907") << QStringLiteral("907");
        QTest::newRow("backspace after three") << QStringLiteral("123<") << QStringLiteral("12");
        QTest::newRow("backspace on nothing") << QStringLiteral("<") << QString();
        // The second backspace finds the entry already empty and does nothing; the 2 is then
        // entered on its own.
        QTest::newRow("backspace, then more") << QStringLiteral("1<<2") << QStringLiteral("2");
    }

    void keysEditTheEntry() {
        QFETCH(QString, keys);
        QFETCH(QString, entered);
        ShownPad shown;
        QSignalSpy completed(&shown.pad, &PinPad::completed);
        tap(shown.pad, keys);
        QCOMPARE(shown.pad.entered(), entered);
        // Waits long enough to show that an entry of fewer than four digits never causes a delayed
        // completed signal.
        QTest::qWait(150);
        QCOMPARE(completed.count(), 0);
    }

    void theFourthDigitShowsForAFrameThenTheEntryIsReported() {
        ShownPad shown;
        QSignalSpy completed(&shown.pad, &PinPad::completed);
        tap(shown.pad, QStringLiteral("40725"));
        // Not inside the tap: the four dots are drawn filled first; the fifth digit is ignored.
        QCOMPARE(shown.pad.entered(), QStringLiteral("4072"));
        QCOMPARE(completed.count(), 0);
        // completed arrives later through the event loop. At that point the entry is cleared and
        // the four digits are passed as the argument.
        QVERIFY(completed.wait(1000));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.at(0).at(0).toString(), QStringLiteral("4072"));
        QCOMPARE(shown.pad.entered(), QString());
        // The pad takes a new entry at once, right or wrong as the last one was.
        tap(shown.pad, QStringLiteral("1"));
        QCOMPARE(shown.pad.entered(), QStringLiteral("1"));
    }

    void aNewErrorTextShakesOnce() {
        ShownPad shown;
        tap(shown.pad, QStringLiteral("12"));
        // A new error text clears the digits already typed and starts a shake.
        shown.pad.setErrorText(QStringLiteral("Wrong"));
        QVERIFY(shown.pad.isShaking());
        QCOMPARE(shown.pad.entered(), QString());
        QVERIFY(shown.error()->isVisible());
        QCOMPARE(shown.error()->text(), QStringLiteral("Wrong"));
        QTRY_VERIFY(!shown.pad.isShaking());
        QCOMPARE(shown.pad.shakeOffset(), 0.0);

        // The same text again: no second shake, and the digits typed meanwhile stay.
        tap(shown.pad, QStringLiteral("3"));
        // Repeating the same text neither shakes nor clears the digit typed in the meantime.
        shown.pad.setErrorText(QStringLiteral("Wrong"));
        QVERIFY(!shown.pad.isShaking());
        QCOMPARE(shown.pad.entered(), QStringLiteral("3"));

        shown.pad.setErrorText(QStringLiteral("Other"));
        QVERIFY(shown.pad.isShaking());

        QTRY_VERIFY(!shown.pad.isShaking());
        // Clearing the error hides the label and does not shake.
        shown.pad.setErrorText(std::nullopt);
        QVERIFY(!shown.pad.isShaking());
        QVERIFY(!shown.error()->isVisible());
    }

    void theKeysStayPutWhenTheErrorComesAndGoes() {
        // A quick second tap must land on the digit it aimed at: the error line never pushes the keys down.
        ShownPad shown;
        auto* one = shown.pad.findChild<QAbstractButton*>(QStringLiteral("pinKey1"));
        QVERIFY(one);
        // The key's position relative to the host window, so any shift of the whole pad would also
        // be caught.
        const QPoint before = one->mapTo(&shown.host, QPoint(0, 0));
        shown.pad.setErrorText(QStringLiteral("Wrong"));
        QTRY_VERIFY(shown.error()->isVisible());
        settle(shown.pad);
        QCOMPARE(one->mapTo(&shown.host, QPoint(0, 0)), before);
        QTRY_VERIFY(!shown.pad.isShaking());
        shown.pad.setErrorText(std::nullopt);
        QTRY_VERIFY(!shown.error()->isVisible());
        settle(shown.pad);
        QCOMPARE(one->mapTo(&shown.host, QPoint(0, 0)), before);
    }

    void aPadCreatedWithAnErrorShowsItWithoutShaking() {
        // An error given to the constructor is shown straight away, without a shake.
        ShownPad shown(Qt::LeftToRight, QStringLiteral("No match"));
        QVERIFY(!shown.pad.isShaking());
        QVERIFY(shown.error()->isVisible());
        QCOMPARE(shown.error()->text(), QStringLiteral("No match"));
        // A later different text shakes as usual.
        shown.pad.setErrorText(QStringLiteral("Again"));
        QVERIFY(shown.pad.isShaking());
    }

    void theShakeFollowsItsPolynomialWave_data() {
        QTest::addColumn<qreal>("v");
        QTest::addColumn<qreal>("dx");
        // The shake offset is zero at both ends of the animation, so the pad settles back where it
        // started.
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("end") << 1.0 << 0.0;
        // A quarter turn: the polynomial gives 1.0045 there, not 1.
        QTest::newRow("first peak") << 0.1 << 7.2326;
        // At the fold the polynomial gives about 0.524, where the sine gives 0.
        QTest::newRow("fold") << 0.2 << 3.3539;
        QTest::newRow("second peak") << 0.3 << -5.6253;
        QTest::newRow("third peak") << 0.5 << 4.0181;
    }

    void theShakeFollowsItsPolynomialWave() {
        QFETCH(qreal, v);
        QFETCH(qreal, dx);
        // Checks within 0.001 and prints the actual offset if the check fails.
        QVERIFY2(qAbs(PinPad::shakeOffsetAt(v) - dx) < 0.001, qPrintable(QString::number(PinPad::shakeOffsetAt(v))));
    }

    void dotsFillFromTheReadingStartWhileKeysStayLeftToRight_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("English") << Qt::LeftToRight;
        QTest::newRow("Hebrew") << Qt::RightToLeft;
    }

    void dotsFillFromTheReadingStartWhileKeysStayLeftToRight() {
        QFETCH(Qt::LayoutDirection, direction);
        ShownPad shown(direction);
        tap(shown.pad, QStringLiteral("7"));
        auto* dots = shown.pad.findChild<QWidget*>(QStringLiteral("pinPadDots"));
        QVERIFY(dots);
        const QImage image = dots->grab().toImage();
        const QColor primary = AppPaletteContext::colors(dots).primary;
        // The centres of the outermost dots (four 22 px dots, 8 px on each side, centred).
        const int slot = 38;
        const int left = (dots->width() - 4 * slot) / 2;
        const int y = dots->height() / 2;
        const qreal ratio = image.devicePixelRatio();
        const auto filledAt = [&](int x) {
            // The grabbed image is in device pixels, so logical coordinates are scaled by
            // devicePixelRatio before reading a pixel.
            return image.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio))) == primary;
        };
        const bool leftFilled = filledAt(left + slot / 2);
        const bool rightFilled = filledAt(left + 3 * slot + slot / 2);
        // One digit fills the leftmost dot in left-to-right layouts and the rightmost dot in
        // right-to-left layouts.
        QCOMPARE(leftFilled, direction == Qt::LeftToRight);
        QCOMPARE(rightFilled, direction == Qt::RightToLeft);

        auto* one = shown.pad.findChild<QWidget*>(QStringLiteral("pinKey1"));
        auto* three = shown.pad.findChild<QWidget*>(QStringLiteral("pinKey3"));
        auto* backspace = shown.pad.findChild<QWidget*>(QStringLiteral("pinKeyBackspace"));
        // The keys keep the same left-to-right order in both directions, with backspace placed to
        // the right of and below key 1.
        QVERIFY(one->mapTo(&shown.host, QPoint()).x() < three->mapTo(&shown.host, QPoint()).x());
        QVERIFY(backspace->mapTo(&shown.host, QPoint()).x() > one->mapTo(&shown.host, QPoint()).x());
        QVERIFY(backspace->mapTo(&shown.host, QPoint()).y() > one->mapTo(&shown.host, QPoint()).y());
    }

    void keysTakeNoKeyboardFocus() {
        ShownPad shown;
        for (auto* key : shown.pad.findChildren<QAbstractButton*>()) QCOMPARE(key->focusPolicy(), Qt::NoFocus);
        QSignalSpy completed(&shown.pad, &PinPad::completed);
        // Typing on the keyboard enters nothing, because no key holds focus.
        QTest::keyClicks(&shown.pad, QStringLiteral("1234"));
        QCOMPARE(shown.pad.entered(), QString());
    }
};

QTEST_MAIN(TestPinPad)
#include "test_pin_pad.moc"
