/*
 * Tests ResponsiveContext, which classifies a size by its shorter side: below 600 is a phone, 600
 * or more is a tablet. A phone is portrait when its height is at least its width, as the square
 * row shows, and landscape otherwise. A tablet reports neither orientation. Density scale is 0.6
 * for phones and 1.0 for tablets. ScreenInfo applies the same limit to physical pixels divided by
 * the device pixel ratio.
 */
#include <QWidget>
#include <QtTest>

#include "core/responsive/responsive.h"

// Registers ScreenClass with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(tovaka::ScreenClass)

using namespace tovaka;

class TestResponsive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screenClass_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ScreenClass>("screenClass");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("density");
        QTest::newRow("599 x 1000: phone portrait") << QSize(599, 1000) << ScreenClass::phone << true << false << 0.6;
        QTest::newRow("600 x 1000: tablet") << QSize(600, 1000) << ScreenClass::tablet << false << false << 1.0;
        QTest::newRow("1000 x 599: phone landscape") << QSize(1000, 599) << ScreenClass::phone << false << true << 0.6;
        QTest::newRow("1000 x 600: tablet") << QSize(1000, 600) << ScreenClass::tablet << false << false << 1.0;
        QTest::newRow("square phone is portrait") << QSize(400, 400) << ScreenClass::phone << true << false << 0.6;
        QTest::newRow("large desktop") << QSize(1920, 1080) << ScreenClass::tablet << false << false << 1.0;
    }
    void screenClass() {
        QFETCH(QSize, size);
        QFETCH(ScreenClass, screenClass);
        QFETCH(bool, portrait);
        QFETCH(bool, landscape);
        QFETCH(double, density);
        const ResponsiveContext context(size);
        QCOMPARE(context.screenClass(), screenClass);
        QCOMPARE(context.isPhone(), screenClass == ScreenClass::phone);
        QCOMPARE(context.isPhonePortrait(), portrait);
        QCOMPARE(context.isPhoneLandscape(), landscape);
        QCOMPARE(context.densityScale(), density);
    }

    void fractionalSizesBelowTheLimit() {
        // The limit is applied to the fractional size without rounding, so 599.5 stays below 600
        // and counts as a phone.
        QCOMPARE(ResponsiveContext(QSizeF(599.5, 800)).screenClass(), ScreenClass::phone);
    }

    // A context built from a widget measures the widget's top-level window, not the widget itself;
    // the 50 by 50 child still reads 1000 by 599. A fresh context after the resize picks up the
    // new window size.
    void widgetUsesItsWindow() {
        QWidget window;
        window.resize(1000, 599);
        auto* child = new QWidget(&window);
        child->resize(50, 50);
        QVERIFY(ResponsiveContext(child).isPhoneLandscape());
        window.resize(1000, 700);
        QCOMPARE(ResponsiveContext(child).screenClass(), ScreenClass::tablet);
    }

    // Physical size is divided by the ratio before the limit applies. At 2x, a shorter side of
    // 1080 gives 540, a phone; 1200 gives 600, a tablet; 1199 gives 599.5, a phone.
    void tabletDevice_data() {
        QTest::addColumn<QSize>("physical");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("tablet");
        QTest::newRow("1080 px at 2x is 540: phone") << QSize(1080, 2340) << 2.0 << false;
        QTest::newRow("1200 px at 2x is 600: tablet") << QSize(2000, 1200) << 2.0 << true;
        QTest::newRow("1199 px at 2x: phone") << QSize(2000, 1199) << 2.0 << false;
        QTest::newRow("desktop at 1x") << QSize(1920, 1080) << 1.0 << true;
    }
    void tabletDevice() {
        QFETCH(QSize, physical);
        QFETCH(qreal, ratio);
        QFETCH(bool, tablet);
        QCOMPARE(ScreenInfo::isTabletSize(physical, ratio), tablet);
    }

    void primaryScreenAnswers() {
        // The offscreen platform's screen is desktop-sized.
        QVERIFY(ScreenInfo::isTabletDevice());
    }
};

QTEST_MAIN(TestResponsive)
#include "test_responsive.moc"
