#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "domain/entities/enums.h"
#include "presentation/app_settings/app_settings_services.h"

namespace tovaka {

class AssetBundle;
class LanguageSwitch;
class UserSettingsRepository;
class UserSettingsState;

// One selectable box of a choice: a primary frame and a soft green fill while chosen.
class OptionChip : public QPushButton {
    Q_OBJECT
public:
    OptionChip(const QString& objectName, QWidget* parent = nullptr);
    void setChosen(bool chosen);
    bool isChosen() const { return chosen_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    bool chosen_ = false;
};

// The id of the own-pack picture that shows a people style: "realistic", "stick" or "adult"; the accessibility
// choice itself is "accessible".
int peopleSampleId(const QString& style, UserGender gender, bool accessible);

// The interface language: Hebrew, Arabic, English, each named in its own language.
class LanguageSelector : public QWidget {
    Q_OBJECT
public:
    LanguageSelector(UserSettingsState& settings, std::function<void(AppLanguage)> onChanged,
                     QWidget* parent = nullptr);
    OptionChip* option(AppLanguage language) const;

private:
    void refresh();
    UserSettingsState& settings_;
    std::vector<std::pair<AppLanguage, OptionChip*>> options_;
};

// The grammatical gender: not specified, feminine, masculine.
class GenderSelector : public QWidget {
    Q_OBJECT
public:
    GenderSelector(UserSettingsState& settings, std::function<void(UserGender)> onChanged, QWidget* parent = nullptr);
    OptionChip* option(UserGender gender) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    UserSettingsState& settings_;
    std::vector<std::pair<UserGender, OptionChip*>> options_;
};

struct PeopleImageServices {
    UserSettingsState& settings;
    UserSettingsRepository& repository;
    const AssetBundle* assets = nullptr;  // the sample pictures; a person icon without them
};

// How people are pictured in the own pack: the style (realistic, stick figures, adult), accessibility pictures,
// and the gender they lean to. Each choice opens the page's live preview and stores only its own fields.
class PeopleImagePreferences : public QWidget {
    Q_OBJECT
public:
    PeopleImagePreferences(PeopleImageServices services, SettingsSectionContext context, QWidget* parent = nullptr);

    OptionChip* styleChip(const QString& style) const;  // "realistic", "stick", "adult"
    OptionChip* accessibleChip() const { return accessible_; }
    QWidget* genderBlock() const { return genderBlock_; }
    GenderSelector* genderSelector() const { return gender_; }

    void chooseStyle(const QString& style);
    void chooseAdult();
    void toggleAccessible();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QIcon sample(int id) const;
    static QCoro::Task<void> confirmAdult(QPointer<PeopleImagePreferences> self);

    PeopleImageServices services_;
    SettingsSectionContext context_;
    OptionChip* realistic_;
    OptionChip* stick_;
    OptionChip* adult_;
    OptionChip* accessible_;
    QWidget* genderBlock_;
    GenderSelector* gender_;
};

}  // namespace tovaka
