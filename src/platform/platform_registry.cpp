/*
 * Registers platform services by name, in the order set by serviceOrder. Only the name at position
 * registeredCount_ is accepted. registerService checks that the name exists, is not yet registered
 * and has come up in turn, then asks create to build that service through the factory. Only a
 * non-null service advances the count, so a failed name stays next in line and can be tried again.
 * isRegistered, isComplete and nextService read the count against the same list.
 */
#include "platform/platform_registry.h"

namespace tovaka {

namespace {

// Stores the result even when it is null, so a failed creation leaves the slot empty and reports
// false.
template <typename T>
bool assign(std::unique_ptr<T>& slot, std::unique_ptr<T> service) {
    slot = std::move(service);
    return slot != nullptr;
}

void setError(QString* error, const QString& message) {
    if (error) *error = message;
}

}  // namespace

// Each position here must match the case with the same index in create(): for example
// "secure_storage" is index 3 and case 3 fills secureStore_.
const QStringList& PlatformRegistry::serviceOrder() {
    static const QStringList order{
        QStringLiteral("audio_playback"),  QStringLiteral("connectivity"),     QStringLiteral("file_selection"),
        QStringLiteral("secure_storage"),  QStringLiteral("speech_synthesis"), QStringLiteral("printing"),
        QStringLiteral("audio_recording"), QStringLiteral("sharing"),          QStringLiteral("speech_recognition"),
        QStringLiteral("sqlite"),          QStringLiteral("url_launching"),
    };
    return order;
}

PlatformRegistry::PlatformRegistry(PlatformFactory& factory) : factory_(factory) {}

PlatformRegistry::~PlatformRegistry() = default;

bool PlatformRegistry::registerService(const QString& name, QString* error) {
    // indexOf gives -1 for a name not in the list, which the next check catches.
    const int index = static_cast<int>(serviceOrder().indexOf(name));
    if (index < 0) {
        setError(error, QStringLiteral("unknown platform service \"%1\"").arg(name));
        return false;
    }
    // With registeredCount_ = 2, "connectivity" (index 1) is refused as already registered, and
    // "secure_storage" (index 3) is refused as out of order, naming "file_selection" as next.
    if (index < registeredCount_) {
        setError(error, QStringLiteral("platform service \"%1\" is already registered").arg(name));
        return false;
    }
    if (index > registeredCount_) {
        setError(error, QStringLiteral("platform service \"%1\" registered out of order: \"%2\" comes first")
                            .arg(name, nextService()));
        return false;
    }
    // The count is not raised on failure, so the same name remains next and may be registered
    // again.
    if (!create(index)) {
        setError(error, QStringLiteral("platform service \"%1\" could not be created").arg(name));
        return false;
    }
    ++registeredCount_;
    return true;
}

bool PlatformRegistry::create(int index) {
    switch (index) {
        case 0:
            return assign(audioPlayer_, factory_.createAudioPlayer());
        case 1:
            return assign(connectivity_, factory_.createConnectivity());
        case 2:
            return assign(fileSelector_, factory_.createFileSelector());
        case 3:
            return assign(secureStore_, factory_.createSecureStore());
        case 4:
            return assign(speechSynthesizer_, factory_.createSpeechSynthesizer());
        case 5:
            return assign(printer_, factory_.createPrinter());
        case 6:
            return assign(audioRecorder_, factory_.createAudioRecorder());
        case 7:
            return assign(shareService_, factory_.createShareService());
        case 8:
            return assign(speechRecognizer_, factory_.createSpeechRecognizer());
        case 9:
            return assign(sqliteLibrary_, factory_.createSqliteLibrary());
        case 10:
            return assign(urlLauncher_, factory_.createUrlLauncher());
        default:
            return false;
    }
}

bool PlatformRegistry::isRegistered(const QString& name) const {
    const auto index = serviceOrder().indexOf(name);
    return index >= 0 && index < registeredCount_;
}

bool PlatformRegistry::isComplete() const { return registeredCount_ == serviceOrder().size(); }

QString PlatformRegistry::nextService() const { return isComplete() ? QString() : serviceOrder().at(registeredCount_); }

}  // namespace tovaka
