/*
 * Builds the collapsible settings card where each word category's background, border and text
 * colours can be picked from fixed palettes, reset per category, or reset all at once. The section
 * never edits its widgets after a write: every change goes through storeCategoryColors, which
 * reads the stored record, edits its override map and patches only that field. The widgets are
 * redrawn by refresh, which runs when UserSettingsState emits changed, and on palette or locale
 * changes. Picking runs as a coroutine that opens a modal palette and writes only if a swatch was
 * chosen and the section still exists.
 */
#include "presentation/app_settings/category_colors_section.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/category_colors.h"
#include "core/theme/settings_section_colors.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/user_settings_state.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/app_settings/settings_section_kit.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

// Message ids for one category: its name, shown on the sample tile, and the example words used in
// its row help.
struct CategoryTexts {
    MessageId label;
    MessageId examples;
};

// Any category not listed here, including functionWord, falls to the default branch and gets the
// core texts.
CategoryTexts textsOf(WordCategory category) {
    switch (category) {
        case WordCategory::noun:
            return {MessageId::stCatNoun, MessageId::stCatNounExamples};
        case WordCategory::verb:
            return {MessageId::stCatVerb, MessageId::stCatVerbExamples};
        case WordCategory::adjective:
            return {MessageId::stCatAdjective, MessageId::stCatAdjectiveExamples};
        case WordCategory::person:
            return {MessageId::stCatPerson, MessageId::stCatPersonExamples};
        case WordCategory::emotion:
            return {MessageId::stCatEmotion, MessageId::stCatEmotionExamples};
        default:
            return {MessageId::stCatCore, MessageId::stCatCoreExamples};
    }
}

// Copies the fixed palette of one channel into a vector for the picker; text and any value outside
// the switch share the final return.
std::vector<tile_palette_colors::Swatch> paletteOf(CategoryColorsSection::Channel channel) {
    using namespace tile_palette_colors;
    switch (channel) {
        case CategoryColorsSection::Channel::background:
            return {backgrounds.begin(), backgrounds.end()};
        case CategoryColorsSection::Channel::border:
            return {borders.begin(), borders.end()};
        case CategoryColorsSection::Channel::text:
            break;
    }
    return {tile_palette_colors::texts.begin(), tile_palette_colors::texts.end()};
}

// The index follows the Channel order (0 background, 1 border, 2 text); buildRow only passes 0 to
// 2 and uses the result in object names.
const char* channelName(int index) {
    static const char* const names[] = {"bg", "border", "text"};
    return names[index];
}

// Edits the override map of the record stored at the moment of the write, not of the one last shown: two changes
// in quick succession must not drop each other.
QCoro::Task<void> storeCategoryColors(UserSettingsRepository* repository,
                                      std::function<void(CategoryColorOverrides&)> edit) {
    // The task is held in a local before being awaited so the coroutine object outlives the
    // suspension; any exception from either step lands in the catch below.
    try {
        auto reading = repository->getSettings();
        const UserSettings stored = co_await reading;
        // Works on a copy, so `edit` may reset, remove or set entries without touching `stored`.
        CategoryColorOverrides overrides = stored.categoryColors;
        edit(overrides);
        // Only categoryColors is patched, so fields written by other settings writes in between
        // are left as they are.
        auto patching = repository->patchSettings({.categoryColors = std::move(overrides)});
        co_await patching;
    } catch (...) {
        // The shown colours stay those of the stored record.
        qCWarning(lcSettings) << "Category colours were not saved:" << describeError(std::current_exception());
    }
}

// Turns one sRGB channel in 0..1 into linear light, as in the relative-luminance formula; for
// example 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
double linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

// Each channel is scaled to 0..255, rounded and printed as two upper-case hex digits; for example
// 0.5 gives 127.5, rounded to 128, printed "80", and white gives "#FFFFFF".
QString colorToHex(const QColor& color) {
    const auto part = [](float v) {
        return QStringLiteral("%1").arg(static_cast<int>(std::lround(v * 255.0)), 2, 16, QLatin1Char('0')).toUpper();
    };
    return QLatin1Char('#') + part(color.redF()) + part(color.greenF()) + part(color.blueF());
}

// Weights the linearised channels 0.2126, 0.7152 and 0.0722; white gives 1.0 and counts as light,
// while mid grey #808080 gives about 0.22 and counts as dark.
bool isLightSwatch(const QColor& color) {
    const double luminance =
        0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    return luminance > 0.5;
}

QCoro::Task<std::optional<QString>> pickPaletteColor(QWidget* parent, std::vector<tile_palette_colors::Swatch> palette,
                                                     QString current) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    const AppPalette& colors = AppPaletteContext::colors(parent);
    // Upper-cased once so each swatch can be matched without regard to case, since the palette and
    // `current` may spell hex differently.
    const QString currentUpper = current.toUpper();
    QDialog* dialog =
        createScreenDialog(parent, QString::fromLatin1("category-color-picker"), l10n.text(MessageId::stPickColor));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    QLabel* title = sectionLabel(dialog, QString::fromLatin1("picker-title"), TextRole::titleLarge);
    title->setProperty("role", QString::fromLatin1("dialogTitle"));
    title->setText(l10n.text(MessageId::stPickColor));
    column->addWidget(title);
    auto* grid = new QWidget(dialog);
    grid->setFixedWidth(320);
    auto* wrap = new WrapLayout(grid, 12);
    // Keeps the grid as tall as its wrapped rows of swatches at the fixed 320 pixel width.
    keepWrappedHeight(grid);
    // Shared with the swatches' connections, which live as long as the dialog: this frame may be gone first.
    auto chosen = std::make_shared<std::optional<QString>>();
    for (const tile_palette_colors::Swatch& swatch : palette) {
        const QString hex(swatch.hex);
        const QColor color = colorFromHex(hex);
        // At most the swatch(es) equal to the current colour get the thicker primary-coloured
        // border and the check mark.
        const bool isCurrent = hex.toUpper() == currentUpper;
        auto* button = new QToolButton(grid);
        button->setObjectName(QString::fromLatin1("swatch-") + hex.toUpper());
        button->setFixedSize(48, 48);
        button->setCheckable(true);
        button->setChecked(isCurrent);
        button->setStyleSheet(QString::fromLatin1("QToolButton { background: %1; border: %2px solid %3; "
                                                  "border-radius: 10px; }")
                                  .arg(color.name(), isCurrent ? QString::fromLatin1("3") : QString::fromLatin1("1.5"),
                                       (isCurrent ? colors.primary : colors.border).name()));
        if (isCurrent) {
            // A dark mark on light swatches and a light mark on dark ones, so the tick stays
            // readable.
            const QColor check = QColor::fromRgba(isLightSwatch(color) ? settings_section_colors::checkOnLight
                                                                       : settings_section_colors::checkOnDark);
            button->setProperty("checkColor", check);
            button->setText(QString::fromUtf8("\u2713"));
            button->setStyleSheet(button->styleSheet() +
                                  QString::fromLatin1("QToolButton { color: %1; font-size: 22px; }").arg(check.name()));
        }
        QObject::connect(button, &QToolButton::clicked, dialog, [dialog, chosen, hex] {
            *chosen = hex;
            dialog->accept();
        });
        wrap->addWidget(button);
    }
    column->addWidget(grid);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = sectionButton(dialog, QString::fromLatin1("picker-cancel"), ButtonKind::text);
    cancel->setText(l10n.commonCancel());
    // Cancel only rejects; `chosen` stays empty, as it does when the dialog is closed any other
    // way.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel);
    column->addLayout(actions);
    // Waits until the dialog is gone; the answer is read from the shared slot, which is empty
    // unless a swatch was clicked.
    auto closed = openUntilGone(dialog);
    co_await closed;
    co_return *chosen;
}

// Built once on first use; the constructor builds one row per entry in this order.
const std::vector<WordCategory>& CategoryColorsSection::categories() {
    static const std::vector<WordCategory> list{WordCategory::noun,      WordCategory::verb,
                                                WordCategory::adjective, WordCategory::person,
                                                WordCategory::emotion,   WordCategory::functionWord};
    return list;
}

CategoryColorsSection::CategoryColorsSection(CategoryColorsServices services, QWidget* parent)
    : QFrame(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("category-colors-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(8);
    auto* headerRow = new QHBoxLayout;
    // The heading builds its texts from the current localisation each time through the lambda.
    heading_ = new SettingsHeading(
        services_.controls,
        [](const AppLocalizations& l10n) {
            return HeadingTexts{.title = l10n.text(MessageId::stCategoryColors),
                                .help = l10n.text(MessageId::stCategoryColorsHelp),
                                .subtitle = l10n.text(MessageId::stCategoryColorsHint)};
        },
        TextRole::titleMedium, this);
    header_ = new QToolButton(this);
    header_->setObjectName(QStringLiteral("category-colors-toggle"));
    header_->setAutoRaise(true);
    header_->setCursor(Qt::PointingHandCursor);
    // The toggle only flips the state; setExpanded shows or hides the body and turns the chevron.
    connect(header_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
    headerRow->addWidget(heading_, 1);
    headerRow->addWidget(header_, 0, Qt::AlignVCenter);
    column->addLayout(headerRow);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("category-colors-body"));
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 8, 0, 0);
    bodyColumn->setSpacing(12);
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    resetAll_ = sectionButton(body_, QStringLiteral("category-reset-all"), ButtonKind::text);
    // The reset-all button lives in the body, so it is reachable only while the section is open.
    connect(resetAll_, &QPushButton::clicked, this, &CategoryColorsSection::resetAll);
    resetRow->addWidget(resetAll_);
    bodyColumn->addLayout(resetRow);
    // Must run after bodyColumn is set on body_, because buildRow appends each row to
    // parent->layout().
    for (WordCategory category : categories()) buildRow(category, body_);
    column->addWidget(body_);
    // Starts collapsed, matching expanded_ = false.
    body_->hide();

    // The section redraws from the settings state; writes made by store do not update widgets
    // themselves.
    connect(&services_.settings, &UserSettingsState::changed, this, &CategoryColorsSection::refresh);
    // retranslate sets texts and icons, refresh the colours; both need rows_ to be filled already.
    retranslate();
    refresh();
}

void CategoryColorsSection::buildRow(WordCategory category, QWidget* parent) {
    // The Row is filled here and copied into rows_ at the end; its pointers refer to widgets owned
    // through row.row.
    Row row{.category = category};
    row.row = new QWidget(parent);
    row.row->setObjectName(QStringLiteral("category-row-") + storedName(category));
    auto* line = new QHBoxLayout(row.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    row.sample = new QLabel(row.row);
    row.sample->setObjectName(QStringLiteral("category-sample"));
    row.sample->setFixedSize(96, 52);
    row.sample->setAlignment(Qt::AlignCenter);
    row.sample->setTextFormat(Qt::PlainText);
    line->addWidget(row.sample);
    const CategoryTexts texts = textsOf(category);
    // The row help has no title or subtitle, only a help text naming the category and its
    // examples.
    row.help = new SettingsHeading(
        services_.controls,
        [texts](const AppLocalizations& l10n) {
            return HeadingTexts{
                .title = QString(),
                .help = l10n.text(MessageId::stCategoryRowHelp, {l10n.text(texts.label), l10n.text(texts.examples)}),
                .subtitle = QString()};
        },
        TextRole::titleMedium, row.row);
    row.help->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    line->addWidget(row.help, 0, Qt::AlignVCenter);
    line->addSpacing(8);
    auto* channelsHost = new QWidget(row.row);
    auto* channels = new WrapLayout(channelsHost, 16);
    keepWrappedHeight(channelsHost);
    // Three cells in Channel order, so captions[i] and channels[i] line up with the caption ids in
    // retranslate and the colours in refresh.
    for (int i = 0; i < 3; ++i) {
        auto* cell = new QWidget(channelsHost);
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(4);
        row.captions[i] =
            sectionLabel(cell, QStringLiteral("channel-caption"), TextRole::bodySmall, QStringLiteral("secondary"));
        row.captions[i]->setWordWrap(false);
        row.captions[i]->setAlignment(Qt::AlignHCenter);
        row.channels[i] = new QToolButton(cell);
        row.channels[i]->setObjectName(QStringLiteral("channel-") + QLatin1String(channelName(i)));
        row.channels[i]->setFixedSize(40, 40);
        row.channels[i]->setCursor(Qt::PointingHandCursor);
        const auto channel = static_cast<Channel>(i);
        // The picker coroutine is started and its task dropped; it carries a QPointer so it can
        // tell if the section is destroyed while the dialog is open.
        connect(row.channels[i], &QToolButton::clicked, this, [this, category, channel] {
            auto picking = pickFor(QPointer<CategoryColorsSection>(this), category, channel);
            Q_UNUSED(picking);
        });
        cellColumn->addWidget(row.captions[i]);
        cellColumn->addWidget(row.channels[i], 0, Qt::AlignHCenter);
        channels->addWidget(cell);
    }
    line->addWidget(channelsHost, 1);
    row.reset = new QToolButton(row.row);
    row.reset->setObjectName(QStringLiteral("category-reset"));
    row.reset->setAutoRaise(true);
    // Removes this category's override, so its row falls back to the defaults on the next refresh.
    connect(row.reset, &QToolButton::clicked, this, [this, category] { resetCategory(category); });
    line->addWidget(row.reset);
    // Requires `parent` to already have a layout.
    parent->layout()->addWidget(row.row);
    rows_.push_back(row);
}

QCoro::Task<void> CategoryColorsSection::pickFor(QPointer<CategoryColorsSection> self, WordCategory category,
                                                 Channel channel) {
    // `self` is read before the first suspension, while the click that started this is still being
    // handled and the section exists.
    auto picking = pickPaletteColor(self, paletteOf(channel), colorToHex(self->shownColor(category, channel)));
    const std::optional<QString> chosen = co_await picking;
    // Nothing is written for Cancel, or when the section was destroyed while the picker was open.
    if (!self || !chosen) co_return;
    self->saveChannel(category, channel, *chosen);
}

void CategoryColorsSection::setExpanded(bool expanded) {
    expanded_ = expanded;
    body_->setVisible(expanded);
    // Redraws the header so the chevron's rotation, or the fallback arrow, matches the new state.
    retranslate();
}

CategoryColorOverrides CategoryColorsSection::storedOverrides() const {
    // With no record loaded yet there are no overrides, so every row shows its defaults.
    const std::optional<UserSettings>& record = services_.settings.current();
    return record ? record->categoryColors : CategoryColorOverrides{};
}

QColor CategoryColorsSection::shownColor(WordCategory category, Channel channel) const {
    const CategoryColorOverrides overrides = storedOverrides();
    // An override holds all three channels, so when one exists its hex strings are used for every
    // channel and the defaults are not consulted.
    if (const CategoryColorOverride* own = overrides.find(category)) {
        switch (channel) {
            case Channel::background:
                return colorFromHex(own->bg);
            case Channel::border:
                return colorFromHex(own->border);
            case Channel::text:
                return colorFromHex(own->text);
        }
    }
    const CategoryColorSet defaults = CategoryColors::defaultForCategory(category);
    switch (channel) {
        case Channel::background:
            return defaults.background;
        case Channel::border:
            return defaults.border;
        case Channel::text:
            break;
    }
    // Text and any value outside the switch both give the default text colour.
    return defaults.text;
}

void CategoryColorsSection::saveChannel(WordCategory category, Channel channel, const QString& hex) {
    // The lambda runs inside storeCategoryColors against the stored record's map, so find sees the
    // override as stored at write time, not as last shown.
    store([category, channel, hex](CategoryColorOverrides& overrides) {
        CategoryColorOverride next;
        if (const CategoryColorOverride* own = overrides.find(category)) {
            next = *own;
        } else {
            // Without an override the other two channels are filled from the defaults as hex, so
            // the new entry is complete; for example picking only a border stores the default
            // background and text too.
            const CategoryColorSet defaults = CategoryColors::defaultForCategory(category);
            next = {colorToHex(defaults.background), colorToHex(defaults.border), colorToHex(defaults.text)};
        }
        switch (channel) {
            case Channel::background:
                next.bg = hex;
                break;
            case Channel::border:
                next.border = hex;
                break;
            case Channel::text:
                next.text = hex;
                break;
        }
        overrides.set(category, next);
    });
}

void CategoryColorsSection::resetCategory(WordCategory category) {
    store([category](CategoryColorOverrides& overrides) { overrides.remove(category); });
}

void CategoryColorsSection::resetAll() {
    // Replaces the whole map with an empty one instead of removing entries one by one.
    store([](CategoryColorOverrides& overrides) { overrides = {}; });
}

void CategoryColorsSection::store(std::function<void(CategoryColorOverrides&)> edit) {
    // The write is started and not awaited; it holds only the repository, not the section, so it
    // may finish after the section is gone.
    auto writing = storeCategoryColors(&services_.repository, std::move(edit));
    Q_UNUSED(writing);
}

void CategoryColorsSection::refresh() {
    const CategoryColorOverrides overrides = storedOverrides();
    // Reset-all appears only while at least one category has an override.
    resetAll_->setVisible(!overrides.isEmpty());
    const AppPalette& palette = AppPaletteContext::colors(this);
    for (Row& row : rows_) {
        const QColor bg = shownColor(row.category, Channel::background);
        const QColor border = shownColor(row.category, Channel::border);
        const QColor text = shownColor(row.category, Channel::text);
        // The sample tile shows the category's current three colours together, as a tile would
        // draw them.
        row.sample->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 3px solid %2; border-radius: 12px; "
                                                 "color: %3; font-size: 13px; font-weight: 600; }")
                                      .arg(bg.name(), border.name(), text.name()));
        const QColor shown[3] = {bg, border, text};
        for (int i = 0; i < 3; ++i) {
            row.channels[i]->setStyleSheet(
                QStringLiteral("QToolButton { background: %1; border: 1.5px solid %2; border-radius: 8px; }")
                    .arg(shown[i].name(), palette.border.name()));
            // Also keeps each channel's current colour as "#RRGGBB" text on the button.
            row.channels[i]->setProperty("hex", colorToHex(shown[i]));
        }
        // A row's reset is enabled only when that category has its own override.
        row.reset->setEnabled(overrides.contains(row.category));
    }
}

void CategoryColorsSection::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const AppPalette& palette = AppPaletteContext::colors(this);
    // Styles only this frame by its object name, so child widgets keep their own styles.
    setOwnStyleSheet(this, QStringLiteral("QFrame#category-colors-section { background: %1; border: 1px solid %2; "
                                          "border-radius: 12px; }")
                               .arg(palette.card.name(), palette.border.name()));
    const AppIcons* icons = services_.controls.icons;
    if (icons) {
        // The chevron turns half a turn while the section is open.
        QPixmap chevron = icons->icon(QStringLiteral("expand_more"), palette.textSecondary).pixmap(24, 24);
        // While open the chevron is turned 180 degrees; without icons an up or down triangle
        // stands in for it.
        if (expanded_) chevron = chevron.transformed(QTransform().rotate(180));
        header_->setIcon(QIcon(chevron));
    } else {
        header_->setText(expanded_ ? QStringLiteral("▴") : QStringLiteral("▾"));
    }
    resetAll_->setText(l10n.text(MessageId::stResetAll));
    setButtonIcon(resetAll_, icons, QStringLiteral("undo"), palette.textSecondary);
    resetAll_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(palette.textSecondary.name()));
    static const MessageId captions[3] = {MessageId::stColorBackground, MessageId::stColorBorder,
                                          MessageId::stColorText};
    for (Row& row : rows_) {
        row.sample->setText(l10n.text(textsOf(row.category).label));
        // Every row gets the same three captions, in Channel order.
        for (int i = 0; i < 3; ++i) row.captions[i]->setText(l10n.text(captions[i]));
        row.reset->setToolTip(l10n.text(MessageId::stColorReset));
        if (icons)
            row.reset->setIcon(icons->icon(QStringLiteral("undo"), palette.textSecondary));
        else
            row.reset->setText(QStringLiteral("↺"));
    }
}

void CategoryColorsSection::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // refresh is needed as well as retranslate, because the channel buttons' borders use the
    // palette's border colour.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) {
        retranslate();
        refresh();
    }
}

}  // namespace tovaka
