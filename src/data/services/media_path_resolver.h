#pragma once

#include <QString>
#include <optional>

namespace tovaka {

// Confines media references to the media root. Every file operation on a stored or received reference goes
// through here: a reference that is empty, absolute, names a drive or a network share, climbs with "..", or
// leads out of the root through a symlink is refused. Both separators are accepted; the stored form uses "/".
class MediaPathResolver {
public:
    // root: an absolute folder; it need not exist yet.
    explicit MediaPathResolver(const QString& root);

    QString root() const { return root_; }

    // The stored form of a relative reference: "/" separators, no empty or "." segments.
    // Nothing when refused; *reason then says why (without echoing the reference).
    static std::optional<QString> normalize(const QString& reference, QString* reason = nullptr);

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

    QString root_;  // absolute, cleaned, "/" separators
};

}  // namespace tovaka
