#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "core/config/deployment_settings.h"

class QNetworkAccessManager;

namespace tovaka {

class AnalyticsClient;
class AssetBundle;
class AudioPlayer;
class AudioRecorder;
class Clock;
class Connectivity;
class DeviceLocale;
class FileSelector;
class MotionPreference;
class Preferences;
class Printer;
class SecureStore;
class ShareService;
class SpeechRecognizer;
class SpeechSynthesizer;
class SqliteLibrary;
class UrlLauncher;
class UuidGenerator;

// What the program is built over: the app data folder, the operating-system seams and the deployment settings.
// Pointers may be null where a seam is not available; the services that need one then fail on use.
struct AppEnvironment {
    QString appDataFolder;
    const AssetBundle* assets = nullptr;
    Preferences* preferences = nullptr;
    const Clock* clock = nullptr;
    UuidGenerator* uuids = nullptr;
    const DeviceLocale* deviceLocale = nullptr;
    QNetworkAccessManager* network = nullptr;
    // Null: animations are never reduced.
    const MotionPreference* motionPreference = nullptr;
    DeploymentSettings deployment;

    SqliteLibrary* sqlite = nullptr;
    SecureStore* secureStore = nullptr;
    FileSelector* fileSelector = nullptr;
    AudioRecorder* audioRecorder = nullptr;
    AudioPlayer* audioPlayer = nullptr;
    UrlLauncher* urlLauncher = nullptr;
    SpeechSynthesizer* speechSynthesizer = nullptr;
    Connectivity* connectivity = nullptr;
    Printer* printer = nullptr;
    // Null: nothing can be shared (exports say so).
    ShareService* share = nullptr;
    // Null: dictation is not supported.
    SpeechRecognizer* speechRecognizer = nullptr;
    // Null: the product-analytics client over the network.
    AnalyticsClient* analyticsClient = nullptr;
    // A player of its own for each effect sound; empty: effects play silently.
    std::function<std::unique_ptr<AudioPlayer>()> createEffectSoundPlayer;
};

}  // namespace tovaka
