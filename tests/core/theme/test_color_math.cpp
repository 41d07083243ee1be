/*
 * Checks the colour arithmetic the theme relies on. It computes relative luminance from a colour's
 * RGB channels and decides dark or light by comparing that luminance with
 * color_math::darkLuminanceLimit. Each test slot reads its rows through QFETCH. The last slot
 * calls the isDark overload that takes a double directly, so the tie rule at exactly the limit can
 * be fixed for both AtLimit choices.
 */
#include <QtTest>

#include "core/theme/color_math.h"

// Registers AtLimit with the meta-type system so it can be an addColumn type and be read back with
// QFETCH in atTheLimit.
Q_DECLARE_METATYPE(tovaka::color_math::AtLimit)

using namespace tovaka;
using color_math::AtLimit;

class TestColorMath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void relativeLuminance_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("luminance");
        QTest::newRow("white") << QColor(255, 255, 255) << 1.0;
        QTest::newRow("black") << QColor(0, 0, 0) << 0.0;
        // The three single-channel rows pin each channel's weight, and 0.2126 + 0.7152 + 0.0722
        // adds up to the 1.0 of the white row.
        QTest::newRow("red weight") << QColor(255, 0, 0) << 0.2126;
        QTest::newRow("green weight") << QColor(0, 255, 0) << 0.7152;
        QTest::newRow("blue weight") << QColor(0, 0, 255) << 0.0722;
        // 119/255 lies on the curved part of the sRGB transfer; 10/255 on the straight part near black.
        QTest::newRow("mid grey") << QColor(119, 119, 119) << 0.184475;
        QTest::newRow("near black") << QColor(10, 10, 10) << 0.003035;
        // Alpha 0 still gives 1.0, because luminance reads only the colour channels.
        QTest::newRow("alpha is ignored") << QColor(255, 255, 255, 0) << 1.0;
        // HSV with no saturation and full value is white, so this row shows the colour is read as
        // RGB whatever spec it was built in.
        QTest::newRow("other specs are converted") << QColor::fromHsv(0, 0, 255) << 1.0;
    }
    void relativeLuminance() {
        QFETCH(QColor, color);
        QFETCH(double, luminance);
        const double actual = color_math::relativeLuminance(color);
        // Expected values are written to six decimals, so a 1e-5 tolerance absorbs their rounding;
        // on failure the message prints the actual value to six decimals.
        QVERIFY2(qAbs(actual - luminance) < 1e-5, qPrintable(QString::number(actual, 'f', 6)));
    }

    void isDarkColor_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("dark");
        QTest::newRow("black") << QColor(0, 0, 0) << true;
        QTest::newRow("white") << QColor(255, 255, 255) << false;
        QTest::newRow("screen background") << QColor(0xFA, 0xF8, 0xF5) << false;
        // The brand green sits just under the limit (0.392); two steps more green put it just over (0.4002).
        QTest::newRow("brand green") << QColor(0x7C, 0xB6, 0x7C) << true;
        QTest::newRow("a touch lighter green") << QColor(0x7C, 0xB8, 0x7C) << false;
        // Pure red's 0.2126 lies well under the limit and pure green's 0.7152 well over it,
        // although both are fully saturated.
        QTest::newRow("pure red") << QColor(255, 0, 0) << true;
        QTest::newRow("pure green") << QColor(0, 255, 0) << false;
    }
    void isDarkColor() {
        QFETCH(QColor, color);
        QFETCH(bool, dark);
        // Away from the limit both callers agree.
        QCOMPARE(color_math::isDark(color, AtLimit::dark), dark);
        QCOMPARE(color_math::isDark(color, AtLimit::light), dark);
    }

    void atTheLimit_data() {
        QTest::addColumn<double>("luminance");
        QTest::addColumn<AtLimit>("atLimit");
        QTest::addColumn<bool>("dark");
        // At exactly the limit the caller decides: AtLimit::dark counts it dark and AtLimit::light
        // counts it light.
        QTest::newRow("limit counted dark") << color_math::darkLuminanceLimit << AtLimit::dark << true;
        QTest::newRow("limit counted light") << color_math::darkLuminanceLimit << AtLimit::light << false;
        // 0.39999 and 0.40001 lie on either side of the limit, where the AtLimit choice no longer
        // changes the answer.
        QTest::newRow("below, counted dark") << 0.39999 << AtLimit::dark << true;
        QTest::newRow("below, counted light") << 0.39999 << AtLimit::light << true;
        QTest::newRow("above, counted dark") << 0.40001 << AtLimit::dark << false;
        QTest::newRow("above, counted light") << 0.40001 << AtLimit::light << false;
    }
    void atTheLimit() {
        QFETCH(double, luminance);
        QFETCH(AtLimit, atLimit);
        QFETCH(bool, dark);
        // Uses the isDark overload that takes a luminance rather than a colour.
        QCOMPARE(color_math::isDark(luminance, atLimit), dark);
    }
};

// QTEST_MAIN creates the application object and runs every private slot, each _data slot before
// its test.
QTEST_MAIN(TestColorMath)
#include "test_color_math.moc"
