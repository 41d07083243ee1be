/*
 * Builds the settings form shared by the creation modes: grid size, background colour and reading
 * line. The form writes every change straight into a BoardCreateState it references and does not
 * own. Each control's callback sets one state field and calls changed(). changed() then calls
 * refresh(), which pushes the whole state back into the controls, blocking signals where a write
 * would fire the callback again, and finally tells the owner. The colour picker places its
 * swatches in a SidewaysRow, a touch-draggable horizontal strip: in one row when the window is
 * wider than tall, else wrapped into lines. GridConfigRow sets its two sliders side by side, or
 * stacked on a phone.
 */
#include "presentation/board_creation/board_settings_form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QSlider>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_background_colors.h"
#include "core/theme/color_math.h"
#include "presentation/board/help_bubble.h"
#include "presentation/board_creation/board_create_state.h"
#include "presentation/board_creation/create_motion.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Upper bounds of the sliders. Both sliders start at 1, so a grid can be 1–16 columns by 1–8 rows.
constexpr int kMaxColumns = 16;
constexpr int kMaxRows = 8;
constexpr int kMoreFadeMs = 200;
constexpr int kSwatchRadius = 12;
constexpr int kSwatchMark = 20;

// A page step of 1 makes a click on the track move one cell at a time, and tracking reports values
// while the thumb is dragged. valueChanged also fires on setValue, which is why
// GridConfigRow::setValues blocks signals. The slider is the connection's context, so the callback
// goes away with it.
QSlider* makeSlider(int max, const QString& name, std::function<void(int)> report, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(1, max);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTracking(true);
    QObject::connect(slider, &QSlider::valueChanged, slider,
                     [report = std::move(report)](int value) { report(value); });
    return slider;
}

QLabel* heading(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty("textRole", QStringLiteral("titleMedium"));
    return label;
}

// Maps between a SegmentedChoice index and its value: the callbacks read a value by index, and
// refresh() finds the index again with indexOf. The order must match the texts given in
// retranslate().
const QList<ReadingLinePosition> kPositions{ReadingLinePosition::top, ReadingLinePosition::bottom};
const QList<ReadingLineDisplayMode> kDisplays{ReadingLineDisplayMode::pictureAndWord, ReadingLineDisplayMode::wordOnly,
                                              ReadingLineDisplayMode::pictureOnly};

// One background colour of a new board: a rounded square in the colour, marked with a check while selected; the
// cream default shows a reset sign while it is not.
class CreateSwatch : public QAbstractButton {
public:
    // `index` points into board_background_colors::swatches and sets the object name, the colour,
    // and whether this is the default at index 0. The drop shadow with zero offset acts as a halo
    // around the swatch rather than a cast shadow.
    CreateSwatch(int index, const AppIcons* icons, QWidget* parent)
        : QAbstractButton(parent), index_(index), icons_(icons) {
        setObjectName(QStringLiteral("create-swatch-") +
                      QString(board_background_colors::swatches[std::size_t(index)].key));
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setFixedSize(CreateBackgroundPicker::kSwatch, CreateBackgroundPicker::kSwatch);
        glow_ = new QGraphicsDropShadowEffect(this);
        glow_->setOffset(0, 0);
        glow_->setBlurRadius(board_background_colors::selectedGlowBlur);
        setGraphicsEffect(glow_);
        refreshGlow();
    }

    // Read from the swatch table on every call, not cached.
    QColor color() const { return colorFromHex(QString(board_background_colors::swatches[std::size_t(index_)].hex)); }

    // The glow and the repaint follow the checked state, so selection should go through here
    // rather than through setChecked alone.
    void setSelected(bool selected) {
        setChecked(selected);
        refreshGlow();
        update();
    }

    // The glow uses the current palette's primary colour at a fixed alpha, and it is only enabled
    // while checked. The picker calls this again on a palette change.
    void refreshGlow() {
        QColor glow = AppPaletteContext::colors(this).primary;
        glow.setAlpha(board_background_colors::selectedGlowAlpha);
        glow_->setColor(glow);
        glow_->setEnabled(isChecked());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& palette = AppPaletteContext::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        // The rectangle is inset by half the pen width, so the 3-pixel border of a selected swatch
        // stays inside the widget instead of being clipped.
        const qreal border = selected ? 3.0 : 1.0;
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        p.setPen(QPen(selected ? palette.primary : palette.border, border));
        p.setBrush(color());
        p.drawRoundedRect(box, kSwatchRadius, kSwatchRadius);
        // Without icons only the coloured square is drawn, with no check or reset mark.
        if (!icons_) return;
        // A 20×20 mark centred in the swatch.
        const QRect mark(QPoint((width() - kSwatchMark) / 2, (height() - kSwatchMark) / 2),
                         QSize(kSwatchMark, kSwatchMark));
        if (selected) {
            // The cream default is light, so its mark is dark like the other light ones.
            const bool light = color_math::relativeLuminance(color()) > board_background_colors::lightLuminance;
            const QColor ink =
                QColor::fromRgba(light ? board_background_colors::checkOnLight : board_background_colors::checkOnDark);
            p.drawPixmap(mark, icons_->pixmap(QStringLiteral("check"), ink, kSwatchMark, devicePixelRatioF()));
        } else if (index_ == 0) {
            p.drawPixmap(
                mark, icons_->pixmap(QStringLiteral("undo"), palette.textSecondary, kSwatchMark, devicePixelRatioF()));
        }
    }

private:
    int index_;
    const AppIcons* icons_;
    QGraphicsDropShadowEffect* glow_;
};

// The "expand less" sign: the "expand more" chevron turned over.
QIcon expandLessIcon(const AppIcons& icons, const QColor& ink) {
    // The chevron is drawn at 24 px for ratio 2.0. The ratio is set again on the turned copy so
    // the icon keeps its 24-pixel logical size.
    const QPixmap down = icons.pixmap(QStringLiteral("expand_more"), ink, 24, 2.0);
    QPixmap up = down.transformed(QTransform().rotate(180));
    up.setDevicePixelRatio(2.0);
    return QIcon(up);
}

}  // namespace

// The text is a function called on each click, so the bubble shows the current language even after
// a locale change. The bubble is anchored to the button.
QToolButton* makeHelpButton(HelpBubble& helpBubble, std::function<QString()> text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("create-help"));
    button->setText(QStringLiteral("?"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    HelpBubble* bubble = &helpBubble;
    QObject::connect(button, &QToolButton::clicked, button,
                     [bubble, button, text = std::move(text)] { bubble->show(button, text()); });
    return button;
}

// ---------------------------------------------------------------------------------------------------------------
// SidewaysRow

SidewaysRow::SidewaysRow(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("sideways-row"));
    setFrameShape(QFrame::NoFrame);
    // The content keeps its own size instead of being fitted to the viewport. It can then be wider
    // than the row and be dragged sideways, with no visible scroll bars.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea#sideways-row { background: transparent; }"));
    content->setAutoFillBackground(false);
    // A content with a layout starts at its preferred size. Later layout changes are caught by the
    // event filter installed below.
    if (content->layout()) content->resize(content->sizeHint());
    setWidget(content);
    content->installEventFilter(this);
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
    // The row follows the finger, so the control the finger landed on stays under it to the end of the drag: its
    // press is called off once the row moves, or lifting the finger would tap it.
    connect(QScroller::scroller(viewport()), &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Dragging) letGoOfPressedControls();
    });
}

// The row asks for the content's full size, while the minimum width of 0 lets a parent squeeze it,
// after which the strip scrolls.
QSize SidewaysRow::sizeHint() const {
    const QWidget* content = widget();
    return content ? content->size() : QSize();
}

QSize SidewaysRow::minimumSizeHint() const {
    const QWidget* content = widget();
    return {0, content ? content->height() : 0};
}

void SidewaysRow::wheelEvent(QWheelEvent* event) {
    // The bar's value grows towards the row's end in both reading directions.
    QScrollBar* bar = horizontalScrollBar();
    const QPoint delta = event->angleDelta();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // A vertical wheel moves forward on a downward turn: delta.y −120 gives a step of 60. A
    // horizontal delta.x of 120 gives −60 left-to-right and +60 right-to-left.
    const int step = delta.x() != 0 ? (rightToLeft ? delta.x() : -delta.x()) / 2 : -delta.y() / 2;
    const int before = bar->value();
    bar->setValue(before + step);
    // Only a vertical wheel that cannot move the row further is passed on. A horizontal wheel is
    // always consumed, even at the ends.
    if (bar->value() == before && delta.x() == 0) {
        event->ignore();  // the page around goes on
        return;
    }
    event->accept();
}

bool SidewaysRow::eventFilter(QObject* watched, QEvent* event) {
    QWidget* content = widget();
    // Whenever the content's layout asks for a new size, the content is resized to its new hint.
    // updateGeometry makes the parent layout read this row's sizeHint again.
    if (watched == content && event->type() == QEvent::LayoutRequest && content->layout()) {
        content->resize(content->sizeHint());
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

void SidewaysRow::letGoOfPressedControls() {
    QWidget* content = widget();
    if (!content) return;
    // Only buttons currently held down are touched. Other buttons get no synthetic events.
    for (QAbstractButton* button : content->findChildren<QAbstractButton*>()) {
        if (!button->isDown()) continue;
        // As a pointer that leaves the button and is lifted outside it: the button lets the press go, and keeps
        // the press's grab, so the moves and the lifting still reach it.
        const QPointF outside(-button->width(), -button->height());
        const QPointF global = button->mapToGlobal(outside);
        // Negative width and height put the point outside the button whatever its size.
        QMouseEvent leave(QEvent::MouseMove, outside, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &leave);
        QMouseEvent lift(QEvent::MouseButtonRelease, outside, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &lift);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// CreateBackgroundPicker

CreateBackgroundPicker::CreateBackgroundPicker(std::function<void(QString)> onChanged, const AppIcons* icons,
                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("create-color-picker"));
    // Not fixed: a fixed height would hold it to its preferred width's height whatever width it gets.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on the width in wrapped mode, so layouts must ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // One strip holds the swatches in both arrangements, so a change of arrangement moves them without taking them
    // from under a finger.
    strip_ = new QWidget;
    strip_->setObjectName(QStringLiteral("create-color-strip"));
    scroll_ = new SidewaysRow(strip_, this);
    // One swatch per entry in the table. The hex is captured by value for each swatch's callback.
    for (std::size_t i = 0; i < board_background_colors::swatches.size(); ++i) {
        auto* swatch = new CreateSwatch(int(i), icons, strip_);
        const QString hex(board_background_colors::swatches[i].hex);
        // A checkable button toggles itself before clicked fires. The lambda undoes that toggle,
        // and the form's callback then writes the state and calls refresh(), whose setSelectedHex
        // sets the real selection.
        connect(swatch, &QAbstractButton::clicked, this, [swatch, hex, onChanged] {
            // Selection follows the stored colour, not the tap.
            swatch->setChecked(!swatch->isChecked());
            onChanged(hex);
        });
        swatches_.append(swatch);
    }
    retranslate();
    arrange();
}

void CreateBackgroundPicker::setSelectedHex(const QString& hex) {
    // The comparison ignores case. A hex that matches no swatch leaves every swatch unchecked.
    selectedHex_ = hex;
    const std::optional<int> selected = selectedIndex();
    // Comparing the optional with i is true only when it holds a value equal to i.
    for (int i = 0; i < swatches_.size(); ++i) static_cast<CreateSwatch*>(swatches_[i])->setSelected(selected == i);
}

std::optional<int> CreateBackgroundPicker::selectedIndex() const {
    for (std::size_t i = 0; i < board_background_colors::swatches.size(); ++i)
        if (selectedHex_.compare(QString(board_background_colors::swatches[i].hex), Qt::CaseInsensitive) == 0)
            return int(i);
    return std::nullopt;
}

// QList::value gives nullptr for an index out of range instead of failing.
QAbstractButton* CreateBackgroundPicker::swatch(int index) const { return swatches_.value(index); }

// In one row the height is fixed. Wrapped, n slots fit when n·slot + (n−1)·kWrapGap ≤ width. If 4
// fit and there are 10 swatches, there are 3 lines, for a height of 3·kSwatch + 2·kWrapGap. At
// least one swatch is placed per line, even at width 0.
int CreateBackgroundPicker::heightForWidth(int width) const {
    if (oneRow_) return kSwatch + 2 * kRowPad;
    const int slot = kSwatch + kAfter;
    const int perLine = std::max(1, (width + kWrapGap) / (slot + kWrapGap));
    // Rounds the number of lines up.
    const int lines = (int(swatches_.size()) + perLine - 1) / perLine;
    return lines * kSwatch + (lines - 1) * kWrapGap;
}

QSize CreateBackgroundPicker::sizeHint() const {
    // Prefers every swatch on a single line.
    const int width = int(swatches_.size()) * (kSwatch + kAfter);
    return {width, heightForWidth(width)};
}

QSize CreateBackgroundPicker::minimumSizeHint() const {
    // At least one slot wide. In one-row mode the height stays the full row height, since the row
    // scrolls rather than wraps.
    return {kSwatch + kAfter, oneRow_ ? heightForWidth(0) : kSwatch};
}

void CreateBackgroundPicker::arrange() {
    const QSizeF window = ResponsiveContext(this).windowSize();
    // A window wider than tall gives one scrolling row, otherwise wrapped lines. A change calls
    // updateGeometry so the layout asks heightForWidth again.
    const bool oneRow = window.width() > window.height();
    if (oneRow != oneRow_) {
        oneRow_ = oneRow;
        updateGeometry();
    }
    const int slot = kSwatch + kAfter;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    int stripWidth = 0;
    int stripHeight = 0;
    QList<QPoint> places;
    if (oneRow_) {
        stripWidth = int(swatches_.size()) * slot;
        stripHeight = kSwatch + 2 * kRowPad;
        for (int i = 0; i < swatches_.size(); ++i) places.append(QPoint(i * slot, kRowPad));
    } else {
        // Wrapped, the strip fills the picker's width, and is never narrower than one slot.
        stripWidth = std::max(slot, width());
        stripHeight = heightForWidth(stripWidth);
        const int perLine = std::max(1, (stripWidth + kWrapGap) / (slot + kWrapGap));
        for (int i = 0; i < swatches_.size(); ++i)
            places.append(QPoint((i % perLine) * (slot + kWrapGap), (i / perLine) * (kSwatch + kWrapGap)));
    }
    strip_->resize(stripWidth, stripHeight);
    for (int i = 0; i < swatches_.size(); ++i) {
        // The start side is the right in a right-to-left layout; the room after a swatch lies on its end side.
        const int x = rightToLeft ? stripWidth - places[i].x() - kSwatch : places[i].x();
        // Right to left, the first swatch sits at stripWidth − kSwatch, with its right edge
        // against the strip's right edge.
        swatches_[i]->move(x, places[i].y());
    }
    // The scroll row covers the whole picker. In one-row mode a strip wider than the picker
    // scrolls sideways inside it.
    scroll_->setGeometry(rect());
}

void CreateBackgroundPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void CreateBackgroundPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The arrangement follows the window's shape, which can change while the picker keeps its width.
    if (window() != watchedWindow_) {
        // When the picker moves to another window, the old window's filter is removed, so only the
        // current window's resizes re-arrange it.
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    arrange();
}

bool CreateBackgroundPicker::eventFilter(QObject* watched, QEvent* event) {
    // A resize of the window re-arranges the picker even when its own width stays the same.
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) arrange();
    return QWidget::eventFilter(watched, event);
}

void CreateBackgroundPicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) retranslate();
    if (event->type() == QEvent::LayoutDirectionChange) arrange();
    // The glow copies the palette's primary colour, so each swatch refreshes it when the palette
    // changes.
    if (event->type() == QEvent::PaletteChange)
        for (QAbstractButton* s : swatches_) static_cast<CreateSwatch*>(s)->refreshGlow();
}

void CreateBackgroundPicker::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    for (int i = 0; i < swatches_.size(); ++i) {
        // The first swatch's tooltip names the cream default, and the others are named from their
        // key. The accessible name repeats the tooltip.
        swatches_[i]->setToolTip(
            i == 0 ? texts.text(MessageId::bsColorCreamDefault)
                   : backgroundColorName(texts, QString(board_background_colors::swatches[std::size_t(i)].key)));
        swatches_[i]->setAccessibleName(swatches_[i]->toolTip());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GridConfigRow

GridConfigRow::GridConfigRow(std::function<void(int)> onColumns, std::function<void(int)> onRows, QWidget* parent)
    : QWidget(parent),
      columns_(makeSlider(kMaxColumns, QStringLiteral("grid-columns"), std::move(onColumns), this)),
      rows_(makeSlider(kMaxRows, QStringLiteral("grid-rows"), std::move(onRows), this)),
      columnsLabel_(new QLabel(this)),
      rowsLabel_(new QLabel(this)) {
    columnsLabel_->setObjectName(QStringLiteral("grid-columns-label"));
    rowsLabel_->setObjectName(QStringLiteral("grid-rows-label"));
    // This grid becomes the widget's layout, and arrange() reads it back through layout().
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    // The labels follow the thumbs.
    connect(columns_, &QSlider::valueChanged, this, &GridConfigRow::retranslate);
    connect(rows_, &QSlider::valueChanged, this, &GridConfigRow::retranslate);
    arrange();
    retranslate();
}

void GridConfigRow::setValues(int columns, int rows) {
    // Signals are blocked so that pushing state values into the sliders does not call the state
    // callbacks, and with them changed(), again. The labels are then updated by hand, because the
    // blocked signal would otherwise have done it.
    const QSignalBlocker quietColumns(columns_);
    const QSignalBlocker quietRows(rows_);
    columns_->setValue(columns);
    rows_->setValue(rows);
    retranslate();
}

void GridConfigRow::retranslate() {
    const auto& texts = AppLocalizations::of(this);
    columnsLabel_->setText(texts.text(MessageId::bcColumnsCount, {QString::number(columns_->value())}));
    rowsLabel_->setText(texts.text(MessageId::bcRowsCount, {QString::number(rows_->value())}));
}

void GridConfigRow::arrange() {
    auto* grid = static_cast<QGridLayout*>(layout());
    const bool stacked = ResponsiveContext(this).isPhone();
    // The grid->count() check makes the first call lay the widgets out even if stacked_ already
    // matches. After that, the layout is rebuilt only when the phone check changes.
    if (stacked == stacked_ && grid->count() > 0) return;
    stacked_ = stacked;
    // The four widgets are taken out and added again at their new cells.
    for (QWidget* w : {static_cast<QWidget*>(columnsLabel_), static_cast<QWidget*>(columns_),
                       static_cast<QWidget*>(rowsLabel_), static_cast<QWidget*>(rows_)})
        grid->removeWidget(w);
    // Each label takes one share of its line and the slider three.
    grid->addWidget(columnsLabel_, 0, 0);
    grid->addWidget(columns_, 0, 1);
    grid->addWidget(rowsLabel_, stacked ? 1 : 0, stacked ? 0 : 2);
    grid->addWidget(rows_, stacked ? 1 : 0, stacked ? 1 : 3);
    // All four stretches are cleared first. A stacked layout uses only columns 0 and 1, so
    // leftover stretches on columns 2 and 3 would add empty space.
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    if (!stacked) {
        grid->setColumnStretch(2, 1);
        grid->setColumnStretch(3, 3);
    }
}

void GridConfigRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

void GridConfigRow::resizeEvent(QResizeEvent* event) {
    // Re-arranges before the base handling, so a switch to or from a phone layout is taken into
    // account.
    arrange();
    QWidget::resizeEvent(event);
}

// ---------------------------------------------------------------------------------------------------------------
// BoardSettingsForm

BoardSettingsForm::BoardSettingsForm(BoardCreateState& state, const AppIcons& icons, HelpBubble& helpBubble,
                                     std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), state_(state), icons_(icons), onChanged_(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    gridHeading_ = heading(QStringLiteral("grid-heading"), this);
    // Each callback writes one field of the shared state, then changed() refreshes the controls
    // and tells the owner.
    grid_ = new GridConfigRow(
        [this](int columns) {
            state_.gridColumns = columns;
            changed();
        },
        [this](int rows) {
            state_.gridRows = rows;
            changed();
        },
        this);
    colorHeading_ = heading(QStringLiteral("color-heading"), this);
    colors_ = new CreateBackgroundPicker(
        [this](const QString& hex) {
            state_.backgroundColor = hex;
            changed();
        },
        &icons_, this);
    more_ = new QToolButton(this);
    more_->setObjectName(QStringLiteral("more-settings"));
    more_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    more_->setAutoRaise(true);
    // Only the flag in the state is toggled. refresh() then opens or closes the reveal from it.
    connect(more_, &QToolButton::clicked, this, [this] {
        state_.moreSettingsOpen = !state_.moreSettingsOpen;
        changed();
    });

    moreBlock_ = new QWidget;
    moreBlock_->setObjectName(QStringLiteral("more-settings-block"));
    auto* block = new QGridLayout(moreBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setVerticalSpacing(12);
    auto* headingRow = new QHBoxLayout;
    readingHeading_ = heading(QStringLiteral("reading-line-heading"), moreBlock_);
    readingHelp_ = makeHelpButton(
        helpBubble, [this] { return AppLocalizations::of(this).text(MessageId::bcReadingLineHelp); }, moreBlock_);
    headingRow->addWidget(readingHeading_);
    headingRow->addWidget(readingHelp_);
    headingRow->addStretch(1);
    block->addLayout(headingRow, 0, 0, 1, 2);
    showLabel_ = new QLabel(moreBlock_);
    readingLine_ = new QCheckBox(moreBlock_);
    readingLine_->setObjectName(QStringLiteral("show-reading-line"));
    readingLine_->setProperty("variant", QStringLiteral("switch"));
    connect(readingLine_, &QCheckBox::clicked, this, [this](bool on) {
        state_.showReadingLine = on;
        changed();
    });
    positionLabel_ = new QLabel(moreBlock_);
    position_ = new SegmentedChoice(
        2,
        [this](int index) {
            state_.readingLinePosition = kPositions.value(index);
            changed();
        },
        moreBlock_);
    position_->setObjectName(QStringLiteral("reading-line-position"));
    displayLabel_ = new QLabel(moreBlock_);
    display_ = new SegmentedChoice(
        3,
        [this](int index) {
            state_.readingLineDisplayMode = kDisplays.value(index);
            changed();
        },
        moreBlock_);
    display_->setObjectName(QStringLiteral("reading-line-display"));
    // Row 0 holds the heading with its help button across both columns. The three label/control
    // rows follow from row 1, with each control against the trailing edge.
    int row = 1;
    for (auto [label, control] : {std::pair<QLabel*, QWidget*>{showLabel_, readingLine_},
                                  std::pair<QLabel*, QWidget*>{positionLabel_, position_},
                                  std::pair<QLabel*, QWidget*>{displayLabel_, display_}}) {
        label->setProperty("textRole", QStringLiteral("bodyLarge"));
        label->setMinimumHeight(48);
        block->addWidget(label, row, 0);
        block->addWidget(control, row, 1, Qt::AlignTrailing);
        ++row;
    }

    column->addWidget(gridHeading_);
    column->addWidget(grid_);
    column->addWidget(colorHeading_);
    column->addWidget(colors_);
    column->addWidget(more_, 0, Qt::AlignLeading);
    // The block fades and grows in under the button, and back out.
    moreReveal_ = new RevealBox(moreBlock_, kMoreFadeMs, QEasingCurve::Linear, true, this);
    moreReveal_->setObjectName(QStringLiteral("more-settings-reveal"));
    // The first state is applied without animation.
    moreReveal_->setOpen(state_.moreSettingsOpen, false);
    column->addWidget(moreReveal_);
    retranslate();
    refresh();
}

void BoardSettingsForm::refresh() {
    grid_->setValues(state_.gridColumns, state_.gridRows);
    colors_->setSelectedHex(state_.backgroundColor);
    // The reveal animates only when the form allows animation and is visible; otherwise it jumps
    // to its open or closed state.
    moreReveal_->setOpen(state_.moreSettingsOpen, animationsEnabled_ && isVisible());
    const QColor ink = AppPaletteContext::colors(this).primaryDark;
    // Open shows the turned chevron, closed shows the settings icon. The icon is rebuilt on each
    // refresh with the palette's current ink.
    more_->setIcon(state_.moreSettingsOpen ? expandLessIcon(icons_, ink)
                                           : icons_.icon(QStringLiteral("settings"), ink));
    {
        // Blocked so that setting the switch from the state emits nothing back.
        const QSignalBlocker quiet(readingLine_);
        readingLine_->setChecked(state_.showReadingLine);
    }
    // The same tables as the callbacks turn the state values back into segment indexes.
    position_->setSelected(int(kPositions.indexOf(state_.readingLinePosition)));
    display_->setSelected(int(kDisplays.indexOf(state_.readingLineDisplayMode)));
}

void BoardSettingsForm::retranslate() {
    const auto& texts = AppLocalizations::of(this);
    gridHeading_->setText(texts.text(MessageId::bcGridSettings));
    colorHeading_->setText(texts.text(MessageId::bcBackgroundColor));
    more_->setText(texts.text(MessageId::bcMoreSettings));
    readingHeading_->setText(texts.text(MessageId::bcReadingLine));
    showLabel_->setText(texts.text(MessageId::bcShowReadingLine));
    positionLabel_->setText(texts.text(MessageId::bcReadingLinePosition));
    displayLabel_->setText(texts.text(MessageId::bcReadingLineDisplay));
    position_->setTexts({texts.text(MessageId::bcTop), texts.text(MessageId::bcBottom)});
    display_->setTexts({texts.text(MessageId::bcPictureAndWord), texts.text(MessageId::bcWordOnly),
                        texts.text(MessageId::bcPictureOnly)});
}

void BoardSettingsForm::changed() {
    // The controls show the new state before the owner is told.
    refresh();
    if (onChanged_) onChanged_();
}

void BoardSettingsForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
