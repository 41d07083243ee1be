#pragma once

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

namespace tovaka::test {

// Notes every widget that a mouse release is delivered to (and, when it ignores it, each parent it climbs to).
// A layer that goes away under its own press hands its release to whatever lies beneath: a tap that closes a
// sheet would then also reach the control under the finger.
class ReleaseWitness : public QObject {
public:
    ReleaseWitness() { qApp->installEventFilter(this); }
    ~ReleaseWitness() override { qApp->removeEventFilter(this); }

    // Object names (the class name where there is none), in the order the release reached them.
    QStringList receivers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
            receivers.append(watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                                             : watched->objectName());
        }
        return false;
    }
};

// What the event loop does in the moment between a real press and its release: posted work runs and widgets
// deleted later are gone, so a layer that went away under the press no longer holds it.
inline void fingerRests() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace tovaka::test
