/*
 * Builds the concrete desktop service behind each interface of the platform factory and hands the
 * caller sole ownership through unique_ptr. Only the secure store uses factory state: it combines
 * the system keyring, a file store and an ini places file, the latter two under the app data
 * folder given at construction. The constructor also sets the media backend, so the factory must
 * exist before any audio object is made.
 */
#include "platform/real_platform_factory.h"

#include <QtGlobal>

#include "platform/desktop_url_launcher.h"
#include "platform/file_secure_store.h"
#include "platform/ini_preferences.h"
#include "platform/keychain_secure_store.h"
#include "platform/qt_audio_player.h"
#include "platform/qt_audio_recorder.h"
#include "platform/qt_connectivity.h"
#include "platform/qt_file_selector.h"
#include "platform/qt_printer.h"
#include "platform/qt_speech_synthesizer.h"
#include "platform/save_as_share_service.h"
#include "platform/system_keyring.h"
#include "platform/system_sqlite_library.h"
#include "platform/unavailable_speech_recognizer.h"

namespace tovaka {

RealPlatformFactory::RealPlatformFactory(QString appDataFolder) : appDataFolder_(std::move(appDataFolder)) {
    // Done here so the variable is in place before any audio player or recorder this factory
    // makes.
    chooseMediaBackend();
}

void RealPlatformFactory::chooseMediaBackend() {
    // An existing value, even one naming another backend, is left alone; only an unset or empty
    // variable becomes ffmpeg.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

std::unique_ptr<AudioPlayer> RealPlatformFactory::createAudioPlayer() { return std::make_unique<QtAudioPlayer>(); }

std::unique_ptr<Connectivity> RealPlatformFactory::createConnectivity() { return std::make_unique<QtConnectivity>(); }

std::unique_ptr<FileSelector> RealPlatformFactory::createFileSelector() { return std::make_unique<QtFileSelector>(); }

std::unique_ptr<SecureStore> RealPlatformFactory::createSecureStore() {
    // The keychain store takes its service name from its own constant, while the file store's
    // folder and the places file both come from appDataFolder_.
    return std::make_unique<KeychainSecureStore>(
        std::make_unique<SystemKeyring>(QString::fromLatin1(KeychainSecureStore::kServiceName)),
        std::make_unique<FileSecureStore>(FileSecureStore::folderIn(appDataFolder_)),
        std::make_unique<IniPreferences>(KeychainSecureStore::placesFileIn(appDataFolder_)));
}

std::unique_ptr<SpeechSynthesizer> RealPlatformFactory::createSpeechSynthesizer() {
    return std::make_unique<QtSpeechSynthesizer>();
}

std::unique_ptr<Printer> RealPlatformFactory::createPrinter() { return std::make_unique<QtPrinter>(); }

std::unique_ptr<AudioRecorder> RealPlatformFactory::createAudioRecorder() {
    return std::make_unique<QtAudioRecorder>();
}

std::unique_ptr<ShareService> RealPlatformFactory::createShareService() {
    return std::make_unique<SaveAsShareService>();
}

std::unique_ptr<SpeechRecognizer> RealPlatformFactory::createSpeechRecognizer() {
    return std::make_unique<UnavailableSpeechRecognizer>();
}

std::unique_ptr<SqliteLibrary> RealPlatformFactory::createSqliteLibrary() {
    return std::make_unique<SystemSqliteLibrary>();
}

std::unique_ptr<UrlLauncher> RealPlatformFactory::createUrlLauncher() { return std::make_unique<DesktopUrlLauncher>(); }

}  // namespace tovaka
