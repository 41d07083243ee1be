/*
 * Shows a full-window loading overlay during an AI creation and blocks the window beneath it.
 * AiLoadingOverlay is parented to the host's window and installs itself as an application-wide
 * event filter while open. The filter swallows input aimed at widgets beneath and pulls the focus
 * back. It also follows the window's size and notices when the host is hidden. The overlay's
 * column holds an animated orb and a title with animated dots. Below them an AiViewStack
 * cross-fades between an AiActionTicker, which shows rotating hints and then a strip of action
 * pills, and a BoardSetProgressGrid for multi-board sets. A fading saving line follows, then a
 * Cancel button revealed after a delay. AiRunFeed signals drive it all: progressChanged calls
 * refresh and actionChanged feeds the ticker. Dismissing restores the earlier focus and, if a
 * mouse button is down, waits for the release before deleting the overlay.
 */
#include "presentation/ai_generation/ai_loading_overlay.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/localization/app_localizations.h"
#include "core/theme/ai_generation_colors.h"
#include "core/utils/text_script.h"
#include "presentation/ai_generation/ai_creation_run.h"
#include "presentation/ai_generation/board_set_progress_grid.h"

namespace tovaka {

namespace {

// The ticker keeps one entry more than it shows; the eighth is the pill sliding out of the strip
// and fading.
constexpr int kMaxEntries = 8;
constexpr int kVisibleEntries = 7;
// The step is the pill width plus an 8 px gap between pills.
constexpr qreal kEntryWidth = 130;
constexpr qreal kEntryStep = 138;
// Time for the pills to slide one place after a new entry arrives.
constexpr qint64 kMoveMs = 400;
constexpr qint64 kFadeMs = 300;
constexpr int kCrossFadeMs = 300;
// How long a hint stays fully shown before it fades out.
constexpr int kHintHoldMs = 2200;
constexpr qint64 kHintFadeMs = 600;

// The theme's ink colour at a given opacity, clamped to 0..1, so formulas below may go slightly
// outside that range.
QColor ink(qreal opacity) {
    QColor color = QColor::fromRgba(ai_generation_colors::ink);
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor tinted(QRgb rgb, qreal opacity) {
    QColor color = QColor::fromRgba(rgb);
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QFont sized(const QFont& base, int pixelSize, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace

// A slowly breathing glow with drifting particles and three soft blobs, one cycle a minute.
class AiOrb : public QWidget {
public:
    // The orb is 240 across; its blobs and particles drift beyond that, so the widget leaves them room.
    static constexpr int orbSize = 240;

    // 480 wide and 300 high. The orb takes no mouse input, so presses reach the overlay beneath
    // it. Frames come every 33 ms, about 30 per second.
    explicit AiOrb(QWidget* parent) : QWidget(parent) {
        setFixedSize(2 * orbSize, orbSize + 60);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        clock_.start();
        frames_.setInterval(33);
        connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        frames_.start();
    }
    // Still: the orb stays as it is at the start of its cycle.
    void setAnimated(bool animated) {
        animated_ = animated;
        animated ? frames_.start() : frames_.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // t runs from 0 to 1 over each minute. 22π, 34π and 14π are whole turns at t = 1, so u, v
        // and phase wrap without a jump.
        const double t = animated_ ? double(clock_.elapsed() % 60000) / 60000.0 : 0.0;
        constexpr double pi = std::numbers::pi;
        const double w = orbSize;
        const double s = 0.28 * w;
        // beta breathes between 0 and 1: sin(15πt) has a period of 2/15 of a minute, so about 7.5
        // breaths a minute, one every 8 s.
        const double beta = (std::sin(15 * pi * t) + 1) / 2;
        const double u = 22 * pi * t;
        const double v = 34 * pi * t;
        const double phase = 14 * pi * t;
        const QPointF c(width() / 2.0, height() / 2.0);

        const double haloRadius = (1.8 + 0.4 * beta) * s;
        QRadialGradient halo(c, haloRadius);
        halo.setColorAt(0, tinted(ai_generation_colors::haloCentre, 0.08 + 0.06 * beta));
        halo.setColorAt(0.5, tinted(ai_generation_colors::haloMiddle, 0.04));
        halo.setColorAt(1, tinted(ai_generation_colors::haloMiddle, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(c, haloRadius, haloRadius);

        // Eight particles circle the centre at 0.85 to 1.55 times s, each with its own phase.
        for (int i = 0; i < 8; ++i) {
            const double angle = i * pi / 4 + 1.5 * v + 0.3 * u;
            const double distance = (1.2 + 0.35 * std::sin(1.2 * i + u)) * s;
            const QPointF centre = c + QPointF(distance * std::cos(angle), distance * std::sin(angle));
            // Radius runs from 0 to 17.5 px; near-zero particles are skipped rather than drawn as
            // specks.
            const double radius = 3.5 * (2.5 * std::sin(0.8 * i + 2 * v) + 2.5);
            if (radius <= 0.1) continue;
            const QRgb colour = ai_generation_colors::particles[std::size_t(i)];
            QRadialGradient glow(centre, radius);
            // The alpha swings from −0.1 to 0.8; tinted clamps the negative part, so each particle
            // blinks out for a while.
            glow.setColorAt(0, tinted(colour, 0.35 + 0.45 * std::sin(1.5 * i + 1.3 * u)));
            glow.setColorAt(1, tinted(colour, 0));
            painter.setBrush(glow);
            painter.drawEllipse(centre, radius, radius);
        }

        // The three blob centres sit 120° apart (2.09 and 4.19 rad) at a distance of 6 to 34 px
        // from the centre.
        const double d = 20 + 14 * std::sin(u);
        const QPointF centres[3] = {
            c + QPointF(d * std::cos(v), d * std::sin(v + 0.3 * std::sin(u))),
            c + QPointF(d * std::cos(v + 2.09 + 0.4 * std::sin(0.6 * u)), d * std::sin(v + 2.09)),
            c + QPointF(d * std::cos(v + 4.19), d * std::sin(v + 4.19 + 0.4 * std::sin(0.8 * u)))};
        const double radii[3] = {(1 + 0.15 * std::sin(1.3 * u)) * s, (1 + 0.15 * std::sin(1.1 * v + 1)) * s,
                                 (1 + 0.15 * std::sin(0.9 * v + 2)) * s};
        const double phases[3] = {phase, phase + 2.09, phase + 4.19};
        // Screen blending only brightens, so overlapping blobs mix into lighter colours instead of
        // covering each other.
        painter.setCompositionMode(QPainter::CompositionMode_Screen);
        for (int b = 0; b < 3; ++b) {
            // Four layers per blob, drawn outermost first. At n = 3 the layer is 1.54 times the
            // radius at alpha 0.85 × 0.25; the innermost, drawn last, is at 0.85.
            for (int n = 3; n >= 0; --n) {
                QPainterPath outline;
                for (int k = 0; k <= 64; ++k) {
                    const double theta = 2 * pi * k / 64;
                    const double f = phases[b];
                    // The wobble terms add up to at most ±0.44, so r stays positive and the
                    // outline never folds through its centre.
                    const double r = (1 + 0.18 * n) * radii[b] *
                                     (1 + 0.18 * std::sin(2 * theta + f) + 0.12 * std::sin(3 * theta - 2 * f + 1) +
                                      0.08 * std::sin(5 * theta + pi * beta) + 0.06 * std::cos(4 * theta + 1.5 * f));
                    const QPointF p = centres[b] + QPointF(r * std::cos(theta), r * std::sin(theta));
                    k == 0 ? outline.moveTo(p) : outline.lineTo(p);
                }
                // A soft edge stands in for the blur: the layer fades from its colour to nothing at its rim.
                const double reach = (1 + 0.18 * n) * radii[b] * 1.5;
                QRadialGradient soft(centres[b], reach);
                const QRgb colour = ai_generation_colors::blobs[std::size_t(b)];
                soft.setColorAt(0, tinted(colour, 0.85 * (1 - 0.25 * n)));
                soft.setColorAt(0.6, tinted(colour, 0.85 * (1 - 0.25 * n) * 0.5));
                soft.setColorAt(1, tinted(colour, 0));
                painter.setBrush(soft);
                painter.drawPath(outline);
            }
        }
    }

private:
    QElapsedTimer clock_;
    QTimer frames_;
    bool animated_ = true;
};

// A title followed by three dots that fade in and out one after the other.
class AiDotsTitle : public QWidget {
public:
    explicit AiDotsTitle(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("aiOverlayTitle"));
        setFont(sized(font(), 28, QFont::DemiBold));
        clock_.start();
        frames_.setInterval(50);
        connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        frames_.start();
    }
    void setText(const QString& text) {
        // The animated dots stand for any dots the text ends with.
        QString bare = text.trimmed();
        while (bare.endsWith(QLatin1Char('.')) || bare.endsWith(QChar(0x2026))) bare.chop(1);
        // The comparison uses the bare text, so a text differing only in its trailing dots causes
        // no relayout.
        if (text_ == bare) return;
        text_ = bare;
        // The accessible name keeps the full text, dots included.
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    // Still: the three dots stand fully shown.
    void setAnimated(bool animated) {
        animated_ = animated;
        animated ? frames_.start() : frames_.stop();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Room is kept for three dots and 8 px of padding each way.
        return {metrics.horizontalAdvance(text_ + QStringLiteral("...")) + 8, metrics.height() + 8};
    }

    // Each dot lags the one before by a fifth of the 1.5 s cycle, fades in over 0.3, holds until
    // 0.6 and fades out over 0.4. For example dot 1 at t = 0.1 gives p = 0.9, so its opacity is 1
    // − 0.3/0.4 = 0.25.
    static qreal dotOpacity(int dot, qreal t) {
        qreal p = std::fmod(t - 0.2 * dot, 1.0);
        if (p < 0) p += 1;
        qreal opacity = p < 0.3 ? p / 0.3 : (p < 0.6 ? 1.0 : 1.0 - (p - 0.6) / 0.4);
        return std::clamp(opacity, 0.0, 1.0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF metrics(font());
        const qreal dotWidth = metrics.horizontalAdvance(QLatin1Char('.'));
        const qreal total = metrics.horizontalAdvance(text_) + 3 * dotWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Text and dots are centred together as one run of width `total`.
        const qreal start = (width() - total) / 2;
        const qreal baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
        painter.setPen(ink(1));
        QTextOption option(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        option.setTextDirection(layoutDirection());
        // Right to left, the text is drawn after room for the three dots, which then stand at its
        // left end.
        const QRectF textRect(rtl ? start + 3 * dotWidth : start, 0, metrics.horizontalAdvance(text_) + 1, height());
        painter.drawText(textRect, text_, option);
        const qreal t = qreal(clock_.elapsed() % 1500) / 1500.0;
        for (int i = 0; i < 3; ++i) {
            // Right to left, dot 0 sits next to the text at start + 2 dot widths, so the dots
            // still light up away from the text.
            const qreal x = rtl ? start + (2 - i) * dotWidth : start + metrics.horizontalAdvance(text_) + i * dotWidth;
            painter.setPen(ink(animated_ ? dotOpacity(i, t) : 1.0));
            painter.drawText(QPointF(x, baseline), QStringLiteral("."));
        }
    }

private:
    QString text_;
    QElapsedTimer clock_;
    QTimer frames_;
    bool animated_ = true;
};

// A line whose opacity follows a flag, fading over 300 ms.
class AiFadingLabel : public QWidget {
public:
    explicit AiFadingLabel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("aiOverlaySaving"));
        setFont(sized(font(), 18, QFont::Normal));
        clock_.start();
        frames_.setInterval(16);
        // The timer runs only during a fade and stops itself 300 ms after the last change.
        connect(&frames_, &QTimer::timeout, this, [this] {
            if (clock_.elapsed() - changedAt_ >= kFadeMs) frames_.stop();
            update();
        });
    }
    void setText(const QString& text) {
        text_ = text;
        update();
    }
    const QString& text() const { return text_; }
    void setShown(bool shown) {
        if (shown_ == shown) return;
        // The fade starts from the current opacity, so reversing mid-fade carries on from where
        // the line stands instead of jumping.
        from_ = opacity();
        shown_ = shown;
        changedAt_ = clock_.elapsed();
        if (animated_) frames_.start();
        update();
    }
    bool shown() const { return shown_; }
    void setAnimated(bool animated) {
        animated_ = animated;
        if (!animated) frames_.stop();
        update();
    }
    qreal opacity() const {
        const qreal target = shown_ ? 1.0 : 0.0;
        // Without animation the line jumps straight to its target.
        if (!animated_) return target;
        const qreal p = std::clamp(qreal(clock_.elapsed() - changedAt_) / kFadeMs, 0.0, 1.0);
        return from_ + (target - from_) * p;
    }
    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text_) + 8, 30}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Even fully shown, the line is drawn at 60 % ink.
        painter.setPen(ink(0.6 * opacity()));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    bool shown_ = false;
    qreal from_ = 0;
    // Far in the past, so the first opacity read is already settled at 0 rather than mid-fade.
    qint64 changedAt_ = -100000;
    bool animated_ = true;
    QElapsedTimer clock_;
    QTimer frames_;
};

// Cancel: white text in a thin white outline, fading in over 400 ms once shown.
class AiCancelButton : public QPushButton {
public:
    // A 48 px height with a 24 px corner radius makes the outline a full pill; the width leaves 24
    // px on each side of the text.
    AiCancelButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setObjectName(QStringLiteral("aiOverlayCancel"));
        setFont(sized(font(), 18, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(QFontMetrics(font()).horizontalAdvance(text) + 48, 48);
        frames_.setInterval(16);
        connect(&frames_, &QTimer::timeout, this, [this] {
            if (clock_.elapsed() >= 400) frames_.stop();
            update();
        });
    }
    void reveal() {
        show();
        clock_.start();
        if (animated_) frames_.start();
    }
    void setAnimated(bool animated) {
        animated_ = animated;
        if (!animated) frames_.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A clock never started means the button was never revealed, so it paints fully
        // transparent.
        const qreal fade = !clock_.isValid() ? 0.0
                           : animated_       ? std::clamp(qreal(clock_.elapsed()) / 400, 0.0, 1.0)
                                             : 1.0;
        painter.setOpacity(fade);
        painter.setPen(QPen(ink(0.5), 1));
        // Pressed, it gets a faint ink fill; otherwise the brush is cleared and only the outline
        // is drawn.
        painter.setBrush(isDown() ? ink(0.1) : QColor());
        if (!isDown()) painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
        painter.setPen(ink(0.7));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QElapsedTimer clock_;
    QTimer frames_;
    bool animated_ = true;
};

// The ticker and the set grid in one place: both lie at its top, and its height is that of the one being shown, so
// the one going can fade out over the one coming in.
class AiViewStack : public QWidget {
public:
    explicit AiViewStack(QWidget* parent) : QWidget(parent) {
        // Height for width lets the stack grow with the grid's wrapping as the column narrows.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void setCurrent(QWidget* view) {
        current_ = view;
        updateGeometry();
        place();
    }
    bool hasHeightForWidth() const override { return true; }
    // Only the current view sets the height. The outgoing view keeps its own height at the top and
    // may spill past it while it fades.
    int heightForWidth(int width) const override { return current_ ? heightOf(current_, width) : 0; }
    QSize sizeHint() const override {
        if (!current_) return {};
        const int width = current_->sizeHint().width();
        return {width, heightOf(current_, width)};
    }
    QSize minimumSizeHint() const override { return {0, current_ ? heightOf(current_, width()) : 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    static int heightOf(const QWidget* view, int width) {
        return view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
    }
    void place() {
        // Every child widget, shown or hidden, is laid at the top at full width and its own
        // height, so both views are ready for the cross-fade.
        for (QObject* child : children())
            if (auto* view = qobject_cast<QWidget*>(child)) view->setGeometry(0, 0, width(), heightOf(view, width()));
    }

    QWidget* current_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------

AiActionTicker::AiActionTicker(const NeutralTextLanguage& neutral, QWidget* parent)
    : QWidget(parent), neutral_(neutral) {
    setObjectName(QStringLiteral("aiActionTicker"));
    setMinimumHeight(44);
    clock_.start();
    frames_.setInterval(16);
    // One tick drives both the pill slide (for 400 ms after the newest entry) and the hint fades.
    // The timer stops once neither is running.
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
        if (!moving && !fading) frames_.stop();
        update();
    });
    hintTimer_.setSingleShot(true);
    connect(&hintTimer_, &QTimer::timeout, this, &AiActionTicker::cycleHint);
    hintTimer_.start(kHintHoldMs);
    stripFade_ = new QVariantAnimation(this);
    stripFade_->setDuration(kCrossFadeMs);
    stripFade_->setStartValue(0.0);
    stripFade_->setEndValue(1.0);
    connect(stripFade_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// Turning animation off drops any fade and leaves the hint fully shown. Hints keep changing by
// timer, and cycleHint then switches them instantly.
void AiActionTicker::setAnimationsEnabled(bool enabled) {
    animated_ = enabled;
    if (enabled) return;
    frames_.stop();
    stripFade_->stop();
    hintFadeStart_ = -1;
    hintFadingOut_ = false;
    hintOpacity_ = 1;
    // The hint timer is restarted if it was stopped mid-fade, so hints do not stall.
    if (!showTicker_ && !hintTimer_.isActive()) hintTimer_.start(kHintHoldMs);
    update();
}

void AiActionTicker::cycleHint() {
    if (showTicker_) return;
    // Without animation the hint switches at once and the next hold starts right away.
    if (!animated_) {
        hintIndex_ = (hintIndex_ + 1) % 6;
        hintTimer_.start(kHintHoldMs);
        update();
        return;
    }
    // Starts the fade-out. The frame tick then counts it down and chains the fade-in of the next
    // hint.
    hintFadingOut_ = true;
    hintFadeStart_ = clock_.elapsed();
    frames_.start();
}

QString AiActionTicker::hintText(int index) const {
    static constexpr MessageId hints[] = {MessageId::aiGenHintThinking,  MessageId::aiGenHintLanguage,
                                          MessageId::aiGenHintArranging, MessageId::aiGenHintColoring,
                                          MessageId::aiGenHintImages,    MessageId::aiGenHintCategories};
    // The index wraps at six, matching the modulo used where it is advanced.
    return AppLocalizations::of(this).text(hints[index % 6]);
}

void AiActionTicker::addAction(const QString& text) {
    // The first action ends the hints for the rest of the ticker's life, and their timer with
    // them.
    if (!showTicker_) {
        showTicker_ = true;
        hintTimer_.stop();
        // The hint gives way to the strip once, for good.
        if (animated_) stripFade_->start();
    }
    entries_.push_back({nextEntryId_++, text, clock_.elapsed()});
    while (int(entries_.size()) > kMaxEntries) entries_.erase(entries_.begin());
    // Restarts the slide for every pill, since each moves one place when an entry arrives.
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

// 0 before the first action, the cross-fade's value while it runs, and 1 afterwards or when it
// never ran because animation was off.
qreal AiActionTicker::stripShare() const {
    if (!showTicker_) return 0;
    return stripFade_->state() == QAbstractAnimation::Running ? stripFade_->currentValue().toReal() : 1.0;
}

// OutCubic: the pills start fast and settle into place. Without animation they stand in place at
// once.
qreal AiActionTicker::moveProgress() const {
    if (!animated_) return 1;
    const QEasingCurve ease(QEasingCurve::OutCubic);
    return ease.valueForProgress(std::clamp(qreal(clock_.elapsed() - lastEntryAt_) / kMoveMs, 0.0, 1.0));
}

QRectF AiActionTicker::stripRect() const {
    // 958 is 7 pills of 130 plus 6 gaps of 8, exactly the visible entries, centred when the ticker
    // is wider.
    const qreal stripWidth = std::min<qreal>(width(), 958);
    return {(width() - stripWidth) / 2, 0, stripWidth, qreal(height())};
}

// Index counts from the oldest; the newest entry's right edge is the strip's right edge.
QRectF AiActionTicker::entryRect(int index) const {
    const int newer = int(entries_.size()) - 1 - index;
    const qreal rightEdge = stripRect().right() - newer * kEntryStep;
    return {rightEdge - kEntryWidth, 0, kEntryWidth, qreal(height())};
}

void AiActionTicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal share = stripShare();
    // The hint fades out underneath while the strip fades in over it.
    if (share < 1) paintHint(painter, (1 - share) * hintOpacity_);
    if (share > 0) paintStrip(painter, share);
}

void AiActionTicker::paintHint(QPainter& painter, qreal opacity) {
    painter.setOpacity(1);
    painter.setFont(sized(font(), 20, QFont::Normal));
    painter.setPen(ink(0.6 * opacity));
    painter.drawText(rect(), Qt::AlignCenter, hintText(hintIndex_));
}

void AiActionTicker::paintStrip(QPainter& painter, qreal stripOpacity) {
    const qint64 now = clock_.elapsed();
    const qreal move = moveProgress();
    const QFont entryFont = sized(font(), 16, QFont::Medium);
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
        // An entry n places back slides from n−1 to n steps. The newest (n = 0) comes in from −138
        // px, one place to the right of the strip; the eighth slides to 7 × 138 px, just outside
        // the strip's left edge.
        const qreal offset = (before + (newer - before) * move) * kEntryStep;
        qreal opacity = 1;
        if (newer >= kVisibleEntries)
            opacity = animated_ ? 1 - std::clamp(qreal(now - lastEntryAt_) / kFadeMs, 0.0, 1.0) : 0.0;
        if (opacity <= 0) continue;
        const QRectF pill(stripRight - offset - kEntryWidth, 0, kEntryWidth, height());
        painter.setOpacity(opacity * stripOpacity);
        painter.setPen(QPen(ink(0.25), 0.5));
        painter.setBrush(ink(0.12));
        painter.drawRoundedRect(pill.adjusted(0.25, 0.25, -0.25, -0.25), 20, 20);
        painter.setPen(ink(1));
        QTextOption option(Qt::AlignCenter);
        // Each pill's text takes its direction from its own script, whatever the window's layout
        // direction.
        option.setTextDirection(scriptDirectionOf(entry.text, neutral_));
        option.setWrapMode(QTextOption::NoWrap);
        // Long words are elided to fit inside the pill, 10 px from each side.
        const QString text = QFontMetricsF(entryFont).elidedText(entry.text, Qt::ElideRight, kEntryWidth - 20);
        painter.drawText(pill, text, option);
    }
}

// ---------------------------------------------------------------------------------------------------------------

AiLoadingOverlay* AiLoadingOverlay::show(QWidget* host, std::shared_ptr<AiRunFeed> feed, const QString& message,
                                         std::function<void()> onCancel, const NeutralTextLanguage& neutral,
                                         const AppIcons* icons, std::chrono::milliseconds delayBeforeCancel) {
    QWidget* window = host->window();
    // The focus is captured before the overlay takes it, and dismiss gives it back.
    QPointer<QWidget> focusBefore = window->focusWidget();
    auto* overlay =
        new AiLoadingOverlay(host, std::move(feed), message, std::move(onCancel), neutral, icons, delayBeforeCancel);
    overlay->focusBefore_ = focusBefore;
    // The overlay's parent is the window, so it covers the whole window, not only the host screen.
    overlay->setGeometry(window->rect());
    overlay->QWidget::show();
    overlay->raise();
    // The overlay takes the focus so that keys reach it and not the screen beneath.
    overlay->setFocus(Qt::OtherFocusReason);
    return overlay;
}

AiLoadingOverlay* AiLoadingOverlay::openOver(const QWidget* host) {
    if (!host) return nullptr;
    // Only direct children of the window are searched, which is where show places overlays; a
    // dismissed one that is still waiting for a mouse release does not count.
    for (AiLoadingOverlay* overlay : host->window()->findChildren<AiLoadingOverlay*>(Qt::FindDirectChildrenOnly))
        if (overlay->host_.data() == host && !overlay->dismissed_) return overlay;
    return nullptr;
}

AiLoadingOverlay::AiLoadingOverlay(QWidget* host, std::shared_ptr<AiRunFeed> feed, QString message,
                                   std::function<void()> onCancel, const NeutralTextLanguage& neutral,
                                   const AppIcons* icons, std::chrono::milliseconds delayBeforeCancel)
    : QWidget(host->window()),
      host_(host),
      feed_(std::move(feed)),
      message_(std::move(message)),
      onCancel_(std::move(onCancel)) {
    setObjectName(QStringLiteral("aiLoadingOverlay"));
    // Presses on the overlay stop here and never reach the window behind it.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    QWidget* window = host->window();

    auto* column = new QWidget(this);
    column_ = column;
    column->setObjectName(QStringLiteral("aiOverlayColumn"));
    column->setMaximumWidth(1000);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    orb_ = new AiOrb(column);
    layout->addWidget(orb_, 0, Qt::AlignHCenter);

    auto* scroll = new QScrollArea(column);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Only the overlay and Cancel take the keyboard.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    // The darkened screen shows through the progress section.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* section = new QWidget(scroll);
    section->setAutoFillBackground(false);
    auto* sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(16);
    title_ = new AiDotsTitle(section);
    sectionLayout->addWidget(title_);
    auto* views = new AiViewStack(section);
    views_ = views;
    views->setObjectName(QStringLiteral("aiOverlayViews"));
    // The views come and go as the plan changes: a press never lands on one of them, only on the section around.
    views->setAttribute(Qt::WA_TransparentForMouseEvents);
    ticker_ = new AiActionTicker(neutral, views);
    grid_ = new BoardSetProgressGrid(neutral, icons, views);
    grid_->hide();
    views->setCurrent(ticker_);
    sectionLayout->addWidget(views);
    saving_ = new AiFadingLabel(section);
    sectionLayout->addWidget(saving_);
    sectionLayout->addStretch(1);
    scroll->setWidget(section);
    layout->addWidget(scroll, 1);

    // Runs from the grid's current share to its target; followCrossFade turns each value into the
    // two views' opacities.
    crossFade_ = new QVariantAnimation(this);
    crossFade_->setDuration(kCrossFadeMs);
    connect(crossFade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { followCrossFade(value.toReal()); });

    cancel_ = new AiCancelButton(AppLocalizations::of(window).text(MessageId::commonCancel), column);
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // A click arriving after dismiss, while the overlay waits for a release, does nothing.
        if (!dismissed_ && onCancel_) onCancel_();
    });
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);

    if (feed_) {
        connect(feed_.get(), &AiRunFeed::progressChanged, this, &AiLoadingOverlay::refresh);
        connect(feed_.get(), &AiRunFeed::actionChanged, this, [this] {
            // Once the grid is shown, new actions are not added to the ticker.
            if (feed_->action() && !showsSetGrid()) ticker_->addAction(*feed_->action());
        });
    }
    QPointer<AiLoadingOverlay> guard(this);
    // Cancel appears only after the delay, and not at all if the overlay was dismissed before
    // then.
    QTimer::singleShot(delayBeforeCancel, this, [guard] {
        if (guard && !guard->dismissed_) guard->revealCancel();
    });

    // The window is held while the overlay is open: the application's events pass by it first (input beneath is
    // dropped, the host's going away is seen, the window's size is followed), and the focus is kept inside.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocusInside(now); });
    // If the host is destroyed, the overlay closes too, so it never stays over a window with
    // nothing to cover.
    connect(host, &QObject::destroyed, this, &AiLoadingOverlay::dismiss);
    // The first refresh sets the title from the message and settles on the ticker before any
    // progress arrives.
    refresh();
}

void AiLoadingOverlay::setAnimationsEnabled(bool enabled) {
    animated_ = enabled;
    orb_->setAnimated(enabled);
    title_->setAnimated(enabled);
    ticker_->setAnimationsEnabled(enabled);
    grid_->setAnimationsEnabled(enabled);
    saving_->setAnimated(enabled);
    static_cast<AiCancelButton*>(cancel_)->setAnimated(enabled);
    if (!enabled && crossFade_->state() == QAbstractAnimation::Running) {
        crossFade_->stop();
        // A cross-fade cut short jumps to its end state.
        followCrossFade(set_ ? 1 : 0);
    }
}

void AiLoadingOverlay::revealCancel() { static_cast<AiCancelButton*>(cancel_)->reveal(); }

void AiLoadingOverlay::refresh() {
    const BoardSetProgress progress = feed_ ? feed_->progress() : BoardSetProgress{};
    const bool set = progress.isMultiBoard();
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // A set shows its board count in the title; a single board shows the message the run gave.
    title_->setText(set ? l10n.text(MessageId::aiGenCreatingBoards, {QString::number(progress.boards.size())})
                        : message_);
    if (set) grid_->setProgress(progress);
    crossFadeTo(set);
    saving_->setText(l10n.text(set ? MessageId::aiGenSavingBoards : MessageId::aiGenSavingBoard));
    // The saving line fades in when the phase turns to saving, and out if it ever leaves it.
    saving_->setShown(progress.phase == BoardSetPhase::saving);
}

void AiLoadingOverlay::crossFadeTo(bool set) {
    if (set == set_) return;
    set_ = set;
    static_cast<AiViewStack*>(views_)->setCurrent(set ? static_cast<QWidget*>(grid_) : ticker_);
    const qreal target = set ? 1.0 : 0.0;
    const bool running = crossFade_->state() == QAbstractAnimation::Running;
    // Reversing mid-fade starts from the current value; otherwise the fade starts from the
    // opposite end.
    const qreal from = running ? crossFade_->currentValue().toReal() : 1.0 - target;
    crossFade_->stop();
    // A hidden overlay or disabled animation switches at once, with no fade.
    if (!animated_ || !isVisible()) {
        followCrossFade(target);
        return;
    }
    crossFade_->setStartValue(from);
    crossFade_->setEndValue(target);
    crossFade_->start();
    // The start state is applied at once, before the animation's first valueChanged.
    followCrossFade(from);
}

void AiLoadingOverlay::followCrossFade(qreal gridShare) {
    // Each view shows at its share; an effect is on a view only while it is partly shown.
    const auto showAt = [](QWidget* view, qreal opacity) {
        if (opacity <= 0) {
            view->hide();
            view->setGraphicsEffect(nullptr);
            return;
        }
        view->show();
        if (opacity >= 1) {
            view->setGraphicsEffect(nullptr);
            return;
        }
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(view);
            view->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    };
    showAt(ticker_, 1 - gridShare);
    showAt(grid_, gridShare);
}

QString AiLoadingOverlay::title() const { return title_->text(); }
bool AiLoadingOverlay::showsSetGrid() const { return set_; }
qreal AiLoadingOverlay::gridShare() const {
    if (crossFade_->state() == QAbstractAnimation::Running) return crossFade_->currentValue().toReal();
    return set_ ? 1.0 : 0.0;
}
bool AiLoadingOverlay::showsCancel() const { return !cancel_->isHidden(); }
bool AiLoadingOverlay::showsSavingLine() const { return saving_->shown(); }
QString AiLoadingOverlay::savingText() const { return saving_->text(); }

void AiLoadingOverlay::dismiss() {
    if (dismissed_) return;
    dismissed_ = true;
    crossFade_->stop();
    // The old focus is restored only if it is still in this window, visible and enabled.
    if (focusBefore_ && focusBefore_->window() == window() && focusBefore_->isVisible() && focusBefore_->isEnabled())
        focusBefore_->setFocus(Qt::OtherFocusReason);
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // A press that the overlay holds stays with it until it ends; meanwhile the overlay is drawn as nothing.
        auto* nothing = new QGraphicsOpacityEffect(this);
        nothing->setOpacity(0);
        setGraphicsEffect(nothing);
        awaitingRelease_ = true;
        return;
    }
    finishDismiss();
}

void AiLoadingOverlay::finishDismiss() {
    awaitingRelease_ = false;
    // From here on the application's events are no longer filtered, so the window beneath takes
    // input again.
    qApp->removeEventFilter(this);
    hide();
    deleteLater();
}

bool AiLoadingOverlay::isBeneath(const QObject* object) const {
    if (!object || !object->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(object);
    // Other windows, such as dialogs, are never treated as beneath.
    if (widget->window() != window()) return false;
    // Another overlay over the same window is no screen beneath: two overlays never take the focus from each other.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const AiLoadingOverlay*>(w)) return false;
    return true;
}

void AiLoadingOverlay::keepFocusInside(QWidget* now) {
    if (dismissed_ || !isBeneath(now)) return;
    setFocus(Qt::OtherFocusReason);
}

bool AiLoadingOverlay::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // While waiting for the release, every event passes untouched.
    if (awaitingRelease_) {
        const bool released =
            type == QEvent::MouseButtonRelease || type == QEvent::TouchEnd || type == QEvent::TouchCancel;
        // After the release has reached the widget that held the press.
        if (released && QGuiApplication::mouseButtons() == Qt::NoButton)
            QTimer::singleShot(0, this, [self = QPointer<AiLoadingOverlay>(this)] {
                if (self && self->awaitingRelease_ && QGuiApplication::mouseButtons() == Qt::NoButton)
                    self->finishDismiss();
            });
        return false;
    }
    if (dismissed_) return false;
    // Only a hide done by the program counts; a spontaneous one, as when the window is minimised,
    // does not close the overlay.
    if (watched == host_.data() && type == QEvent::Hide && !event->spontaneous()) {
        // The screen whose run this is has gone: nothing is left to cover.
        dismiss();
        return false;
    }
    // Follows the window's size, since the overlay must always cover all of it.
    if (watched == parentWidget() && type == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (!isBeneath(watched)) return false;
    switch (type) {
        case QEvent::ShortcutOverride:
            // Taken here, so that no shortcut of the screens beneath fires; the key itself is dropped below.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // The key goes nowhere; when the focus had got beneath, it comes back.
            if (isBeneath(window()->focusWidget())) setFocus(Qt::OtherFocusReason);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
            // New input beneath goes nowhere; the moves and the end of a press begun before the overlay still do.
            return true;
        default:
            return false;
    }
}

bool AiLoadingOverlay::event(QEvent* event) {
    // While the overlay holds the keyboard every key is its own: no shortcut of the window fires.
    if (event->type() == QEvent::ShortcutOverride && !dismissed_) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool AiLoadingOverlay::focusNextPrevChild(bool next) {
    if (dismissed_) return QWidget::focusNextPrevChild(next);
    // Tab and Shift+Tab go round the overlay itself and Cancel, once it is offered; never beneath.
    QList<QWidget*> chain{this};
    if (cancel_->isVisible() && cancel_->isEnabled()) chain.append(cancel_);
    // Focus outside the chain counts as position 0. With overlay and Cancel both in the chain,
    // either Tab or Shift+Tab from the overlay lands on Cancel.
    const qsizetype at = std::max<qsizetype>(0, chain.indexOf(window()->focusWidget()));
    const qsizetype to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void AiLoadingOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    // The scrim is darkest at the centre and clears at 70 % of the smaller side. Beyond that the
    // gradient's last stop is used, so the corners stay clear.
    const qreal radius = 0.7 * std::min(width(), height());
    QRadialGradient darkening(centre, std::max<qreal>(radius, 1));
    darkening.setColorAt(0, tinted(ai_generation_colors::scrim, 0.85));
    darkening.setColorAt(0.3, tinted(ai_generation_colors::scrim, 0.7));
    darkening.setColorAt(0.6, tinted(ai_generation_colors::scrim, 0.4));
    darkening.setColorAt(1, tinted(ai_generation_colors::scrim, 0));
    painter.fillRect(rect(), darkening);
}

void AiLoadingOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The column: centred, at most 1000 wide and the smaller of 92 % of the height and 760 high.
    const int w = std::min(width(), 1000);
    const int h = std::min(int(0.92 * height()), 760);
    column_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void AiLoadingOverlay::keyPressEvent(QKeyEvent* event) {
    // Going back never closes the overlay: only Cancel does, and only from 20 seconds on.
    event->accept();
}

// Releases are swallowed too, so nothing below sees half of a key stroke.
void AiLoadingOverlay::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

// Presses on the overlay's own background go nowhere.
void AiLoadingOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace tovaka
