/*
 * Builds the parts of a collapsible home section and the section that lists boards received from
 * one remote controller. CollapsibleSection puts a SectionTitle, a HelpBubbleButton and a
 * SectionChevron into a header strip that reacts to taps. Next to that strip sit the action
 * widgets, and below it is a body that fades in or out. CollapsibleSection only emits
 * toggleRequested and leaves the state to its owner. RemoteControllerSection sends that request to
 * the shared section-expansion notifier and applies whatever state comes back. It also refreshes
 * its title, rename and refresh actions and body when the controller labels, lock state or sync
 * status change. Its rename dialog runs as a coroutine that writes the new name back to the shared
 * labels.
 */
#include "presentation/home/home_section_widgets.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/utils/neutral_text_language.h"
#include "core/utils/text_script.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/home_board_order.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_state.h"
#include "presentation/board/floating_help_bubble.h"
#include "presentation/board/help_bubble.h"
#include "presentation/home/board_collection_view.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/home/home_board_sections.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

// --- HelpBubbleButton ---

HelpBubbleButton::HelpBubbleButton(HelpBubble& bubble, const AppIcons* icons, QString text, QWidget* parent)
    : QAbstractButton(parent), bubble_(bubble), icons_(icons), text_(std::move(text)) {
    setObjectName(QStringLiteral("section-help"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The size is fixed to the size hint so no layout can stretch it. paintEvent draws an ellipse
    // over the whole rect(), so a rect that is not square would show an oval.
    setFixedSize(sizeHint());
    // The bubble goes by itself after a while and on any pointer-down, without telling: the button follows the
    // same rules so that its next tap shows the text again instead of closing what is already gone.
    autoHide_ = new QTimer(this);
    autoHide_->setObjectName(QStringLiteral("section-help-auto-hide"));
    autoHide_->setSingleShot(true);
    // This uses the bubble's own auto-hide interval, so the button believes the bubble is gone at
    // about the moment it really goes.
    autoHide_->setInterval(FloatingHelpBubble::kAutoHide);
    connect(autoHide_, &QTimer::timeout, this, [this] { forgetBubble(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The app-wide filter has already closed the bubble on the press of this same tap. Without
        // this early return, the click that follows would open the bubble again.
        if (closingTap_) {
            closingTap_ = false;
            return;
        }
        // The bubble is open but no pointer press went through the filter first, as with a click
        // from the keyboard. This tap closes it.
        if (dismiss_) {
            forgetBubble();
            return;
        }
        // show() returns the function that closes the bubble, or an empty one when nothing was
        // shown.
        dismiss_ = bubble_.show(this, text_);
        if (!dismiss_) return;
        // The filter watches presses anywhere in the application. This mirrors the bubble closing
        // itself on any pointer-down.
        qApp->installEventFilter(this);
        autoHide_->start();
    });
    // A closing press released off the button gives no click: the next tap must not be taken for it.
    connect(this, &QAbstractButton::released, this,
            [this] { QTimer::singleShot(0, this, [this] { closingTap_ = false; }); });
}

// A bubble that is still open is closed with the button, so it cannot stay on screen with nothing
// left to close it.
HelpBubbleButton::~HelpBubbleButton() {
    if (dismiss_) dismiss_();
}

// The timer and the filter are stopped even when no bubble is open, so neither keeps running after
// a bubble that was never shown.
void HelpBubbleButton::forgetBubble() {
    autoHide_->stop();
    qApp->removeEventFilter(this);
    if (!dismiss_) return;
    // dismiss_ is moved out and cleared before the call. Anything the call runs then finds no open
    // bubble, and the same dismissal cannot run twice.
    std::function<void()> dismiss = std::move(dismiss_);
    dismiss_ = nullptr;
    dismiss();
}

bool HelpBubbleButton::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // This works only while a bubble is open. A TouchBegin carries no position check here, so it
    // always counts as a press off the button.
    if (dismiss_ && (type == QEvent::MouseButtonPress || type == QEvent::TouchBegin)) {
        bool onButton = false;
        if (type == QEvent::MouseButtonPress) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // A press can land inside a hidden button's rect only in coordinates, so the
            // visibility check keeps such a press from counting as a closing tap.
            onButton = isVisible() && rect().contains(mapFromGlobal(global));
        }
        // A press on the button while its bubble is open makes that tap a closing one.
        closingTap_ = onButton;
        forgetBubble();
    }
    // The press is never consumed. It still reaches its own target after the bubble is closed.
    return QAbstractButton::eventFilter(watched, event);
}

void HelpBubbleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The info colour is used at alpha 20 for the fill and alpha 80 for the outline, giving a
    // faint disc with a slightly stronger rim.
    const QColor color = AppPaletteContext::colors(this).info;
    QColor fill = color;
    fill.setAlpha(20);
    QColor outline = color;
    outline.setAlpha(80);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // The half-pixel inset keeps the 1-pixel pen fully inside the widget, so the circle is not
    // clipped at the edges.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawEllipse(circle);
    if (icons_) {
        // A question mark reads the same in both directions: never mirrored.
        const int size = width() - 8;
        // The icon leaves a 4-pixel margin on every side. For a width of 24, that is a 16 by 16
        // icon at (4, 4).
        painter.drawPixmap(QRect(4, 4, size, size),
                           icons_->pixmap(QStringLiteral("help"), color, size, devicePixelRatioF()));
    }
}

// --- SectionChevron ---

SectionChevron::SectionChevron(const AppIcons* icons, QWidget* parent) : QWidget(parent), icons_(icons) {
    setObjectName(QStringLiteral("section-chevron"));
    setFixedSize(sizeHint());
    // Presses pass through the chevron to the header strip under it, whose release filter turns
    // them into toggle requests.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(animationMs);
    // Each animation step stores the angle and asks for a repaint, and paintEvent rotates by that
    // angle.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        rotation_ = value.toReal();
        update();
    });
}

// Expanded draws the icon unrotated. Collapsed turns it a quarter turn: counterclockwise in
// left-to-right layouts and clockwise in right-to-left ones, so the two mirror each other.
qreal SectionChevron::targetRotation() const {
    if (expanded_) return 0;
    return layoutDirection() == Qt::RightToLeft ? 90 : -90;
}

void SectionChevron::setExpanded(bool expanded, bool animate) {
    expanded_ = expanded;
    // A running turn is stopped first. An animated change then starts from the current rotation_,
    // so reversing halfway continues from the angle on screen.
    animation_->stop();
    if (!animate) {
        rotation_ = targetRotation();
        update();
        return;
    }
    animation_->setStartValue(rotation_);
    animation_->setEndValue(targetRotation());
    animation_->start();
}

// The collapsed angle changes sign with the direction, so after a direction change the chevron
// snaps to the new target without animating.
void SectionChevron::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) setExpanded(expanded_, false);
}

void SectionChevron::paintEvent(QPaintEvent*) {
    if (!icons_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre so that rotate() turns the icon about its middle. The pixmap
    // is then drawn centred on that origin.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(rotation_);
    const int size = std::min(width(), height());
    painter.drawPixmap(QRect(-size / 2, -size / 2, size, size),
                       icons_->pixmap(QStringLiteral("expand_more"), AppPaletteContext::colors(this).textSecondary,
                                      size, devicePixelRatioF()));
}

// --- SectionTitle ---

SectionTitle::SectionTitle(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("section-title"));
    // Custom titles and e-mails are the user's words: never read as markup.
    setTextFormat(Qt::PlainText);
    // As wide as its text, yet free to shrink (and be fitted) when the header is narrow.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // The explicit minimum replaces the label's own text-width minimum, so the layout can shrink
    // the title down to one pixel.
    setMinimumWidth(1);
    QFont headline = font();
    headline.setPixelSize(headlinePixelSize);
    headline.setWeight(QFont::DemiBold);
    setFont(headline);
}

// Only on phones is the font shrunk until the whole title fits. Elsewhere the font stays as it is
// and shownText elides the text instead.
QFont SectionTitle::shownFont() const {
    QFont fitted = font();
    if (!ResponsiveContext(this).isPhone()) return fitted;
    const int available = contentsRect().width();
    int size = fitted.pixelSize();
    const int full = QFontMetrics(fitted).horizontalAdvance(text());
    // A non-positive width means there is no text to measure. It also keeps the division below
    // from dividing by zero.
    if (full <= available || full <= 0) return fitted;
    // The first guess is proportional: a 24-pixel font whose text is 300 wide, with 200 available,
    // becomes 24 * 200 / 300 = 16. Text width does not scale exactly with size, so the loop then
    // shrinks one pixel at a time until the text fits or the size reaches 1.
    size = std::max(1, size * available / full);
    fitted.setPixelSize(size);
    while (size > 1 && QFontMetrics(fitted).horizontalAdvance(text()) > available) fitted.setPixelSize(--size);
    return fitted;
}

// This pairs with shownFont: on a phone the full text is shown at the fitted size, elsewhere it is
// cut with an ellipsis at the unchanged font.
QString SectionTitle::shownText() const {
    if (ResponsiveContext(this).isPhone()) return text();
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// The title is painted by hand so that the fitted font and the elided text are used. QLabel's own
// painting would use neither.
void SectionTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(shownFont());
    painter.setPen(palette().color(foregroundRole()));
    // The text starts on the layout's start side, which is the right side in right-to-left
    // layouts.
    const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(contentsRect(), Qt::TextSingleLine | Qt::AlignVCenter | side, shownText());
}

// --- RevealEffect ---

RevealEffect::RevealEffect(qreal baseOpacity, QObject* parent) : QGraphicsEffect(parent), baseOpacity_(baseOpacity) {}

// Progress outside 0 to 1 is clamped, so an animation that overshoots cannot scale or fade past
// its ends.
void RevealEffect::setProgress(qreal progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    update();
}

void RevealEffect::draw(QPainter* painter) {
    // The fast path applies only when nothing is dimmed or scaled. The source is drawn directly
    // and no off-screen pixmap is made.
    if (progress_ >= 1.0 && baseOpacity_ >= 1.0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    // The pixmap is taken in logical coordinates, with offset giving its top-left, so scaling can
    // be centred on it below.
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (pixmap.isNull()) return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    // deviceIndependentSize divides out the device pixel ratio, so the centre is found in the same
    // logical units as offset.
    const QPointF centre = QRectF(offset, pixmap.deviceIndependentSize()).center();
    painter->translate(centre);
    painter->scale(scale(), scale());
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

// --- ProgressRing ---

ProgressRing::ProgressRing(int size, qreal stroke, QWidget* parent) : QWidget(parent), size_(size), stroke_(stroke) {
    setFixedSize(size, size);
    auto* timer = new QTimer(this);
    // A 50 ms tick with 30-degree steps gives one full turn every 12 ticks, about 600 ms.
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, this, [this] {
        // The modulo keeps the angle in the range 0 to 330.
        angle_ = (angle_ + 30) % 360;
        update();
    });
    timer->start();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppPaletteContext::colors(this).primary, stroke_, Qt::SolidLine, Qt::RoundCap));
    // The arc is inset by half the stroke plus one pixel, so the round caps stay inside the
    // widget.
    const qreal inset = stroke_ / 2 + 1;
    // Qt measures arc angles in sixteenths of a degree. A negative start that grows each tick
    // moves the 270-degree arc clockwise and leaves a 90-degree gap.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle_ * 16, 270 * 16);
}

// --- SectionActionPill ---

SectionActionPill::SectionActionPill(const AppIcons* icons, Options options, QWidget* parent)
    : QAbstractButton(parent), icons_(icons), options_(std::move(options)) {
    setCursor(Qt::PointingHandCursor);
    setText(options_.label);
    refresh();
}

// An unchanged value returns early, avoiding a needless repaint.
void SectionActionPill::setSelected(bool selected) {
    if (selected == options_.selected) return;
    options_.selected = selected;
    refresh();
    update();
}

void SectionActionPill::setCompact(bool compact) {
    if (options_.compact == compact) return;
    options_.compact = compact;
    refresh();
    // Compact mode changes sizeHint, so the layout must be told to ask for it again.
    updateGeometry();
}

// An explicit tooltip always wins. Otherwise only the compact pill gets one, with its label,
// because that label is not drawn.
void SectionActionPill::refresh() {
    setAccessibleName(options_.label);
    if (options_.tooltip)
        setToolTip(*options_.tooltip);
    else
        setToolTip(options_.compact ? options_.label : QString());
}

// The selected icon is used only when the pill is selected and a selected icon name was given.
// Otherwise the normal icon is used.
QString SectionActionPill::shownIconName() const {
    return options_.selected && options_.selectedIconName ? *options_.selectedIconName : options_.iconName;
}

QSize SectionActionPill::sizeHint() const {
    if (options_.compact) return {40, 40};
    const QFontMetrics metrics(font());
    // The width is 12 padding, an 18-pixel icon, a 4-pixel gap, the label and 12 more padding. A
    // 60-pixel label with a 16-pixel font height gives 106 by 30, since the height uses max(18,
    // 16) + 12.
    return {12 + 18 + 4 + metrics.horizontalAdvance(options_.label) + 12, std::max(18, metrics.height()) + 8 + 4};
}

void SectionActionPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& colors = AppPaletteContext::colors(this);
    QColor fill = colors.primary;
    // An unselected pill is a faint tint of primary (alpha 51 of 255). A selected one is filled
    // solid, and its ink switches to onPrimary so it stays readable.
    if (!options_.selected) fill.setAlpha(51);
    const QColor ink = options_.selected ? colors.onPrimary : colors.primary;
    // The 0.75 inset is half the 1.5 pen, keeping the border inside the widget.
    painter.setPen(QPen(colors.primary, 1.5));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    // While the pill is pressed, a translucent layer in the ink colour covers it as press
    // feedback.
    if (isDown()) {
        QColor ripple = ink;
        ripple.setAlpha(40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ripple);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    const QPixmap icon = icons_ ? icons_->pixmap(shownIconName(), ink, 18, devicePixelRatioF()) : QPixmap();
    if (options_.compact) {
        if (!icon.isNull()) painter.drawPixmap(QRect((width() - 18) / 2, (height() - 18) / 2, 18, 18), icon);
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The text width gives back the same padding, icon and gap that sizeHint added.
    const int textWidth = width() - 12 - 18 - 4 - 12;
    // In right-to-left layouts the icon sits against the right edge and the text starts 12 pixels
    // from the left. The text is then right-aligned, so it ends next to the icon.
    const QRect iconRect(rtl ? width() - 12 - 18 : 12, (height() - 18) / 2, 18, 18);
    const QRect textRect(rtl ? 12 : 12 + 18 + 4, 0, textWidth, height());
    if (!icon.isNull()) painter.drawPixmap(iconRect, icon);
    painter.setPen(ink);
    painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), options_.label);
}

// --- InlineCreateButton ---

namespace {

SectionActionPill::Options inlineCreateOptions(QWidget* parent, bool isTemplate, bool compact) {
    // This runs before the base class is built, so the strings are looked up through the parent
    // rather than through the pill itself.
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    return {.iconName = QStringLiteral("add"),
            .label = isTemplate ? l10n.collectionNewTemplate() : l10n.collectionNewBoard(),
            .compact = compact,
            .selected = false};
}

}  // namespace

InlineCreateButton::InlineCreateButton(const AppIcons* icons, bool isTemplate, bool compact, QWidget* parent)
    : SectionActionPill(icons, inlineCreateOptions(parent, isTemplate, compact), parent) {
    setObjectName(QStringLiteral("section-inline-create"));
    auto* effect = new QGraphicsOpacityEffect(this);
    // The pill starts dimmed to lockedOpacity. CollapsibleSection::revealAction reads this opacity
    // and keeps it as the base of its reveal effect.
    effect->setOpacity(lockedOpacity);
    setGraphicsEffect(effect);
}

// --- EmptyUserState ---

EmptyUserState::EmptyUserState(const QImage& mascot, const AppIcons* icons, bool hasCreateRoute, bool locked,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("section-empty-state"));
    // The parent is preferred for strings and colours. The widget itself is used only when no
    // parent is given.
    const AppLocalizations& l10n = AppLocalizations::of(parent ? parent : this);
    const AppPalette& colors = AppPaletteContext::colors(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignHCenter);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("section-empty-mascot"));
    picture->setFixedSize(80, 80);
    // Without a mascot the 80 by 80 label stays empty, so the layout keeps the same spacing.
    if (!mascot.isNull())
        picture->setPixmap(QPixmap::fromImage(mascot.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The mascot is shown at half opacity.
    auto* dim = new QGraphicsOpacityEffect(picture);
    dim->setOpacity(0.5);
    picture->setGraphicsEffect(dim);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto* text = new QLabel(hasCreateRoute ? l10n.homeEmptyCreateFirst() : l10n.homeEmptyNoBoards(), this);
    text->setObjectName(QStringLiteral("section-empty-text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QFont font = text->font();
    font.setPixelSize(22);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colors.textHint.name()));
    column->addWidget(text);

    // Without a create route, the state shows only the picture and the text, with no button.
    if (!hasCreateRoute) return;
    column->addSpacing(16);
    auto* button = new QPushButton(l10n.homeEmptyCreateButton(), this);
    button->setObjectName(QStringLiteral("section-empty-create"));
    if (icons) button->setIcon(icons->icon(QStringLiteral("add"), colors.onPrimary));
    // A locked state only dims the button. It stays enabled and still emits createRequested, so
    // the receiver must take the lock into account.
    if (locked) {
        auto* effect = new QGraphicsOpacityEffect(button);
        effect->setOpacity(InlineCreateButton::lockedOpacity);
        button->setGraphicsEffect(effect);
    }
    // The button's click is forwarded as this widget's own signal.
    connect(button, &QPushButton::clicked, this, &EmptyUserState::createRequested);
    column->addWidget(button, 0, Qt::AlignHCenter);
}

// --- CollapsibleSection ---

CollapsibleSection::CollapsibleSection(HelpBubble& bubble, const AppIcons* icons, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("section-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    // start_ is the tap target for toggling: the title, help button and chevron all sit inside it.
    start_ = new QWidget(header);
    start_->setObjectName(QStringLiteral("section-toggle"));
    start_->setCursor(Qt::PointingHandCursor);
    // Releases on start_ are caught by this widget's eventFilter, which turns them into
    // toggleRequested.
    start_->installEventFilter(this);
    auto* startRow = new QHBoxLayout(start_);
    startRow->setContentsMargins(0, 4, 0, 4);
    startRow->setSpacing(8);
    title_ = new SectionTitle(start_);
    // The title lets presses through to start_. The help button is a real button and keeps its own
    // clicks.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    help_ = new HelpBubbleButton(bubble, icons, QString(), start_);
    chevron_ = new SectionChevron(icons, start_);
    startRow->addWidget(title_);
    startRow->addWidget(help_);
    startRow->addWidget(chevron_);
    // The stretch keeps title, help and chevron packed at the start side. The strip's stretch
    // factor of 1 gives it all the width the actions do not take.
    startRow->addStretch(1);
    row->addWidget(start_, 1);

    actions_ = new QWidget(header);
    actions_->setObjectName(QStringLiteral("section-actions"));
    row->addWidget(actions_, 0);
    column->addWidget(header);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("section-body"));
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 16, 0, 0);
    bodyLayout_->setSpacing(0);
    // Only on while a fade runs: an effect renders the whole body off screen.
    bodyFade_ = new QGraphicsOpacityEffect(body_);
    // The effect starts switched off, so a settled body is drawn normally.
    bodyFade_->setEnabled(false);
    body_->setGraphicsEffect(bodyFade_);
    bodyAnimation_ = new QVariantAnimation(this);
    bodyAnimation_->setDuration(SectionChevron::animationMs);
    connect(bodyAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { bodyFade_->setOpacity(value.toReal()); });
    // At the end of a fade the effect is switched off again and its opacity reset, and a collapsed
    // body is hidden only now, once it has faded out.
    connect(bodyAnimation_, &QVariantAnimation::finished, this, [this] {
        bodyFade_->setEnabled(false);
        bodyFade_->setOpacity(1.0);
        body_->setVisible(expanded_);
    });
    column->addWidget(body_);
    // The start state is applied without animation.
    applyExpanded(false);
}

void CollapsibleSection::setTitle(const QString& title) {
    // No tooltip: Qt reads a tooltip that looks like markup as markup, and a custom title is the user's text.
    title_->setText(title);
}

QString CollapsibleSection::title() const { return title_->text(); }

void CollapsibleSection::setHelpText(const QString& text) { help_->setHelpText(text); }

void CollapsibleSection::setExpanded(bool expanded, bool animate) {
    // A repeated state is ignored, so a shared change notice that did not touch this section
    // restarts nothing.
    if (expanded == expanded_) return;
    expanded_ = expanded;
    // An animated change is honoured only while animations are enabled. Otherwise chevron and body
    // snap.
    const bool run = animate && animationsEnabled_;
    chevron_->setExpanded(expanded, run);
    applyExpanded(run);
}

// Turning animations off also snaps any fade or turn in progress to the current state.
void CollapsibleSection::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    if (enabled) return;
    chevron_->setExpanded(expanded_, false);
    applyExpanded(false);
}

// This is the body's visible opacity: the live value during a fade, and otherwise 1 or 0 from its
// visibility.
qreal CollapsibleSection::bodyOpacity() const {
    if (bodyFade_->isEnabled()) return bodyFade_->opacity();
    return body_->isHidden() ? 0.0 : 1.0;
}

void CollapsibleSection::applyExpanded(bool animate) {
    // The opacity is read before stop() so a reversed fade starts where the running one was.
    // Collapsing at 0.4 and then expanding runs from 0.4 to 1.
    const qreal from = bodyOpacity();
    bodyAnimation_->stop();
    if (animate) {
        bodyFade_->setOpacity(from);
        bodyFade_->setEnabled(true);
        // The body must stay visible during a fade-out too. The finished handler hides it
        // afterwards.
        body_->setVisible(true);
        bodyAnimation_->setStartValue(from);
        bodyAnimation_->setEndValue(expanded_ ? 1.0 : 0.0);
        bodyAnimation_->start();
    } else {
        bodyFade_->setEnabled(false);
        bodyFade_->setOpacity(1.0);
        body_->setVisible(expanded_);
    }
    // Actions registered as hidden while closed follow every change. QPointer skips those that
    // were already deleted.
    for (const QPointer<QWidget>& action : std::as_const(hiddenWhileClosed_))
        if (action) revealAction(action, animate);
}

void CollapsibleSection::revealAction(QWidget* action, bool animate) {
    QSizePolicy policy = action->sizePolicy();
    // A hidden action keeps its space, so the header does not jump when it appears or disappears.
    policy.setRetainSizeWhenHidden(true);
    action->setSizePolicy(policy);
    auto* effect = qobject_cast<RevealEffect*>(action->graphicsEffect());
    if (!effect) {
        // Keeps a dimming the action already has (the locked create pill).
        const auto* dim = qobject_cast<QGraphicsOpacityEffect*>(action->graphicsEffect());
        // setGraphicsEffect deletes the widget's previous effect, so the existing dim opacity is
        // read first and kept as the reveal's base opacity.
        effect = new RevealEffect(dim ? dim->opacity() : 1.0, action);
        action->setGraphicsEffect(effect);
    }
    // Only an action that is expanded and still hidden needs to appear. Every other case either
    // keeps the action as it is or hides it.
    const bool appearing = expanded_ && action->isHidden();
    if (!appearing) {
        // An expanded, visible action is left alone, and any reveal still running continues.
        if (expanded_) return;  // already there: a running reveal goes on
        // The reveal animation is a child of the effect, so deleting it stops a running reveal
        // before the action hides at once. Collapsing has no fade-out for actions.
        delete effect->findChild<QVariantAnimation*>();
        effect->setProgress(0.0);
        action->setVisible(false);
        return;
    }
    delete effect->findChild<QVariantAnimation*>();
    action->setVisible(true);
    if (!animate) {
        effect->setProgress(1.0);
        return;
    }
    // The animation is parented to the effect so that findChild above can find and stop it.
    // DeleteWhenStopped removes it when it ends.
    auto* reveal = new QVariantAnimation(effect);
    reveal->setDuration(SectionChevron::animationMs);
    reveal->setStartValue(0.0);
    reveal->setEndValue(1.0);
    connect(reveal, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setProgress(value.toReal()); });
    // Progress is reset before the start, so the first frame shows nothing rather than the last
    // state.
    effect->setProgress(0.0);
    reveal->start(QAbstractAnimation::DeleteWhenStopped);
}

void CollapsibleSection::setActions(const QList<QWidget*>& actions) {
    for (const QPointer<QWidget>& old : std::as_const(actionWidgets_))
        if (old && !actions.contains(old.data())) old->deleteLater();
    actionWidgets_.clear();
    hiddenWhileClosed_.clear();
    // The old layout is removed before reparenting, so no layout keeps pointers to widgets it no
    // longer owns.
    delete actions_->layout();
    for (QWidget* action : actions) {
        // setActions forgets the earlier hidden-while-closed registrations, so
        // setHiddenWhileClosed must be called again after each call of this method.
        action->setParent(actions_);
        actionWidgets_.append(action);
    }
    layoutActions();
    // Reparenting hides a widget in Qt, so every action is shown again explicitly.
    for (QWidget* action : actions) action->show();
}

// The action is brought to the section's current state at once, without animation.
void CollapsibleSection::setHiddenWhileClosed(QWidget* action) {
    hiddenWhileClosed_.append(action);
    revealAction(action, false);
}

void CollapsibleSection::layoutActions() {
    delete actions_->layout();
    const bool phone = ResponsiveContext(this).isPhone();
    QLayout* layout = nullptr;
    // On a phone the actions sit in a single row. Elsewhere a WrapLayout aligned to the trailing
    // side breaks them over several lines.
    if (phone) {
        auto* row = new QHBoxLayout(actions_);
        row->setSpacing(8);
        layout = row;
    } else {
        layout = new WrapLayout(actions_, 8, Qt::AlignTrailing);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QPointer<QWidget>& action : std::as_const(actionWidgets_))
        if (action) layout->addWidget(action);
    // On wider screens the actions take two thirds of the header and wrap inside it.
    if (!phone) {
        // A fixed two thirds of the section's width is used: a 900-pixel section gives 600 pixels
        // for actions.
        actions_->setFixedWidth(width() * 2 / 3);
    } else {
        // This undoes a fixed width left by an earlier non-phone layout.
        actions_->setMinimumWidth(0);
        actions_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void CollapsibleSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The two-thirds width is kept up to date on every resize. resizeEvent does not redo the phone
    // or non-phone choice.
    if (!ResponsiveContext(this).isPhone()) actions_->setFixedWidth(width() * 2 / 3);
}

void CollapsibleSection::setBodyContent(QWidget* content) {
    // Passing the current content does nothing. Replaced content is hidden and deleted later, so
    // callers must drop their own pointers to it.
    if (bodyContent_ == content) return;
    if (bodyContent_) {
        bodyContent_->hide();
        bodyContent_->deleteLater();
    }
    bodyContent_ = content;
    if (content) {
        // The body layout takes over the content as a child of the body.
        bodyLayout_->addWidget(content);
        content->show();
    }
}

bool CollapsibleSection::eventFilter(QObject* watched, QEvent* event) {
    // The toggle is reported on release, not on press.
    if (watched == start_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left-button release that is still inside start_ counts, so a press dragged off
        // the strip does not toggle.
        if (mouse->button() == Qt::LeftButton && start_->rect().contains(mouse->position().toPoint())) {
            // The section only asks. Its owner decides and calls setExpanded.
            emit toggleRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- RemoteControllerSection ---

RemoteControllerSection::RemoteControllerSection(const HomeSectionServices& services, QString controllerUserId,
                                                 BoardList boards, std::optional<QString> controllerEmail,
                                                 QWidget* parent)
    : QWidget(parent),
      services_(services),
      controllerUserId_(std::move(controllerUserId)),
      boards_(std::move(boards)),
      controllerEmail_(std::move(controllerEmail)) {
    // The object name carries the controller's user id, giving each controller's section its own
    // name.
    setObjectName(QStringLiteral("home-remote-") + controllerUserId_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    section_ = new CollapsibleSection(services_.helpBubble, &services_.icons, this);
    // Sections do not animate when the pictures setting asks for reduced animation.
    section_->setAnimationsEnabled(!services_.collections.previews.pictures.animationsReduced());
    column->addWidget(section_);

    // Both tool buttons are created under the section and then moved into its action area by
    // setActions.
    auto* rename = new QToolButton(section_);
    rename->setObjectName(QStringLiteral("section-rename"));
    rename->setAutoRaise(true);
    rename_ = rename;
    auto* refreshButton = new QToolButton(section_);
    refreshButton->setObjectName(QStringLiteral("section-refresh"));
    refreshButton->setAutoRaise(true);
    refreshButton->setFixedSize(36, 36);
    refresh_ = refreshButton;
    // The ring is drawn inside the refresh button and centred: (36 - 20) / 2 = 8 pixels in from
    // each edge.
    refreshRing_ = new ProgressRing(20, 2, refreshButton);
    refreshRing_->setObjectName(QStringLiteral("section-refresh-ring"));
    refreshRing_->move((refreshButton->width() - 20) / 2, (refreshButton->height() - 20) / 2);
    // The ring lets presses through to the button beneath it.
    refreshRing_->setAttribute(Qt::WA_TransparentForMouseEvents);
    section_->setActions({rename_, refresh_});

    // Toggling goes through the shared state rather than straight to the section, so the expanded
    // state is kept in one place.
    connect(section_, &CollapsibleSection::toggleRequested, this,
            [this] { services_.home.sections().toggle(sectionKey()); });
    // Every change in the shared state reaches every section. Each one re-reads its own key, and
    // setExpanded ignores an unchanged state.
    connect(&services_.home.sections(), &SectionExpandNotifier::changed, this,
            [this] { section_->setExpanded(services_.home.sections().isExpanded(sectionKey()), true); });
    // A change of any controller's label rebuilds the title, help text, actions and body.
    connect(&services_.home.controllerLabels(), &RemoteControllerLabelNotifier::changed, this, [this] { refresh(); });
    connect(&services_.lock, &HomeLockState::changed, this, [this] { refreshActions(); });
    connect(&services_.syncStatus, &SyncStatusState::changed, this, [this] { refreshActions(); });
    // The coroutine gets a guarded pointer, so it can tell whether this section still exists when
    // it resumes.
    connect(rename_, &QAbstractButton::clicked, this, [this] { runRename(QPointer<RemoteControllerSection>(this)); });
    connect(refresh_, &QAbstractButton::clicked, this, [this] {
        // With no sync callback given, the refresh button does nothing.
        if (services_.syncAll) services_.syncAll();
    });
    // The stored state is applied without animation when the section is built.
    section_->setExpanded(services_.home.sections().isExpanded(sectionKey()), false);
    refresh();
}

void RemoteControllerSection::setBoards(BoardList boards, std::optional<QString> controllerEmail) {
    boards_ = std::move(boards);
    controllerEmail_ = std::move(controllerEmail);
    refresh();
}

std::optional<QString> RemoteControllerSection::email() const {
    // An explicit controller email wins. Otherwise the first board with a non-empty counterpart
    // email supplies one, and with neither there is none.
    if (controllerEmail_ && !controllerEmail_->isEmpty()) return controllerEmail_;
    for (const BoardPtr& board : boards_)
        if (board->remoteCounterpartEmail && !board->remoteCounterpartEmail->isEmpty())
            return board->remoteCounterpartEmail;
    return std::nullopt;
}

QString RemoteControllerSection::defaultTitle() const {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const std::optional<QString> address = email();
    if (!address) return l10n.homeReceivedTitle();
    // The title uses only the text before the first '@'. An address without '@' is used whole.
    return l10n.homeReceivedTitleFrom(address->section(QLatin1Char('@'), 0, 0));
}

QString RemoteControllerSection::helpText() const {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const std::optional<QString> address = email();
    return address ? l10n.homeReceivedHelpFrom(*address) : l10n.homeReceivedHelp();
}

void RemoteControllerSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) refresh();
}

void RemoteControllerSection::refresh() {
    // An empty custom label means none was set, and the default title is built from the
    // controller's email.
    const QString custom = services_.home.controllerLabels().labelFor(controllerUserId_);
    section_->setTitle(custom.isEmpty() ? defaultTitle() : custom);
    section_->setHelpText(helpText());
    refreshActions();
    refreshBody();
}

void RemoteControllerSection::refreshActions() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    rename_->setToolTip(l10n.homeRenameCategory());
    rename_->setAccessibleName(l10n.homeRenameCategory());
    rename_->setIcon(services_.icons.icon(QStringLiteral("edit"), colors.textSecondary));
    // Renaming is offered only while the home is not locked.
    rename_->setVisible(!services_.lock.isLocked());
    refresh_->setToolTip(l10n.homeSectionRefresh());
    refresh_->setAccessibleName(l10n.homeSectionRefresh());
    // While a sync runs, the refresh button is disabled and the ring takes the place of its icon.
    const bool syncing = services_.syncStatus.status() == SyncStatus::syncing;
    refresh_->setEnabled(!syncing);
    // The icon is cleared during a sync so it is not drawn under the ring.
    refresh_->setIcon(syncing ? QIcon() : services_.icons.icon(QStringLiteral("refresh"), colors.textSecondary));
    refreshRing_->setVisible(syncing);
}

void RemoteControllerSection::refreshBody() {
    // With no boards, the body becomes a single message label. It is built once and kept while the
    // list stays empty.
    if (boards_.empty()) {
        // The view is about to be deleted by setBodyContent, so its pointer is dropped first.
        view_ = nullptr;
        if (!empty_) {
            // The label has no parent yet. setBodyContent adds it to the body layout, which takes
            // ownership.
            empty_ = new QLabel(AppLocalizations::of(this).homeReceivedEmpty());
            empty_->setObjectName(QStringLiteral("section-no-boards"));
            empty_->setAlignment(Qt::AlignCenter);
            empty_->setContentsMargins(0, 16, 0, 16);
            QFont font = empty_->font();
            font.setPixelSize(16);
            empty_->setFont(font);
            empty_->setStyleSheet(
                QStringLiteral("QLabel { color: %1; }").arg(AppPaletteContext::colors(this).textHint.name()));
            section_->setBodyContent(empty_);
        }
        return;
    }
    // This mirrors the view case: the empty label will be deleted when the view replaces it.
    empty_ = nullptr;
    // The copy is sorted, so boards_ keeps the order it was given in.
    BoardList sorted = boards_;
    sortByOrder(sorted);
    const std::optional<QString>& account = services_.home.lists().activeAccountId();
    // The key joins the active account id, or "null" without one, with the first sorted board's
    // counterpart user id. The view is identified by this key.
    const QString key = QStringLiteral("home:") + account.value_or(QStringLiteral("null")) +
                        QStringLiteral(":received:") + sorted.front()->remoteCounterpartUserId.value_or(QString());
    // For the same key the existing view only gets the new boards. It is rebuilt only when the key
    // changes.
    if (view_ && view_->inputs().collectionKey == std::optional<QString>(key)) {
        view_->setBoards(std::move(sorted));
        return;
    }
    const HomeCardFactory& cards = services_.cards;
    BoardCollectionView::Inputs inputs{
        .boards = std::move(sorted),
        .cardBuilder = [&cards](const BoardPtr& board, std::optional<CollectionBoardActions>) -> QWidget* {
            // Without a received-card builder, each board gets an empty placeholder widget.
            return cards.receivedCard ? cards.receivedCard(board) : new QWidget;
        },
        .cardUpdater =
            [&cards](QWidget* card, const BoardPtr& board, std::optional<CollectionBoardActions>) {
                // Without a custom updater, the shared updateReceivedCard function refreshes the
                // card.
                return cards.updateReceivedCard ? cards.updateReceivedCard(card, board)
                                                : updateReceivedCard(card, board);
            },
        .editable = false,
        .isTemplate = false,
        .collectionKey = key,
        .cardDrawsBorder = true,
    };
    view_ = new BoardCollectionView(services_.collections, std::move(inputs));
    view_->setObjectName(QStringLiteral("section-collection"));
    section_->setBodyContent(view_);
}

// This runs the same rename flow for callers that need to wait until it ends.
QCoro::Task<void> RemoteControllerSection::showRenameDialog() {
    auto running = runRename(QPointer<RemoteControllerSection>(this));
    co_await running;
}

// The section may be deleted while the dialog is open. After the wait, only values copied
// beforehand are used, never self.
QCoro::Task<void> RemoteControllerSection::runRename(QPointer<RemoteControllerSection> self) {
    // If the section is already gone, no dialog opens.
    if (!self) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(self);
    QDialog* dialog = createScreenDialog(self, QStringLiteral("renameCategoryDialog"), l10n.homeRenameCategory());
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(l10n.homeRenameCategory(), dialog);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
    // The field starts with the current custom label, or empty when none is set.
    auto* field = new QLineEdit(self->services_.home.controllerLabels().labelFor(self->controllerUserId_), dialog);
    field->setObjectName(QStringLiteral("renameCategoryField"));
    field->setPlaceholderText(l10n.homeCategoryName());
    const NeutralTextLanguage& neutral = self->services_.collections.previews.neutralText;
    // The field is laid out in the direction of the script typed. When that cannot be told from
    // the text, it falls back to the dialog's direction.
    const auto followScript = [field, &neutral, dialog](const QString& text) {
        field->setLayoutDirection(inputDirectionOf(text, neutral).value_or(dialog->layoutDirection()));
    };
    // The direction is applied to the starting text too, not only to later edits.
    followScript(field->text());
    QObject::connect(field, &QLineEdit::textChanged, dialog, followScript);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(l10n.commonCancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("renameCategoryCancel"));
    QPushButton* save = buttons->addButton(l10n.commonSave(), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("renameCategorySave"));
    save->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog is at least 400 pixels wide and otherwise keeps its preferred size.
    dialog->resize(std::max(dialog->sizeHint().width(), 400), dialog->sizeHint().height());
    field->setFocus();

    // The text is read while the dialog still exists: it is deleted once it closes.
    auto text = std::make_shared<QString>();
    // The name is trimmed, so a name of only spaces counts as empty.
    QObject::connect(dialog, &QDialog::accepted, dialog, [text, field] { *text = field->text().trimmed(); });
    // The notifier and the controller id are taken before the wait, so nothing after it depends on
    // the section still existing.
    RemoteControllerLabelNotifier& labels = self->services_.home.controllerLabels();
    const QString controller = self->controllerUserId_;
    // The result is true only when the dialog closed through Save.
    auto waiting = openUntilGone(dialog);
    const bool saved = co_await waiting;
    // Cancel or closing the dialog leaves the label unchanged.
    if (!saved) co_return;
    // An empty name removes the custom label rather than storing an empty one. refresh() shows the
    // default title whenever the label is empty.
    if (text->isEmpty()) {
        auto clearing = labels.clearLabel(controller);
        co_await clearing;
    } else {
        auto storing = labels.setLabel(controller, *text);
        co_await storing;
    }
}

}  // namespace tovaka
