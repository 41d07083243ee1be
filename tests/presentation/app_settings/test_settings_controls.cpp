/*
 * Checks the settings building blocks: SettingsHeading's title, optional subtitle and help bubble,
 * SettingsToggle's owner-driven value, SettingsSliderControl's reset button and percentText's
 * rounding. Headings take fixed texts through a helper. They also take a FakeHelpBubble that
 * records what it was asked to show, so clicks can be checked without a real bubble.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "presentation/app_settings/settings_controls.h"
#include "support/fake_help_bubble.h"

namespace tovaka {

class TestSettingsControls : public QObject {
    Q_OBJECT

    static HeadingTextsFor fixed(QString title, QString help, QString subtitle = {}) {
        return
            [=](const AppLocalizations&) { return HeadingTexts{.title = title, .help = help, .subtitle = subtitle}; };
    }

private Q_SLOTS:
    void headingShowsItsHintOnlyWhenGiven() {
        FakeHelpBubble bubble;
        SettingsHeading plain({bubble}, fixed(QStringLiteral("Speech rate"), QStringLiteral("How fast")));
        SettingsHeading hinted({bubble}, fixed(QStringLiteral("Speech rate"), QStringLiteral("How fast"),
                                               QStringLiteral("Set how quickly words are spoken.")));
        plain.resize(400, 100);
        hinted.resize(400, 100);
        plain.show();
        hinted.show();
        // Without a subtitle the label stays hidden, and the heading's hint is shorter than the
        // hinted one's.
        QVERIFY(plain.subtitleLabel()->isHidden());
        QVERIFY(hinted.subtitleLabel()->isVisible());
        // QRect::bottom() is top plus height minus one, so the extra 1 makes this the count of
        // free pixels between the labels; a title bottom of 19 and a subtitle top of 24 give 4.
        const int gap = hinted.subtitleLabel()->geometry().top() - hinted.titleLabel()->geometry().bottom() - 1;
        QCOMPARE(gap, SettingsHeading::kSubtitleGap);
        QVERIFY(hinted.sizeHint().height() > plain.sizeHint().height());
    }

    void longTitleWrapsAndKeepsTheBubbleInView() {
        FakeHelpBubble bubble;
        // Forty copies of "word " make 200 characters, far wider than 300 px, so the title must
        // wrap.
        SettingsHeading heading({bubble}, fixed(QString(QStringLiteral("word ")).repeated(40), QStringLiteral("?")));
        heading.resize(300, 300);
        heading.show();
        QVERIFY(QTest::qWaitForWindowExposed(&heading));
        QVERIFY(heading.helpButton()->geometry().right() <= heading.width());
        // Being taller than two text lines proves the title wrapped onto at least three.
        QVERIFY(heading.titleLabel()->height() > heading.titleLabel()->fontMetrics().height() * 2);
    }

    void helpBubbleOpensAndClosesWithItsLabel() {
        FakeHelpBubble bubble;
        SettingsHeading heading({bubble}, fixed(QStringLiteral("Tile style"), QStringLiteral("How tiles look")));
        // The accessible name is a fixed Hebrew phrase followed by the title.
        QCOMPARE(heading.helpButton()->accessibleName(), QStringLiteral("הסבר על Tile style"));
        heading.helpButton()->click();
        QCOMPARE(bubble.shownTexts, QStringList{QStringLiteral("How tiles look")});
        // showing counts open bubbles; each click of the help button flips it between 1 and 0.
        QCOMPARE(bubble.showing, 1);
        heading.helpButton()->click();
        QCOMPARE(bubble.showing, 0);
        heading.helpButton()->click();
        QCOMPARE(bubble.showing, 1);
    }

    // The switch reports the wanted state and shows only what its owner sets.
    void toggleShowsTheOwnersValue() {
        FakeHelpBubble bubble;
        QList<bool> reported;
        SettingsToggle toggle({bubble}, fixed(QStringLiteral("High-contrast mode"), QStringLiteral("?")),
                              [&](bool on) { reported << on; });
        QCOMPARE(toggle.toggle()->accessibleName(), QStringLiteral("High-contrast mode"));
        toggle.toggle()->click();
        QCOMPARE(reported, QList<bool>{true});
        QVERIFY(!toggle.value());  // the owner kept the old value
        toggle.setValue(true);
        toggle.toggle()->click();
        QCOMPARE(reported, (QList<bool>{true, false}));
        QVERIFY(toggle.value());
    }

    void sliderFrameResetFollowsItsAction() {
        // With no reset action the button stays visible but disabled, and clicking it does
        // nothing.
        SettingsSliderControl control(new QSlider(Qt::Horizontal), nullptr);
        QVERIFY(!control.resetButton()->isEnabled());
        QVERIFY(control.resetButton()->isVisibleTo(&control));
        control.resetButton()->click();  // nothing to call
        int resets = 0;
        control.setOnReset([&] { ++resets; });
        QVERIFY(control.resetButton()->isEnabled());
        control.resetButton()->click();
        QCOMPARE(resets, 1);
        // An empty function counts as no action and disables the button again.
        control.setOnReset({});
        QVERIFY(!control.resetButton()->isEnabled());
    }

    void percentText_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << 1.0 << QStringLiteral("100%");
        // 1.125 is 112.5 percent, rounded half up to 113.
        QTest::newRow("half up") << 1.125 << QStringLiteral("113%");
        // 0.4 percent rounds down to 0.
        QTest::newRow("tiny") << 0.004 << QStringLiteral("0%");
        QTest::newRow("six times") << 6.0 << QStringLiteral("600%");
    }

    void percentText() {
        QFETCH(double, factor);
        QFETCH(QString, text);
        QCOMPARE(tovaka::percentText(factor), text);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestSettingsControls)
#include "test_settings_controls.moc"
