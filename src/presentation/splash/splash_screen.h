#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QVariantAnimation;

namespace tovaka {

class AppRouter;
class StartupSequence;

// The first screen: the brand name pulsing on the warm background while the start-up sequence runs; at its end
// the screen routes on, if it is still shown.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    // The sequence starts when the screen is first shown on the event loop and runs once per screen.
    SplashScreen(std::shared_ptr<StartupSequence> sequence, AppRouter& router, QWidget* parent = nullptr);
    ~SplashScreen() override;

    qreal pulseScale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static void start(QPointer<SplashScreen> self, std::shared_ptr<StartupSequence> sequence, AppRouter* router);

    AppRouter& router_;
    QVariantAnimation* pulse_ = nullptr;
    qreal scale_ = 0.9;
};

}  // namespace tovaka
