/*
 * Builds a row of a globe icon followed by three framed choice buttons, one per language, each
 * labelled with that language's own name. A click goes to choose(), which asks the language switch
 * for the new language unless it is already current. The picker keeps no language of its own:
 * refresh() reads it from the widget's context, marks that option and sets the cursors, accessible
 * name and globe icon, and it runs at construction and on each LocaleChange event.
 */
#include "presentation/auth/auth_language_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <utility>

#include "core/localization/app_localizations.h"
#include "core/localization/brand.h"
#include "core/localization/l10n.h"
#include "core/utils/text_script.h"
#include "presentation/auth/auth_colors.h"
#include "presentation/auth/auth_form_style.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/language_switch.h"

namespace tovaka {

using auth_form_style::kIconSize;

AuthLanguagePicker::AuthLanguagePicker(LanguageSwitch& languageSwitch, const AppIcons& icons, QWidget* parent)
    : QWidget(parent),
      languageSwitch_(languageSwitch),
      icons_(icons),
      globe_(new QLabel(this)),
      hebrew_(new AuthChoiceButton(AuthChoiceButton::Idle::framed, this)),
      arabic_(new AuthChoiceButton(AuthChoiceButton::Idle::framed, this)),
      english_(new AuthChoiceButton(AuthChoiceButton::Idle::framed, this)) {
    setObjectName(QStringLiteral("authLanguagePicker"));
    globe_->setObjectName(QStringLiteral("authLanguageGlobe"));
    globe_->setFixedSize(kIconSize, kIconSize);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(globe_, 0, Qt::AlignVCenter);
    // This order is the on-screen order after the globe; each option gets 8 of spacing before it
    // and a stretch of 1, so the three share the row's width equally.
    const std::pair<AuthChoiceButton*, AppLanguage> options[] = {
        {hebrew_, AppLanguage::he}, {arabic_, AppLanguage::ar}, {english_, AppLanguage::en}};
    for (const auto& [button, language] : options) {
        const QString name = languageNativeName(language);
        button->setObjectName(QStringLiteral("authLanguage_") + languageCode(language));
        button->setText(name);
        button->setAccessibleName(name);
        // Each name reads in its own script's direction.
        button->setLayoutDirection(detectScript(name) == TextScript::latinOrOther ? Qt::LeftToRight : Qt::RightToLeft);
        layout->addSpacing(8);
        layout->addWidget(button, 1);
        // The language is captured by value, so each button keeps its own option after the loop
        // ends.
        connect(button, &QAbstractButton::clicked, this, [this, language = language] { choose(language); });
    }
    refresh();
}

AuthChoiceButton* AuthLanguagePicker::optionButton(AppLanguage language) const {
    switch (language) {
        case AppLanguage::he:
            return hebrew_;
        case AppLanguage::ar:
            return arabic_;
        case AppLanguage::en:
            return english_;
    }
    // Reached only with a value outside the three enumerators; it falls back to the Hebrew button
    // so the result is never null.
    return hebrew_;
}

// Derived on each call from the widget's context, so it follows a language change without any
// stored copy.
AppLanguage AuthLanguagePicker::currentLanguage() const { return brandLanguageOf(this); }

void AuthLanguagePicker::refresh() {
    const AppLanguage current = currentLanguage();
    for (AppLanguage language : {AppLanguage::he, AppLanguage::ar, AppLanguage::en}) {
        AuthChoiceButton* button = optionButton(language);
        button->setCurrent(language == current);
        // The current option keeps the arrow cursor because a tap on it does nothing in choose().
        button->setCursor(language == current ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    setAccessibleName(AppLocalizations::of(this).authLanguageLabel());
    globe_->setPixmap(icons_.pixmap(QStringLiteral("language"), QColor::fromRgba(auth_colors::kSecondaryText),
                                    kIconSize, devicePixelRatioF()));
}

void AuthLanguagePicker::choose(AppLanguage language) {
    // A tap on the language already in use returns here, before any switch is requested.
    if (language == currentLanguage()) return;
    // The picker does not wait on the returned task; its marks update through refresh() when a
    // LocaleChange event arrives.
    auto task = languageSwitch_.switchAppLanguage(language);
    Q_UNUSED(task);
}

void AuthLanguagePicker::changeEvent(QEvent* event) {
    // Only a locale change triggers a refresh; every event still reaches the base handler.
    if (event->type() == QEvent::LocaleChange) refresh();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
