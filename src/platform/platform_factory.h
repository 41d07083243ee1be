/*
 * Declares one factory method per platform service, each handing the caller sole ownership of a
 * new instance. The services are only forward-declared, so including this header does not pull in
 * their headers. PlatformRegistry::create calls these methods by index, and a null result counts
 * there as a failed registration.
 */
#pragma once

#include <memory>

namespace tovaka {

class AudioPlayer;
class AudioRecorder;
class Connectivity;
class FileSelector;
class Printer;
class SecureStore;
class ShareService;
class SpeechRecognizer;
class SpeechSynthesizer;
class SqliteLibrary;
class UrlLauncher;

// Builds the platform services; the registry asks for each one once.
class PlatformFactory {
public:
    virtual ~PlatformFactory() = default;

    // Listed in the same order as PlatformRegistry::serviceOrder, so method n builds the service
    // at position n.
    virtual std::unique_ptr<AudioPlayer> createAudioPlayer() = 0;
    virtual std::unique_ptr<Connectivity> createConnectivity() = 0;
    virtual std::unique_ptr<FileSelector> createFileSelector() = 0;
    virtual std::unique_ptr<SecureStore> createSecureStore() = 0;
    virtual std::unique_ptr<SpeechSynthesizer> createSpeechSynthesizer() = 0;
    virtual std::unique_ptr<Printer> createPrinter() = 0;
    virtual std::unique_ptr<AudioRecorder> createAudioRecorder() = 0;
    virtual std::unique_ptr<ShareService> createShareService() = 0;
    virtual std::unique_ptr<SpeechRecognizer> createSpeechRecognizer() = 0;
    virtual std::unique_ptr<SqliteLibrary> createSqliteLibrary() = 0;
    virtual std::unique_ptr<UrlLauncher> createUrlLauncher() = 0;
};

}  // namespace tovaka
