#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "domain/entities/enums.h"
#include "presentation/app_settings/display_settings_preview.h"
#include "presentation/app_settings/settings_controls.h"
#include "presentation/widgets/local_only/local_only_control_services.h"

class QWidget;

namespace tovaka {

class AnalyticsService;
class AuthService;
class GuidedModeService;
class UserSettingsRepository;
class UserSettingsState;

// What a section of the settings page that is built elsewhere can ask of the page.
struct SettingsSectionContext {
    // Opens the live-preview card; sections of the display group call it before they write.
    std::function<void()> showPreview;
    // Stores the user's gender at once and reports the change; both gender choices of the page use it.
    std::function<void(UserGender)> changeGender;
    // The page's help bubble and icons, for headings in the page's style.
    SettingsControlServices controls;
};

// Builds one section of the page; null (the default) leaves the section out. The section follows the settings
// itself after it is built: the page builds it once.
using SettingsSectionFactory = std::function<QWidget*(const SettingsSectionContext&, QWidget* parent)>;

// The sections the page hosts but does not make itself. The composition root fills the ones that exist.
struct SettingsSections {
    SettingsSectionFactory languageSelector;   // the interface language choice (display group)
    SettingsSectionFactory peopleImages;       // people-picture style, gender, adult and accessible pictures
    SettingsSectionFactory categoryColors;     // the word categories' colour overrides
    SettingsSectionFactory genderSelector;     // the grammatical gender (profile group)
    SettingsSectionFactory openingBoard;       // the board that opens at start
    SettingsSectionFactory lockCode;           // setting, changing and removing the lock code
    SettingsSectionFactory guidedMode;         // guided mode, under the lock code
    SettingsSectionFactory remoteControllers;  // who may send boards to this account (signed in only)
    SettingsSectionFactory account;            // the account and signing out
    SettingsSectionFactory deleteAccount;      // deleting the account
    SettingsSectionFactory contact;            // contact details
    SettingsSectionFactory refreshData;        // pulling the latest shared data, below all groups
};

// What the settings screen works with. Every referenced object must outlive the screen.
struct AppSettingsServices {
    UserSettingsState& settings;
    UserSettingsRepository& repository;
    SettingsControlServices controls;
    DisplayPreviewServices preview;
    // The session decides whether the remote-control group and the administrator's row show; null: signed out.
    AuthService* auth = nullptr;
    AnalyticsService* analytics = nullptr;
    // The local-only switch of the privacy group; without it the group shows its heading only.
    std::optional<LocalOnlyControlServices> localOnly{};
    // The privacy policy and terms links under the contact group.
    std::function<QWidget*(QWidget* parent)> legalLinks{};
    // Replaces the current location.
    std::function<void(QString location)> go{};
    GuidedModeService* guidedMode = nullptr;
    std::function<void()> closeApplication{};
    SettingsSections sections{};
};

}  // namespace tovaka
