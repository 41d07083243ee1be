/*
 * Draws the lock-code keypad and turns taps into a four-digit entry. Key taps reach onDigit or
 * onBackspace, which edit entered_ and call refreshLook to repaint the PinDots row. The fourth
 * digit sets completionPending_. finishEntry then runs from the next dots paint or from a 100 ms
 * timer, whichever comes first, clears the entry and emits completed. setErrorText is the answer
 * path: a new text clears the digits and runs a QVariantAnimation whose values shakeOffsetAt turns
 * into the sideways offset of the dots row.
 */
#include "presentation/widgets/pin_pad.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion_curves.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

constexpr int kDotSide = 22;
constexpr int kDotGap = 8;  // on each side of a dot
constexpr qreal kDotOutline = 2.5;
constexpr int kKeypadWidth = 300;
constexpr int kKeyRowGap = 12;
constexpr qreal kKeyRadius = 16;
constexpr qreal kKeyOutline = 1.5;
constexpr int kDigitPixelSize = 36;
constexpr int kBackspaceIconSide = 32;
constexpr int kErrorPixelSize = 18;
// Peak sideways offset in pixels before damping; PinDots keeps 8 pixels of margin on each side of
// its slots.
constexpr qreal kShakeAmplitude = 8;
// A pad that is not drawn (hidden) still reports its entry.
constexpr int kCompletionFallbackMs = 100;

// The sine's Taylor polynomial to the fifth power, on one turn folded to −π…π. Not the library sine: its small
// jump at the fold is part of the movement people know.
qreal fastSin(qreal x) {
    constexpr qreal kTurn = 6.2831853;
    qreal m = std::fmod(x, kTurn);
    if (m < 0) m += kTurn;
    // Values past π wrap to the negative half, so the polynomial only sees −π…π; e.g. x = 7.854
    // folds to 1.5708 and yields about 1.0045.
    if (m > 3.14159265) m -= kTurn;
    const qreal m3 = m * m * m;
    const qreal m5 = m3 * m * m;
    return m - m3 / 6 + m5 / 120;
}

// Maps shake progress 0…1 to two and a half full periods: at x = 0.5 the argument is 2.5π, which
// folds to π/2, a crest.
qreal sineWave(qreal x) { return fastSin(x * 2 * 3.14159265 * 2.5); }

}  // namespace

// The row of four dots: the part of the pad that shakes.
class PinDots : public QWidget {
    Q_OBJECT
public:
    explicit PinDots(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("pinPadDots"));
        // Four slots of 22 + 2·8 = 38 pixels plus 8 on each side, so the widget is 168 × 26.
        setFixedSize(PinPad::kDigits * (kDotSide + 2 * kDotGap) + 2 * 8, kDotSide + 4);
        // Taps fall through to whatever lies under the dots.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // filled counts dots from the first; error recolours every dot, filled or not.
    void setState(int filled, bool error) {
        filled_ = filled;
        error_ = error;
        update();
    }
    void setOffset(qreal offset) {
        offset_ = offset;
        update();
    }
    qreal offset() const { return offset_; }
    int filled() const { return filled_; }

signals:
    // Emitted at the end of every paint; PinPad listens to it to know the fourth dot has been
    // drawn.
    void painted();

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppPalette& colors = AppPaletteContext::colors(this);
        const qreal slot = kDotSide + 2 * kDotGap;
        // Centres the four slots, then moves the whole row by the current shake offset.
        const qreal left = (width() - PinPad::kDigits * slot) / 2.0 + offset_;
        for (int i = 0; i < PinPad::kDigits; ++i) {
            // The first dot sits where reading starts.
            const int position = layoutDirection() == Qt::RightToLeft ? PinPad::kDigits - 1 - i : i;
            const bool filled = i < filled_;
            // The error colour wins over both the filled and the empty colour, so a wrong code
            // paints all four dots alike.
            const QColor color = error_ ? colors.error : (filled ? colors.primary : colors.border);
            // The outline pen straddles the path, so the ellipse is inset by half its width to
            // stay within the 22-pixel dot.
            const QRectF box(left + position * slot + kDotGap + kDotOutline / 2,
                             (height() - kDotSide) / 2.0 + kDotOutline / 2, kDotSide - kDotOutline,
                             kDotSide - kDotOutline);
            painter.setPen(QPen(color, kDotOutline));
            painter.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
            painter.drawEllipse(box);
        }
        // Fires on every repaint, shake frames included; PinPad's completionPending_ flag decides
        // whether it matters.
        emit painted();
    }

private:
    int filled_ = 0;
    bool error_ = false;
    qreal offset_ = 0;
};

PinKey::PinKey(QString digit, const AppIcons* icons, QWidget* parent)
    : QAbstractButton(parent), digit_(std::move(digit)), icons_(icons) {
    // Fixed square of kSide (84) pixels, matching sizeHint, so the grid spacing math in PinPad
    // holds.
    setFixedSize(kSide, kSide);
    // Tapped only: the pad reads no physical keyboard.
    setFocusPolicy(Qt::NoFocus);
    setText(digit_);
    setCursor(Qt::PointingHandCursor);
}

void PinKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& colors = AppPaletteContext::colors(this);
    // Dims everything drawn afterwards (card, shading, label or icon) while the keypad is
    // disabled.
    if (!isEnabled()) painter.setOpacity(0.4);
    // Inset by half the outline so the rounded border is not clipped at the widget edge.
    const QRectF box = QRectF(rect()).adjusted(kKeyOutline / 2, kKeyOutline / 2, -kKeyOutline / 2, -kKeyOutline / 2);
    // Only digit keys get a card; backspace draws straight on the pad's background.
    if (!digit_.isEmpty()) {
        painter.setPen(QPen(colors.border, kKeyOutline));
        painter.setBrush(colors.card);
        painter.drawRoundedRect(box, kKeyRadius, kKeyRadius);
    }
    // The pressed shading applies to both kinds of key, backspace included.
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.disabledFill);
        painter.drawRoundedRect(box, kKeyRadius, kKeyRadius);
    }
    if (digit_.isEmpty()) {
        // Without icons the backspace key shows only its pressed shading.
        if (!icons_) return;
        const QPixmap icon =
            icons_->pixmap(QStringLiteral("backspace"), colors.textSecondary, kBackspaceIconSide, devicePixelRatioF());
        const QPointF corner((width() - kBackspaceIconSide) / 2.0, (height() - kBackspaceIconSide) / 2.0);
        painter.drawPixmap(corner, icon);
        return;
    }
    QFont font = AppTheme::font(TextRole::headlineMedium);
    font.setPixelSize(kDigitPixelSize);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(colors.textPrimary);
    painter.drawText(rect(), Qt::AlignCenter, digit_);
}

PinPad::PinPad(const AppIcons* icons, std::optional<QString> errorText, QWidget* parent)
    : QWidget(parent), icons_(icons), errorText_(std::move(errorText)) {
    setObjectName(QStringLiteral("pinPad"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    dots_ = new PinDots(this);
    column->addWidget(dots_, 0, Qt::AlignHCenter);

    // The error line keeps its room while there is no error, so the keys never move under a finger that is
    // already on its way to the next digit.
    auto* errorSlot = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(errorSlot);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    error_ = new QLabel(errorSlot);
    error_->setObjectName(QStringLiteral("pinPadError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    QFont errorFont = AppTheme::font(TextRole::bodyLarge);
    errorFont.setPixelSize(kErrorPixelSize);
    errorFont.setWeight(QFont::DemiBold);
    error_->setFont(errorFont);
    error_->setProperty("tone", QStringLiteral("error"));
    errorColumn->addWidget(error_);
    // One line of the error font holds the slot's height while the label is hidden.
    errorSlot->setMinimumHeight(QFontMetrics(errorFont).lineSpacing());
    column->addSpacing(12);
    column->addWidget(errorSlot);
    column->addSpacing(24);

    keypad_ = new QWidget(this);
    keypad_->setObjectName(QStringLiteral("pinPadKeys"));
    // "1" stays at the top left in every language.
    keypad_->setLayoutDirection(Qt::LeftToRight);
    keypad_->setFixedWidth(kKeypadWidth);
    auto* grid = new QGridLayout(keypad_);
    grid->setContentsMargins(0, 0, 0, 0);
    // (300 − 3·84) / 2 = 24 pixels between columns, so three keys fill the fixed width exactly.
    grid->setHorizontalSpacing((kKeypadWidth - 3 * PinKey::kSide) / 2);
    grid->setVerticalSpacing(kKeyRowGap);
    for (int digit = 1; digit <= 9; ++digit) {
        auto* key = new PinKey(QString::number(digit), icons_, keypad_);
        key->setObjectName(QStringLiteral("pinKey%1").arg(digit));
        connect(key, &PinKey::clicked, this, [this, digit] { onDigit(digit); });
        // Digit d goes to row (d−1)/3, column (d−1)%3: 5 lands at row 1, column 1, the centre.
        grid->addWidget(key, (digit - 1) / 3, (digit - 1) % 3);
    }
    auto* zero = new PinKey(QStringLiteral("0"), icons_, keypad_);
    zero->setObjectName(QStringLiteral("pinKey0"));
    connect(zero, &PinKey::clicked, this, [this] { onDigit(0); });
    // Row 3 leaves column 0 empty; zero sits under 8 and backspace under 9.
    grid->addWidget(zero, 3, 1);
    auto* backspace = new PinKey(QString(), icons_, keypad_);
    backspace->setObjectName(QStringLiteral("pinKeyBackspace"));
    connect(backspace, &PinKey::clicked, this, &PinPad::onBackspace);
    grid->addWidget(backspace, 3, 2);
    column->addWidget(keypad_, 0, Qt::AlignHCenter);

    shake_ = new QVariantAnimation(this);
    shake_->setStartValue(0.0);
    shake_->setEndValue(1.0);
    shake_->setDuration(kShakeMilliseconds);
    shake_->setEasingCurve(cubicBezier(0.0, 0.0, 0.58, 1.0));
    connect(shake_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { dots_->setOffset(shakeOffsetAt(value.toReal())); });
    // Puts the row exactly back in place, whatever value the last frame produced.
    connect(shake_, &QVariantAnimation::finished, this, [this] { dots_->setOffset(0); });
    connect(dots_, &PinDots::painted, this, [this] {
        // After the frame with the fourth dot, not inside the tap or the paint.
        if (completionPending_) QTimer::singleShot(0, this, &PinPad::finishEntry);
    });
    // An error text passed to the constructor shows its look here without starting the shake.
    refreshLook();
}

PinPad::~PinPad() = default;

qreal PinPad::shakeOffsetAt(qreal v) {
    // Both ends return exactly 0; in between, 1 − v damps the wave, e.g. v = 0.5 gives 0.5 · 8 ·
    // 1.0045 ≈ 4.0 pixels to the right.
    if (v == 0.0 || v == 1.0) return 0;
    return (1 - v) * kShakeAmplitude * sineWave(v);
}

bool PinPad::isShaking() const { return shake_->state() == QAbstractAnimation::Running; }

qreal PinPad::shakeOffset() const { return dots_->offset(); }

void PinPad::setKeysEnabled(bool enabled) { keypad_->setEnabled(enabled); }

void PinPad::setErrorText(std::optional<QString> text) {
    // nullopt → "x" and "x" → "y" count as fresh and shake; "x" → "x" and anything → nullopt only
    // repaint.
    const bool fresh = text && text != errorText_;
    errorText_ = std::move(text);
    if (fresh) {
        // Dropping a pending completion here turns the still-queued fallback finishEntry into a
        // no-op, so the cleared entry is never reported.
        entered_.clear();
        completionPending_ = false;
        // Stopping first makes a running shake restart from 0 rather than being ignored.
        shake_->stop();
        shake_->start();
    }
    refreshLook();
}

void PinPad::onDigit(int digit) {
    // A full entry that is waiting to be reported ignores further taps.
    if (entered_.size() >= kDigits || completionPending_) return;
    entered_.append(QString::number(digit));
    refreshLook();
    if (entered_.size() < kDigits) return;
    completionPending_ = true;
    // finishEntry runs once, from whichever comes first: the next dots paint via painted, or this
    // timer. The flag makes the later call return at once.
    QTimer::singleShot(kCompletionFallbackMs, this, &PinPad::finishEntry);
}

void PinPad::onBackspace() {
    // Backspace cannot take back the fourth digit once completion is pending.
    if (entered_.isEmpty() || completionPending_) return;
    entered_.chop(1);
    refreshLook();
}

void PinPad::finishEntry() {
    // Guards against the second of the two scheduled calls and against an entry cancelled by
    // setErrorText.
    if (!completionPending_) return;
    completionPending_ = false;
    // Copied before clearing, so listeners of completed already see an empty pad.
    const QString code = entered_;
    entered_.clear();
    refreshLook();
    emit completed(code);
}

void PinPad::refreshLook() {
    // The dots show the error colour for as long as any error text is set, not only during the
    // shake.
    dots_->setState(static_cast<int>(entered_.size()), errorText_.has_value());
    error_->setText(errorText_.value_or(QString()));
    error_->setVisible(errorText_.has_value());
}

}  // namespace tovaka

#include "pin_pad.moc"
