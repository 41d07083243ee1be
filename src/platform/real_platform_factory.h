#pragma once

#include <QString>

#include "platform/platform_factory.h"

namespace tovaka {

// The services over the real system. Services that keep files put them under the app data folder.
class RealPlatformFactory : public PlatformFactory {
public:
    // Also picks the media backend (see chooseMediaBackend), so build the factory before any audio is used.
    explicit RealPlatformFactory(QString appDataFolder);

    // Qt 6.4's GStreamer backend crashes while creating a player when GStreamer's base plug-ins are missing;
    // the FFmpeg backend needs nothing beyond its own libraries. Chosen unless QT_MEDIA_BACKEND says otherwise.
    static void chooseMediaBackend();

    std::unique_ptr<AudioPlayer> createAudioPlayer() override;
    std::unique_ptr<Connectivity> createConnectivity() override;
    std::unique_ptr<FileSelector> createFileSelector() override;
    std::unique_ptr<SecureStore> createSecureStore() override;
    std::unique_ptr<SpeechSynthesizer> createSpeechSynthesizer() override;
    std::unique_ptr<Printer> createPrinter() override;
    std::unique_ptr<AudioRecorder> createAudioRecorder() override;
    std::unique_ptr<ShareService> createShareService() override;
    std::unique_ptr<SpeechRecognizer> createSpeechRecognizer() override;
    std::unique_ptr<SqliteLibrary> createSqliteLibrary() override;
    std::unique_ptr<UrlLauncher> createUrlLauncher() override;

private:
    QString appDataFolder_;
};

}  // namespace tovaka
