/*
 * Builds a scrolled column of eight titled sections: shape chips, text and picture size steppers,
 * display chips, background swatches and gradients, text and border colour swatches, and a
 * border-width stepper. The controls only report through AppearanceCallbacks. The host applies
 * each change and passes the result back through setValues. refresh then marks the matching chips
 * and swatches and sets each stepper's label and state. Steppers compute their next value from the
 * shown value with the appearance_steps helpers. The constructor must run build before retranslate
 * and refresh, since both use the widgets build creates.
 */
#include "presentation/board_edit/panels/appearance_panel.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "presentation/board_edit/editor_names.h"
#include "presentation/board_edit/panels/appearance_panel_controls.h"
#include "presentation/board_edit/panels/tile_edit_section.h"
#include "presentation/board_edit/panels/tile_palettes.h"
#include "presentation/home/folder_dialogs.h"

namespace tovaka {

namespace appearance_steps {

// One step of ±0.1, snapped to one decimal before clamping: shown 1.04 goes up to round(11.4)/10 =
// 1.1 and down to round(9.4)/10 = 0.9. Off-grid values therefore land back on the grid.
double stepScale(double shown, int direction) {
    const double stepped = std::round((shown + 0.1 * direction) * 10) / 10;
    return std::clamp(stepped, kMinScale, kMaxScale);
}

// Whole steps of 1 clamped to 0..kMaxBorderWidth, with no snapping, so a shown 1.5 goes up to 2.5.
double stepBorderWidth(double shown, int direction) { return std::clamp(shown + direction, 0.0, kMaxBorderWidth); }

// Rounds to tenths, then formats with exactly one decimal: 1.25 gives round(12.5) = 13, or "1.3",
// and 1 gives "1.0".
QString oneDecimal(double value) { return QString::number(std::round(value * 10) / 10, 'f', 1); }

}  // namespace appearance_steps

namespace {

namespace steps = appearance_steps;

// Chip order; kShapeTexts below pairs with it by index.
constexpr TileShape kShapeOrder[] = {TileShape::rounded, TileShape::square, TileShape::circle, TileShape::ellipse,
                                     TileShape::folder};
constexpr MessageId kShapeTexts[] = {MessageId::lookShapeRounded, MessageId::lookShapeSquare,
                                     MessageId::lookShapeCircle, MessageId::lookShapeEllipse,
                                     MessageId::lookShapeFolder};

// The display chips: Default (none), then the three modes.
const std::optional<TileDisplayMode> kDisplayOrder[] = {std::nullopt, TileDisplayMode::pictureAndWord,
                                                        TileDisplayMode::wordOnly, TileDisplayMode::pictureOnly};
// Paired by index with kDisplayOrder and thus with displayChips_.
constexpr MessageId kDisplayTexts[] = {MessageId::lookDefault, MessageId::lookPictureAndWord, MessageId::lookWordOnly,
                                       MessageId::lookPictureOnly};

// Indexed by section number, in the order build fills sections 0 to 7.
constexpr MessageId kSectionTitles[] = {
    MessageId::lookShape,           MessageId::lookTextSize,  MessageId::lookImageSize,   MessageId::lookDisplay,
    MessageId::lookBackgroundColor, MessageId::lookTextColor, MessageId::lookBorderColor, MessageId::lookBorderWidth};

constexpr int kChipGap = 8;
constexpr int kSwatchGap = 8;

// A colour text that a swatch reports: an empty value stands for none.
std::optional<QString> reported(const QString& value) {
    // Turns a palette value into the optional that callbacks take, with an empty value becoming
    // none.
    if (value.isEmpty()) return std::nullopt;
    return value;
}

}  // namespace

// Order matters: retranslate and refresh dereference the chips, swatches and rows that build
// creates.
AppearancePanel::AppearancePanel(AppearanceCallbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("appearance-panel"));
    build();
    retranslate();
    refresh();
}

AppearancePanel::~AppearancePanel() = default;

// The wrap layout lets chips and swatches flow onto new lines as the column narrows.
QWidget* AppearancePanel::wrapRow(const QList<QWidget*>& items, int spacing) {
    auto* holder = new QWidget;
    auto* layout = new WrapLayout(holder, spacing);
    for (QWidget* item : items) layout->addWidget(item);
    return holder;
}

void AppearancePanel::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("appearance-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, the resizable content always takes the viewport width, so rows wrap
    // instead of scrolling sideways.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so the user sees at once that more sections follow; Qt puts it on the end side's opposite
    // edge by itself (the left edge in a right-to-left layout).
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll_);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("appearance-content"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(16, 12, 16, 16);
    column_->setSpacing(12);
    scroll_->setWidget(content);

    // The count of eight must match kSectionTitles, which retranslate indexes by section.
    for (int i = 0; i < 8; ++i) {
        auto* section = new TileEditSection(i, QString(), content);
        section->setObjectName(QStringLiteral("appearance-section-%1").arg(i));
        sections_.append(section);
        column_->addWidget(section);
    }
    // The stretch keeps the sections packed at the top when the content is taller than they are.
    column_->addStretch(1);

    // 0: shape.
    QList<QWidget*> chips;
    for (TileShape shape : kShapeOrder) {
        auto* chip =
            new ChoiceChip(shape == TileShape::folder ? ChoiceChip::Glyph::folder : ChoiceChip::Glyph::checkWhenMarked);
        chip->setObjectName(QStringLiteral("shape-chip-") + storedName(shape));
        connect(chip, &QAbstractButton::clicked, this, [this, shape] {
            if (callbacks_.onShapeChanged) callbacks_.onShapeChanged(shape);
        });
        chips.append(chip);
    }
    // shapeChips_ is indexed by the enum's value, not by chip order, so shapeChip can look a shape
    // up directly.
    shapeChips_.resize(qsizetype(enumCount<TileShape>));
    // Moves each chip from its display position into its enum slot.
    for (std::size_t i = 0; i < std::size(kShapeOrder); ++i)
        shapeChips_[qsizetype(kShapeOrder[i])] = static_cast<ChoiceChip*>(chips[qsizetype(i)]);
    sections_[0]->addChild(wrapRow(chips, kChipGap));

    // 1, 2: text and picture size.
    textSize_ = new StepRow(
        QStringLiteral("text-size"),
        [this] {
            // Steps down from the shown value, which is the tile's own scale or else the board's;
            // reset sends none so the board scale applies again.
            if (callbacks_.onTextScaleChanged) callbacks_.onTextScaleChanged(steps::stepScale(shownTextScale(), -1));
        },
        [this] {
            if (callbacks_.onTextScaleChanged) callbacks_.onTextScaleChanged(steps::stepScale(shownTextScale(), +1));
        },
        [this] {
            if (callbacks_.onTextScaleChanged) callbacks_.onTextScaleChanged(std::nullopt);
        });
    sections_[1]->addChild(textSize_);
    imageSize_ = new StepRow(
        QStringLiteral("image-size"),
        [this] {
            if (callbacks_.onImageScaleChanged) callbacks_.onImageScaleChanged(steps::stepScale(shownImageScale(), -1));
        },
        [this] {
            if (callbacks_.onImageScaleChanged) callbacks_.onImageScaleChanged(steps::stepScale(shownImageScale(), +1));
        },
        [this] {
            if (callbacks_.onImageScaleChanged) callbacks_.onImageScaleChanged(std::nullopt);
        });
    sections_[2]->addChild(imageSize_);

    // 3: display.
    QList<QWidget*> displayItems;
    for (const std::optional<TileDisplayMode>& mode : kDisplayOrder) {
        auto* chip = new ChoiceChip;
        // The none entry is named "display-chip-default".
        chip->setObjectName(QStringLiteral("display-chip-") + (mode ? storedName(*mode) : QStringLiteral("default")));
        // The Default chip reports none, and the others report their mode.
        connect(chip, &QAbstractButton::clicked, this, [this, mode] {
            if (callbacks_.onDisplayModeChanged) callbacks_.onDisplayModeChanged(mode);
        });
        displayChips_.append(chip);
        displayItems.append(chip);
    }
    sections_[3]->addChild(wrapRow(displayItems, kChipGap));

    // 4: background: Default, the colours, the gradients.
    QList<QWidget*> backgrounds;
    // Background Default has its own callback, while the other two Default swatches report a none
    // colour.
    backgroundDefault_ = new ColorSwatch(ColorSwatch::Kind::defaultOption, {}, ColorSwatch::Ink::dark, false);
    backgroundDefault_->setObjectName(QStringLiteral("background-default"));
    connect(backgroundDefault_, &QAbstractButton::clicked, this, [this] {
        if (callbacks_.onBackgroundDefault) callbacks_.onBackgroundDefault();
    });
    backgrounds.append(backgroundDefault_);
    for (const PaletteColor& color : tileBackgroundColors()) {
        auto* swatch =
            new ColorSwatch(ColorSwatch::Kind::color, {colorFromHex(color.value)}, ColorSwatch::Ink::dark, false);
        swatch->setObjectName(QStringLiteral("background-swatch-") + color.key);
        const QString value = color.value;
        connect(swatch, &QAbstractButton::clicked, this, [this, value] {
            // A palette value that is empty is reported as none.
            if (callbacks_.onBackgroundColorChanged) callbacks_.onBackgroundColorChanged(reported(value));
        });
        backgroundSwatches_.insert(color.key, swatch);
        backgrounds.append(swatch);
    }
    for (const PaletteGradient& gradient : tileGradients()) {
        auto* swatch = new ColorSwatch(ColorSwatch::Kind::gradient, gradient.colors, ColorSwatch::Ink::white, false);
        swatch->setObjectName(QStringLiteral("background-gradient-") + gradient.key);
        // A gradient reports only its word category, not colours.
        const WordCategory category = gradient.category;
        connect(swatch, &QAbstractButton::clicked, this, [this, category] {
            if (callbacks_.onGradientSelected) callbacks_.onGradientSelected(category);
        });
        gradientSwatches_.append(swatch);
        backgrounds.append(swatch);
    }
    sections_[4]->addChild(wrapRow(backgrounds, kSwatchGap));

    // 5, 6: text and border colour.
    const auto colorRow = [this](const QString& name, const QList<PaletteColor>& palette, bool sample,
                                 ColorSwatch*& defaultOption, QHash<QString, ColorSwatch*>& swatches,
                                 std::function<void(std::optional<QString>)> AppearanceCallbacks::*callback) {
        QList<QWidget*> items;
        defaultOption = new ColorSwatch(ColorSwatch::Kind::defaultOption, {}, ColorSwatch::Ink::dark, false);
        defaultOption->setObjectName(name + QStringLiteral("-default"));
        connect(defaultOption, &QAbstractButton::clicked, this, [this, callback] {
            // An unset callback makes the click do nothing.
            if (callbacks_.*callback) (callbacks_.*callback)(std::nullopt);
        });
        items.append(defaultOption);
        for (const PaletteColor& color : palette) {
            auto* swatch = new ColorSwatch(ColorSwatch::Kind::color, {colorFromHex(color.value)},
                                           ColorSwatch::Ink::byLuminance, sample);
            swatch->setObjectName(name + QStringLiteral("-swatch-") + color.key);
            const QString value = color.value;
            connect(swatch, &QAbstractButton::clicked, this, [this, callback, value] {
                if (callbacks_.*callback) (callbacks_.*callback)(reported(value));
            });
            swatches.insert(color.key, swatch);
            items.append(swatch);
        }
        return wrapRow(items, kSwatchGap);
    };
    sections_[5]->addChild(colorRow(QStringLiteral("text"), tileTextColors(), true, textDefault_, textSwatches_,
                                    &AppearanceCallbacks::onTextColorChanged));
    sections_[6]->addChild(colorRow(QStringLiteral("border"), tileBorderColors(), false, borderDefault_,
                                    borderSwatches_, &AppearanceCallbacks::onBorderColorChanged));

    // 7: border width.
    borderWidth_ = new StepRow(
        QStringLiteral("border-width"),
        [this] {
            if (callbacks_.onBorderWidthChanged)
                callbacks_.onBorderWidthChanged(steps::stepBorderWidth(shownBorderWidth(), -1));
        },
        [this] {
            if (callbacks_.onBorderWidthChanged)
                callbacks_.onBorderWidthChanged(steps::stepBorderWidth(shownBorderWidth(), +1));
        },
        [this] {
            if (callbacks_.onBorderWidthChanged) callbacks_.onBorderWidthChanged(std::nullopt);
        });
    sections_[7]->addChild(borderWidth_);
}

// QList::value returns null for an index outside the list.
ChoiceChip* AppearancePanel::shapeChip(TileShape shape) const { return shapeChips_.value(qsizetype(shape)); }

// Matches the optional itself, so none finds the Default chip.
ChoiceChip* AppearancePanel::displayChip(std::optional<TileDisplayMode> mode) const {
    for (std::size_t i = 0; i < std::size(kDisplayOrder); ++i)
        if (kDisplayOrder[i] == mode) return displayChips_.value(qsizetype(i));
    return nullptr;
}

// The gradient list's index is the swatch's index, which relies on tileGradients keeping the order
// it had in build.
ColorSwatch* AppearancePanel::gradientSwatch(WordCategory category) const {
    const QList<PaletteGradient>& gradients = tileGradients();
    for (qsizetype i = 0; i < gradients.size(); ++i)
        if (gradients[i].category == category) return gradientSwatches_.value(i);
    return nullptr;
}

// Nothing is reported back; the values are stored and the marks redrawn.
void AppearancePanel::setValues(const AppearanceValues& values) {
    values_ = values;
    refresh();
}

void AppearancePanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // refresh runs too, since the stepper labels are localized texts.
    if (event->type() == QEvent::LocaleChange) {
        retranslate();
        refresh();
    }
}

void AppearancePanel::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    // A section takes its title once; a change of language sets it again on the section's title label.
    for (int i = 0; i < sections_.size(); ++i)
        if (auto* title = sections_[i]->findChild<QLabel*>(QStringLiteral("sectionTitle")))
            title->setText(texts.text(kSectionTitles[i]));
    for (std::size_t i = 0; i < std::size(kShapeOrder); ++i)
        shapeChip(kShapeOrder[i])->setText(texts.text(kShapeTexts[i]));
    for (qsizetype i = 0; i < displayChips_.size(); ++i) displayChips_[i]->setText(texts.text(kDisplayTexts[i]));

    const QString byDefault = texts.text(MessageId::lookDefault);
    // The three Default swatches share one tooltip and accessible name.
    for (ColorSwatch* option : {backgroundDefault_, textDefault_, borderDefault_}) {
        option->setToolTip(byDefault);
        option->setAccessibleName(byDefault);
    }
    // Colour swatches are named from their palette key, not their hex value.
    const auto name = [&](ColorSwatch* swatch, const QString& key) {
        const QString shown = colorDisplayName(texts, key);
        swatch->setToolTip(shown);
        swatch->setAccessibleName(shown);
    };
    for (const PaletteColor& color : tileBackgroundColors()) name(backgroundSwatches_.value(color.key), color.key);
    for (const PaletteGradient& gradient : tileGradients()) name(gradientSwatch(gradient.category), gradient.key);
    for (const PaletteColor& color : tileTextColors()) name(textSwatches_.value(color.key), color.key);
    for (const PaletteColor& color : tileBorderColors()) name(borderSwatches_.value(color.key), color.key);

    const QString reset = texts.text(MessageId::lookResetToDefault);
    for (StepRow* row : {textSize_, imageSize_, borderWidth_}) row->setResetToolTip(reset);
}

void AppearancePanel::refresh() {
    const AppLocalizations& texts = AppLocalizations::of(this);

    // Exactly one shape chip is marked, the one equal to the stored shape.
    for (TileShape shape : kShapeOrder) shapeChip(shape)->setMarked(shape == values_.shape);
    for (std::size_t i = 0; i < std::size(kDisplayOrder); ++i)
        displayChips_[qsizetype(i)]->setMarked(kDisplayOrder[i] == values_.displayMode);

    // Colour texts are compared exactly: a stored colour in lower case is none of the swatches.
    const bool ownBackground = values_.backgroundColor && !values_.backgroundColor->isEmpty();
    // Default is marked only with no own colour and a category that has no gradient.
    backgroundDefault_->setMarked(!ownBackground && !isGradientCategory(values_.category));
    for (const PaletteColor& color : tileBackgroundColors())
        backgroundSwatches_.value(color.key)->setMarked(values_.backgroundColor == color.value);
    for (const PaletteGradient& gradient : tileGradients())
        gradientSwatch(gradient.category)->setMarked(!values_.backgroundColor && values_.category == gradient.category);

    // Text Default is marked when no text colour is stored.
    textDefault_->setMarked(!values_.textColor);
    for (const PaletteColor& color : tileTextColors())
        textSwatches_.value(color.key)->setMarked(values_.textColor == color.value);
    borderDefault_->setMarked(!values_.borderColor);
    for (const PaletteColor& color : tileBorderColors())
        borderSwatches_.value(color.key)->setMarked(values_.borderColor == color.value);

    // With no own scale and a board scale of 1.2, the row shows the default label with "1.2", and
    // a step starts from 1.2.
    const auto scaleRow = [&](StepRow* row, std::optional<double> own, double board) {
        const double shown = own.value_or(board);
        const QString label = own ? texts.text(MessageId::lookScaleValue, {steps::oneDecimal(*own)})
                                  : texts.text(MessageId::lookScaleDefault, {steps::oneDecimal(board)});
        // Only the lower bound is passed as a condition here; stepScale's clamp keeps any step
        // within the upper bound.
        row->setState(label, !own, shown > steps::kMinScale, true, own.has_value());
    };
    scaleRow(textSize_, values_.textScale, values_.boardTextScale);
    scaleRow(imageSize_, values_.imageScale, values_.boardImageScale);

    const double width = shownBorderWidth();
    const QString widthLabel =
        values_.borderWidth
            ? texts.text(MessageId::lookBorderValue, {QString::number(qint64(std::trunc(*values_.borderWidth)))})
            : texts.text(MessageId::lookBorderDefault);
    // Both ends are tested here: width above 0 and below kMaxBorderWidth.
    borderWidth_->setState(widthLabel, !values_.borderWidth, width > 0, width < steps::kMaxBorderWidth,
                           values_.borderWidth.has_value());
}

}  // namespace tovaka
