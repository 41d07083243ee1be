/*
 * Builds the widgets of the AI chat: message and proposal bubbles, two activity indicators, a
 * growing input field and an entry animation. The bubble functions return a row widget that pushes
 * the bubble to the start, the end or the centre. Bubbles are styled by role, or show an action
 * list with accept and decline buttons. TypingIndicator repaints three fading dots from a timer
 * that runs only while it is shown. MiniLoadingIndicator pulses a circular mascot back and forth.
 * ChatInputField refits its fixed height to 1 to kMaxLines wrapped lines whenever its text, width,
 * font or style changes, and emits heightChanged. ChatEntryEffect scales and fades its widget in
 * from a top corner as its progress goes from 0 to 1.
 */
#include "presentation/board_edit/ai_chat/ai_chat_bubbles.h"

#include <QAbstractTextDocumentLayout>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/theme/ai_chat_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/utils/text_script.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Widest any bubble may grow.
constexpr int kBubbleMaxWidth = 460;
constexpr int kDot = 8;
// One full cycle of the three dots lasts 1.2 seconds.
constexpr int kCycleMs = 1200;
// Side of the mascot at a pulse scale of 1.
constexpr int kMascot = 60;

// Style-sheet colour with the alpha written as a fraction to three decimals: an alpha of 51
// becomes 0.200.
QString rgba(QColor color, int alpha) {
    color.setAlpha(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

// A label that shows data from the model or the user: plain text, wrapped, in the direction of its script.
QLabel* textLabel(const QString& text, const NeutralTextLanguage& neutral, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text, so any markup in the model's or the user's words is shown as typed rather than
    // rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The direction comes from the text's script, with the neutral setting used for text whose
    // script does not decide it; AlignLeading then follows that direction.
    label->setLayoutDirection(scriptDirectionOf(text, neutral));
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setFont(AppTheme::font(TextRole::bodyMedium));
    return label;
}

enum class Side { start, end, centre };

// Start puts the bubble before a stretch, end after one, and centre between two.
QWidget* row(QWidget* bubble, Side side, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    if (side != Side::start) layout->addStretch(1);
    layout->addWidget(bubble);
    if (side != Side::end) layout->addStretch(1);
    return line;
}

}  // namespace

QWidget* makeChatBubble(const AiChatMessage& message, const NeutralTextLanguage& neutral, QWidget* parent) {
    const AppPalette& colors = AppPaletteContext::colors(parent);
    // Created without a parent; adding it to the row's layout in row() reparents it.
    auto* bubble = new QFrame;
    // The role in the object name lets each style sheet's ID selector target this frame alone.
    bubble->setObjectName(QStringLiteral("aiChatBubble-") + message.role);
    bubble->setMaximumWidth(kBubbleMaxWidth);
    auto* layout = new QVBoxLayout(bubble);
    layout->setContentsMargins(12, 8, 12, 8);
    QLabel* label = textLabel(message.text, neutral, bubble);
    label->setObjectName(QStringLiteral("aiChatBubbleText"));
    layout->addWidget(label);
    Side side = Side::start;
    // System notes are centred, smaller, on a grey tint with a radius of 8.
    if (message.role == ai_chat_roles::system) {
        side = Side::centre;
        QFont font = AppTheme::font(TextRole::bodySmall);
        // The Arabic faces have no italic: a slanted note would fall back to a font without Arabic letters.
        font.setItalic(detectScript(message.text) != TextScript::arabic);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        bubble->setStyleSheet(
            QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                .arg(bubble->objectName(), rgba(colors.textSecondary, ai_chat_colors::greyTintAlpha)));
    } else if (message.role == ai_chat_roles::user) {
        side = Side::end;
        bubble->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 14px; }")
                                  .arg(bubble->objectName(), rgba(colors.primary, ai_chat_colors::accentTintAlpha)));
    } else {
        bubble->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                                  .arg(bubble->objectName(), colors.surface.name(), colors.border.name()));
    }
    // Every role uses the primary text colour; the label draws no background or border of its own.
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(colors.textPrimary.name()));
    // Any role other than system or user stays at the start edge.
    return row(bubble, side, parent);
}

QWidget* makeProposalBubble(const AiChatMessage& message, bool buttonsEnabled, const AppIcons* icons,
                            const NeutralTextLanguage& neutral, std::function<void()> accept,
                            std::function<void()> decline, QWidget* parent) {
    const AppPalette& colors = AppPaletteContext::colors(parent);
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    auto* bubble = new QFrame;
    bubble->setObjectName(QStringLiteral("aiChatProposal"));
    bubble->setMaximumWidth(kBubbleMaxWidth);
    bubble->setStyleSheet(QStringLiteral("QFrame#aiChatProposal { background: %1; border: 1px solid %2; "
                                         "border-radius: 14px; }")
                              .arg(colors.surface.name(), colors.border.name()));
    auto* layout = new QVBoxLayout(bubble);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    auto* title = new QLabel(l10n.text(MessageId::aiChatProposedTitle), bubble);
    QFont titleFont = AppTheme::font(TextRole::bodyMedium);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    // A message with no actions shows just the title.
    const QStringList labels = message.actions ? groupActionDescriptions(message.actions->actions) : QStringList();
    for (const QString& label : labels) {
        QLabel* line = textLabel(QStringLiteral("• ") + label, neutral, bubble);
        line->setObjectName(QStringLiteral("aiChatProposalLine"));
        layout->addWidget(line);
    }
    // A pending proposal offers buttons; a decided one shows a badge with the outcome instead.
    if (message.isPending()) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* ok = new QToolButton(bubble);
        ok->setObjectName(QStringLiteral("aiChatAccept"));
        ok->setText(l10n.text(MessageId::aiChatOk));
        ok->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (icons) ok->setIcon(icons->icon(QStringLiteral("check"), colors.primary));
        ok->setEnabled(buttonsEnabled);
        // The moved callback lives in the lambda, and the connection ends with the button it uses
        // as context.
        QObject::connect(ok, &QToolButton::clicked, ok, [accept = std::move(accept)] { accept(); });
        auto* cancel = new QToolButton(bubble);
        cancel->setObjectName(QStringLiteral("aiChatDecline"));
        cancel->setText(l10n.commonCancel());
        cancel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (icons) cancel->setIcon(icons->icon(QStringLiteral("close"), colors.textSecondary));
        cancel->setEnabled(buttonsEnabled);
        QObject::connect(cancel, &QToolButton::clicked, cancel, [decline = std::move(decline)] { decline(); });
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        buttons->addStretch(1);
        layout->addLayout(buttons);
    } else {
        // Any decision other than "accepted" is shown as declined.
        const bool accepted = message.decision == QLatin1String("accepted");
        auto* decided = new QLabel(l10n.text(accepted ? MessageId::aiChatAccepted : MessageId::aiChatDeclined), bubble);
        decided->setObjectName(QStringLiteral("aiChatDecision"));
        decided->setFont(AppTheme::font(TextRole::bodySmall));
        decided->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 2px 8px;")
                                   .arg(accepted ? rgba(colors.primary, ai_chat_colors::accentTintAlpha)
                                                 : rgba(colors.textSecondary, ai_chat_colors::greyTintAlpha)));
        auto* line = new QHBoxLayout;
        line->addWidget(decided);
        line->addStretch(1);
        layout->addLayout(line);
    }
    return row(bubble, Side::start, parent);
}

TypingIndicator::TypingIndicator(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("aiChatTyping"));
    // A repaint every 40 ms, about 25 frames a second.
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, [this] { update(); });
    // The clock starts at construction, so the dots' phase runs on across hide and show.
    clock_.start();
}

// Three 8 pixel dots, two 6 pixel gaps and 24 padding give 60 wide; 8 + 20 gives 28 high.
QSize TypingIndicator::sizeHint() const { return {3 * kDot + 2 * 6 + 24, kDot + 20}; }

// Each dot lags the one before it by a quarter cycle. The phase u runs a triangle wave, up from 0
// to 1 over the first half and back down over the second. For k = 1 and t = 0.1, u wraps from
// -0.15 to 0.85, giving 0.3; for k = 0 and t = 0.25 it gives 0.5. The floor of 0.3 keeps a dim dot
// always visible.
double TypingIndicator::dotOpacity(int k, double t) {
    double u = std::fmod(t - k / 4.0, 1.0);
    if (u < 0) u += 1.0;
    const double opacity = u < 0.5 ? 2 * u : 2 - 2 * u;
    return std::clamp(opacity, 0.3, 1.0);
}

void TypingIndicator::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, width() - 1.0, height() - 1.0);
    p.setPen(colors.border);
    p.setBrush(colors.surface);
    p.drawRoundedRect(box, 12, 12);
    // Fraction of the current cycle, from 0 up to just below 1.
    const double t = double(clock_.elapsed() % kCycleMs) / kCycleMs;
    p.setPen(Qt::NoPen);
    const double total = 3 * kDot + 2 * 6;
    // The dot row is centred horizontally.
    double x = (width() - total) / 2.0;
    for (int k = 0; k < 3; ++k) {
        QColor dot = colors.textSecondary;
        dot.setAlphaF(dotOpacity(k, t));
        p.setBrush(dot);
        p.drawEllipse(QRectF(x, (height() - kDot) / 2.0, kDot, kDot));
        x += kDot + 6;
    }
}

// The timer runs only while the indicator is shown.
void TypingIndicator::showEvent(QShowEvent*) { timer_->start(); }
void TypingIndicator::hideEvent(QHideEvent*) { timer_->stop(); }

MiniLoadingIndicator::MiniLoadingIndicator(QPixmap mascot, QWidget* parent)
    : QWidget(parent), mascot_(std::move(mascot)), pulse_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("aiChatApplying"));
    // The mascot is 85 % of full size at one end of the pulse and full size at the other, 800 ms
    // apart.
    pulse_->setStartValue(0.85);
    pulse_->setEndValue(1.0);
    pulse_->setDuration(800);
    pulse_->setEasingCurve(QEasingCurve::OutElastic);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        update();
    });
    // Back and forth without end.
    connect(pulse_, &QVariantAnimation::finished, this, [this] {
        pulse_->setDirection(pulse_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                : QAbstractAnimation::Forward);
        // Restarting in the reversed direction swings the scale back, so the pulse never ends
        // while it is shown.
        pulse_->start();
    });
}

QSize MiniLoadingIndicator::sizeHint() const { return {kMascot, kMascot}; }

void MiniLoadingIndicator::paintEvent(QPaintEvent*) {
    // An empty mascot draws nothing.
    if (mascot_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // At a scale of 0.85 the drawn side is 51 pixels, centred in the widget.
    const double side = kMascot * scale_;
    const QRectF target((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPainterPath circle;
    circle.addEllipse(target);
    // The clip crops the pixmap to a circle.
    p.setClipPath(circle);
    p.drawPixmap(target, mascot_, QRectF(mascot_.rect()));
}

void MiniLoadingIndicator::showEvent(QShowEvent*) {
    // Showing an already running pulse does not restart it.
    if (pulse_->state() != QAbstractAnimation::Running) pulse_->start();
}
void MiniLoadingIndicator::hideEvent(QHideEvent*) { pulse_->stop(); }

// ---------------------------------------------------------------------------------------------------------------
// ChatInputField

namespace {
constexpr qreal kTextMargin = 2;
}  // namespace

ChatInputField::ChatInputField(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab moves focus instead of typing a tab character.
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two lines have no room for a bar; the field follows the caret by itself.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Long words with no break point wrap anywhere instead of running past the edge.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A small margin: a field scrolled to its start shows no sliver of the line under its second.
    document()->setDocumentMargin(kTextMargin);
    // Every edit refits the height.
    connect(document(), &QTextDocument::contentsChanged, this, &ChatInputField::fit);
    // Starts one line high.
    setFixedHeight(heightFor(1));
}

void ChatInputField::setText(const QString& text) {
    setPlainText(text);
    // The caret goes to the end of the new text.
    moveCursor(QTextCursor::End);
}

int ChatInputField::heightFor(int lines) const {
    // The text's lines and the document's margin inside the viewport, and what lies around the viewport: the
    // frame and whatever padding a style sheet gives it.
    const int inner = int(std::ceil(lines * lineHeight() + 2 * document()->documentMargin()));
    // Only meaningful once the field is shown and laid out; until then the frame and viewport
    // margins stand in for it.
    const int measured = height() - viewport()->height();
    const int around = isVisible() && viewport()->height() > 0
                           ? measured
                           : 2 * frameWidth() + viewportMargins().top() + viewportMargins().bottom();
    return inner + around;
}

// Follows the line count set by the last fit().
QSize ChatInputField::sizeHint() const { return {QPlainTextEdit::sizeHint().width(), heightFor(shownLines_)}; }

QSize ChatInputField::minimumSizeHint() const { return {QPlainTextEdit::minimumSizeHint().width(), heightFor(1)}; }

// The result is never below the font's line spacing.
qreal ChatInputField::lineHeight() const {
    // A line of Hebrew or Arabic set in a fallback face can be higher than one of the field's own font: the
    // first line as laid out tells.
    qreal height = fontMetrics().lineSpacing();
    const QTextBlock first = document()->begin();
    if (first.isValid() && !first.text().isEmpty()) {
        // Called for its side effect: it lays out the first block so its line height can be read.
        document()->documentLayout()->blockBoundingRect(first);
        if (first.layout() && first.layout()->lineCount() > 0)
            height = std::max(height, first.layout()->lineAt(0).height());
    }
    return height;
}

int ChatInputField::wrappedLines() const {
    auto* layout = document()->documentLayout();
    int lines = 0;
    // Counting stops once it passes kMaxLines, because fit() clamps the count anyway.
    for (QTextBlock block = document()->begin(); block.isValid() && lines <= kMaxLines; block = block.next()) {
        // Asking for a block's rectangle lays it out at the field's width.
        layout->blockBoundingRect(block);
        // A block with no layout or no lines still counts as one line, so an empty field gives 1.
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    return std::max(1, lines);
}

void ChatInputField::fit() {
    // Clamped: text wrapping to 7 lines with kMaxLines at 3 shows 3 and scrolls.
    const int lines = std::clamp(wrappedLines(), 1, kMaxLines);
    const int wanted = heightFor(lines);
    // Nothing changes and no signal is emitted when both the line count and the height already
    // match.
    if (lines == shownLines_ && height() == wanted) return;
    shownLines_ = lines;
    setFixedHeight(wanted);
    updateGeometry();
    // Back at one line, the first line is in view again.
    if (lines < kMaxLines) ensureCursorVisible();
    emit heightChanged();
}

void ChatInputField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter or Return submits; with Shift held the key goes to the editor and inserts a new line.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ChatInputField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // Another width wraps the text differently.
    fit();
}

void ChatInputField::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    // What a style sheet puts around the text is known once the field is shown.
    fit();
}

void ChatInputField::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // Both can change the line height or the space around the text.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit();
}

// ---------------------------------------------------------------------------------------------------------------
// ChatEntryEffect

ChatEntryEffect::ChatEntryEffect(Qt::Corner origin, QObject* parent) : QGraphicsEffect(parent), origin_(origin) {}

void ChatEntryEffect::setProgress(qreal progress) {
    // Clamped to 0 to 1; the bounding rect is refreshed because it depends on the progress.
    progress_ = std::clamp(progress, 0.0, 1.0);
    updateBoundingRect();
    update();
}

// Eases from smallest at progress 0 to 1 at progress 1; OutBack overshoots, so near the end the
// scale passes 1 before settling.
qreal ChatEntryEffect::scaleAt(qreal progress) {
    static const QEasingCurve curve(QEasingCurve::OutBack);
    return smallest + (1 - smallest) * curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

qreal ChatEntryEffect::opacityAt(qreal progress) {
    static const QEasingCurve curve(QEasingCurve::OutCubic);
    // Rises quickly at first and slows toward full opacity.
    return std::clamp(curve.valueForProgress(std::clamp(progress, 0.0, 1.0)), 0.0, 1.0);
}

QRectF ChatEntryEffect::boundingRectFor(const QRectF& sourceRect) const {
    // Past full size the card reaches beyond its box on the sides away from its corner.
    const qreal scale = std::max<qreal>(1, scaleAt(progress_));
    if (scale <= 1) return sourceRect;
    const qreal dx = sourceRect.width() * (scale - 1);
    const qreal dy = sourceRect.height() * (scale - 1);
    // For a box 100 wide at scale 1.05, a top-right origin extends 5 to the left and a top-left
    // one 5 to the right; the bottom always grows by dy, and the top never moves.
    return sourceRect.adjusted(origin_ == Qt::TopRightCorner ? -dx : 0, 0, origin_ == Qt::TopLeftCorner ? dx : 0, dy);
}

void ChatEntryEffect::draw(QPainter* painter) {
    // Once the entry is done, the widget is drawn directly, unscaled and opaque.
    if (progress_ >= 1) {
        drawSource(painter);
        return;
    }
    const qreal opacity = opacityAt(progress_);
    // A fully transparent frame draws nothing.
    if (opacity <= 0) return;
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull()) return;
    const QRectF bounds(offset, picture.deviceIndependentSize());
    // Only TopRightCorner pivots on the right; every other corner pivots on the top-left.
    const QPointF pivot = origin_ == Qt::TopRightCorner ? bounds.topRight() : bounds.topLeft();
    const qreal scale = scaleAt(progress_);
    painter->save();
    painter->setOpacity(painter->opacity() * opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Translating to the pivot, scaling and translating back scales the picture about that corner.
    painter->translate(pivot);
    painter->scale(scale, scale);
    painter->translate(-pivot);
    painter->drawPixmap(offset, picture);
    painter->restore();
}

}  // namespace tovaka
