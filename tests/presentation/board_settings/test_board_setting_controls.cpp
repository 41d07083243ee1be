#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/utils/neutral_text_language.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/widgets/log_scale_slider.h"

using namespace tovaka;

namespace {

// A drag of the slider's handle from where it is to `step`, released there.
void drag(QSlider* slider, std::optional<int> step) {
    slider->setSliderDown(true);
    if (step) slider->setSliderPosition(*step);
    slider->setSliderDown(false);
}

}  // namespace

class TestBoardSettingControls : public QObject {
    Q_OBJECT

private slots:
    // A slider goes under its label below 500 pixels; a switch stays on the label's line at any width.
    void rowLayoutFollowsTheWidth_data() {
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
        QWidget* control = isSwitch ? static_cast<QWidget*>(makeSettingsSwitch([](bool) {}, nullptr))
                                    : new LiveIntSlider(1, 16, 15, [](int) {});
        SettingsRow row(
            control, [] {}, nullptr);
        row.setLabel(QStringLiteral("Visible columns: 6 (no scrolling)"));
        row.resize(width, 120);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        row.layout()->activate();
        QCOMPARE(row.controlOnOwnLine(), ownLine);
        const QRect label = row.label()->geometry();
        const QRect at = control->geometry();
        if (ownLine)
            QVERIFY2(at.top() >= label.bottom(), "the control sits below the label");
        else
            QVERIFY2(at.top() < label.bottom() && at.bottom() > label.top(), "the control shares the label's line");
        QVERIFY(row.height() >= SettingsRow::kMinHeight);
        // A short label keeps to one line beside its control.
        QVERIFY(row.label()->width() >= row.label()->fontMetrics().horizontalAdvance(row.label()->text()));
    }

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
        QCOMPARE(slider.slider()->maximum() - slider.slider()->minimum(), 15);
        slider.slider()->setSliderDown(true);
        slider.slider()->setSliderPosition(step);
        QVERIFY(got.isEmpty());  // nothing while moving
        QCOMPARE(slider.shownValue(), double(reported));
        QCOMPARE(slider.valueLabel()->text(), QString::number(reported));
        slider.slider()->setSliderDown(false);
        QCOMPARE(got, QList<int>{reported});
        QVERIFY(!slider.dragging());

        got.clear();
        slider.setValue(6);
        drag(slider.slider(), std::nullopt);  // released where it was pressed
        QCOMPARE(got, QList<int>{6});
    }

    void intSliderShowsTheOwnersValueWithinItsEnds() {
        LiveIntSlider slider(2, 8, 6, [](int) {});
        slider.setValue(12);
        QCOMPARE(slider.shownValue(), 8.0);
        QCOMPARE(slider.slider()->value(), 6);
        slider.setRange(2, 3, 1);
        QCOMPARE(slider.shownValue(), 3.0);
        QCOMPARE(slider.slider()->maximum(), 1);
    }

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

        QSlider* track = slider.scale()->slider();
        const int at13 = int(std::lround(LogScaleSlider::positionOf(1.3, 0.3, 5.0) * LogScaleSlider::kSteps));
        track->setSliderDown(true);
        track->setSliderPosition(at13);
        QVERIFY(got.isEmpty());
        QCOMPARE(slider.shownValue(), 1.3);
        track->setSliderDown(false);
        QCOMPARE(got, QList<double>{1.3});
    }

    // Stored colours match whatever their case; anything else selects nothing.
    void pickerSelectsTheStoredSwatch_data() {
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
        picker.setLocale(QLocale(QLocale::English));
        picker.setSelectedHex(stored);
        QCOMPARE(picker.selectedIndex().value_or(-1), selected);
        for (int i = 0; i < 15; ++i) QCOMPARE(picker.swatch(i)->isChecked(), i == selected);
        QCOMPARE(picker.swatch(2)->toolTip(), QStringLiteral("Light yellow"));
        QCOMPARE(picker.swatch(0)->toolTip(), QStringLiteral("Cream (default)"));

        picker.swatch(5)->click();
        QCOMPARE(tapped, QStringList{QStringLiteral("#F3E5F5")});
        // The tap reports; the selection waits for the stored value.
        QCOMPARE(picker.swatch(5)->isChecked(), selected == 5);
    }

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

        field->setText(QStringLiteral("  Snack  "));
        leave();
        QCOMPARE(saved, QStringList{QStringLiteral("Snack")});

        field->clear();
        leave();  // an empty name is not saved, and the field stays empty
        QCOMPARE(saved.size(), 1);
        QCOMPARE(field->text(), QString());

        field->setFocus();
        field->setText(QStringLiteral("ארוחה"));
        QCOMPARE(field->layoutDirection(), Qt::RightToLeft);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(saved.last(), QStringLiteral("ארוחה"));
        QVERIFY(field->hasFocus());  // Enter saves without leaving
        leave();
        QCOMPARE(saved.size(), 2);  // nothing new to save
        field->setText(QStringLiteral("Lunch"));
        QCOMPARE(field->layoutDirection(), Qt::LeftToRight);
    }
};

QTEST_MAIN(TestBoardSettingControls)
#include "test_board_setting_controls.moc"
