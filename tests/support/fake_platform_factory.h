/*
 * Declares the fake platform factory. failingServices, which every create method checks, decides
 * which services come back as nullptr. A test reads created to see the order of construction and
 * uses the typed members to reach each double it built.
 */
#pragma once

#include <QSet>
#include <QString>

#include "platform/platform_factory.h"

namespace tovaka {

class FakeAudioPlayer;
class FakeAudioRecorder;
class FakeConnectivity;
class FakeFileSelector;
class FakePrinter;
class MemorySecureStore;
class FakeShareService;
class FakeSpeechRecognizer;
class FakeSpeechSynthesizer;
class FakeSqliteLibrary;
class FakeUrlLauncher;

// Builds the test doubles and keeps a pointer to each one it built (owned by whoever took it).
class FakePlatformFactory : public PlatformFactory {
public:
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

    // Names from PlatformRegistry::serviceOrder() whose creation gives nullptr.
    QSet<QString> failingServices;
    // Names in the order their services were created.
    QStringList created;

    // Each stays nullptr until its create method succeeds. None is reset when the object it points
    // to is destroyed.
    FakeAudioPlayer* audioPlayer = nullptr;
    FakeConnectivity* connectivity = nullptr;
    FakeFileSelector* fileSelector = nullptr;
    MemorySecureStore* secureStore = nullptr;
    FakeSpeechSynthesizer* speechSynthesizer = nullptr;
    FakePrinter* printer = nullptr;
    FakeAudioRecorder* audioRecorder = nullptr;
    FakeShareService* shareService = nullptr;
    FakeSpeechRecognizer* speechRecognizer = nullptr;
    FakeSqliteLibrary* sqliteLibrary = nullptr;
    FakeUrlLauncher* urlLauncher = nullptr;

private:
    // This is the shared body of every create method. It is defined only in the .cpp, where all
    // its instantiations happen.
    template <typename Fake, typename Interface>
    std::unique_ptr<Interface> make(const char* name, Fake*& keep);
};

}  // namespace tovaka
