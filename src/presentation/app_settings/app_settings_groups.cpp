// The groups of the settings page and the rows the page builds itself.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "data/providers/user_settings_state.h"
#include "presentation/app_settings/app_settings_screen.h"
#include "presentation/app_settings/app_settings_store.h"
#include "presentation/app_settings/settings_sliders.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/widgets/local_only/local_only_device_section.h"

namespace tovaka {

namespace {

// The picture-size slider runs over the integer positions 0..30 and maps them linearly onto scales
// 0.5..2.0, so one step is (2.0 - 0.5) / 30 = 0.05; position 10, for example, is 1.0.
constexpr double kPictureMin = 0.5;
constexpr double kPictureMax = 2.0;
constexpr int kPictureDivisions = 30;
constexpr double kPictureStep = (kPictureMax - kPictureMin) / kPictureDivisions;

// Vertical gaps in pixels for addRow and headed: after a group title, between rows, and from a
// heading to its control (tighter in the profile group).
constexpr int kAfterTitle = 24;
constexpr int kBetweenRows = 24;
constexpr int kHeadingToControl = 12;
constexpr int kProfileHeadingToControl = 8;

// Inverse of the rounding in refreshPictureSize: position 0 gives 0.5, position 30 gives 2.0,
// position 17 gives 1.35.
double pictureScaleAt(int position) { return kPictureMin + position * kPictureStep; }

// Help texts that mention percentages take the percent sign as their argument.
QString helpText(const AppLocalizations& l10n, MessageId id) {
    // Only these three messages carry a placeholder, filled with the percent sign; every other
    // help text is read without arguments.
    if (id == MessageId::stPictureSizeHelp || id == MessageId::stTileStyleHelp || id == MessageId::stTileSpacingHelp)
        return l10n.text(id, {QStringLiteral("%")});
    return l10n.text(id);
}

// Returns a builder rather than finished strings, so a SettingsHeading can rebuild its texts in
// whatever language is current; the ids are captured by value, and a missing help or hint becomes
// an empty string.
HeadingTextsFor texts(MessageId title, std::optional<MessageId> help, std::optional<MessageId> hint = std::nullopt) {
    return [title, help, hint](const AppLocalizations& l10n) {
        return HeadingTexts{.title = l10n.text(title),
                            .help = help ? helpText(l10n, *help) : QString(),
                            .subtitle = hint ? l10n.text(*hint) : QString()};
    };
}

// Takes a coroutine task and lets it go, so a caller can start a write without awaiting its
// result.
void discard(QCoro::Task<> task) { Q_UNUSED(task); }

// The gap lives in the host's top and bottom margins, so hiding the returned widget hides the line
// and both gaps together, as applySession does with a group's separator.
QWidget* separator(QWidget* parent, int space) {
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("settings-separator"));
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, space, 0, space);
    auto* line = new QFrame(host);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    column->addWidget(line);
    return host;
}

// Spacing is zero because addRow inserts each gap itself; top alignment keeps the rows together
// when the group is taller than its content.
QVBoxLayout* groupColumn(QWidget* column) {
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

}  // namespace

// The label starts empty; it is recorded with its message id so that retranslateRows gives it its
// text, now and after every language change.
QLabel* AppSettingsScreen::groupTitle(MessageId text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("settings-group-title"));
    label->setProperty("textRole", AppTheme::roleName(TextRole::headlineMedium));
    label->setWordWrap(true);
    titleLabels_.emplace_back(label, text);
    return label;
}

// The control is moved into the new host under its heading; with a null control the host holds the
// heading alone. The gap separates heading and control.
QWidget* AppSettingsScreen::headed(HeadingTextsFor headingTexts, QWidget* control, int gap, QWidget* parent,
                                   TextRole role) {
    auto* host = new QWidget(parent);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gap);
    column->addWidget(new SettingsHeading(services_.controls, std::move(headingTexts), role, host));
    if (control) {
        control->setParent(host);
        column->addWidget(control);
    }
    return host;
}

void AppSettingsScreen::buildGroups(QVBoxLayout* pageColumn) {
    struct Def {
        const char* id;
        MessageId title;
        const char* icon;
        QWidget* (AppSettingsScreen::*build)();
    };
    // Icons of the shipped set that come closest to each group's subject.
    const Def defs[] = {
        {"display", MessageId::stDisplayGroup, "visibility", &AppSettingsScreen::buildDisplayGroup},
        {"speech", MessageId::stSpeechGroup, "volume_up", &AppSettingsScreen::buildSpeechGroup},
        {"profile", MessageId::stProfileGroup, "person", &AppSettingsScreen::buildProfileGroup},
        {"defaultBoard", MessageId::stOpeningBoard, "rocket", &AppSettingsScreen::buildOpeningBoardGroup},
        {"lock", MessageId::stLockGroup, "lock", &AppSettingsScreen::buildLockGroup},
        {"privacy", MessageId::stPrivacyGroup, "cloud_off", &AppSettingsScreen::buildPrivacyGroup},
        {"remote", MessageId::stRemoteGroup, "phone_lock", &AppSettingsScreen::buildRemoteGroup},
        {"account", MessageId::stAccountGroup, "settings", &AppSettingsScreen::buildAccountGroup},
        {"support", MessageId::stContactGroup, "mail", &AppSettingsScreen::buildSupportGroup},
    };
    // Each group's builder returns a parentless widget; it is given the page column's host as
    // parent here.
    QWidget* host = pageColumn->parentWidget();
    for (const Def& def : defs) {
        Group g{.id = QLatin1String(def.id), .title = def.title, .icon = QLatin1String(def.icon)};
        // A separator goes before every group but the first and is kept in the Group, so that
        // applySession can hide it along with the remote group.
        if (!groups_.empty()) {
            g.separator = separator(host, 48);
            pageColumn->addWidget(g.separator);
        }
        // Calls the builder through the member-function pointer from the table.
        g.column = (this->*def.build)();
        g.column->setParent(host);
        g.column->setObjectName(QStringLiteral("settings-group-") + g.id);
        pageColumn->addWidget(g.column);
        groups_.push_back(g);
    }
    // The data refresh closes the page; it has no entry in the navigation.
    if (QWidget* refresh = section(services_.sections.refreshData, host)) {
        // The same 48-pixel separator as between groups, but this one is not tracked in groups_.
        pageColumn->addWidget(separator(host, 48));
        pageColumn->addWidget(refresh);
    }
}

QWidget* AppSettingsScreen::buildDisplayGroup() {
    auto* group = new QWidget;
    QVBoxLayout* column = groupColumn(group);
    addRow(column, groupTitle(MessageId::stDisplayGroup, group), 0);
    // A section whose factory is empty comes back as null, so each optional section is added only
    // when it was built.
    if (QWidget* selector = section(services_.sections.languageSelector, group)) {
        addRow(column,
               headed(texts(MessageId::stLanguage, MessageId::stLanguageHelp, MessageId::stLanguageHint), selector,
                      kHeadingToControl, group),
               kAfterTitle);
    }
    // The own image pack is always the one in effect, so the people-picture choices always apply.
    if (QWidget* people = section(services_.sections.peopleImages, group)) addRow(column, people, 16);

    // The toggle starts hidden; applySession shows it only when the auth service reports an admin.
    arasaacToggle_ = new SettingsToggle(
        services_.controls, texts(MessageId::stFillFromArasaac, MessageId::stFillFromArasaacHelp),
        [this](bool on) { write({.tovakaFallbackToArasaac = on}); }, group);
    arasaacToggle_->setObjectName(QStringLiteral("arasaac-fallback-setting"));
    arasaacToggle_->hide();
    addRow(column, arasaacToggle_, 12);
    // Registered so that a press anywhere in the row opens the preview card through eventFilter.
    opensPreviewOnPress(arasaacToggle_);

    pictureSlider_ = new QSlider(Qt::Horizontal);
    pictureSlider_->setObjectName(QStringLiteral("pictogram-scale-slider"));
    // Positions 0..30 with a page step of one position, i.e. 0.05 of scale per key or track click.
    pictureSlider_->setRange(0, kPictureDivisions);
    pictureSlider_->setPageStep(1);
    pictureControl_ = new SettingsSliderControl(pictureSlider_, services_.controls.icons);
    // Every position updates the live scale, the percentage text and the preview at once; only the
    // save waits for the drag to end.
    connect(pictureSlider_, &QSlider::valueChanged, this, [this](int position) {
        livePictureScale_ = pictureScaleAt(position);
        refreshPictureSize();
        refreshPreviewScales();
        // A key or a click on the track ends the change at once; a drag ends on release.
        if (!pictureSlider_->isSliderDown()) savePictureScale(*livePictureScale_);
    });
    // Saves after a drag, where valueChanged skipped the save because the slider was still held
    // down.
    connect(pictureSlider_, &QSlider::sliderReleased, this,
            [this] { savePictureScale(pictureScaleAt(pictureSlider_->value())); });
    QWidget* pictureBlock =
        headed(texts(MessageId::stPictureSize, MessageId::stPictureSizeHelp, MessageId::stPictureSizeHint),
               pictureControl_, kHeadingToControl, group);
    pictureBlock->setObjectName(QStringLiteral("picture-size-setting"));
    addRow(column, pictureBlock, kBetweenRows);
    opensPreviewOnPress(pictureBlock);

    // Index 0 is TileStyle::tovaka and index 1 is simple; applyRecord uses the same mapping when
    // it selects the stored style.
    tileStyle_ = new SegmentedChoice(2, [this](int index) {
        showPreview();
        write({.tileStyle = index == 1 ? TileStyle::simple : TileStyle::tovaka});
    });
    tileStyle_->setObjectName(QStringLiteral("tile-style-selector"));
    addRow(column,
           headed(texts(MessageId::stTileStyle, MessageId::stTileStyleHelp, MessageId::stTileStyleHint), tileStyle_,
                  kHeadingToControl, group),
           kBetweenRows);

    // storeTileSpacing is static and gets only this guarded pointer and the repository, so a save
    // can still finish after the screen is gone.
    QPointer<AppSettingsScreen> self(this);
    UserSettingsRepository* repository = &services_.repository;
    tileSpacing_ = new TileSpacingSetting(
        services_.controls,
        [this](double value) {
            // A value equal to the stored one drops the override so the preview reads the record
            // again; any other value overrides it until the store returns.
            if (record_ && value == record_->tileSpacingScale)
                liveTileSpacing_.reset();
            else
                liveTileSpacing_ = value;
            refreshPreviewScales();
        },
        [self, repository](double value) { return storeTileSpacing(self, repository, value); }, group);
    addRow(column, tileSpacing_, kBetweenRows);
    opensPreviewOnPress(tileSpacing_);

    highContrast_ = new SettingsToggle(
        services_.controls,
        texts(MessageId::stHighContrast, MessageId::stHighContrastHelp, MessageId::stHighContrastHint),
        [this](bool on) { write({.highContrastMode = on}); }, group);
    highContrast_->setObjectName(QStringLiteral("high-contrast-setting"));
    addRow(column, highContrast_, kBetweenRows);
    opensPreviewOnPress(highContrast_);
    // Added directly, not through addRow, so the gap above the adult-mode panel is the separator's
    // own 12 pixels.
    column->addWidget(separator(group, 12));

    // The adult-mode toggle sits in its own framed panel; retranslateRows finds the panel by this
    // object name to paint its background from the palette.
    auto* adultPanel = new QFrame(group);
    adultPanel->setObjectName(QStringLiteral("adult-mode-panel"));
    auto* adultLayout = new QVBoxLayout(adultPanel);
    adultLayout->setContentsMargins(8, 8, 8, 8);
    adultMode_ = new SettingsToggle(
        services_.controls, texts(MessageId::stAdultMode, MessageId::stAdultModeHelp, MessageId::stAdultModeHint),
        [this](bool on) { write({.adultMode = on}); }, adultPanel);
    adultMode_->setObjectName(QStringLiteral("adult-mode-setting"));
    adultLayout->addWidget(adultMode_);
    column->addWidget(adultPanel);
    // The whole panel is registered, so a press on its padding opens the preview too.
    opensPreviewOnPress(adultPanel);

    if (QWidget* colors = section(services_.sections.categoryColors, group)) {
        addRow(column, colors, kBetweenRows);
        opensPreviewOnPress(colors);
    }
    return group;
}

QWidget* AppSettingsScreen::buildSpeechGroup() {
    auto* group = new QWidget;
    QVBoxLayout* column = groupColumn(group);
    addRow(column, groupTitle(MessageId::stSpeechGroup, group), 0);
    // The sliders write through the repository alone: a change still waiting when the screen goes is written
    // from the slider's destructor, after the screen's own members are gone.
    UserSettingsRepository* repository = &services_.repository;
    // Captures the repository pointer only, never this, as the comment above requires.
    speechRate_ = new SpeechRateSlider(services_.controls.icons, [repository](double rate) {
        discard(storeSettingChanges(repository, {.defaultTtsSpeed = rate}));
    });
    addRow(column,
           headed(texts(MessageId::stSpeechRate, MessageId::stSpeechRateHelp, MessageId::stSpeechRateHint), speechRate_,
                  kHeadingToControl, group),
           kAfterTitle);
    // Same capture rule as the speech-rate slider: the callback touches nothing but the
    // repository.
    buttonScale_ = new ButtonScaleSlider(services_.controls.icons, [repository](double scale) {
        discard(storeSettingChanges(repository, {.readingLineButtonScale = scale}));
    });
    addRow(column,
           headed(texts(MessageId::stButtonSize, MessageId::stButtonSizeHelp, MessageId::stButtonSizeHint),
                  buttonScale_, kHeadingToControl, group),
           kBetweenRows);
    // The toggles write through write(), which passes only the repository to storeSettingChanges.
    blockRepeats_ = new SettingsToggle(
        services_.controls,
        texts(MessageId::stBlockRepeats, MessageId::stBlockRepeatsHelp, MessageId::stBlockRepeatsHint),
        [this](bool on) { write({.preventConsecutiveDuplicates = on}); }, group);
    blockRepeats_->setObjectName(QStringLiteral("block-repeats-setting"));
    addRow(column, blockRepeats_, kBetweenRows);
    return group;
}

QWidget* AppSettingsScreen::buildProfileGroup() {
    auto* group = new QWidget;
    QVBoxLayout* column = groupColumn(group);
    // The profile heading is a SettingsHeading carrying help text, not a groupTitle label, so it
    // is not listed in titleLabels_.
    column->addWidget(new SettingsHeading(services_.controls,
                                          texts(MessageId::stProfileGroup, MessageId::stProfileHelp),
                                          TextRole::headlineMedium, group));
    if (QWidget* selector = section(services_.sections.genderSelector, group)) {
        // Kept in genderRow_ so that applyRecord can hide the row while the app language is
        // English.
        genderRow_ = headed(texts(MessageId::stGender, MessageId::stGenderHelp, MessageId::stGenderHint), selector,
                            kProfileHeadingToControl, group);
        genderRow_->setObjectName(QStringLiteral("gender-setting"));
        addRow(column, genderRow_, kAfterTitle);
    }
    description_ = new QPlainTextEdit;
    description_->setObjectName(QStringLiteral("profile-description"));
    description_->setTabChangesFocus(true);
    // Each edit resizes and re-directs the field, then restarts the single-shot timer, so the
    // profile is saved kProfileSaveMs after the last keystroke.
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        onDescriptionChanged();
        profileTimer_.start();
    });
    QWidget* descriptionRow =
        headed(texts(MessageId::stDescription, MessageId::stDescriptionHelp, MessageId::stDescriptionHint),
               description_, kProfileHeadingToControl, group);
    addRow(column, descriptionRow, kBetweenRows);
    return group;
}

QWidget* AppSettingsScreen::buildOpeningBoardGroup() {
    auto* group = new QWidget;
    QVBoxLayout* column = groupColumn(group);
    column->addWidget(new SettingsHeading(
        services_.controls,
        texts(MessageId::stOpeningBoard, MessageId::stOpeningBoardHelp, MessageId::stOpeningBoardHint),
        TextRole::headlineMedium, group));
    // addRow skips a null section, so without a factory the group shows its heading alone.
    addRow(column, section(services_.sections.openingBoard, group), kAfterTitle);
    return group;
}

QWidget* AppSettingsScreen::buildLockGroup() {
    auto* group = new QWidget;
    QVBoxLayout* column = groupColumn(group);
    // This group adds no title of its own; it holds only what the two factories build, with no gap
    // between them.
    addRow(column, section(services_.sections.lockCode, group), 0);
    addRow(column, section(services_.sections.guidedMode, group), 0);
    return group;
}

QWidget* AppSettingsScreen::buildPrivacyGroup() {
    auto* group = new QWidget;
    QVBoxLayout* column = groupColumn(group);
    column->addWidget(new SettingsHeading(services_.controls,
                                          texts(MessageId::stPrivacyGroup, MessageId::stPrivacyHelp),
                                          TextRole::headlineMedium, group));
    // The device block exists only when the local-only service is present; otherwise the group is
    // its heading alone.
    if (services_.localOnly) {
        // The control services are copied into the heading factory, so the headings it makes do
        // not reach back into the screen.
        const SettingsControlServices controls = services_.controls;
        auto* device = new LocalOnlyDeviceSection(
            *services_.localOnly,
            [controls](const QString& title, const QString& help, const QString& hint, QWidget* parent) -> QWidget* {
                return new SettingsHeading(
                    controls,
                    [title, help, hint](const AppLocalizations&) {
                        return HeadingTexts{.title = title, .help = help, .subtitle = hint};
                    },
                    TextRole::titleMedium, parent);
            },
            group);
        addRow(column, device, kAfterTitle);
    }
    return group;
}

QWidget* AppSettingsScreen::buildRemoteGroup() {
    auto* group = new QWidget;
    QVBoxLayout* column = groupColumn(group);
    addRow(column, section(services_.sections.remoteControllers, group), 0);
    return group;
}

QWidget* AppSettingsScreen::buildAccountGroup() {
    auto* group = new QWidget;
    QVBoxLayout* column = groupColumn(group);
    QWidget* account = section(services_.sections.account, group);
    QWidget* deletion = section(services_.sections.deleteAccount, group);
    addRow(column, account, 0);
    // The separator appears only when both sections exist, so a lone section is not preceded or
    // followed by a stray line.
    if (account && deletion) column->addWidget(separator(group, 48));
    addRow(column, deletion, 0);
    return group;
}

QWidget* AppSettingsScreen::buildSupportGroup() {
    auto* group = new QWidget;
    QVBoxLayout* column = groupColumn(group);
    addRow(column, section(services_.sections.contact, group), 0);
    // legalLinks is an optional factory, called with the group as parent; its row sits 48 pixels
    // below the contact section.
    if (services_.legalLinks) addRow(column, services_.legalLinks(group), 48);
    return group;
}

// ---------------------------------------------------------------------------------------------------------------
// Keeping the rows in step with the stored record

void AppSettingsScreen::applyRecord(const UserSettings& settings) {
    // Every row is checked before use, because genderRow_ is set only when a gender selector
    // exists and the other rows only once buildPage has run.
    if (arasaacToggle_) arasaacToggle_->setValue(settings.tovakaFallbackToArasaac);
    refreshPictureSize();
    if (tileStyle_) tileStyle_->setSelected(settings.tileStyle == TileStyle::simple ? 1 : 0);
    if (tileSpacing_) tileSpacing_->setStoredValue(settings.tileSpacingScale);
    if (highContrast_) highContrast_->setValue(settings.highContrastMode);
    if (adultMode_) adultMode_->setValue(settings.adultMode);
    if (speechRate_) speechRate_->setStoredValue(settings.defaultTtsSpeed);
    if (buttonScale_) buttonScale_->setStoredValue(settings.readingLineButtonScale);
    if (blockRepeats_) blockRepeats_->setValue(settings.preventConsecutiveDuplicates);
    // The gender row is shown for every app language except English.
    if (genderRow_) genderRow_->setVisible(settings.appLanguage != AppLanguage::en);
    refreshPreviewScales();
}

// Uses the live value while one is set, otherwise the stored scale, clamped to 0.5..2.0. A stored
// 1.37 shows its own percentage but puts the handle at lround(0.87 / 0.05) = lround(17.4) = 17.
void AppSettingsScreen::refreshPictureSize() {
    if (!pictureSlider_ || !record_) return;
    const double value = std::clamp(livePictureScale_.value_or(record_->pictogramScale), kPictureMin, kPictureMax);
    pictureControl_->setValueText(percentText(value));
    // The handle is not moved while it is held, so it is not pulled from under the pointer; the
    // signal blocker keeps this setValue from reaching valueChanged and saving again.
    if (!pictureSlider_->isSliderDown()) {
        const QSignalBlocker quiet(pictureSlider_);
        pictureSlider_->setValue(static_cast<int>(std::lround((value - kPictureMin) / kPictureStep)));
    }
    pictureSlider_->setToolTip(percentText(value));
    // The reset action is offered only away from 1.0; using it opens the preview and saves 1.0.
    if (value != 1.0) {
        pictureControl_->setOnReset([this] {
            showPreview();
            savePictureScale(1.0);
        });
    } else {
        pictureControl_->setOnReset({});
    }
}

void AppSettingsScreen::retranslateRows() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Title labels are created empty, so this is also where they first get their text.
    for (const auto& [label, text] : titleLabels_) label->setText(l10n.text(text));
    if (tileStyle_)
        tileStyle_->setTexts({l10n.text(MessageId::stTileStyleTovaka), l10n.text(MessageId::stTileStyleSimple)});
    if (pictureControl_) pictureControl_->setCaptions(percentText(kPictureMin), percentText(kPictureMax));
    if (description_) description_->setPlaceholderText(l10n.text(MessageId::stDescriptionPlaceholder));
    // Found by object name because the panel is not kept in a member; its colour follows the
    // current palette.
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("adult-mode-panel"))) {
        const AppPalette& palette = AppPaletteContext::colors(this);
        panel->setStyleSheet(QStringLiteral("QFrame#adult-mode-panel { background: %1; border-radius: 12px; }")
                                 .arg(palette.surface.name()));
    }
}

}  // namespace tovaka
