/*
 * Turns stored media references into absolute paths under one root, and back again, refusing
 * anything that could reach outside that root. normalize judges the text alone: control
 * characters, absolute paths, drive letters and dot segments. resolve then walks the part of the
 * path that exists on disk, following links and checking that each one lands under the canonical
 * root, and for a confined resolver inside one of its folders. relativePath goes the other way,
 * and isSafeId checks single names such as ids.
 */
#include "data/services/media_path_resolver.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tovaka {

namespace {

constexpr int kMaxIdLength = 128;

#ifdef Q_OS_WIN
// On Windows, paths compare without case, so "C:/Data" and "c:/data" are the same root.
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// Fills in the reason only when the caller asked for one, and always gives false.
bool refuse(QString* reason, const char* why) {
    if (reason) *reason = QString::fromLatin1(why);
    return false;
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Windows drops trailing dots and blanks from names, so ".. " or "..." could act as "..".
bool isOnlyDotsAndBlanks(const QString& segment) {
    for (QChar c : segment) {
        if (c != u'.' && c != u' ') return false;
    }
    return true;
}

}  // namespace

MediaPathResolver::MediaPathResolver(const QString& root)
    : root_(QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(root).absoluteFilePath()))) {}

MediaPathResolver::MediaPathResolver(const QString& root, const QStringList& folders) : MediaPathResolver(root) {
    // The resolver stays confined even when no folder survives normalize; normalizeInside then
    // refuses every reference.
    confined_ = true;
    for (const QString& folder : folders) {
        // A folder that is no plain relative path lets nothing through, rather than everything.
        if (const std::optional<QString> stored = normalize(folder)) folders_.append(*stored);
    }
}

std::optional<QString> MediaPathResolver::normalize(const QString& reference, QString* reason) {
    // A reference made only of blanks counts as empty.
    if (reference.trimmed().isEmpty()) {
        refuse(reason, "empty reference");
        return std::nullopt;
    }
    for (QChar c : reference) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            refuse(reason, "control character in reference");
            return std::nullopt;
        }
    }
    const QString slashed = QString(reference).replace(u'\\', u'/');
    // A leading separator is dropped below with the empty segments, so it is judged first.
    if (slashed.startsWith(u'/')) {
        refuse(reason, "absolute path");
        return std::nullopt;
    }
    QStringList kept;
    // Empty and "." segments drop out: "a//./b" becomes "a/b".
    for (const QString& segment : slashed.split(u'/')) {
        if (segment.isEmpty() || segment == QLatin1String(".")) continue;
        // "..", "..." and ". ." are all refused.
        if (isOnlyDotsAndBlanks(segment)) {
            refuse(reason, "parent or dot segment");
            return std::nullopt;
        }
        kept.append(segment);
    }
    if (kept.isEmpty()) {
        refuse(reason, "empty reference");
        return std::nullopt;
    }
    // Judged on the stored form, since that is what is joined to the root: "./c:/x" is "c:/x".
    const QString normalized = kept.join(u'/');
    if (QDir::isAbsolutePath(normalized)) {
        refuse(reason, "absolute path");
        return std::nullopt;
    }
    // "c:x" is not absolute for QDir, but on Windows it is relative to the current folder of drive
    // c, so it is refused too.
    if (normalized.size() >= 2 && isAsciiLetter(normalized[0]) && normalized[1] == u':') {
        refuse(reason, "drive letter");
        return std::nullopt;
    }
    return normalized;
}

std::optional<QString> MediaPathResolver::normalizeInside(const QString& reference, const QStringList& folders,
                                                          QString* reason) {
    const std::optional<QString> stored = normalize(reference, reason);
    if (!stored) return std::nullopt;
    for (const QString& folder : folders) {
        // The folder is matched with a trailing "/", so "media/local_onlyX/a" does not pass for
        // "media/local_only", and the folder itself without a name after it does not pass either.
        if (stored->startsWith(folder + u'/', kPathCase)) return stored;
    }
    refuse(reason, "outside the media folders");
    return std::nullopt;
}

QString MediaPathResolver::rootPrefix() const { return root_.endsWith(u'/') ? root_ : root_ + u'/'; }

bool MediaPathResolver::isUnderCanonicalRoot(const QString& canonicalPath) const {
    const QString canonicalRoot = QFileInfo(root_).canonicalFilePath();
    // When the root does not exist its canonical path is empty, and nothing counts as under it.
    if (canonicalRoot.isEmpty() || canonicalPath.isEmpty()) return false;
    const QString root = QDir::fromNativeSeparators(canonicalRoot);
    const QString path = QDir::fromNativeSeparators(canonicalPath);
    if (path.compare(root, kPathCase) == 0) return true;
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return path.startsWith(prefix, kPathCase);
}

bool MediaPathResolver::staysInFolders(const QString& canonicalPath) const {
    if (!confined_) return true;
    const QString canonicalRoot = QDir::fromNativeSeparators(QFileInfo(root_).canonicalFilePath());
    const QString prefix = canonicalRoot.endsWith(u'/') ? canonicalRoot : canonicalRoot + u'/';
    const QString path = QDir::fromNativeSeparators(canonicalPath);
    if (canonicalRoot.isEmpty() || !path.startsWith(prefix, kPathCase)) return false;
    // The part after the canonical root is compared with the folders, which were normalised in the
    // constructor.
    const QString relative = path.mid(prefix.size());
    for (const QString& folder : folders_) {
        if (relative.startsWith(folder + u'/', kPathCase)) return true;
    }
    return false;
}

std::optional<QString> MediaPathResolver::resolve(const QString& reference, QString* reason) const {
    const std::optional<QString> relative =
        confined_ ? normalizeInside(reference, folders_, reason) : normalize(reference, reason);
    if (!relative) return std::nullopt;
    // The returned path is built from the normalised text, not from the canonical one, so callers
    // always get a path under the root as it was given.
    const QString absolute = rootPrefix() + *relative;

    // Nothing below a missing root can exist, so there is no link to follow yet.
    if (!QFileInfo::exists(root_)) return absolute;

    const QStringList segments = relative->split(u'/');
    QString current = root_;
    QString deepestExisting = root_;
    qsizetype existing = 0;
    for (const QString& segment : segments) {
        // Each turn goes one segment deeper.
        current = (current.endsWith(u'/') ? current : current + u'/') + segment;
        const QFileInfo info(current);
        // The link test comes before the exists test, because exists follows links and would miss
        // a dangling one.
        if (info.isSymLink()) {
            // A dangling link would let a write create its target wherever it points.
            if (!info.exists() || !isUnderCanonicalRoot(info.canonicalFilePath())) {
                refuse(reason, "link leading outside the media root");
                return std::nullopt;
            }
        } else if (!info.exists()) {
            // The first missing segment ends the walk, since nothing below it can exist.
            break;
        }
        deepestExisting = current;
        ++existing;
    }
    // The canonical path follows every link up to this point. With root /r and /r/media linked to
    // /elsewhere, it gives /elsewhere, which is refused.
    const QString canonicalExisting = QFileInfo(deepestExisting).canonicalFilePath();
    if (!isUnderCanonicalRoot(canonicalExisting)) {
        refuse(reason, "path leading outside the media root");
        return std::nullopt;
    }
    // Where the path really ends up once its links are followed: the parts that do not exist yet hold none.
    const QStringList rest = segments.mid(existing);
    // For "media/local_only/t1/new.jpg" when t1 is missing, existing is 2, and landing is the
    // canonical media/local_only folder with "/t1/new.jpg" added.
    const QString landing = rest.isEmpty() ? canonicalExisting : canonicalExisting + u'/' + rest.join(u'/');
    if (!staysInFolders(landing)) {
        refuse(reason, "link leading outside the media folders");
        return std::nullopt;
    }
    return absolute;
}

std::optional<QString> MediaPathResolver::relativePath(const QString& absolutePath) const {
    // cleanPath folds ".." away: "/r/a/../b" becomes "/r/b".
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(absolutePath));
    const QString prefix = rootPrefix();
    // A path outside the root prefix, the root itself included, has no relative form.
    if (!cleaned.startsWith(prefix, kPathCase)) return std::nullopt;
    if (confined_) return normalizeInside(cleaned.mid(prefix.size()), folders_);
    return normalize(cleaned.mid(prefix.size()));
}

bool MediaPathResolver::isSafeId(const QString& id) {
    // At most 128 characters, made only of ASCII letters, digits, "_" and "-": "abc-1_2" passes,
    // while "a.b" and "a/b" fail.
    if (id.isEmpty() || id.size() > kMaxIdLength) return false;
    for (QChar c : id) {
        const bool ok = isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace tovaka
