/*
 * Provides the widgets the board editor's toolbar is built from: a coloured surface that hosts one
 * content widget, a square icon button, the gradient AI button, and the selection toolbar.
 * EditorToolbarSurface fills its whole rect with one colour, insets the content 12 px at the sides
 * and 8 px top and bottom, centres it vertically and reports a height of at least its minimum.
 * ToolbarIconButton fades its opacity whenever its enabled state changes. AiToolbarButton paints
 * icon and label into an offscreen mask and fills it with a gradient. SelectionToolbar sets out
 * two button groups on one line, or stacks them when the width is too small.
 */
#include "presentation/board_edit/edit_toolbar_controls.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_edit_colors.h"
#include "presentation/board_edit/directional_icons.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Horizontal inset on each side of the hosted content; the width and height calculations subtract
// it twice.
constexpr int kSurfaceSide = 12;
// Vertical inset above and below the content, added twice to the content's height.
constexpr int kSurfaceTopBottom = 8;
// Gap between the selection toolbar's two groups on one line. sizeHint, heightForWidth and place
// all use it in the same fit test, so they agree on when to wrap.
constexpr int kGroupGap = 32;
// Vertical gap between the two groups once they are stacked.
constexpr int kWrappedGroupGap = 12;

// The icon tinted in `ink`, its alpha kept, so a gradient can be laid over its shape.
QImage tintedIcon(const AppIcons* icons, const QString& name, const QColor& ink, int size, qreal dpr) {
    // Without icons the result is a null image, which the AI button checks before drawing.
    if (!icons) return {};
    return icons->pixmap(name, ink, size, dpr).toImage();
}

}  // namespace

// --- EditorToolbarSurface ---

EditorToolbarSurface::EditorToolbarSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("editor-toolbar-surface"));
    // Fixed vertical policy: the height comes from heightForWidth and the minimum height, not from
    // stretching.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void EditorToolbarSurface::setColor(const QColor& color) {
    if (color_ == color) return;
    color_ = color;
    update();
}

// updateGeometry makes the parent layout ask for the height again with the new floor.
void EditorToolbarSurface::setMinHeight(int minHeight) {
    if (minHeight_ == minHeight) return;
    minHeight_ = minHeight;
    updateGeometry();
}

void EditorToolbarSurface::setContent(QWidget* content) {
    if (content_ == content) return;
    // The old content is only hidden and stays a child, so contents can be swapped back and forth
    // without being rebuilt.
    if (content_) content_->hide();
    content_ = content;
    if (content_) {
        // Reparenting hides a widget in Qt, so show() must follow.
        content_->setParent(this);
        content_->show();
    }
    placeContent();
    updateGeometry();
}

// Clamped at zero: width 300 gives 276, width 20 gives 0.
int EditorToolbarSurface::contentWidthFor(int width) { return std::max(0, width - 2 * kSurfaceSide); }

int EditorToolbarSurface::heightForWidth(int width) const {
    int contentHeight = 0;
    if (content_) {
        const int inner = std::max(0, width - 2 * kSurfaceSide);
        contentHeight = content_->hasHeightForWidth() ? content_->heightForWidth(inner) : content_->sizeHint().height();
    }
    // Example: content 56 tall with minimum 76 gives max(76, 72) = 76; with minimum 0 it gives 72.
    return std::max(minHeight_, contentHeight + 2 * kSurfaceTopBottom);
}

QSize EditorToolbarSurface::sizeHint() const {
    const int contentWidth = content_ ? content_->sizeHint().width() : 0;
    const int w = contentWidth + 2 * kSurfaceSide;
    // After layout, the height is computed for the real width, so a wrapping content reports its
    // wrapped height. Before that, the preferred width is used.
    return {w, heightForWidth(width() > 0 ? width() : w)};
}

QSize EditorToolbarSurface::minimumSizeHint() const {
    const int contentWidth = content_ ? content_->minimumSizeHint().width() : 0;
    return {contentWidth + 2 * kSurfaceSide, sizeHint().height()};
}

void EditorToolbarSurface::placeContent() {
    if (!content_) return;
    const QRect inner = rect().adjusted(kSurfaceSide, kSurfaceTopBottom, -kSurfaceSide, -kSurfaceTopBottom);
    // The content is clipped to the inner height and centred in it. Example: surface 120 tall,
    // inner 104, content 56 gives a top of 8 + 24 = 32.
    const int h = std::min(inner.height(), content_->hasHeightForWidth() ? content_->heightForWidth(inner.width())
                                                                         : content_->sizeHint().height());
    content_->setGeometry(inner.left(), inner.top() + (inner.height() - h) / 2, inner.width(), h);
}

void EditorToolbarSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
}

void EditorToolbarSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContent();
}

bool EditorToolbarSurface::event(QEvent* event) {
    // A child's updateGeometry posts LayoutRequest here, for example when the selection toolbar
    // wraps. With no layout of its own, the surface re-reports its size and re-places the content
    // by hand.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeContent();
    }
    return QWidget::event(event);
}

// --- ToolbarIconButton ---

ToolbarIconButton::ToolbarIconButton(const AppIcons* icons, QString iconName, QWidget* parent)
    : PressScaleButton(parent), icons_(icons), iconName_(std::move(iconName)) {
    setObjectName(QStringLiteral("toolbar-icon-button"));
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(fadeMs);
    // Each animation step stores the opacity and repaints; paintFace applies it to the whole face.
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
}

void ToolbarIconButton::setAction(bool enabled, std::function<void()> action) {
    const bool wasEnabled = isEnabled();
    setOnPressed(enabled ? std::move(action) : std::function<void()>{});
    // When the enabled state after setOnPressed matches the state before and no fade is running,
    // the opacity snaps to its resting value with no animation.
    if (wasEnabled == isEnabled() && fade_->state() != QAbstractAnimation::Running) {
        opacity_ = isEnabled() ? 1.0 : disabledOpacity;
        return;
    }
    fade_->stop();
    // The fade starts from the current opacity. A reversal mid-fade, say at 0.7, runs from 0.7 to
    // the new target instead of jumping.
    fade_->setStartValue(opacity_);
    fade_->setEndValue(isEnabled() ? 1.0 : disabledOpacity);
    fade_->start();
}

// Drops any running fade and jumps to the resting opacity for the current enabled state.
void ToolbarIconButton::finishFade() {
    fade_->stop();
    opacity_ = isEnabled() ? 1.0 : disabledOpacity;
    update();
}

QSize ToolbarIconButton::sizeHint() const {
    // Square, with its side equal to the labelled buttons' height, so icon and labelled buttons
    // line up in a row.
    const int side = EditorToolbarButton::metricsFor(isPhone()).height;
    return {side, side};
}

void ToolbarIconButton::paintFace(QPainter& painter, const QRectF& face) {
    const auto m = EditorToolbarButton::metricsFor(isPhone());
    const AppPalette& palette = AppPaletteContext::colors(this);
    painter.setOpacity(opacity_);
    QPainterPath path;
    path.addRoundedRect(face, m.radius, m.radius);
    painter.fillPath(path, palette.card);
    painter.setPen(QPen(palette.border, 1));
    painter.drawPath(path);
    if (!icons_) return;
    const QRectF icon(face.center().x() - m.iconSize / 2.0, face.center().y() - m.iconSize / 2.0, m.iconSize,
                      m.iconSize);
    // Undo and redo turn with the reading direction: back is to the right in a right-to-left layout.
    painter.drawPixmap(icon.toRect(), directionalPixmap(*icons_, iconName_, palette.textPrimary, m.iconSize,
                                                        devicePixelRatioF(), layoutDirection()));
}

void ToolbarIconButton::changeEvent(QEvent* event) {
    PressScaleButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGeometry();
    // Repaints so the directional icon mirrors right away.
    if (event->type() == QEvent::LayoutDirectionChange) update();
}

// --- AiToolbarButton ---

AiToolbarButton::AiToolbarButton(const AppIcons* icons, QWidget* parent) : PressScaleButton(parent), icons_(icons) {
    setObjectName(QStringLiteral("toolbar-ai-button"));
}

void AiToolbarButton::setLabel(const QString& label) {
    label_ = label;
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

// The font that sizeHint measures is the same one paintFace draws with, so the label is never cut
// short.
QFont AiToolbarButton::labelFont() const {
    QFont font = this->font();
    font.setFamilies({QStringLiteral("Heebo"), QStringLiteral("NotoSansArabic")});
    font.setWeight(QFont::Bold);
    font.setPixelSize(EditorToolbarButton::metricsFor(isPhone()).textSize);
    return font;
}

QSize AiToolbarButton::sizeHint() const {
    const auto m = EditorToolbarButton::metricsFor(isPhone());
    // Width is padding on both sides plus icon, gap and label advance. For example padding 12,
    // icon 24, gap 8 and a 60 px label give 116.
    return {2 * m.padding + m.iconSize + m.gap + QFontMetrics(labelFont()).horizontalAdvance(label_), m.height};
}

void AiToolbarButton::paintFace(QPainter& painter, const QRectF& face) {
    const auto m = EditorToolbarButton::metricsFor(isPhone());
    const AppPalette& palette = AppPaletteContext::colors(this);
    QPainterPath path;
    path.addRoundedRect(face, m.radius, m.radius);
    painter.fillPath(path, palette.card);
    painter.setPen(QPen(palette.border, 1));
    painter.drawPath(path);

    // Icon and label are drawn as one white shape, then the gradient is laid over that shape only.
    const qreal dpr = devicePixelRatioF();
    // The mask covers the whole widget in device pixels. It copies the painter's transform at 374
    // so the shape lands where the face is drawn.
    QImage ink(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    ink.setDevicePixelRatio(dpr);
    ink.fill(Qt::transparent);
    {
        QPainter p(&ink);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(painter.transform());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF content = face.adjusted(m.padding, 0, -m.padding, 0);
        const QRectF iconRect(rtl ? content.right() - m.iconSize : content.left(), face.center().y() - m.iconSize / 2.0,
                              m.iconSize, m.iconSize);
        // In high contrast the shape keeps the primary colour and gets no gradient; otherwise this
        // colour only serves as the mask.
        const QColor white = palette.isHighContrast ? palette.primary : palette.onPrimary;
        const QImage icon = tintedIcon(icons_, QStringLiteral("sparkle"), white, m.iconSize, dpr);
        if (!icon.isNull()) p.drawImage(iconRect, icon);
        // In a right-to-left layout the icon sits at the right and the text fills the space to its
        // left.
        const QRectF textRect =
            rtl ? QRectF(content.left(), face.top(), content.width() - m.iconSize - m.gap, face.height())
                : QRectF(iconRect.right() + m.gap, face.top(), content.width() - m.iconSize - m.gap, face.height());
        p.setFont(labelFont());
        p.setPen(white);
        p.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), label_);
        if (!palette.isHighContrast) {
            // SourceIn keeps the mask's alpha and replaces its colour. The transform is reset so
            // the gradient spans the widget's full width.
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            QLinearGradient gradient(0, 0, width(), 0);
            gradient.setColorAt(0, QColor::fromRgba(board_edit_colors::aiGradientStart));
            gradient.setColorAt(1, QColor::fromRgba(board_edit_colors::aiGradientEnd));
            p.fillRect(rect(), gradient);
        }
    }
    painter.save();
    // The mask already carries the face's transform, so it is drawn untransformed at the origin.
    painter.resetTransform();
    painter.drawImage(QPointF(0, 0), ink);
    painter.restore();
}

// --- SelectionToolbar ---

SelectionToolbar::SelectionToolbar(const AppIcons* icons, Actions actions, QWidget* parent)
    : QWidget(parent), icons_(icons), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("selection-toolbar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // First group: cancel, count and select-all toggle. The second group at 436 holds batch edit
    // and delete.
    first_ = new QWidget(this);
    auto* firstRow = new QHBoxLayout(first_);
    firstRow->setContentsMargins(0, 0, 0, 0);
    firstRow->setSpacing(16);
    close_ = new QToolButton(first_);
    close_->setObjectName(QStringLiteral("selection-cancel"));
    close_->setAutoRaise(true);
    close_->setMinimumSize(56, 56);
    close_->setIconSize(QSize(36, 36));
    connect(close_, &QToolButton::clicked, this, [this] {
        // An unset action makes the button do nothing.
        if (auto action = actions_.onCancel) action();
    });
    count_ = new QLabel(first_);
    count_->setObjectName(QStringLiteral("selection-count"));
    count_->setProperty("textRole", QStringLiteral("titleLarge"));
    toggle_ = new EditorToolbarButton(icons_, QStringLiteral("select_all"), QString(), first_);
    toggle_->setObjectName(QStringLiteral("selection-toggle"));
    toggle_->setOnPressed([this] {
        if (auto action = actions_.onToggleSelectAll) action();
    });
    firstRow->addWidget(close_);
    // 8 between the close button and the count, 16 elsewhere.
    firstRow->addSpacing(8 - 16);
    firstRow->addWidget(count_);
    firstRow->addWidget(toggle_);

    second_ = new QWidget(this);
    auto* secondRow = new QHBoxLayout(second_);
    secondRow->setContentsMargins(0, 0, 0, 0);
    secondRow->setSpacing(12);
    batch_ = new EditorToolbarButton(icons_, QStringLiteral("palette"), QString(), second_);
    batch_->setObjectName(QStringLiteral("selection-batch-edit"));
    delete_ = new EditorToolbarButton(icons_, QStringLiteral("delete"), QString(), second_);
    delete_->setObjectName(QStringLiteral("selection-delete"));
    secondRow->addWidget(batch_);
    secondRow->addWidget(delete_);

    // Starts at zero selected, so batch edit and delete have no action until a count of one or
    // more arrives.
    setState(0, false, AppPaletteContext::colors(this).textPrimary);
}

void SelectionToolbar::setState(int selectedCount, bool allSelected, const QColor& foreground) {
    const bool countChanged = selectedCount != selectedCount_;
    selectedCount_ = selectedCount;
    allSelected_ = allSelected;
    foreground_ = foreground;
    // Below one selected tile the two buttons keep their look and do nothing.
    if (selectedCount_ >= 1) {
        batch_->setOnPressed([this] {
            if (auto action = actions_.onBatchEdit) action();
        });
        delete_->setOnPressed([this] {
            if (auto action = actions_.onDelete) action();
        });
    } else {
        batch_->setOnPressed({});
        delete_->setOnPressed({});
    }
    retranslate();
    // The event is sent only when the count changed and an accessibility client is active.
    if (countChanged && QAccessible::isActive()) {
        // Screen readers read every new count.
        QAccessibleEvent event(count_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void SelectionToolbar::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    close_->setToolTip(l10n.commonCancel());
    close_->setAccessibleName(l10n.commonCancel());
    if (icons_)
        close_->setIcon(icons_->icon(QStringLiteral("close"), foreground_));
    else
        close_->setText(QStringLiteral("×"));
    // The count is inserted into the localized message as a plain number.
    count_->setText(l10n.text(MessageId::beSelectedCount, {QString::number(selectedCount_)}));
    QPalette countPalette = count_->palette();
    countPalette.setColor(QPalette::WindowText, foreground_);
    count_->setPalette(countPalette);
    toggle_->setLabel(allSelected_ ? l10n.text(MessageId::beDeselectAll) : l10n.text(MessageId::beSelectAll));
    toggle_->setIconNameForState(allSelected_ ? QStringLiteral("deselect") : QStringLiteral("select_all"));
    batch_->setLabel(l10n.text(MessageId::beBatchEdit));
    delete_->setLabel(l10n.text(MessageId::beDelete));
    delete_->setForegroundColor(palette.error);
    // Delete draws in the error colour over a translucent fill of the same colour.
    QColor deleteFill = palette.error;
    deleteFill.setAlpha(board_edit_colors::deleteFillAlpha);
    delete_->setBackgroundColor(deleteFill);
    // Labels change the groups' widths, and so whether they fit on one line; the groups are
    // therefore placed again.
    place();
}

QSize SelectionToolbar::sizeHint() const {
    const QSize a = first_->sizeHint();
    const QSize b = second_->sizeHint();
    // The preferred size is the one-line layout. The minimum at 508 is the stacked one, as wide as
    // the wider group.
    return {a.width() + kGroupGap + b.width(), std::max(a.height(), b.height())};
}

QSize SelectionToolbar::minimumSizeHint() const {
    const QSize a = first_->minimumSizeHint();
    const QSize b = second_->minimumSizeHint();
    return {std::max(a.width(), b.width()), a.height() + kWrappedGroupGap + b.height()};
}

int SelectionToolbar::heightForWidth(int width) const {
    const QSize a = first_->sizeHint();
    const QSize b = second_->sizeHint();
    // Example: groups 300 and 250 wide, both 56 tall. At width 600 (needs 582) the height is 56;
    // at 500 it is 56 + 12 + 56 = 124.
    if (a.width() + kGroupGap + b.width() <= width) return std::max(a.height(), b.height());
    return a.height() + kWrappedGroupGap + b.height();
}

void SelectionToolbar::place() {
    const QSize a = first_->sizeHint();
    const QSize b = second_->sizeHint();
    oneLine_ = a.width() + kGroupGap + b.width() <= width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The start edge is the left in a left-to-right layout and the right in a right-to-left one;
    // the end edge is the opposite.
    auto startX = [&](int w) { return rtl ? width() - w : 0; };
    auto endX = [&](int w) { return rtl ? 0 : width() - w; };
    if (oneLine_) {
        const int h = height();
        first_->setGeometry(startX(a.width()), (h - a.height()) / 2, a.width(), a.height());
        second_->setGeometry(endX(b.width()), (h - b.height()) / 2, b.width(), b.height());
    } else {
        // Stacked groups both align to the start edge, each narrowed to the toolbar's width if
        // wider.
        first_->setGeometry(startX(std::min(a.width(), width())), 0, std::min(a.width(), width()), a.height());
        second_->setGeometry(startX(std::min(b.width(), width())), a.height() + kWrappedGroupGap,
                             std::min(b.width(), width()), b.height());
    }
    // Lets the hosting surface ask again for the height after the layout switches between one line
    // and two.
    updateGeometry();
}

void SelectionToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void SelectionToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Strings, colours, icons and placement are all rebuilt, since each of these changes can alter
    // text, colour or mirroring.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange ||
        event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

}  // namespace tovaka
