/*
 * Implements every create method of the fake factory through one template. A service named in
 * failingServices yields nullptr. Otherwise a new fake is built, its raw pointer is stored in the
 * matching member, its name is appended to created, and ownership goes to the caller as the
 * interface type.
 */
#include "support/fake_platform_factory.h"

#include "support/fake_audio_player.h"
#include "support/fake_audio_recorder.h"
#include "support/fake_connectivity.h"
#include "support/fake_file_selector.h"
#include "support/fake_printer.h"
#include "support/fake_share_service.h"
#include "support/fake_speech_recognizer.h"
#include "support/fake_speech_synthesizer.h"
#include "support/fake_sqlite_library.h"
#include "support/fake_url_launcher.h"
#include "support/memory_secure_store.h"

namespace tovaka {

// keep and created change only on success, so a failing service leaves its member as it was:
// nullptr unless an earlier call built one. Calling the same create method twice overwrites keep
// with the newer fake and appends the name a second time.
template <typename Fake, typename Interface>
std::unique_ptr<Interface> FakePlatformFactory::make(const char* name, Fake*& keep) {
    const QString serviceName = QString::fromLatin1(name);
    if (failingServices.contains(serviceName)) return nullptr;
    auto fake = std::make_unique<Fake>();
    keep = fake.get();
    created.append(serviceName);
    // The unique_ptr<Fake> converts to unique_ptr<Interface>. Once the caller destroys the object,
    // the kept pointer dangles.
    return fake;
}

std::unique_ptr<AudioPlayer> FakePlatformFactory::createAudioPlayer() {
    return make<FakeAudioPlayer, AudioPlayer>("audio_playback", audioPlayer);
}

std::unique_ptr<Connectivity> FakePlatformFactory::createConnectivity() {
    return make<FakeConnectivity, Connectivity>("connectivity", connectivity);
}

std::unique_ptr<FileSelector> FakePlatformFactory::createFileSelector() {
    return make<FakeFileSelector, FileSelector>("file_selection", fileSelector);
}

// The secure store is built as MemorySecureStore, not a Fake-named class, but it is tracked the
// same way under "secure_storage".
std::unique_ptr<SecureStore> FakePlatformFactory::createSecureStore() {
    return make<MemorySecureStore, SecureStore>("secure_storage", secureStore);
}

std::unique_ptr<SpeechSynthesizer> FakePlatformFactory::createSpeechSynthesizer() {
    return make<FakeSpeechSynthesizer, SpeechSynthesizer>("speech_synthesis", speechSynthesizer);
}

std::unique_ptr<Printer> FakePlatformFactory::createPrinter() {
    return make<FakePrinter, Printer>("printing", printer);
}

std::unique_ptr<AudioRecorder> FakePlatformFactory::createAudioRecorder() {
    return make<FakeAudioRecorder, AudioRecorder>("audio_recording", audioRecorder);
}

std::unique_ptr<ShareService> FakePlatformFactory::createShareService() {
    return make<FakeShareService, ShareService>("sharing", shareService);
}

std::unique_ptr<SpeechRecognizer> FakePlatformFactory::createSpeechRecognizer() {
    return make<FakeSpeechRecognizer, SpeechRecognizer>("speech_recognition", speechRecognizer);
}

std::unique_ptr<SqliteLibrary> FakePlatformFactory::createSqliteLibrary() {
    return make<FakeSqliteLibrary, SqliteLibrary>("sqlite", sqliteLibrary);
}

std::unique_ptr<UrlLauncher> FakePlatformFactory::createUrlLauncher() {
    return make<FakeUrlLauncher, UrlLauncher>("url_launching", urlLauncher);
}

}  // namespace tovaka
