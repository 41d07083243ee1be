#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

#include "platform/motion_preference.h"

namespace tovaka {

// The system's setting where one is readable: on Windows the animation setting, read at every question (it is a
// cheap local call and follows changes); on Linux the desktop's "enable-animations" key, read once in the
// background through `gsettings`, so start-up never waits for it. Until that answer comes, and wherever there is
// none, animations play.
class SystemMotionPreference : public QObject, public MotionPreference {
    Q_OBJECT
public:
    // `gsettingsProgram` is the program that reads the desktop's settings on Linux (found on the search path).
    explicit SystemMotionPreference(const QString& gsettingsProgram = QStringLiteral("gsettings"),
                                    QObject* parent = nullptr);
    ~SystemMotionPreference() override;

    bool reduceMotion() const override;

    // The value of the desktop's "enable-animations" key from what `gsettings get` printed; nothing when the output
    // is no boolean (the key or its schema is missing).
    static std::optional<bool> animationsEnabledFrom(const QByteArray& gsettingsOutput);

signals:
    // The desktop's answer arrived (Linux); not sent when it never does.
    void answered();

private:
    void readDesktopSetting(const QString& program);

    bool reduce_ = false;
};

}  // namespace tovaka
