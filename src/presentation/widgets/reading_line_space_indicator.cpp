/*
 * Draws a fixed green bar whose opacity pulses between 0.4 and 1.0 while it is visible and
 * animations are on. `syncPulse` reconciles the looping animation with those two conditions. It
 * runs on show and on each `setAnimationsEnabled` call, and otherwise holds full opacity.
 */
#include "presentation/widgets/reading_line_space_indicator.h"

#include <QPainter>

#include "presentation/widgets/reading_line_style.h"

namespace tovaka {

using reading_line_style::chipGreen;
using reading_line_style::spaceBarHeight;

namespace {

// Half a pulse: dim to bright, or back.
constexpr int pulseHalfMs = 800;

constexpr double spaceBarWidth = 4;
constexpr double spaceBarSide = 8;

}  // namespace

ReadingLineSpaceIndicator::ReadingLineSpaceIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("readingLineSpaceIndicator"));
    // Clicks pass through the mark to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The bar plus a margin on each side: 4 + 2 × 8 = 20 wide and 44 tall.
    resize(static_cast<int>(spaceBarWidth + 2 * spaceBarSide), static_cast<int>(spaceBarHeight));
    pulse_.setDuration(2 * pulseHalfMs);
    pulse_.setStartValue(0.0);
    // `t_` goes 0 → 1 → 0 over each 1600 ms loop, so the opacity goes 0.4 → 1.0 → 0.4.
    pulse_.setKeyValueAt(0.5, 1.0);
    pulse_.setEndValue(0.0);
    // A loop count of -1 repeats until stopped.
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        t_ = value.toReal();
        update();
    });
}

void ReadingLineSpaceIndicator::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    syncPulse();
}

void ReadingLineSpaceIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(chipGreen));
    painter.drawRoundedRect(QRectF(spaceBarSide, 0, spaceBarWidth, spaceBarHeight), 2, 2);
}

void ReadingLineSpaceIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncPulse();
}

void ReadingLineSpaceIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    pulse_.stop();
}

void ReadingLineSpaceIndicator::syncPulse() {
    if (animationsEnabled_ && isVisible()) {
        // A running pulse is not restarted, so a second show does not jump back to dim.
        if (pulse_.state() != QAbstractAnimation::Running) pulse_.start();
    } else {
        pulse_.stop();
        // With no pulse, `t_` of 1 shows the bar at full opacity.
        t_ = 1.0;
        update();
    }
}

}  // namespace tovaka
