#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "presentation/widgets/window_overlay.h"
#include "support/window_input.h"

using namespace tovaka;

namespace {

// A layer over its parent with one button as its panel.
class ButtonLayer : public WindowOverlay {
public:
    explicit ButtonLayer(QWidget* parent) : WindowOverlay(parent) {
        button = new QPushButton(QStringLiteral("in layer"), this);
        place();
        show();
        raise();
    }
    void dismiss() override {
        end([] {});
    }
    QPushButton* button = nullptr;

protected:
    void place() override {
        setGeometry(parentWidget()->rect());
        button->setGeometry(10, 10, 120, 40);
    }
    QWidget* panel() const override { return button; }
};

}  // namespace

class TestWindowOverlay : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    QWidget* page_ = nullptr;
    QPushButton* outside_ = nullptr;

    static bool clicks(QPushButton* button) {
        QSignalSpy spy(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        return spy.count() == 1;
    }

private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        window_->resize(600, 400);
        page_ = new QWidget(window_.get());
        page_->setGeometry(0, 100, 600, 300);
        outside_ = new QPushButton(QStringLiteral("outside"), window_.get());
        outside_->setGeometry(400, 10, 120, 40);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() { window_.reset(); }

    // A layer opened over a page, then one opened over the whole window from inside the first: the newer one takes
    // the input, the older one and the rest of the window wait until it ends.
    void theNewestLayerTakesTheInputWhereverItLies() {
        auto* lower = new ButtonLayer(page_);
        QVERIFY(!clicks(outside_));
        QVERIFY(clicks(lower->button));

        QPointer<ButtonLayer> upper = new ButtonLayer(window_.get());
        upper->button->move(200, 10);
        QVERIFY(clicks(upper->button));
        QVERIFY(!clicks(lower->button));
        QVERIFY(!clicks(outside_));

        upper->dismiss();
        QVERIFY(clicks(lower->button));
        QVERIFY(!clicks(outside_));
        lower->dismiss();
        QVERIFY(clicks(outside_));
    }

    // A layer opened by a press (as the lock-code dialog opens at the finger-down on the edit button): the release
    // still reaches the pressed widget, which ends its press; the next press elsewhere is the layer's again.
    void aPressThatOpensALayerEndsOnItsWidget() {
        QPointer<ButtonLayer> layer;
        connect(outside_, &QPushButton::pressed, outside_, [&] { layer = new ButtonLayer(window_.get()); });
        QSignalSpy released(outside_, &QPushButton::released);
        test::Finger finger(*window_);
        const QPoint on = test::centreInWindow(*outside_);
        finger.press(on);
        QVERIFY(layer);
        finger.release(on);
        QCOMPARE(released.count(), 1);
        QVERIFY(!outside_->isDown());
        QVERIFY(!clicks(outside_));
        QVERIFY(layer && !layer->isFinished());
    }

    // A tap beside the panel dismisses the layer when it ends; the layer keeps the press it holds till then.
    void aTapBesideThePanelDismissesAtItsRelease() {
        QPointer<ButtonLayer> layer = new ButtonLayer(window_.get());
        test::Finger finger(*window_);
        const QPoint beside(300, 300);
        finger.press(beside);
        QVERIFY(layer && !layer->isFinished());
        QVERIFY(layer->isVisible());
        finger.move(beside + QPoint(5, 5));
        finger.release(beside + QPoint(5, 5));
        QTRY_VERIFY(!layer);
        QVERIFY(clicks(outside_));
    }

    // A press beside the panel that ends on it, or the other way round, is no tap beside it.
    void aPressMovedOntoThePanelKeepsTheLayer() {
        QPointer<ButtonLayer> layer = new ButtonLayer(window_.get());
        test::Finger finger(*window_);
        const QPoint beside(300, 300);
        const QPoint onPanel = test::centreInWindow(*layer->button);
        finger.press(beside);
        finger.glide(beside, onPanel);
        finger.release(onPanel);
        QVERIFY(layer && !layer->isFinished());
    }
};

QTEST_MAIN(TestWindowOverlay)
#include "test_window_overlay.moc"
