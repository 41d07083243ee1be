/*
 * Draws the strip of AI actions and, before the first one, rotating hints. Three timers drive it.
 * frames_ repaints every 16 ms while an entry slides or a hint fades, and stops itself when
 * neither is happening. hintTimer_ holds each hint for 2.2 s before cycleHint starts its fade.
 * stripFade_ cross-fades from the hint to the strip once. Positions and fades are worked out at
 * paint time from clock_'s elapsed milliseconds against lastEntryAt_ and hintFadeStart_, so no
 * animation state is kept per entry.
 */
#include "presentation/ai_generation/ai_action_ticker.h"

#include <QEasingCurve>
#include <QPainter>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/theme/ai_generation_colors.h"
#include "core/utils/text_script.h"

namespace tovaka {

namespace {

// One more entry is kept than is shown, so the eighth can fade out while the others slide.
constexpr int kMaxEntries = 8;
constexpr int kVisibleEntries = 7;
constexpr qreal kEntryWidth = 130;
// The step is 8 px wider than a pill, which leaves the gap between pills.
constexpr qreal kEntryStep = 138;
constexpr qint64 kMoveMs = 400;
constexpr qint64 kTickerFadeMs = 300;
constexpr int kStripFadeMs = 300;
constexpr int kHintHoldMs = 2200;
constexpr qint64 kHintFadeMs = 600;

QColor tickerInk(qreal opacity) {
    QColor color = QColor::fromRgba(ai_generation_colors::ink);
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QFont tickerFont(const QFont& base, int pixelSize, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace

AiActionTicker::AiActionTicker(const NeutralTextLanguage& neutral, QWidget* parent)
    : QWidget(parent), neutral_(neutral) {
    setObjectName(QStringLiteral("aiActionTicker"));
    setMinimumHeight(44);
    clock_.start();
    frames_.setInterval(16);
    // A hint fade lasts 600 ms. When a fade-out ends, the next hint's fade-in starts at once; when
    // a fade-in ends, the hold timer restarts.
    connect(&frames_, &QTimer::timeout, this, [this] {
        const qint64 now = clock_.elapsed();
        const bool moving = now - lastEntryAt_ < kMoveMs;
        const bool fading = hintFadeStart_ >= 0;
        if (hintFadeStart_ >= 0) {
            const qreal p = std::clamp(qreal(now - hintFadeStart_) / kHintFadeMs, 0.0, 1.0);
            hintOpacity_ = hintFadingOut_ ? 1 - p : p;
            if (p >= 1) {
                hintFadeStart_ = -1;
                if (hintFadingOut_ && !showTicker_) {
                    // Faded out: the next hint fades in.
                    hintIndex_ = (hintIndex_ + 1) % 6;
                    hintFadingOut_ = false;
                    hintFadeStart_ = now;
                } else if (!showTicker_) {
                    hintTimer_.start(kHintHoldMs);
                }
            }
        }
        // An idle ticker stops its frame loop and costs nothing; addAction and cycleHint start it
        // again.
        if (!moving && !fading) frames_.stop();
        update();
    });
    hintTimer_.setSingleShot(true);
    connect(&hintTimer_, &QTimer::timeout, this, &AiActionTicker::cycleHint);
    hintTimer_.start(kHintHoldMs);
    stripFade_ = new QVariantAnimation(this);
    stripFade_->setDuration(kStripFadeMs);
    stripFade_->setStartValue(0.0);
    stripFade_->setEndValue(1.0);
    connect(stripFade_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// Turning animations off cancels any fade halfway and shows the hint fully. The hold timer
// restarts if hints still cycle, because the cancelled fade would otherwise never have restarted
// it.
void AiActionTicker::setAnimationsEnabled(bool enabled) {
    animated_ = enabled;
    if (enabled) return;
    frames_.stop();
    stripFade_->stop();
    hintFadeStart_ = -1;
    hintFadingOut_ = false;
    hintOpacity_ = 1;
    if (!showTicker_ && !hintTimer_.isActive()) hintTimer_.start(kHintHoldMs);
    update();
}

// Without animation the next hint shows at once. With animation a fade-out begins, and the frame
// loop carries it through the fade-in and on to the next hold.
void AiActionTicker::cycleHint() {
    if (showTicker_) return;
    if (!animated_) {
        hintIndex_ = (hintIndex_ + 1) % 6;
        hintTimer_.start(kHintHoldMs);
        update();
        return;
    }
    hintFadingOut_ = true;
    hintFadeStart_ = clock_.elapsed();
    frames_.start();
}

QString AiActionTicker::hintText(int index) const {
    static constexpr MessageId hints[] = {MessageId::aiGenHintThinking,  MessageId::aiGenHintLanguage,
                                          MessageId::aiGenHintArranging, MessageId::aiGenHintColoring,
                                          MessageId::aiGenHintImages,    MessageId::aiGenHintCategories};
    // index % 6 keeps any index within the six hints.
    return AppLocalizations::of(this).text(hints[index % 6]);
}

void AiActionTicker::addAction(const QString& text) {
    if (!showTicker_) {
        showTicker_ = true;
        hintTimer_.stop();
        // The hint gives way to the strip once, for good.
        if (animated_) stripFade_->start();
    }
    entries_.push_back({nextEntryId_++, text, clock_.elapsed()});
    while (int(entries_.size()) > kMaxEntries) entries_.erase(entries_.begin());
    // A second entry within 400 ms restarts the slide from one place back, so the first slide is
    // cut short rather than finished.
    lastEntryAt_ = clock_.elapsed();
    if (animated_) frames_.start();
    update();
}

QStringList AiActionTicker::entries() const {
    QStringList texts;
    for (const Entry& e : entries_) texts << e.text;
    return texts;
}

int AiActionTicker::visibleEntryCount() const { return std::min<int>(int(entries_.size()), kVisibleEntries); }

qreal AiActionTicker::stripShare() const {
    if (!showTicker_) return 0;
    // While the fade runs, its value is the share. Otherwise the strip is fully in, which covers
    // animations being off and the fade never starting.
    return stripFade_->state() == QAbstractAnimation::Running ? stripFade_->currentValue().toReal() : 1.0;
}

qreal AiActionTicker::moveProgress() const {
    if (!animated_) return 1;
    const QEasingCurve ease(QEasingCurve::OutCubic);
    // For example, 200 ms after an entry the raw progress is 0.5, which eases to 1 - 0.5^3 = 0.875
    // of the way.
    return ease.valueForProgress(std::clamp(qreal(clock_.elapsed() - lastEntryAt_) / kMoveMs, 0.0, 1.0));
}

QRectF AiActionTicker::stripRect() const {
    // The strip is at most 958 px wide and centred, matching sizeHint.
    const qreal stripWidth = std::min<qreal>(width(), 958);
    return {(width() - stripWidth) / 2, 0, stripWidth, qreal(height())};
}

QRectF AiActionTicker::entryRect(int index) const {
    // For example, with 8 entries, index 7 is the newest (newer 0) and its right edge is the
    // strip's; index 0 stands 7 steps, or 966 px, further left.
    const int newer = int(entries_.size()) - 1 - index;
    const qreal rightEdge = stripRect().right() - newer * kEntryStep;
    return {rightEdge - kEntryWidth, 0, kEntryWidth, qreal(height())};
}

void AiActionTicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal share = stripShare();
    // During the cross-fade both paint, and the hint is dimmed by the share's complement times its
    // own fade.
    if (share < 1) paintHint(painter, (1 - share) * hintOpacity_);
    if (share > 0) paintStrip(painter, share);
}

void AiActionTicker::paintHint(QPainter& painter, qreal opacity) {
    painter.setOpacity(1);
    painter.setFont(tickerFont(font(), 20, QFont::Normal));
    painter.setPen(tickerInk(0.6 * opacity));
    painter.drawText(rect(), Qt::AlignCenter, hintText(hintIndex_));
}

void AiActionTicker::paintStrip(QPainter& painter, qreal stripOpacity) {
    const qint64 now = clock_.elapsed();
    const qreal move = moveProgress();
    const QFont entryFont = tickerFont(font(), 16, QFont::Medium);
    painter.setFont(entryFont);
    // The newest entry stands at the strip's right in either direction, older ones further left, so the strip is not
    // mirrored for right-to-left: there the newest is where the eye starts.
    const qreal stripRight = stripRect().right();
    const int count = int(entries_.size());
    for (int i = 0; i < count; ++i) {
        const Entry& entry = entries_[std::size_t(i)];
        const int newer = count - 1 - i;
        // Each entry slides one place on from where it stood before the newest arrived; a new one from one place out.
        const qreal before = newer - 1;
        const qreal offset = (before + (newer - before) * move) * kEntryStep;
        qreal opacity = 1;
        // The eighth kept entry (newer 7) fades over 300 ms after the newest arrives, and without
        // animation it is skipped outright.
        if (newer >= kVisibleEntries)
            opacity = animated_ ? 1 - std::clamp(qreal(now - lastEntryAt_) / kTickerFadeMs, 0.0, 1.0) : 0.0;
        if (opacity <= 0) continue;
        const QRectF pill(stripRight - offset - kEntryWidth, 0, kEntryWidth, height());
        painter.setOpacity(opacity * stripOpacity);
        painter.setPen(QPen(tickerInk(0.25), 0.5));
        painter.setBrush(tickerInk(0.12));
        painter.drawRoundedRect(pill.adjusted(0.25, 0.25, -0.25, -0.25), 20, 20);
        painter.setPen(tickerInk(1));
        QTextOption option(Qt::AlignCenter);
        option.setTextDirection(scriptDirectionOf(entry.text, neutral_));
        option.setWrapMode(QTextOption::NoWrap);
        // 20 px is left for the pill's side padding.
        const QString text = QFontMetricsF(entryFont).elidedText(entry.text, Qt::ElideRight, kEntryWidth - 20);
        painter.drawText(pill, text, option);
    }
}

}  // namespace tovaka
