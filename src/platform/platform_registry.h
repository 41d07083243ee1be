#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/audio_player.h"
#include "platform/audio_recorder.h"
#include "platform/connectivity.h"
#include "platform/file_selector.h"
#include "platform/platform_factory.h"
#include "platform/printer.h"
#include "platform/secure_store.h"
#include "platform/share_service.h"
#include "platform/speech_recognizer.h"
#include "platform/speech_synthesizer.h"
#include "platform/sqlite_library.h"
#include "platform/url_launcher.h"

namespace tovaka {

// Holds one instance of each platform service. The host registers them by name, in a fixed order,
// so that a service never starts before the ones registered ahead of it.
class PlatformRegistry {
public:
    static const QStringList& serviceOrder();

    // The factory must outlive the registrations.
    explicit PlatformRegistry(PlatformFactory& factory);
    ~PlatformRegistry();
    PlatformRegistry(const PlatformRegistry&) = delete;
    PlatformRegistry& operator=(const PlatformRegistry&) = delete;

    // Refuses an unknown name, a second registration and a name whose turn has not come,
    // saying why in *error when error is given.
    bool registerService(const QString& name, QString* error);
    bool isRegistered(const QString& name) const;
    bool isComplete() const;
    // The next name to register; empty once complete.
    QString nextService() const;

    // nullptr until registered.
    AudioPlayer* audioPlayer() const { return audioPlayer_.get(); }
    Connectivity* connectivity() const { return connectivity_.get(); }
    FileSelector* fileSelector() const { return fileSelector_.get(); }
    SecureStore* secureStore() const { return secureStore_.get(); }
    SpeechSynthesizer* speechSynthesizer() const { return speechSynthesizer_.get(); }
    Printer* printer() const { return printer_.get(); }
    AudioRecorder* audioRecorder() const { return audioRecorder_.get(); }
    ShareService* shareService() const { return shareService_.get(); }
    SpeechRecognizer* speechRecognizer() const { return speechRecognizer_.get(); }
    SqliteLibrary* sqliteLibrary() const { return sqliteLibrary_.get(); }
    UrlLauncher* urlLauncher() const { return urlLauncher_.get(); }

private:
    bool create(int index);

    PlatformFactory& factory_;
    int registeredCount_ = 0;
    // In registration order, so they are destroyed in reverse.
    std::unique_ptr<AudioPlayer> audioPlayer_;
    std::unique_ptr<Connectivity> connectivity_;
    std::unique_ptr<FileSelector> fileSelector_;
    std::unique_ptr<SecureStore> secureStore_;
    std::unique_ptr<SpeechSynthesizer> speechSynthesizer_;
    std::unique_ptr<Printer> printer_;
    std::unique_ptr<AudioRecorder> audioRecorder_;
    std::unique_ptr<ShareService> shareService_;
    std::unique_ptr<SpeechRecognizer> speechRecognizer_;
    std::unique_ptr<SqliteLibrary> sqliteLibrary_;
    std::unique_ptr<UrlLauncher> urlLauncher_;
};

}  // namespace tovaka
