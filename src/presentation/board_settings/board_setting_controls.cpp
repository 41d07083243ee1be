/*
 * Builds the small widgets of the board settings list: a labelled row, two sliders, a segmented
 * choice, a switch, a colour swatch picker and a board name field. Each one passes a chosen value
 * to its owner's callback. The sliders, the switch and the swatches then show only what the owner
 * sets back through setValue, setChecked or setSelectedHex, so a tap alone never changes what they
 * display. A row places its control on the label's line or under it, depending on the width it
 * gets in resizeEvent. Rows and the picker rebuild their icons, tooltips, glow or positions when
 * the palette, locale or layout direction changes.
 */
#include "presentation/board_settings/board_setting_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QSlider>
#include <QToolButton>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/board_background_colors.h"
#include "core/theme/color_math.h"
#include "core/utils/text_script.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/log_scale_slider.h"
#include "presentation/widgets/wheel_scrolls_page.h"

namespace tovaka {

namespace bbc = board_background_colors;

// ---------------------------------------------------------------------------------------------------------------
// SettingsRow

SettingsRow::SettingsRow(QWidget* control, std::function<void()> onReset, const AppIcons* icons, QWidget* parent)
    : QWidget(parent),
      control_(control),
      isSwitch_(control->property("variant").toString() == QLatin1String("switch")),
      icons_(icons),
      label_(new QLabel(this)),
      grid_(new QGridLayout(this)) {
    // makeSettingsSwitch tags its checkbox with the "switch" variant, and isSwitch_ is read from
    // that tag; such a row keeps its control on the label's line at every width.
    setMinimumHeight(kMinHeight);
    label_->setObjectName(QStringLiteral("settings-row-label"));
    label_->setWordWrap(true);
    // Plain text, so a board or setting name containing markup characters is shown as written.
    label_->setTextFormat(Qt::PlainText);
    label_->setProperty("textRole", QStringLiteral("bodyLarge"));
    grid_->setContentsMargins(0, 6, 0, 7);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(8);

    auto* labelPart = new QWidget(this);
    auto* labelRow = new QHBoxLayout(labelPart);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(4);
    labelRow->addWidget(label_, 0);
    // Without a reset action, reset_ stays null; restyle then returns at once and no button takes
    // room on the label's line.
    if (onReset) {
        reset_ = new QToolButton(labelPart);
        reset_->setObjectName(QStringLiteral("settings-row-reset"));
        reset_->setAutoRaise(true);
        reset_->setIconSize(QSize(22, 22));
        connect(reset_, &QToolButton::clicked, this, [onReset = std::move(onReset)] { onReset(); });
        labelRow->addWidget(reset_, 0);
    }
    labelRow->addStretch(1);
    grid_->addWidget(labelPart, 0, 0);
    grid_->setColumnStretch(0, 1);
    // Reparents the control into the row. It starts on the label's line; the first resizeEvent
    // moves it if the row is narrow.
    control_->setParent(this);
    placeControl(false);
    restyle();
}

void SettingsRow::setLabel(const QString& label) {
    label_->setText(label);
    fitLabel(width());
}

void SettingsRow::fitLabel(int rowWidth) {
    // A wrapping label asks for little width; give it its whole line where the row has room, so it wraps only
    // when it must.
    const int wanted = label_->fontMetrics().horizontalAdvance(label_->text()) + 2;
    // Example: a 600 px row with a 200 px control gives room = 600 - 200 - 60 = 340. A 250 px
    // label gets a minimum width of 252 and stays on one line; a 400 px label is held to 340 and
    // wraps. On its own line the control takes no width, so only 40 is kept back.
    const int room = ownLine_ ? rowWidth - 40 : rowWidth - control_->sizeHint().width() - 60;
    // Clamped at 0 so a very narrow row never asks for a negative minimum width.
    label_->setMinimumWidth(std::max(0, std::min(wanted, room)));
}

void SettingsRow::setDefault(bool isDefault) {
    isDefault_ = isDefault;
    restyle();
}

void SettingsRow::placeControl(bool ownLine) {
    // Removes the control first so it sits in only one grid cell after the move.
    grid_->removeWidget(control_);
    if (ownLine) {
        // Row 1 spans both columns, so the control can use the full width under the label.
        grid_->addWidget(control_, 1, 0, 1, 2, Qt::AlignLeading | Qt::AlignVCenter);
    } else {
        grid_->addWidget(control_, 0, 1, Qt::AlignTrailing | Qt::AlignVCenter);
    }
    ownLine_ = ownLine;
}

void SettingsRow::resizeEvent(QResizeEvent* event) {
    // Only a non-switch control narrower than kWideFrom moves down. For example, a slider row that
    // is 480 px wide gets its own line, and a switch row of the same width does not.
    const bool ownLine = !isSwitch_ && event->size().width() < kWideFrom;
    if (ownLine != ownLine_) {
        placeControl(ownLine);
    }
    // fitLabel runs after placeControl because the room it leaves for the label depends on
    // ownLine_.
    fitLabel(event->size().width());
    // Activates the layout now so the new label minimum and control place take effect in this
    // resize.
    grid_->activate();
    QWidget::resizeEvent(event);
}

void SettingsRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The reset icon is tinted from the palette and its tooltip is localised, so either change
    // needs a restyle.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LocaleChange) restyle();
}

void SettingsRow::restyle() {
    if (!reset_) return;
    const AppPalette& palette = AppPaletteContext::colors(this);
    // At the default the icon is muted with the hint colour and the button is disabled; otherwise
    // it takes the primary colour and is enabled.
    const QColor color = isDefault_ ? palette.textHint : palette.primary;
    reset_->setEnabled(!isDefault_);
    reset_->setToolTip(AppLocalizations::of(this).text(MessageId::bsResetToDefault));
    if (icons_) {
        reset_->setIcon(icons_->icon(QStringLiteral("refresh"), color));
    } else {
        // Without an icon set, a text glyph stands in for the refresh icon.
        reset_->setText(QStringLiteral("↺"));
    }
}

void SettingsRow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(AppPaletteContext::colors(this).divider, 1));
    // Draws on the last pixel row, height() - 1, so the divider stays inside the widget.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

// ---------------------------------------------------------------------------------------------------------------
// LiveIntSlider

LiveIntSlider::LiveIntSlider(double min, double max, int divisions, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent),
      min_(min),
      max_(max),
      divisions_(std::max(1, divisions)),
      onChanged_(std::move(onChanged)),
      slider_(new QSlider(Qt::Horizontal, this)),
      valueLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("live-int-slider"));
    slider_->setObjectName(QStringLiteral("live-int-slider-track"));
    // The track keeps at least 160 px even when the row is narrow.
    slider_->setMinimumWidth(160);
    // The settings list scrolls: a wheel passing over the slider must not change the board.
    scrollPageOnWheel(slider_);
    valueLabel_->setObjectName(QStringLiteral("live-int-slider-value"));
    valueLabel_->setMinimumWidth(24);
    valueLabel_->setAlignment(Qt::AlignCenter);
    // The number beside the track is shown only during a drag (see showValue).
    valueLabel_->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(slider_, 1);
    row->addWidget(valueLabel_);
    // Sets the slider's step range and places the handle at the owner's value, which is 0 until
    // setValue, clamped to min.
    setRange(min, max, divisions);

    connect(slider_, &QSlider::sliderPressed, this, [this] {
        // The press already counts as a drag, so the label shows the value under the finger before
        // any move.
        dragValue_ = valueAtStep(slider_->sliderPosition());
        showValue();
    });
    connect(slider_, &QSlider::sliderMoved, this, [this](int step) {
        dragValue_ = valueAtStep(step);
        showValue();
    });
    // Once the drag ends, released reports the value the handle stopped on.
    connect(slider_, &QSlider::sliderReleased, this, &LiveIntSlider::released);
    // A key or a click on the track moves without a drag: that move is its own release.
    connect(slider_, &QSlider::valueChanged, this, [this](int step) {
        // Skips moves made by setRange or showValue (updating_) and moves during a drag, which are
        // reported only on release.
        if (updating_ || slider_->isSliderDown()) return;
        const int chosen = roundToInt(valueAtStep(step));
        if (onChanged_) onChanged_(chosen);
    });
}

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int LiveIntSlider::roundToInt(double value) { return int(std::lround(value)); }

void LiveIntSlider::setRange(double min, double max, int divisions) {
    min_ = min;
    // A max below min is raised to min, so the span is never negative.
    max_ = std::max(min, max);
    // At least one division keeps the division by divisions_ in valueAtStep and showValue defined.
    divisions_ = std::max(1, divisions);
    // setRange can clamp the slider and emit valueChanged; updating_ keeps that from reaching the
    // owner as a choice.
    updating_ = true;
    slider_->setRange(0, divisions_);
    slider_->setPageStep(1);
    updating_ = false;
    showValue();
}

void LiveIntSlider::setValue(double value) {
    value_ = value;
    showValue();
}

double LiveIntSlider::valueAtStep(int step) const {
    // Maps step 0..divisions_ linearly onto min..max. With 1..16 over 15 divisions, step 3 gives 1
    // + 15 * 3 / 15 = 4; steps outside the range are clamped first.
    return min_ + (max_ - min_) * double(std::clamp(step, 0, divisions_)) / divisions_;
}

double LiveIntSlider::shownValue() const { return std::clamp(dragValue_.value_or(value_), min_, max_); }

void LiveIntSlider::showValue() {
    const double shown = shownValue();
    // The handle is not moved while the finger holds it, so an owner's setValue during a drag
    // cannot pull it away.
    if (!slider_->isSliderDown()) {
        updating_ = true;
        const double span = max_ - min_;
        // Inverse of valueAtStep. For 2..8 over 6 divisions, a shown value of 5 gives (5 - 2) / 6
        // * 6 = 3. A zero span puts the handle at step 0.
        slider_->setValue(span > 0 ? int(std::lround((shown - min_) / span * divisions_)) : 0);
        updating_ = false;
    }
    valueLabel_->setText(QString::number(roundToInt(shown)));
    valueLabel_->setVisible(dragValue_.has_value());
}

void LiveIntSlider::released() {
    // Reads the value before clearing the drag, because showValue then falls back to the owner's
    // value and moves the handle back to it.
    const double at = valueAtStep(slider_->sliderPosition());
    // Clearing the drag hides the number and makes the owner's last value the shown one until the
    // owner sets a new one.
    dragValue_.reset();
    showValue();
    if (onChanged_) onChanged_(roundToInt(at));
}

// ---------------------------------------------------------------------------------------------------------------
// LiveLogScaleSlider

LiveLogScaleSlider::LiveLogScaleSlider(std::function<void(double)> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("live-log-slider"));
    scale_ = new LogScaleSlider(
        value_, kMin, kMax, [this](double v) { moved(v); }, [this](double v) { released(v); }, this);
    scale_->setMinimumWidth(160);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(scale_);
}

void LiveLogScaleSlider::setValue(double value) {
    value_ = value;
    // During a drag the track is left alone, so it keeps following the finger; the stored value
    // shows once the drag ends.
    if (!dragValue_) scale_->setValue(std::clamp(value, kMin, kMax));
}

double LiveLogScaleSlider::shownValue() const { return std::clamp(dragValue_.value_or(value_), kMin, kMax); }

void LiveLogScaleSlider::moved(double value) {
    // A move without a drag (a key, a click on the track) is reported at once as its own release.
    if (scale_->slider()->isSliderDown()) dragValue_ = value;
}

void LiveLogScaleSlider::released(double value) {
    // The drag value is cleared before reporting, so dragging() is false while the owner handles
    // the new value.
    dragValue_.reset();
    if (onChanged_) onChanged_(value);
}

// ---------------------------------------------------------------------------------------------------------------
// SegmentedChoice

SegmentedChoice::SegmentedChoice(int count, std::function<void(int)> onChosen, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("segmented-choice"));
    // Exclusive, so checking one segment unchecks the others.
    group_->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < count; ++i) {
        auto* button = new QToolButton(this);
        // Object names are segment-0, segment-1, …, matching the ids the group reports.
        button->setObjectName(QStringLiteral("segment-%1").arg(i));
        button->setCheckable(true);
        button->setProperty("variant", QStringLiteral("segment"));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The button's id is its index, so idClicked and setSelected both use 0..count-1.
        group_->addButton(button, i);
        row->addWidget(button);
    }
    // Unlike the switch, the tapped segment stays checked through the group; the owner's
    // setSelected later confirms or corrects it.
    connect(group_, &QButtonGroup::idClicked, this, [onChosen = std::move(onChosen)](int id) { onChosen(id); });
}

void SegmentedChoice::setTexts(const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i)
        if (QAbstractButton* b = group_->button(i)) b->setText(texts[i]);
}

void SegmentedChoice::setSelected(int index) {
    // An index with no segment changes nothing.
    if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}

// -1 while no segment is checked.
int SegmentedChoice::selected() const { return group_->checkedId(); }

QAbstractButton* SegmentedChoice::button(int index) const { return group_->button(index); }

QCheckBox* makeSettingsSwitch(std::function<void(bool)> onToggled, QWidget* parent) {
    auto* toggle = new QCheckBox(parent);
    toggle->setProperty("variant", QStringLiteral("switch"));
    // Reacts to clicked, not toggled, so only a user tap reports; a setChecked from the owner does
    // not.
    QObject::connect(toggle, &QCheckBox::clicked, toggle, [toggle, onToggled = std::move(onToggled)](bool on) {
        // The switch shows the stored value: the owner sets it once the write has landed.
        const QSignalBlocker quiet(toggle);
        // A tap has already flipped the box, so this flips it back. The owner must call setChecked
        // once the value is stored, or the switch keeps showing the old state.
        toggle->setChecked(!on);
        onToggled(on);
    });
    return toggle;
}

// ---------------------------------------------------------------------------------------------------------------
// BackgroundColorPicker

namespace {

class Swatch : public QAbstractButton {
public:
    Swatch(int index, const AppIcons* icons, QWidget* parent) : QAbstractButton(parent), index_(index), icons_(icons) {
        // Each swatch's object name ends with its key from the board_background_colors table;
        // index must be a valid position in that table.
        setObjectName(QStringLiteral("bg-swatch-") + QString(bbc::swatches[std::size_t(index)].key));
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setFixedSize(BackgroundColorPicker::kSwatch, BackgroundColorPicker::kSwatch);
        glow_ = new QGraphicsDropShadowEffect(this);
        // A zero offset turns the drop shadow into an even glow around the swatch.
        glow_->setOffset(0, 0);
        glow_->setBlurRadius(bbc::selectedGlowBlur);
        setGraphicsEffect(glow_);
    }

    // Reads the colour from the table on each call, so the fill and the luminance test always
    // match the table entry.
    QColor color() const { return colorFromHex(QString(bbc::swatches[std::size_t(index_)].hex)); }

    void setSelected(bool selected) {
        setChecked(selected);
        refreshGlow();
        // Repaints, because the border width and the check mark depend on the checked state.
        update();
    }

    void refreshGlow() {
        QColor glow = AppPaletteContext::colors(this).primary;
        // The glow takes the current primary colour at a fixed alpha; it is drawn only while the
        // swatch is checked.
        glow.setAlpha(bbc::selectedGlowAlpha);
        glow_->setColor(glow);
        glow_->setEnabled(isChecked());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& palette = AppPaletteContext::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const qreal border = selected ? 3.0 : 1.0;
        // Insets by half the pen width so the stroke stays inside the widget. A 48 px swatch with
        // a 3 px border is drawn from 1.5 to 46.5.
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        p.setPen(QPen(selected ? palette.primary : palette.border, border));
        p.setBrush(color());
        p.drawRoundedRect(box, 12, 12);
        const int iconSize = 20;
        // A 20 px icon centred in 48 px starts at (48 - 20) / 2 = 14.
        const QRect iconRect(QPoint((width() - iconSize) / 2, (height() - iconSize) / 2), QSize(iconSize, iconSize));
        // Without an icon set, a swatch shows only its fill and border.
        if (!icons_) return;
        if (selected) {
            // The check mark's colour is chosen by the fill's relative luminance, so it stays
            // visible on both light and dark swatches.
            const bool light = color_math::relativeLuminance(color()) > bbc::lightLuminance;
            const QColor mark = QColor::fromRgba(light ? bbc::checkOnLight : bbc::checkOnDark);
            p.drawPixmap(iconRect, icons_->pixmap(QStringLiteral("check"), mark, iconSize, devicePixelRatioF()));
        } else if (index_ == 0) {
            p.drawPixmap(iconRect,
                         icons_->pixmap(QStringLiteral("undo"), palette.textSecondary, iconSize, devicePixelRatioF()));
        }
    }

private:
    int index_;
    const AppIcons* icons_;
    QGraphicsDropShadowEffect* glow_;
};

}  // namespace

BackgroundColorPicker::BackgroundColorPicker(std::function<void(QString)> onChanged, const AppIcons* icons,
                                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bg-color-picker"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height follows width because the swatches wrap into more rows as the picker narrows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (std::size_t i = 0; i < bbc::swatches.size(); ++i) {
        auto* swatch = new Swatch(int(i), icons, this);
        const QString hex(bbc::swatches[i].hex);
        // Each lambda holds its own copies of the hex text and the callback.
        connect(swatch, &QAbstractButton::clicked, this, [swatch, hex, onChanged] {
            // Selection follows the stored colour, not the tap.
            swatch->setChecked(!swatch->isChecked());
            onChanged(hex);
        });
        swatches_.append(swatch);
    }
    retranslate();
}

void BackgroundColorPicker::setSelectedHex(const QString& hex) {
    selectedHex_ = hex;
    const std::optional<int> selected = selectedIndex();
    // A std::optional<int> that is empty equals no index, so a colour outside the table leaves
    // every swatch unselected.
    for (int i = 0; i < swatches_.size(); ++i) static_cast<Swatch*>(swatches_[i])->setSelected(selected == i);
}

std::optional<int> BackgroundColorPicker::selectedIndex() const {
    for (std::size_t i = 0; i < bbc::swatches.size(); ++i)
        if (selectedHex_.toUpper() == QString(bbc::swatches[i].hex).toUpper()) return int(i);
    return std::nullopt;
}

// Null for an index outside the list.
QAbstractButton* BackgroundColorPicker::swatch(int index) const { return swatches_.value(index); }

int BackgroundColorPicker::heightForWidth(int width) const {
    // As many swatches per row as fit, counting one gap fewer than swatches. For example, 400 px
    // gives (400 + 8) / 56 = 7 per row, and 10 swatches would then need 2 rows, 2 * 48 + 8 = 104
    // px.
    const int perRow = std::max(1, (width + kGap) / (kSwatch + kGap));
    const int rows = (int(swatches_.size()) + perRow - 1) / perRow;
    return rows * kSwatch + (rows - 1) * kGap;
}

QSize BackgroundColorPicker::sizeHint() const {
    // Room for 8 swatches: 8 * 48 + 7 * 8 = 440 px, and (440 + 8) / 56 gives 8 per row.
    const int width = 8 * kSwatch + 7 * kGap;
    return {width, heightForWidth(width)};
}

// The smallest size is one swatch.
QSize BackgroundColorPicker::minimumSizeHint() const { return {kSwatch, kSwatch}; }

void BackgroundColorPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Swatches are placed by hand, not by a layout, so each resize moves them again.
    layoutSwatches(event->size().width());
}

void BackgroundColorPicker::layoutSwatches(int width) {
    // Uses the same per-row count as heightForWidth, so the height it reports fits the rows placed
    // here.
    const int perRow = std::max(1, (width + kGap) / (kSwatch + kGap));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < swatches_.size(); ++i) {
        const int column = i % perRow;
        const int row = i / perRow;
        int x = column * (kSwatch + kGap);
        // Mirrors the x position for right-to-left layouts. In a 440 px picker, column 0 lands at
        // x = 392.
        if (rtl) x = width - x - kSwatch;
        swatches_[i]->move(x, row * (kSwatch + kGap));
    }
}

void BackgroundColorPicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) retranslate();
    // A change of direction mirrors the columns, so the swatches are placed again at the current
    // width.
    if (event->type() == QEvent::LayoutDirectionChange) layoutSwatches(width());
    if (event->type() == QEvent::PaletteChange)
        for (QAbstractButton* s : swatches_) static_cast<Swatch*>(s)->refreshGlow();
}

void BackgroundColorPicker::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    for (int i = 0; i < swatches_.size(); ++i) {
        // Index 0 gets its own "default" text; every other swatch is named by its table key.
        swatches_[i]->setToolTip(i == 0 ? texts.text(MessageId::bsColorCreamDefault)
                                        : backgroundColorName(texts, QString(bbc::swatches[std::size_t(i)].key)));
        // The accessible name repeats the tooltip, so screen readers read the colour's name.
        swatches_[i]->setAccessibleName(swatches_[i]->toolTip());
    }
}

QString backgroundColorName(const AppLocalizations& texts, const QString& key) {
    static const std::pair<const char*, MessageId> names[] = {
        {"cream", MessageId::bsColorCream},
        {"white", MessageId::bsColorWhite},
        {"lightYellow", MessageId::bsColorLightYellow},
        {"lightOrange", MessageId::bsColorLightOrange},
        {"lightPink", MessageId::bsColorLightPink},
        {"lightPurple", MessageId::bsColorLightPurple},
        {"lightBlue", MessageId::bsColorLightBlue},
        {"lightCyan", MessageId::bsColorLightCyan},
        {"lightGreen", MessageId::bsColorLightGreen},
        {"lightBrown", MessageId::bsColorLightBrown},
        {"lightGray", MessageId::bsColorLightGray},
        {"darkGray", MessageId::bsColorDarkGray},
        {"darkBlueGray", MessageId::bsColorDarkBlueGray},
        {"almostBlack", MessageId::bsColorAlmostBlack},
        {"black", MessageId::bsColorBlack},
    };
    // Linear search of the fixed table; a key not listed is returned as written.
    for (const auto& [name, id] : names)
        if (key == QLatin1String(name)) return texts.text(id);
    return key;
}

// ---------------------------------------------------------------------------------------------------------------
// BoardNameField

BoardNameField::BoardNameField(const QString& initialName, const NeutralTextLanguage& neutral,
                               std::function<void(QString)> onSave, QWidget* parent)
    : QLineEdit(initialName, parent), neutral_(neutral), onSave_(std::move(onSave)), lastSaved_(initialName) {
    setObjectName(QStringLiteral("board-name-field"));
    connect(this, &QLineEdit::textChanged, this, &BoardNameField::followScript);
    connect(this, &QLineEdit::returnPressed, this, &BoardNameField::save);
    // Sets the direction for the initial name right away, since the textChanged connection only
    // covers later edits.
    followScript();
}

void BoardNameField::restart(const QString& name) {
    // Recorded before setText, so a later focus-out or Enter with this same name does not save it
    // again.
    lastSaved_ = name;
    setText(name);
}

void BoardNameField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Saves after the base handler has processed the focus loss.
    save();
}

void BoardNameField::save() {
    const QString trimmed = text().trimmed();
    // Compares the trimmed text: with lastSaved_ "Home", a text of "  Home " saves nothing, and a
    // blank field is never saved.
    if (trimmed.isEmpty() || trimmed == lastSaved_) return;
    lastSaved_ = trimmed;
    if (onSave_) onSave_(trimmed);
}

void BoardNameField::followScript() {
    // An empty field takes the surrounding direction.
    if (text().isEmpty()) {
        unsetLayoutDirection();
        return;
    }
    // scriptDirectionOf chooses left-to-right or right-to-left from the text's script, and is
    // given the neutral-text setting.
    setLayoutDirection(scriptDirectionOf(text(), neutral_));
}

}  // namespace tovaka
