/*
 * Keeps two small preference maps for the home screen: which sections are expanded, and the titles
 * given to received sections keyed by controller user id. Each notifier holds its map in memory,
 * emits changed on every update, and writes each change through to Preferences under its own key
 * prefix. A null Preferences keeps both purely in memory. SectionExpandNotifier reads its keys in
 * load(), while RemoteControllerLabelNotifier loads lazily on its first access.
 */
#include "data/providers/home_section_state.h"

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "platform/preferences.h"

namespace tovaka {

// The four built-in section keys; defaults() uses the same strings as map keys.
const QString SectionExpandNotifier::kMyBoards = QStringLiteral("הלוחות שלי");
const QString SectionExpandNotifier::kPackBoards = QStringLiteral("לוחות טובקה");
const QString SectionExpandNotifier::kTemplateBoards = QStringLiteral("לוחות תבנית");
const QString SectionExpandNotifier::kSpecialBoards = QStringLiteral("לוחות מיוחדים");

SectionExpandNotifier::SectionExpandNotifier(Preferences* preferences, QObject* parent)
    : QObject(parent), preferences_(preferences), defaults_(defaults()) {}

QMap<QString, bool> SectionExpandNotifier::defaults() {
    // kMyBoards and kPackBoards start expanded; kTemplateBoards and kSpecialBoards start
    // collapsed.
    return {{kMyBoards, true}, {kPackBoards, true}, {kTemplateBoards, false}, {kSpecialBoards, false}};
}

QCoro::Task<void> SectionExpandNotifier::load() {
    if (!preferences_) co_return;
    const QString prefix = QString::fromLatin1(kPreferencePrefix);
    QMap<QString, bool> loaded;
    const QStringList keys = preferences_->keys();
    for (const QString& key : keys) {
        // Only keys under the prefix belong here, and the prefix is stripped so the stored keys
        // match the keys isExpanded receives.
        if (!key.startsWith(prefix)) continue;
        const std::optional<bool> expanded = preferences_->getBool(key);
        if (!expanded) {
            // One unreadable value must not cost the user every other section's state.
            qCWarning(lcSettings).noquote() << "[Home] Skipping a stored section state that is not a boolean:" << key;
            continue;
        }
        loaded.insert(key.mid(prefix.size()), *expanded);
    }
    // The stored values replace state_ wholesale, so any key with nothing stored falls back to its
    // default again.
    state_ = loaded;
    emit changed();
}

bool SectionExpandNotifier::isExpanded(const QString& key) const {
    const auto stored = state_.constFind(key);
    if (stored != state_.constEnd()) return *stored;
    // Keys starting with the remote prefix skip the defaults, and any key with no stored value and
    // no default counts as expanded.
    if (!key.startsWith(QLatin1String(kRemotePrefix))) {
        const auto fallback = defaults_.constFind(key);
        if (fallback != defaults_.constEnd()) return *fallback;
    }
    return true;
}

QCoro::Task<void> SectionExpandNotifier::toggle(QString key) {
    // Flips the effective value, default included: kTemplateBoards with nothing stored becomes
    // expanded and is stored as true.
    const bool expanded = !isExpanded(key);
    QMap<QString, bool> next = state_;
    next.insert(key, expanded);
    // Memory and signal change before the write, so a failed write only logs and the new state
    // still holds for this run.
    state_ = next;
    emit changed();
    if (!preferences_) co_return;
    try {
        preferences_->setBool(QString::fromLatin1(kPreferencePrefix) + key, expanded);
    } catch (...) {
        qCWarning(lcSettings).noquote() << "[Home] Storing a section state failed:"
                                        << describeError(std::current_exception());
    }
}

RemoteControllerLabelNotifier::RemoteControllerLabelNotifier(Preferences* preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {}

void RemoteControllerLabelNotifier::ensureLoaded() {
    if (loadStarted_) return;
    // loadStarted_ is set before reading, so a failed load, or one with no preferences, is never
    // tried again.
    loadStarted_ = true;
    if (!preferences_) return;
    const QString prefix = QString::fromLatin1(kPreferencePrefix);
    QMap<QString, QString> loaded;
    try {
        const QStringList keys = preferences_->keys();
        for (const QString& key : keys) {
            if (!key.startsWith(prefix)) continue;
            const std::optional<QString> label = preferences_->getString(key);
            // Missing and empty titles are skipped, so a stored empty value reads as no title.
            if (!label || label->isEmpty()) continue;
            loaded.insert(key.mid(prefix.size()), *label);
        }
    } catch (...) {
        qCWarning(lcSettings).noquote() << "[Home] Reading the received-section titles failed:"
                                        << describeError(std::current_exception());
        // A read failure drops everything read so far instead of keeping part of the set.
        loaded.clear();
    }
    labels_ = loaded;
    // This also fires from inside labels() or labelFor() on the first access.
    emit changed();
}

const QMap<QString, QString>& RemoteControllerLabelNotifier::labels() {
    ensureLoaded();
    return labels_;
}

QString RemoteControllerLabelNotifier::labelFor(const QString& controllerUserId) {
    // An id with no title gives an empty QString.
    return labels().value(controllerUserId);
}

QCoro::Task<void> RemoteControllerLabelNotifier::setLabel(QString controllerUserId, QString label) {
    ensureLoaded();
    const QString trimmed = label.trimmed();
    // A title that is empty after trimming removes the stored title instead of storing blank text.
    if (trimmed.isEmpty()) {
        auto clearing = clearLabel(controllerUserId);
        co_await clearing;
        co_return;
    }
    QMap<QString, QString> next = labels_;
    next.insert(controllerUserId, trimmed);
    labels_ = next;
    emit changed();
    if (!preferences_) co_return;
    try {
        preferences_->setString(QString::fromLatin1(kPreferencePrefix) + controllerUserId, trimmed);
    } catch (...) {
        qCWarning(lcSettings).noquote() << "[Home] Storing a received-section title failed:"
                                        << describeError(std::current_exception());
    }
}

QCoro::Task<void> RemoteControllerLabelNotifier::clearLabel(QString controllerUserId) {
    ensureLoaded();
    QMap<QString, QString> next = labels_;
    next.remove(controllerUserId);
    labels_ = next;
    emit changed();
    if (!preferences_) co_return;
    try {
        preferences_->remove(QString::fromLatin1(kPreferencePrefix) + controllerUserId);
    } catch (...) {
        qCWarning(lcSettings).noquote() << "[Home] Removing a received-section title failed:"
                                        << describeError(std::current_exception());
    }
}

}  // namespace tovaka
