#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>

namespace tovaka {

class Preferences;

// Which home sections are expanded. The state holds only keys that were stored or toggled; the rest follow the
// defaults, and a received-board section ("remote:<controller user id>") or any unknown key is expanded. Every
// change publishes a new map; a published map is never changed.
class SectionExpandNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPreferencePrefix = "home_section_expanded.";
    static constexpr const char* kRemotePrefix = "remote:";

    // The keys of the four built-in sections: their Hebrew titles, in every interface language.
    static const QString kMyBoards;
    static const QString kPackBoards;
    static const QString kTemplateBoards;
    static const QString kSpecialBoards;

    // Holds only the defaults until load() runs. Null preferences: nothing is read or stored.
    explicit SectionExpandNotifier(Preferences* preferences, QObject* parent = nullptr);

    // "My boards" and the pack boards expanded, templates and special boards collapsed.
    static QMap<QString, bool> defaults();

    // Reads the stored states; the state becomes exactly what was stored. A stored value that is not a boolean
    // is skipped (and logged); the other keys still load.
    QCoro::Task<void> load();

    bool isExpanded(const QString& key) const;
    // Flips the section at once, then stores the new value. A failed store keeps the new state for this run.
    QCoro::Task<void> toggle(QString key);

    const QMap<QString, bool>& state() const { return state_; }

signals:
    void changed();

private:
    Preferences* preferences_;
    QMap<QString, bool> defaults_;
    QMap<QString, bool> state_;
};

// The custom titles of the received-board sections, by controller user id. Loads once, on first use; every
// preference failure is ignored (a failed load leaves no titles, a failed store keeps the published state).
class RemoteControllerLabelNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPreferencePrefix = "remote_controller_label.";

    explicit RemoteControllerLabelNotifier(Preferences* preferences, QObject* parent = nullptr);

    // Loads the stored titles unless they were loaded already.
    void ensureLoaded();
    // The titles; loads them on the first call.
    const QMap<QString, QString>& labels();
    // The custom title, or an empty text.
    QString labelFor(const QString& controllerUserId);

    // Trims the label; an empty one clears the title.
    QCoro::Task<void> setLabel(QString controllerUserId, QString label);
    QCoro::Task<void> clearLabel(QString controllerUserId);

signals:
    void changed();

private:
    Preferences* preferences_;
    bool loadStarted_ = false;
    QMap<QString, QString> labels_;
};

}  // namespace tovaka
