/*
 * Builds the settings controls for the interface language, the grammatical gender and how people
 * are pictured, each made of OptionChip buttons whose framed look follows a chosen flag. Every
 * selector reads UserSettingsState::current() in refresh(), reruns refresh on the state's changed
 * signal, and marks the chip that matches the stored record. Clicks never mark a chip themselves:
 * they call a callback or store a partial settings change, and the highlight comes from the next
 * refresh. PeopleImagePreferences also swaps each chip's sample picture by gender and
 * accessibility, hides the gender block for stick figures, and asks for confirmation before adult
 * mode is stored.
 */
#include "presentation/app_settings/people_preferences.h"

#include <QEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/settings_section_colors.h"
#include "data/providers/user_settings_state.h"
#include "platform/asset_bundle.h"
#include "presentation/app_settings/app_settings_store.h"
#include "presentation/app_settings/settings_section_kit.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Takes the task of a settings store and drops it, so callers can start a store without awaiting
// it; its outcome is not looked at here.
void discardStore(QCoro::Task<> task) { Q_UNUSED(task); }

// Locale and palette changes are the events after which texts and colours must be set again.
bool isStyleChange(const QEvent* event) {
    return event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

OptionChip::OptionChip(const QString& objectName, QWidget* parent) : QPushButton(parent) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    restyle();
}

void OptionChip::setChosen(bool chosen) {
    // Skips the work only when the state is unchanged and a style sheet is already set; an empty
    // sheet forces a restyle even for the same value.
    if (chosen == chosen_ && !styleSheet().isEmpty()) return;
    chosen_ = chosen;
    // The dynamic "chosen" property mirrors chosen_ on the widget.
    setProperty("chosen", chosen);
    restyle();
}

// Colours come from the palette of this widget, so restyle has to run again after a palette
// change, as changeEvent does.
void OptionChip::restyle() {
    const AppPalette& palette = AppPaletteContext::colors(this);
    if (chosen_) {
        // Chosen: the fill keeps its alpha through HexArgb, and both frame and text take the
        // palette's primary colour with a 2px border and bold text.
        setOwnStyleSheet(this,
                         QStringLiteral("QPushButton { background: %1; border: 2px solid %2; border-radius: 12px; "
                                        "color: %2; font-weight: 700; padding: 8px 16px; min-height: 0px; }")
                             .arg(QColor::fromRgba(settings_section_colors::selectedOptionFill).name(QColor::HexArgb),
                                  palette.primary.name()));
    } else {
        // Not chosen: card background, a 1px border in the border colour, primary text colour and
        // medium weight.
        setOwnStyleSheet(this,
                         QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; "
                                        "color: %3; font-weight: 500; padding: 8px 16px; min-height: 0px; }")
                             .arg(palette.card.name(), palette.border.name(), palette.textPrimary.name()));
    }
}

void OptionChip::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) restyle();
}

// The "accessible" style depends only on gender, "stick" and "adult" only on the accessibility
// flag, and every other style string falls to the realistic lines, which split on female versus
// any other gender and then on accessibility. For example, "stick" with accessible false returns
// the second value of its line whatever the gender.
int peopleSampleId(const QString& style, UserGender gender, bool accessible) {
    if (style == QLatin1String("accessible")) return gender == UserGender::female ? 16022 : 16023;
    if (style == QLatin1String("stick")) return accessible ? 13755 : 1886;
    if (style == QLatin1String("adult")) return accessible ? 20081 : 18835;
    if (gender == UserGender::female) return accessible ? 15552 : 1883;
    return accessible ? 17869 : 1885;
}

// ---------------------------------------------------------------------------------------------------------------

LanguageSelector::LanguageSelector(UserSettingsState& settings, std::function<void(AppLanguage)> onChanged,
                                   QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("language-selector"));
    auto* wrap = new WrapLayout(this, 8);
    keepWrappedHeight(this);
    // Chips are laid out in this order: Hebrew, Arabic, English.
    const std::pair<AppLanguage, MessageId> languages[] = {{AppLanguage::he, MessageId::stLanguageHebrew},
                                                           {AppLanguage::ar, MessageId::stLanguageArabic},
                                                           {AppLanguage::en, MessageId::stLanguageEnglish}};
    for (const auto& [language, name] : languages) {
        auto* chip = new OptionChip(QStringLiteral("language-") + storedName(language), this);
        // Each language is named in its own language, whatever the interface speaks: the name comes from that
        // language's catalogue.
        chip->setText(AppLocalizations::forLanguage(language).text(name));
        // The init-capture copies the structured binding into the lambda; a null onChanged makes
        // the click do nothing.
        connect(chip, &QPushButton::clicked, this, [onChanged, language = language] {
            if (onChanged) onChanged(language);
        });
        wrap->addWidget(chip);
        options_.emplace_back(language, chip);
    }
    // LanguageSelector has no changeEvent, because its chip texts come from each language's own
    // catalogue and do not change with the interface locale.
    connect(&settings_, &UserSettingsState::changed, this, &LanguageSelector::refresh);
    refresh();
}

// Linear search over the few chips; a language not in the list gives nullptr.
OptionChip* LanguageSelector::option(AppLanguage language) const {
    for (const auto& [l, chip] : options_)
        if (l == language) return chip;
    return nullptr;
}

// With no settings record yet, no chip is marked.
void LanguageSelector::refresh() {
    const std::optional<UserSettings>& record = settings_.current();
    for (const auto& [language, chip] : options_) chip->setChosen(record && record->appLanguage == language);
}

// ---------------------------------------------------------------------------------------------------------------

GenderSelector::GenderSelector(UserSettingsState& settings, std::function<void(UserGender)> onChanged, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("gender-selector"));
    auto* wrap = new WrapLayout(this, 8);
    keepWrappedHeight(this);
    // Chips are laid out as not specified, feminine, masculine.
    for (UserGender gender : {UserGender::doNotMention, UserGender::female, UserGender::male}) {
        auto* chip = new OptionChip(QStringLiteral("gender-") + storedName(gender), this);
        connect(chip, &QPushButton::clicked, this, [onChanged, gender] {
            if (onChanged) onChanged(gender);
        });
        wrap->addWidget(chip);
        options_.emplace_back(gender, chip);
    }
    connect(&settings_, &UserSettingsState::changed, this, &GenderSelector::refresh);
    refresh();
}

OptionChip* GenderSelector::option(UserGender gender) const {
    for (const auto& [g, chip] : options_)
        if (g == gender) return chip;
    return nullptr;
}

// Texts are set here too, unlike LanguageSelector, because they follow the interface language;
// refresh therefore also runs on locale changes.
void GenderSelector::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const std::optional<UserSettings>& record = settings_.current();
    for (const auto& [gender, chip] : options_) {
        // Any gender other than female or male, doNotMention included, is labelled as not
        // specified.
        chip->setText(l10n.text(gender == UserGender::female ? MessageId::stGenderFeminine
                                : gender == UserGender::male ? MessageId::stGenderMasculine
                                                             : MessageId::stGenderNotSpecified));
        chip->setChosen(record && record->userGender == gender);
    }
}

void GenderSelector::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (isStyleChange(event)) refresh();
}

// ---------------------------------------------------------------------------------------------------------------

PeopleImagePreferences::PeopleImagePreferences(PeopleImageServices services, SettingsSectionContext context,
                                               QWidget* parent)
    : QWidget(parent), services_(std::move(services)), context_(std::move(context)) {
    setObjectName(QStringLiteral("people-image-preferences"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Each heading gets a function from localizations to texts rather than fixed strings, so the
    // heading can rebuild its texts in another language.
    const auto heading = [this](MessageId title, MessageId help, MessageId hint) {
        return new SettingsHeading(
            context_.controls,
            [title, help, hint](const AppLocalizations& l10n) {
                return HeadingTexts{.title = l10n.text(title), .help = l10n.text(help), .subtitle = l10n.text(hint)};
            },
            TextRole::titleMedium, this);
    };
    column->addWidget(heading(MessageId::stPeopleImages, MessageId::stPeopleImagesHelp, MessageId::stPeopleImagesHint));
    column->addSpacing(12);
    auto* styles = new QWidget(this);
    auto* styleWrap = new WrapLayout(styles, 8);
    keepWrappedHeight(styles);
    realistic_ = new OptionChip(QStringLiteral("people-style-realistic"), styles);
    stick_ = new OptionChip(QStringLiteral("people-style-stick"), styles);
    adult_ = new OptionChip(QStringLiteral("adult-image-option"), styles);
    for (OptionChip* chip : {realistic_, stick_, adult_}) {
        chip->setIconSize(QSize(32, 64));
        styleWrap->addWidget(chip);
    }
    column->addWidget(styles);
    connect(realistic_, &QPushButton::clicked, this, [this] { chooseStyle(QStringLiteral("realistic")); });
    connect(stick_, &QPushButton::clicked, this, [this] { chooseStyle(QStringLiteral("stick")); });
    // The adult chip does not store anything directly; it goes through confirmAdult, whose task is
    // started and not awaited.
    connect(adult_, &QPushButton::clicked, this, [this] {
        auto asking = confirmAdult(QPointer<PeopleImagePreferences>(this));
        Q_UNUSED(asking);
    });
    column->addSpacing(20);
    column->addWidget(
        heading(MessageId::stAccessibleImages, MessageId::stAccessibleImagesHelp, MessageId::stAccessibleImagesHint));
    column->addSpacing(12);
    // The accessibility chip is a toggle on its own row, aligned to the leading edge, not part of
    // the style wrap.
    accessible_ = new OptionChip(QStringLiteral("accessible-images-setting"), this);
    accessible_->setIconSize(QSize(32, 64));
    connect(accessible_, &QPushButton::clicked, this, &PeopleImagePreferences::toggleAccessible);
    column->addWidget(accessible_, 0, Qt::AlignLeading);

    genderBlock_ = new QWidget(this);
    genderBlock_->setObjectName(QStringLiteral("people-gender"));
    auto* genderColumn = new QVBoxLayout(genderBlock_);
    genderColumn->setContentsMargins(0, 12, 0, 0);
    genderColumn->setSpacing(12);
    genderColumn->addWidget(new SettingsHeading(
        context_.controls,
        [](const AppLocalizations& l10n) {
            return HeadingTexts{.title = l10n.text(MessageId::stGender),
                                .help = l10n.text(MessageId::stPeopleGenderHelp),
                                .subtitle = l10n.text(MessageId::stPeopleGenderHint)};
        },
        TextRole::titleMedium, genderBlock_));
    // A gender choice first opens the page's preview, then hands the value to the context; both
    // callbacks may be absent.
    gender_ = new GenderSelector(
        services_.settings,
        [this](UserGender gender) {
            if (context_.showPreview) context_.showPreview();
            if (context_.changeGender) context_.changeGender(gender);
        },
        genderBlock_);
    genderColumn->addWidget(gender_);
    column->addWidget(genderBlock_);

    // Connected before the first refresh so later stores show up in the chips.
    connect(&services_.settings, &UserSettingsState::changed, this, &PeopleImagePreferences::refresh);
    refresh();
}

// Any string other than "stick" or "adult" gives the realistic chip.
OptionChip* PeopleImagePreferences::styleChip(const QString& style) const {
    if (style == QLatin1String("stick")) return stick_;
    if (style == QLatin1String("adult")) return adult_;
    return realistic_;
}

// Choosing realistic or stick also writes adultMode false, so picking a style always leaves adult
// mode.
void PeopleImagePreferences::chooseStyle(const QString& style) {
    if (context_.showPreview) context_.showPreview();
    discardStore(storeSettingChanges(&services_.repository, {.preferredImageStyle = style, .adultMode = false}));
}

// Only adultMode is written; preferredImageStyle stays as stored.
void PeopleImagePreferences::chooseAdult() {
    if (context_.showPreview) context_.showPreview();
    discardStore(storeSettingChanges(&services_.repository, {.adultMode = true}));
}

// With no record the current value counts as off, so the first toggle stores true.
void PeopleImagePreferences::toggleAccessible() {
    const std::optional<UserSettings>& record = services_.settings.current();
    const bool next = !(record && record->accessibleImages);
    if (context_.showPreview) context_.showPreview();
    discardStore(storeSettingChanges(&services_.repository, {.accessibleImages = next}));
}

// Static and given a guarded pointer because the widget can be destroyed while the confirmation is
// open.
QCoro::Task<void> PeopleImagePreferences::confirmAdult(QPointer<PeopleImagePreferences> self) {
    const std::optional<UserSettings>& record = self->services_.settings.current();
    // Already on: nothing to ask and nothing to write.
    if (record && record->adultMode) co_return;
    const AppLocalizations& l10n = AppLocalizations::of(self);
    auto asking = askToConfirm(self, QString::fromLatin1("adult-mode-confirm"), l10n.text(MessageId::stStyleAdult),
                               l10n.text(MessageId::stAdultConfirm), l10n.text(MessageId::stAdultEnable));
    // After the await the pointer is checked again; a deleted widget or a refusal stores nothing.
    const bool yes = co_await asking;
    if (yes && self) self->chooseAdult();
}

// Looks up the picture by id in the asset bundle; a missing bundle, missing bytes or undecodable
// data all fall back to a person icon in the secondary text colour, or an empty icon when there is
// no icon set.
QIcon PeopleImagePreferences::sample(int id) const {
    if (services_.assets) {
        const QString key = QStringLiteral("assets/images/tovaka/%1.png").arg(id);
        if (const std::optional<QByteArray> bytes = services_.assets->readBytes(key)) {
            QPixmap pixmap;
            if (pixmap.loadFromData(*bytes)) return QIcon(pixmap);
        }
    }
    const AppPalette& palette = AppPaletteContext::colors(this);
    return context_.controls.icons ? context_.controls.icons->icon(QStringLiteral("person"), palette.textSecondary)
                                   : QIcon();
}

void PeopleImagePreferences::refresh() {
    const std::optional<UserSettings>& record = services_.settings.current();
    // Without a record the chips keep whatever they last showed.
    if (!record) return;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const bool adult = record->adultMode;
    // Any stored style other than "stick" is treated as realistic.
    const QString style =
        record->preferredImageStyle == QLatin1String("stick") ? QStringLiteral("stick") : QStringLiteral("realistic");
    const UserGender gender = record->userGender;
    const bool accessible = record->accessibleImages;
    realistic_->setText(l10n.text(MessageId::stStyleRealistic));
    stick_->setText(l10n.text(MessageId::stStyleStick));
    adult_->setText(l10n.text(MessageId::stStyleAdult));
    accessible_->setText(l10n.text(MessageId::stAccessibleImages));
    // Adult mode outranks the style: while it is on, neither realistic nor stick is marked,
    // whatever style is stored.
    realistic_->setChosen(!adult && style == QLatin1String("realistic"));
    stick_->setChosen(!adult && style == QLatin1String("stick"));
    adult_->setChosen(adult);
    accessible_->setChosen(accessible);
    // The id last shown is kept in the chip's "sampleId" property, so a picture is read and
    // decoded only when its id changes. A chip with no property yet reads 0, which no sample id
    // equals, so the first refresh always loads.
    const auto setSample = [this](OptionChip* chip, int id) {
        if (chip->property("sampleId").toInt() == id) return;
        chip->setProperty("sampleId", id);
        chip->setIcon(sample(id));
    };
    setSample(realistic_, peopleSampleId(QStringLiteral("realistic"), gender, accessible));
    setSample(stick_, peopleSampleId(QStringLiteral("stick"), gender, accessible));
    setSample(adult_, peopleSampleId(QStringLiteral("adult"), gender, accessible));
    setSample(accessible_, peopleSampleId(QStringLiteral("accessible"), gender, accessible));
    // The gender block shows for adult mode or realistic style; for stick figures with adult off
    // it is hidden, e.g. style "stick", adultMode false gives false.
    genderBlock_->setVisible(adult || style == QLatin1String("realistic"));
}

void PeopleImagePreferences::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (isStyleChange(event)) refresh();
}

}  // namespace tovaka
