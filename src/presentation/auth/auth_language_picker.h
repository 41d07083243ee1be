#pragma once

#include <QLabel>
#include <QWidget>

#include "domain/entities/enums.h"
#include "presentation/auth/auth_choice_button.h"
#include "presentation/auth/auth_screen_context.h"

namespace tovaka {

// Hebrew, Arabic and English, each under its own name; a tap on another language switches the UI language.
class AuthLanguagePicker : public QWidget {
    Q_OBJECT
public:
    AuthLanguagePicker(LanguageSwitch& languageSwitch, const AppIcons& icons, QWidget* parent = nullptr);

    AuthChoiceButton* optionButton(AppLanguage language) const;
    AppLanguage currentLanguage() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void choose(AppLanguage language);

    LanguageSwitch& languageSwitch_;
    const AppIcons& icons_;
    QLabel* globe_;
    AuthChoiceButton* hebrew_;
    AuthChoiceButton* arabic_;
    AuthChoiceButton* english_;
};

}  // namespace tovaka
