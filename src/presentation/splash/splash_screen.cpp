/*
 * Draws the brand name at the widget's center, scaled by a looping animation whose every value
 * change repaints, and starts the start-up sequence once control reaches the event loop. The
 * sequence's coroutine holds it by shared pointer. The route it yields is followed only while this
 * screen exists and is shown.
 */
#include "presentation/splash/splash_screen.h"

#include <QCoroTask>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include "core/localization/brand.h"
#include "core/localization/l10n.h"
#include "core/theme/app_palette.h"
#include "presentation/navigation/app_router.h"
#include "presentation/splash/startup_sequence.h"

namespace tovaka {

namespace {

QCoro::Task<void> runAndRoute(QPointer<SplashScreen> screen, std::shared_ptr<StartupSequence> sequence,
                              AppRouter* router) {
    auto run = StartupSequence::run(std::move(sequence));
    const QString route = co_await run;
    // A QPointer turns null once the screen is destroyed, so a closed splash screen never routes,
    // and neither does a hidden one.
    if (screen && !screen->isHidden()) router->go(route);
}

}  // namespace

SplashScreen::SplashScreen(std::shared_ptr<StartupSequence> sequence, AppRouter& router, QWidget* parent)
    : QWidget(parent), router_(router) {
    setObjectName(QStringLiteral("splashScreen"));
    setAutoFillBackground(false);

    // 0.9 → 1.1 in 1.5 s and back, for as long as the screen exists.
    pulse_ = new QVariantAnimation(this);
    pulse_->setStartValue(0.9);
    pulse_->setKeyValueAt(0.5, 1.1);
    pulse_->setEndValue(0.9);
    pulse_->setDuration(3000);
    pulse_->setEasingCurve(QEasingCurve::Linear);
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Each half eases in and out on its own.
        const qreal t = pulse_->currentTime() % 1500 / 1500.0;
        const qreal eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t);
        const bool rising = pulse_->currentTime() % 3000 < 1500;
        scale_ = rising ? 0.9 + 0.2 * eased : 1.1 - 0.2 * eased;
        Q_UNUSED(value);
        update();
    });
    pulse_->start();

    QPointer<SplashScreen> self(this);
    // A zero-delay timer defers the start to the event loop. With `this` as context, the call is
    // dropped if the screen dies first, and start rechecks the QPointer.
    QTimer::singleShot(0, this, [self, sequence, router = &router_] { start(self, sequence, router); });
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::start(QPointer<SplashScreen> self, std::shared_ptr<StartupSequence> sequence, AppRouter* router) {
    if (!self) return;
    runAndRoute(self, std::move(sequence), router);
}

void SplashScreen::changeEvent(QEvent* event) {
    // The language decides the font and the name drawn, so a locale change repaints.
    if (event->type() == QEvent::LocaleChange) update();
    QWidget::changeEvent(event);
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppPalette::light().background);
    const AppLanguage language = brandLanguageOf(this);
    QFont font;
    font.setFamilies({brandFontFamily(language), QStringLiteral("NotoSansArabic")});
    font.setPixelSize(64);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    p.setPen(QColor::fromRgba(kBrandColor));
    // Scaling after translating to the center grows the text about the center. The box is the
    // widget's size centered on the origin; for example, 400×300 gives (−200, −150, 400, 300).
    p.translate(rect().center());
    p.scale(scale_, scale_);
    const QRectF box(-width() / 2.0, -height() / 2.0, width(), height());
    p.drawText(box, Qt::AlignCenter, brandName(language));
}

}  // namespace tovaka
