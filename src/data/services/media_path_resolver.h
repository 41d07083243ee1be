#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tovaka {

// Confines media references to the media root. Every file operation on a stored or received reference goes
// through here: a reference that is empty, absolute, names a drive or a network share, climbs with "..", or
// leads out of the root through a symlink is refused. Both separators are accepted; the stored form uses "/".
// A resolver given folders also refuses everything under the root that is not inside one of them: the app data
// folder holds the database and the stored session beside the media, and a reference from another account
// must never name those.
class MediaPathResolver {
public:
    // root: an absolute folder; it need not exist yet. Every reference under it is accepted.
    explicit MediaPathResolver(const QString& root);
    // Only references inside one of `folders` (relative to the root, "/" separators, e.g. "media/images").
    MediaPathResolver(const QString& root, const QStringList& folders);

    QString root() const { return root_; }
    const QStringList& folders() const { return folders_; }

    // The stored form of a relative reference: "/" separators, no empty or "." segments.
    // Nothing when refused; *reason then says why (without echoing the reference).
    static std::optional<QString> normalize(const QString& reference, QString* reason = nullptr);
    // The stored form of a reference that lies inside one of `folders` (a file or folder below it, not the folder
    // itself); nothing otherwise. Reads no disk.
    static std::optional<QString> normalizeInside(const QString& reference, const QStringList& folders,
                                                  QString* reason = nullptr);

    // The absolute path of a reference under the root. The parts of the path that exist are checked, so a
    // symlink (or junction) anywhere on the way that leads out of the root, or dangles, refuses the reference.
    std::optional<QString> resolve(const QString& reference, QString* reason = nullptr) const;

    // The stored form of an absolute path under the root; nothing for a path outside it.
    std::optional<QString> relativePath(const QString& absolutePath) const;

    // Ids that become file or folder names or URL path segments: 1 to 128 of [A-Za-z0-9_-] (UUIDs fit).
    static bool isSafeId(const QString& id);

private:
    QString rootPrefix() const;  // the root with one trailing "/"
    bool isUnderCanonicalRoot(const QString& canonicalPath) const;
    // Whether a path whose links are all followed lies inside one of the folders (always true without folders).
    bool staysInFolders(const QString& canonicalPath) const;

    QString root_;  // absolute, cleaned, "/" separators
    bool confined_ = false;
    QStringList folders_;  // stored forms, used only when confined_
};

}  // namespace tovaka
