/*
 * A child of the window that paints the cover colour scaled by an animated opacity. setRaised
 * starts a fade toward 1 or 0 from the current opacity and toggles an application-wide event
 * filter. While raised, that filter swallows input aimed at the window or its descendants.
 */
#include "presentation/navigation/language_cover.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "core/theme/app_palette.h"

namespace tovaka {

LanguageCover::LanguageCover(QWidget* window)
    : QWidget(window), window_(window), color_(AppPalette::light().background) {
    setObjectName(QStringLiteral("languageCover"));
    // Starts transparent to the mouse, so a hidden or fading-out cover catches no clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(220);
    fade_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toReal();
        update();
    });
    connect(fade_, &QVariantAnimation::finished, this, [this] {
        // After a fade-in raised_ is still true, so only a completed fade-out hides the cover.
        if (!raised_) hide();
    });
    hide();
}

LanguageCover::~LanguageCover() {
    if (raised_) qApp->removeEventFilter(this);
}

void LanguageCover::setColor(const QColor& color) {
    color_ = color;
    update();
}

void LanguageCover::setRaised(bool raised) {
    if (raised_ == raised) return;
    raised_ = raised;
    if (raised) {
        qApp->installEventFilter(this);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // Resized to the window on each raise, since the window may have changed size while the
        // cover was hidden.
        setGeometry(window_->rect());
        show();
        raise();
    } else {
        qApp->removeEventFilter(this);
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    fade_->stop();
    // Starting from the current opacity lets a reversal continue smoothly: lowered at 0.4, it runs
    // from 0.4 to 0 over the full 220 ms.
    fade_->setStartValue(opacity_);
    fade_->setEndValue(raised ? 1.0 : 0.0);
    fade_->start();
}

void LanguageCover::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0.0) return;
    QPainter p(this);
    QColor c = color_;
    // Scales the colour's own alpha, so a colour at half alpha painted at opacity 0.5 ends at a
    // quarter.
    c.setAlphaF(c.alphaF() * opacity_);
    p.fillRect(rect(), c);
}

bool LanguageCover::isInputForWindow(QObject* watched, QEvent* event) const {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            break;
        default:
            return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == window_ || window_->isAncestorOf(widget));
}

bool LanguageCover::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the event before it reaches its target widget.
    if (raised_ && isInputForWindow(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovaka
