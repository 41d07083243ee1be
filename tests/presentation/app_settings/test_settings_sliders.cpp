/*
 * Tests the settings sliders. SpeechRateSlider and ButtonScaleSlider hold a moved value and write
 * it once, after a quiet time, on flush or on destruction. TileSpacingSetting previews each step
 * and saves on release through an async save. A SliderHand moves the real slider widget, a
 * PendingSave records or fails saves, and toasts() reads the error messages shown. Speech rate is
 * shown as a percent of the stored 0.4 default and written back in stored form.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <stdexcept>

#include "presentation/app_settings/settings_sliders.h"
#include "presentation/widgets/log_scale_slider.h"
#include "presentation/widgets/toast_view.h"
#include "support/fake_help_bubble.h"
#include "support/slider_input.h"

namespace tovaka {

namespace {

// Scans every live widget for toasts, so a failed save's message is found wherever it was placed.
QStringList toasts() {
    QStringList out;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* toast = qobject_cast<ToastView*>(widget)) out << toast->message();
    return out;
}

// A save that the test ends by hand.
struct PendingSave {
    // When set, save throws after recording the value, so whoever awaits the task sees the
    // failure.
    bool fail = false;
    QList<double> saved;

    QCoro::Task<> save(double value) {
        saved << value;
        if (fail) throw std::runtime_error("disk full");
        co_return;
    }
};

}  // namespace

class TestSettingsSliders : public QObject {
    Q_OBJECT

    // Wide enough that every step of the speech-rate track has a pixel of its own, so a hand can reach each.
    static void fitEveryStep(SpeechRateSlider& slider) {
        // The track's step count comes from its range times its resolution; 200 extra pixels go on
        // top of one per step.
        const auto steps =
            static_cast<int>((SpeechRateSlider::kMax - SpeechRateSlider::kMin) * SpeechRateSlider::kStepsPerUnit);
        slider.resize(steps + 200, 160);
    }

private Q_SLOTS:
    void speechRateShowsTheStoredRate_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canReset");
        // Shown text is the stored rate over the 0.4 default, so 0.6 gives 150%. 2.0 would be 500%
        // and is clamped to 300%, and 0.05 would be 12.5% and is clamped to 50%. Reset is enabled
        // at every value but the default.
        QTest::newRow("default") << 0.4 << QStringLiteral("100%") << false;
        QTest::newRow("faster") << 0.6 << QStringLiteral("150%") << true;
        QTest::newRow("above the range") << 2.0 << QStringLiteral("300%") << true;
        QTest::newRow("below the range") << 0.05 << QStringLiteral("50%") << true;
    }

    void speechRateShowsTheStoredRate() {
        QFETCH(double, stored);
        QFETCH(QString, text);
        QFETCH(bool, canReset);
        QList<double> writes;
        SpeechRateSlider slider(nullptr, [&](double rate) { writes << rate; });
        slider.setStoredValue(stored);
        QCOMPARE(slider.control()->valueLabel()->text(), text);
        QCOMPARE(slider.control()->resetButton()->isEnabled(), canReset);
        QVERIFY(writes.isEmpty());  // showing a clamped value writes nothing
    }

    // Only the position held for the quiet time is written, once, in stored form.
    void speechRateWritesTheLastPositionOnce() {
        QList<double> writes;
        SpeechRateSlider slider(nullptr, [&](double rate) { writes << rate; });
        slider.setStoredValue(0.4);
        fitEveryStep(slider);
        test::SliderHand hand(*slider.slider());
        hand.take();
        // The hand glides through 1.2 and 2.0 and settles at 1.5 while still held, so nothing has
        // been written yet.
        hand.glideTo(1200);
        hand.glideTo(2000);
        hand.glideTo(1500);
        QCOMPARE(slider.control()->valueLabel()->text(), QStringLiteral("150%"));
        QVERIFY(writes.isEmpty());
        slider.setStoredValue(0.8);  // a stored value does not move a slider that waits to write
        QCOMPARE(slider.current(), 1.5);
        hand.letGo();
        // After release the quiet time passes and exactly one write arrives.
        QTRY_COMPARE(writes.size(), 1);
        // Stored form is the shown factor times the default: 1.5 × 0.4 = 0.6.
        QCOMPARE(writes.front(), 1.5 * 0.4);
        QVERIFY(!slider.hasPendingWrite());
    }

    void resetWritesTheDefault() {
        QList<double> writes;
        SpeechRateSlider slider(nullptr, [&](double rate) { writes << rate; });
        slider.setStoredValue(1.2);
        // Reset goes back to the default, and flush writes at once instead of waiting for the
        // quiet time.
        slider.control()->resetButton()->click();
        slider.flush();
        QCOMPARE(writes, QList<double>{0.4});
    }

    // The user leaves the screen right after moving the slider: the change is written, not dropped.
    void removalWritesAWaitingChange_data() {
        QTest::addColumn<bool>("speech");
        QTest::newRow("speech rate") << true;
        QTest::newRow("button size") << false;
    }

    void removalWritesAWaitingChange() {
        QFETCH(bool, speech);
        QList<double> writes;
        auto onChanged = [&](double value) { writes << value; };
        {
            if (speech) {
                SpeechRateSlider slider(nullptr, onChanged);
                fitEveryStep(slider);
                // A drag to 2.5 is written as 2.5 × 0.4 = 1.0.
                test::SliderHand(*slider.slider()).dragTo(2500);
                QVERIFY(writes.isEmpty());
            } else {
                ButtonScaleSlider slider(nullptr, onChanged);
                slider.resize(600, 160);
                // 68 percent along the logarithmic track lands on 1.3, the value in tenths.
                test::SliderHand(*slider.slider()->slider()).dragTo(LogScaleSlider::kSteps * 68 / 100);
                QVERIFY(writes.isEmpty());
            }
        }
        QCOMPARE(writes, QList<double>{speech ? 2.5 * 0.4 : 1.3});
    }

    void buttonScaleMovesInTenths() {
        QList<double> writes;
        ButtonScaleSlider slider(nullptr, [&](double scale) { writes << scale; });
        slider.setStoredValue(2.4);  // outside the range: shown as it is
        QCOMPARE(slider.control()->valueLabel()->text(), QStringLiteral("240%"));
        // A value above the range is shown as stored but puts the handle at the end of the track,
        // position 1.0.
        QCOMPARE(slider.slider()->position(), 1.0);
        slider.resize(600, 160);
        test::SliderHand(*slider.slider()->slider()).dragTo(LogScaleSlider::kSteps * 68 / 100);
        QCOMPARE(slider.current(), 1.3);
        QCOMPARE(slider.control()->valueLabel()->text(), QStringLiteral("130%"));
        slider.flush();
        QCOMPARE(writes, QList<double>{1.3});
    }

    void tileSpacingValueText_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canReset");
        // Zero shows a word in place of 0%.
        QTest::newRow("no gap") << 0.0 << QStringLiteral("ללא רווח") << true;
        QTest::newRow("default") << 1.0 << QStringLiteral("100%") << false;
        QTest::newRow("widest") << 6.0 << QStringLiteral("600%") << true;
        // 9.5 is beyond the widest value and shows as 600%.
        QTest::newRow("clamped") << 9.5 << QStringLiteral("600%") << true;
    }

    void tileSpacingValueText() {
        QFETCH(double, stored);
        QFETCH(QString, text);
        QFETCH(bool, canReset);
        FakeHelpBubble bubble;
        // No preview or save callback; only the shown text, tooltip and reset state are checked.
        TileSpacingSetting setting({bubble}, {}, {});
        setting.setStoredValue(stored);
        QCOMPARE(setting.control()->valueLabel()->text(), text);
        QCOMPARE(setting.slider()->toolTip(), text);
        QCOMPARE(setting.control()->resetButton()->isEnabled(), canReset);
    }

    // Every step of a drag reaches the preview; the value is saved once, on release.
    void tileSpacingSavesOnRelease() {
        FakeHelpBubble bubble;
        PendingSave store;
        QList<double> shown;
        TileSpacingSetting setting(
            {bubble}, [&](double v) { shown << v; }, [&](double v) { return store.save(v); });
        setting.setStoredValue(1.0);
        setting.resize(500, 200);
        test::SliderHand hand(*setting.slider());
        hand.take();
        // The track counts quarters: step 6 is 1.5 and step 8 is 2.0, and each step reaches the
        // preview.
        hand.moveTo(6);
        hand.moveTo(8);
        QCOMPARE(shown, (QList<double>{1.5, 2.0}));
        QVERIFY(store.saved.isEmpty());
        QCOMPARE(setting.control()->valueLabel()->text(), QStringLiteral("200%"));
        hand.letGo();
        QCOMPARE(store.saved, QList<double>{2.0});
        // The saved value stays pending until a stored value equal to it arrives.
        QCOMPARE(setting.pendingValue(), std::optional<double>(2.0));
        setting.setStoredValue(2.0);  // the stored value caught up
        QVERIFY(!setting.pendingValue());
    }

    void tileSpacingResetAtNoGapSavesAtOnce() {
        FakeHelpBubble bubble;
        PendingSave store;
        TileSpacingSetting setting({bubble}, {}, [&](double v) { return store.save(v); });
        setting.setStoredValue(0.0);
        // From no gap, reset saves the default at once, with no release needed.
        setting.control()->resetButton()->click();
        QCOMPARE(store.saved, QList<double>{1.0});
    }

    void failedTileSpacingSaveReturnsToTheStoredValue() {
        FakeHelpBubble bubble;
        PendingSave store;
        store.fail = true;
        QList<double> shown;
        QWidget window;
        // The setting is parented to a shown window so the failure toast has somewhere to appear.
        auto* setting = new TileSpacingSetting(
            {bubble}, [&](double v) { shown << v; }, [&](double v) { return store.save(v); }, &window);
        window.resize(500, 300);
        window.show();
        setting->setStoredValue(1.0);
        // Saving 3.0 previews it, the save throws, and the setting returns to the stored 1.0. The
        // toast carries the exception text, the preview sees 3.0 then 1.0, and the slider is back
        // at step 4, which is 1.0 in quarters.
        setting->save(3.0);
        QTRY_COMPARE(toasts().size(), 1);
        QVERIFY(toasts().front().contains(QStringLiteral("disk full")));
        QVERIFY(!setting->pendingValue());
        QCOMPARE(setting->shownValue(), 1.0);
        QCOMPARE(shown, (QList<double>{3.0, 1.0}));
        QCOMPARE(setting->slider()->value(), 4);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestSettingsSliders)
#include "test_settings_sliders.moc"
