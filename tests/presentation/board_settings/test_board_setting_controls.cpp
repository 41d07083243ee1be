/*
 * Qt Test suite for the board settings controls. It covers SettingsRow layout and its reset
 * button, the whole-number and logarithmic sliders that report only on release, and how the wheel
 * is shared between a control and its scrolling list. It also covers the background colour picker
 * and its swatch names, and BoardNameField saving. The slider tests move the handle through
 * SliderHand, which presses, moves to a step and releases, so the controls get real mouse input.
 * The wheel tests wrap each control in ScrollingList so that a wheel can either move the page or
 * work the control.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/utils/neutral_text_language.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/widgets/log_scale_slider.h"
#include "presentation/widgets/wheel_scrolls_page.h"
#include "support/slider_input.h"
#include "support/window_input.h"

using namespace tovaka;

namespace {

// A drag of the slider's handle, through its window, from where it is to `step`, released there.
void drag(QSlider* slider, std::optional<int> step) {
    // take presses the handle where it stands. A nullopt step releases at that same point, which
    // checks that a press and release with no movement still reports.
    test::SliderHand hand(*slider);
    hand.take();
    if (step) hand.moveTo(*step);
    hand.letGo();
}

// A control in a scrolling list taller than its window, as in the board settings drawer.
struct ScrollingList {
    // The 400 pixels of space above the control and 600 below make the content far taller than the
    // 300-high window, so the bar has room both ways. ensureWidgetVisible with a 100 margin brings
    // the control into view before any wheel.
    explicit ScrollingList(QWidget* control) {
        window.resize(420, 300);
        auto* area = new QScrollArea(&window);
        area->setGeometry(window.rect());
        area->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addSpacing(400);
        column->addWidget(control);
        column->addSpacing(600);
        area->setWidget(content);
        window.show();
        // Tests compare this bar's value before and after a wheel to tell whether the list moved.
        bar = area->verticalScrollBar();
        area->ensureWidgetVisible(control, 0, 100);
    }

    QWidget window;
    QScrollBar* bar = nullptr;
};

}  // namespace

class TestBoardSettingControls : public QObject {
    Q_OBJECT

private slots:
    // A slider goes under its label below 500 pixels; a switch stays on the label's line at any width.
    void rowLayoutFollowsTheWidth_data() {
        // A slider takes its own line at width 499 but shares the label's line at 500, so 500 is
        // the first width that fits both. A switch shares the line at both widths.
        QTest::addColumn<bool>("isSwitch");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("ownLine");
        QTest::newRow("slider 499") << false << 499 << true;
        QTest::newRow("slider 500") << false << 500 << false;
        QTest::newRow("switch 499") << true << 499 << false;
        QTest::newRow("switch 500") << true << 500 << false;
    }
    void rowLayoutFollowsTheWidth() {
        QFETCH(bool, isSwitch);
        QFETCH(int, width);
        QFETCH(bool, ownLine);
        // The static_cast gives both branches of the conditional the same QWidget* type.
        QWidget* control = isSwitch ? static_cast<QWidget*>(makeSettingsSwitch([](bool) {}, nullptr))
                                    : new LiveIntSlider(1, 16, 15, [](int) {});
        // With a null parent the row is its own top-level window, which is shown and resized
        // below.
        SettingsRow row(
            control, [] {}, nullptr);
        row.setLabel(QStringLiteral("Visible columns: 6 (no scrolling)"));
        row.resize(width, 120);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Forces the layout to place its children now, so the geometry read next reflects the
        // resize.
        row.layout()->activate();
        QCOMPARE(row.controlOnOwnLine(), ownLine);
        const QRect label = row.label()->geometry();
        const QRect at = control->geometry();
        // Own line means the control starts at or below the label's bottom; a shared line means
        // their vertical spans overlap.
        if (ownLine)
            QVERIFY2(at.top() >= label.bottom(), "the control sits below the label");
        else
            QVERIFY2(at.top() < label.bottom() && at.bottom() > label.top(), "the control shares the label's line");
        QVERIFY(row.height() >= SettingsRow::kMinHeight);
        // A short label keeps to one line beside its control.
        QVERIFY(row.label()->width() >= row.label()->fontMetrics().horizontalAdvance(row.label()->text()));
    }

    // setDefault(true) disables reset and setDefault(false) enables it; a click runs the callback
    // once. The tooltip is checked against a fixed string. A row built with an empty callback gets
    // no reset button and no QToolButton child at all.
    void resetButtonFollowsTheDefault() {
        int resets = 0;
        SettingsRow row(
            new LiveIntSlider(1, 8, 7, [](int) {}), [&resets] { ++resets; }, nullptr);
        row.setDefault(true);
        QVERIFY(!row.resetButton()->isEnabled());
        row.setDefault(false);
        QVERIFY(row.resetButton()->isEnabled());
        row.resetButton()->click();
        QCOMPARE(resets, 1);
        QCOMPARE(row.resetButton()->toolTip(), QStringLiteral("חזרה לברירת מחדל"));

        SettingsRow plain(new LiveIntSlider(1, 8, 7, [](int) {}), {}, nullptr);
        QVERIFY(!plain.resetButton());
        QVERIFY(plain.findChildren<QToolButton*>().isEmpty());
    }

    // Whole steps from 1 to 16, reported once at release, also when the handle comes back where it started.
    void intSliderReportsWholeNumbersOnRelease_data() {
        // The QSlider runs over steps 0 to 15 for values 1 to 16, so the reported value is step +
        // 1. For example, step 7 reports 8.
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("reported");
        QTest::newRow("lowest") << 0 << 1;
        QTest::newRow("middle") << 7 << 8;
        QTest::newRow("highest") << 15 << 16;
    }
    void intSliderReportsWholeNumbersOnRelease() {
        QFETCH(int, step);
        QFETCH(int, reported);
        QList<int> got;
        LiveIntSlider slider(1, 16, 15, [&got](int n) { got << n; });
        slider.setValue(6);
        slider.resize(400, 60);
        // Confirms the slider spans 15 steps, which is what makes the step + 1 mapping hold.
        QCOMPARE(slider.slider()->maximum() - slider.slider()->minimum(), 15);
        test::SliderHand hand(*slider.slider());
        hand.take();
        hand.moveTo(step);
        // While the handle moves nothing is reported, yet the shown value and its label already
        // follow the handle.
        QVERIFY(got.isEmpty());  // nothing while moving
        QCOMPARE(slider.shownValue(), double(reported));
        QCOMPARE(slider.valueLabel()->text(), QString::number(reported));
        hand.letGo();
        QCOMPARE(got, QList<int>{reported});
        QVERIFY(!slider.dragging());

        got.clear();
        // Resetting to 6 and releasing without moving reports 6 again, even though the value did
        // not change.
        slider.setValue(6);
        drag(slider.slider(), std::nullopt);  // released where it was pressed
        QCOMPARE(got, QList<int>{6});
    }

    // A value of 12 beyond the upper end 8 is shown as 8, at slider step 6, which is 8 - 2. After
    // setRange(2, 3, 1) the shown value clamps to 3 and the slider's maximum becomes 1.
    void intSliderShowsTheOwnersValueWithinItsEnds() {
        LiveIntSlider slider(2, 8, 6, [](int) {});
        slider.setValue(12);
        QCOMPARE(slider.shownValue(), 8.0);
        QCOMPARE(slider.slider()->value(), 6);
        slider.setRange(2, 3, 1);
        QCOMPARE(slider.shownValue(), 3.0);
        QCOMPARE(slider.slider()->maximum(), 1);
    }

    // thumbAt is the thumb's position from 0 to 1. A value of 7 puts it at the top end, 0.1 at the
    // bottom end, and 1.0 at the position positionOf gives for the ends 0.3 and 5.0.
    void logSliderClampsAndReportsOneDecimal_data() {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("thumbAt");
        QTest::newRow("above") << 7.0 << 1.0;
        QTest::newRow("below") << 0.1 << 0.0;
        QTest::newRow("inside") << 1.0 << LogScaleSlider::positionOf(1.0, 0.3, 5.0);
    }
    void logSliderClampsAndReportsOneDecimal() {
        QFETCH(double, given);
        QFETCH(double, thumbAt);
        QList<double> got;
        LiveLogScaleSlider slider([&got](double v) { got << v; });
        slider.setValue(given);
        QVERIFY(qAbs(slider.scale()->position() - thumbAt) < 1e-3);

        slider.resize(400, 60);
        QSlider* track = slider.scale()->slider();
        // The step for 1.3 is its position times kSteps, rounded. Releasing there must report
        // exactly 1.3, which shows the value is rounded to one decimal.
        const int at13 = int(std::lround(LogScaleSlider::positionOf(1.3, 0.3, 5.0) * LogScaleSlider::kSteps));
        test::SliderHand hand(*track);
        hand.take();
        hand.moveTo(at13);
        QVERIFY(got.isEmpty());
        QCOMPARE(slider.shownValue(), 1.3);
        hand.letGo();
        QCOMPARE(got, QList<double>{1.3});
    }

    // Scrolling the drawer with the wheel passes over its controls: they keep their values and the list moves,
    // unless the control has keyboard focus, in which case the wheel works it as usual.
    void wheelScrollsTheListUnlessTheControlHasFocus_data() {
        // Only the segmented choice ignores the wheel even when focused. The combo passes the
        // wheel on only because scrollPageOnWheel is applied to it below, hence "guarded".
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("focusedTakesTheWheel");
        QTest::newRow("whole-number slider") << "int" << true;
        QTest::newRow("size slider (logarithmic)") << "log" << true;
        QTest::newRow("segmented choice") << "segments" << false;
        QTest::newRow("combo box, guarded") << "combo" << true;
    }
    void wheelScrollsTheListUnlessTheControlHasFocus() {
        QFETCH(QString, kind);
        QFETCH(bool, focusedTakesTheWheel);
        int reports = 0;
        QWidget* control = nullptr;
        // The wheel is sent at this widget's centre, which is the inner QSlider for the sliders
        // and the selected button for the segments.
        QWidget* target = nullptr;  // what the pointer is over
        // Reads the control's current position as an int, so one comparison works for every kind.
        std::function<int()> value;
        if (kind == "int") {
            auto* slider = new LiveIntSlider(1, 16, 15, [&](int) { ++reports; });
            slider->setValue(8);
            control = slider;
            target = slider->slider();
            value = [slider] { return slider->slider()->value(); };
        } else if (kind == "log") {
            auto* slider = new LiveLogScaleSlider([&](double) { ++reports; });
            control = slider;
            target = slider->scale()->slider();
            value = [slider] { return slider->scale()->slider()->value(); };
        } else if (kind == "segments") {
            auto* choice = new SegmentedChoice(3, [&](int) { ++reports; });
            choice->setTexts({"a", "b", "c"});
            choice->setSelected(1);
            control = choice;
            target = choice->button(1);
            value = [choice] { return choice->selected(); };
        } else {
            auto* combo = new QComboBox;
            combo->addItems({"a", "b", "c"});
            combo->setCurrentIndex(1);
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [&](int) { ++reports; });
            scrollPageOnWheel(combo);
            control = combo;
            target = combo;
            value = [combo] { return combo->currentIndex(); };
        }
        // Built last, this puts the control into the scrolling content and shows the window.
        ScrollingList list(control);
        list.window.activateWindow();
        // The window must be active for the setFocus call below to give focus.
        QVERIFY(QTest::qWaitForWindowActive(&list.window));
        QVERIFY(target->isVisible());
        const int before = value();
        const int scrolled = list.bar->value();
        // With no focus, one notch down over the target must scroll the list and leave the value
        // unchanged, with no report.
        test::wheel(list.window, test::centreInWindow(*target), -120);
        QVERIFY2(list.bar->value() > scrolled, "the list did not scroll");
        QCOMPARE(value(), before);
        QCOMPARE(reports, 0);
        QVERIFY(!target->hasFocus());  // the wheel gives no focus either

        // Focusing as the Tab key would means the next wheel goes to the control. Sliders and the
        // combo then change and report while the list stays put, and the segments stay unchanged.
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        const int held = list.bar->value();
        test::wheel(list.window, test::centreInWindow(*target), -120);
        QCOMPARE(value() != before, focusedTakesTheWheel);
        QCOMPARE(reports > 0, focusedTakesTheWheel);
        if (focusedTakesTheWheel) QCOMPARE(list.bar->value(), held);
    }

    // Stored colours match whatever their case; anything else selects nothing.
    void pickerSelectsTheStoredSwatch_data() {
        // Each row gives the swatch index expected to be checked. Matching ignores case, and a
        // colour not in the palette gives no index, read as -1 through value_or.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        QTest::newRow("lower case") << "#fff8e1" << 2;
        QTest::newRow("cream") << "#FAF8F5" << 0;
        QTest::newRow("black") << "#000000" << 14;
        QTest::newRow("outside") << "#123456" << -1;
    }
    void pickerSelectsTheStoredSwatch() {
        QFETCH(QString, stored);
        QFETCH(int, selected);
        QStringList tapped;
        BackgroundColorPicker picker([&tapped](QString hex) { tapped << hex; }, nullptr);
        // The English locale makes the tooltips English names, which are checked below.
        picker.setLocale(QLocale(QLocale::English));
        picker.setSelectedHex(stored);
        QCOMPARE(picker.selectedIndex().value_or(-1), selected);
        // Exactly the matching swatch among the 15 is checked, or none for an unknown colour.
        for (int i = 0; i < 15; ++i) QCOMPARE(picker.swatch(i)->isChecked(), i == selected);
        QCOMPARE(picker.swatch(2)->toolTip(), QStringLiteral("Light yellow"));
        QCOMPARE(picker.swatch(0)->toolTip(), QStringLiteral("Cream (default)"));

        // Clicking swatch 5 reports its hex string but leaves the checked swatch alone until
        // setSelectedHex is called again.
        picker.swatch(5)->click();
        QCOMPARE(tapped, QStringList{QStringLiteral("#F3E5F5")});
        // The tap reports; the selection waits for the stored value.
        QCOMPARE(picker.swatch(5)->isChecked(), selected == 5);
    }

    // backgroundColorName looks a key up in the chosen language's strings. An unknown key such as
    // "mauve" comes back unchanged.
    void swatchNamesInEveryLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("en") << int(AppLanguage::en) << "darkBlueGray"
                            << "Dark blue-gray";
        QTest::newRow("he") << int(AppLanguage::he) << "lightCyan"
                            << "תכלת בהיר";
        QTest::newRow("ar") << int(AppLanguage::ar) << "almostBlack"
                            << "أسود تقريبًا";
        QTest::newRow("unknown") << int(AppLanguage::he) << "mauve"
                                 << "mauve";
    }
    void swatchNamesInEveryLanguage() {
        QFETCH(int, language);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(backgroundColorName(AppLocalizations::forLanguage(AppLanguage(language)), key), name);
    }

    // Focus loss saves the trimmed text only when it is non-empty and differs from what was last
    // saved. leave moves focus into the field and then out of it.
    void nameFieldSavesTrimmedChangedNames() {
        NeutralTextLanguage neutral;
        QStringList saved;
        QWidget host;
        auto* field = new BoardNameField(
            QStringLiteral("Lunch"), neutral, [&saved](QString n) { saved << n; }, &host);
        auto* other = new QLineEdit(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        const auto leave = [&] {
            field->setFocus();
            other->setFocus();
        };

        leave();  // no change
        QVERIFY(saved.isEmpty());

        // Surrounding spaces are trimmed, so "  Snack  " is saved as "Snack".
        field->setText(QStringLiteral("  Snack  "));
        leave();
        QCOMPARE(saved, QStringList{QStringLiteral("Snack")});

        // Clearing the field saves nothing and does not put the old name back.
        field->clear();
        leave();  // an empty name is not saved, and the field stays empty
        QCOMPARE(saved.size(), 1);
        QCOMPARE(field->text(), QString());

        // Return saves and keeps focus, and the direction follows the Hebrew script. Leaving
        // afterwards saves nothing, because the text equals what was last saved rather than the
        // starting "Lunch".
        field->setFocus();
        field->setText(QStringLiteral("ארוחה"));
        QCOMPARE(field->layoutDirection(), Qt::RightToLeft);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(saved.last(), QStringLiteral("ארוחה"));
        QVERIFY(field->hasFocus());  // Enter saves without leaving
        leave();
        QCOMPARE(saved.size(), 2);  // nothing new to save
        // Latin text switches the field back to left to right.
        field->setText(QStringLiteral("Lunch"));
        QCOMPARE(field->layoutDirection(), Qt::LeftToRight);
    }
};

// Generates main, which runs every private slot with the rows from its matching _data slot.
QTEST_MAIN(TestBoardSettingControls)
#include "test_board_setting_controls.moc"
