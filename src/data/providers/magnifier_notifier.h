#pragma once

#include <QObject>

namespace tovaka {

class Preferences;

// The device-wide magnifier switch, kept in the preferences under "magnifier_enabled" (absent: off). The stored
// value is read when the object is built, so it is in force before any watcher looks.
class MagnifierNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPreferenceKey = "magnifier_enabled";

    // Null preferences: off, and toggles are not stored.
    explicit MagnifierNotifier(Preferences* preferences, QObject* parent = nullptr);

    bool isEnabled() const { return enabled_; }

    // Flips the switch, tells watchers and stores the new value.
    void toggle();

signals:
    void changed(bool enabled);

private:
    Preferences* preferences_;
    bool enabled_ = false;
};

}  // namespace tovaka
