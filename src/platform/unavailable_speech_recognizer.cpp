#include "platform/unavailable_speech_recognizer.h"

#include <QtDebug>

#include "core/util/log_categories.h"

namespace tovaka {

void UnavailableSpeechRecognizer::startListening(const QString&) {
    qCInfo(lcSpeech).noquote() << "[SpeechRecognition] speech recognition is not available on this system";
    // Queued, like a real engine's answer, so the caller's handlers are in place when it arrives.
    QMetaObject::invokeMethod(
        this, [this] { emit errorOccurred(QString(kUnavailable)); }, Qt::QueuedConnection);
}

}  // namespace tovaka
