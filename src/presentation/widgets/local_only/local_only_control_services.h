#pragma once

namespace tovaka {

class AppIcons;
class AuthService;
class LocalOnlySync;
class UserSettingsRepository;
class UserSettingsState;

// What the local-only controls work with. The wiring fills it once; every referenced object outlives the controls.
struct LocalOnlyControlServices {
    // The watched settings record: its device flag decides whether the controls show anything.
    UserSettingsState& settings;
    // Where the device switch writes the flag.
    UserSettingsRepository& settingsRepository;
    // The watched session: a board that syncs shows no badge while nobody is signed in.
    AuthService& auth;
    LocalOnlySync& localOnly;
    const AppIcons& icons;
};

}  // namespace tovaka
