#include "data/providers/magnifier_notifier.h"

#include "platform/preferences.h"

namespace tovaka {

MagnifierNotifier::MagnifierNotifier(Preferences* preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {
    // A value that cannot be read as a flag counts as off.
    if (preferences_) enabled_ = preferences_->getBool(QString::fromLatin1(kPreferenceKey)).value_or(false);
}

void MagnifierNotifier::toggle() {
    enabled_ = !enabled_;
    emit changed(enabled_);
    if (preferences_) preferences_->setBool(QString::fromLatin1(kPreferenceKey), enabled_);
}

}  // namespace tovaka
