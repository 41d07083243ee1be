/*
 * Handles media upload and download for the test backend. upload authenticates, parses the
 * multipart body with parseForm, validates the ids and content type, and checks through the sync
 * component that the caller may act for the owner. It then stores the bytes inside a store
 * transaction. download authenticates, looks the id up, and checks mayRead before answering the
 * bytes under their stored content type. FakeBackendRemoteControl::copyBoards also calls mayRead,
 * to decide which media a copy may grant.
 */
#include "support/fake_backend_media.h"

#include <QRegularExpression>

#include "support/fake_backend.h"
#include "support/fake_backend_replies.h"
#include "support/fake_backend_sync.h"

namespace tovaka {

using namespace fake_backend;

namespace {

// A bare "type/subtype": the stored text goes back out as a header, so nothing else may get in.
bool isContentType(const QString& text) {
    // Requires token characters on both sides of one slash, anchored at both ends, and at most 127
    // characters. For example, "image/png" passes, while "image/png; q=1" fails on its space and
    // semicolon.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+\\z"));
    return text.size() <= 127 && pattern.match(text).hasMatch();
}

// The value of `parameter` in a header value such as `form-data; name="file"; filename="x"`.
QByteArray headerParameter(const QByteArray& value, const QByteArray& parameter) {
    // Parameter names are lowered before comparison, so `parameter` must be lowercase, and the
    // first match wins. For example, `form-data; Name="file"` with "name" gives file.
    for (const QByteArray& piece : value.split(';')) {
        const QByteArray trimmed = piece.trimmed();
        const qsizetype eq = trimmed.indexOf('=');
        if (eq < 0 || trimmed.left(eq).trimmed().toLower() != parameter) continue;
        QByteArray found = trimmed.mid(eq + 1).trimmed();
        // Quotes are stripped only when they sit at both ends.
        if (found.size() >= 2 && found.startsWith('"') && found.endsWith('"')) found = found.mid(1, found.size() - 2);
        return found;
    }
    return {};
}

}  // namespace

FakeBackendMedia::FakeBackendMedia(FakeBackend& backend)
    : backend_(backend), store_(backend.store()), sync_(backend.sync()) {
    backend.route("POST", "/sync/media", [this](const FakeHttpRequest& r) { return upload(r); });
    backend.routePrefix("GET", "/sync/media/", [this](const FakeHttpRequest& r) { return download(r); });
}

// Walks the body from delimiter to delimiter. After each "--boundary", either "--" ends the form,
// or CRLF starts a part that runs to the next CRLF plus delimiter. Any other shape returns
// nothing, and so does a Content-Type without a boundary.
std::optional<FakeBackendMedia::Form> FakeBackendMedia::parseForm(const FakeHttpRequest& request) {
    const QByteArray contentType = request.header("Content-Type");
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) return std::nullopt;
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty()) return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray& body = request.body;
    // A body with any preamble before the first delimiter is refused.
    if (!body.startsWith(delimiter)) return std::nullopt;

    Form form;
    qsizetype position = delimiter.size();
    while (true) {
        // Nothing after the closing "--" is checked. A body of only the delimiter plus "--" gives
        // an empty form.
        if (body.mid(position, 2) == "--") return form;  // the closing delimiter
        if (body.mid(position, 2) != "\r\n") return std::nullopt;
        position += 2;
        const qsizetype next = body.indexOf("\r\n" + delimiter, position);
        if (next < 0) return std::nullopt;
        const QByteArray part = body.mid(position, next - position);
        // Moves to just past the next delimiter, where the loop again expects "--" or CRLF.
        position = next + 2 + delimiter.size();

        // Part headers end at the first blank line. A part without one fails the whole form.
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd < 0) return std::nullopt;
        QByteArray disposition;
        // Splits header lines on '\n', so each keeps a trailing '\r', which trimmed() removes. The
        // last Content-Disposition line wins.
        for (const QByteArray& line : part.left(headerEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-disposition") {
                disposition = line.mid(colon + 1).trimmed();
            }
        }
        const QString name = QString::fromUtf8(headerParameter(disposition, "name"));
        const QByteArray content = part.mid(headerEnd + 4);
        // A part named "file" sets the file, and a later one replaces it. Other named parts become
        // text fields, with later duplicates overwriting earlier ones. Nameless parts are dropped.
        if (name == QLatin1String("file")) {
            form.file = content;
        } else if (!name.isEmpty()) {
            form.fields.insert(name, QString::fromUtf8(content));
        }
    }
}

bool FakeBackendMedia::mayRead(const Account& caller, const FakeBackendStore::Media& media) const {
    // Built-in boards are everybody's, and so are their pictures.
    if (FakeBackendSync::builtinLanguageOf(media.ownerId)) return true;
    // Staff look at any account's boards, pictures included.
    if (FakeBackend::isAdmin(caller)) return true;
    // Anyone mayActFor accepts for the owner may read the owner's media.
    if (sync_.mayActFor(caller, media.ownerId)) return true;
    // Also readable by users given an explicit grant, such as recipients of a board copy.
    if (store_.hasMediaGrant(media.id, caller.id)) return true;
    // Last, the media is readable when the store reports it in use on boards of the built-in
    // recipients, one per built-in language.
    QStringList builtinRecipients;
    for (const QString& language : FakeBackendSync::builtinLanguages()) {
        builtinRecipients.append(FakeBackendSync::builtinRecipientId(language));
    }
    return store_.liveBoardsUseMedia(builtinRecipients, media.id);
}

FakeHttpResponse FakeBackendMedia::upload(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = backend_.authenticate(request, &failure);
    if (!caller) return failure;
    const std::optional<Form> form = parseForm(request);
    // Covers a non-multipart or malformed body.
    if (!form) return invalidField("body", "", QStringLiteral("A multipart form is required"));
    if (!form->file) return invalidField("body", "file", QStringLiteral("Field required"));
    if (!form->fields.contains(QStringLiteral("media_id"))) {
        return invalidField("body", "media_id", QStringLiteral("Field required"));
    }
    const QString mediaId = form->fields.value(QStringLiteral("media_id"));
    if (!isSafeId(mediaId)) return badId(QStringLiteral("media"));
    // Defaults to application/octet-stream, and whitespace is trimmed before validation.
    const QString contentType =
        form->fields.value(QStringLiteral("content_type"), QStringLiteral("application/octet-stream")).trimmed();
    if (!isContentType(contentType)) {
        return invalidField("body", "content_type", QStringLiteral("Not a content type"));
    }
    // The owner defaults to the caller. An explicit owner_user_id must be a safe id the caller may
    // act for, or the request gets 403.
    QString ownerId = caller->id;
    if (form->fields.contains(QStringLiteral("owner_user_id"))) {
        ownerId = form->fields.value(QStringLiteral("owner_user_id"));
        if (!isSafeId(ownerId)) return badId(QStringLiteral("user"));
    }
    if (!sync_.mayActFor(*caller, ownerId)) {
        return detailReply(403, QStringLiteral("Not allowed to store media for this user"));
    }

    FakeBackendStore::Media media{mediaId, ownerId, caller->id, contentType, *form->file};
    // The lookup and the write share one store transaction.
    store_.transaction([&] {
        const std::optional<FakeBackendStore::Media> existing = store_.media(mediaId);
        // If the id already belongs to someone the caller may act for, the bytes and type are
        // replaced but ownership stays put. A different requested owner then gets a read grant.
        // For example, uploading m1 for patient B when m1 is patient A's keeps m1 as A's and
        // grants B.
        if (existing && sync_.mayActFor(*caller, existing->ownerId)) {
            // The same file used for another of the caller's users: one copy, readable by both.
            media.ownerId = existing->ownerId;
            store_.putMedia(media);
            if (ownerId != existing->ownerId) store_.grantMedia(mediaId, ownerId);
        } else {
            // An existing id of anyone else is left untouched. The upload is stored under a new id
            // instead.
            if (existing) media.id = newId();
            store_.putMedia(media);
        }
    });
    // Reports media.id as it is after the transaction, so the client learns a fresh id when one
    // was assigned.
    return jsonReply(
        201, Json{{"id", toStd(media.id)}, {"content_type", toStd(media.contentType)}, {"size", media.bytes.size()}});
}

FakeHttpResponse FakeBackendMedia::download(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = backend_.authenticate(request, &failure);
    if (!caller) return failure;
    // Exactly one path segment after the prefix is accepted.
    const QStringList segments = segmentsAfter(request, QStringLiteral("/sync/media/")).value_or(QStringList());
    if (segments.size() != 1) return detailReply(404, QStringLiteral("Not Found"));
    if (!isSafeId(segments[0])) return badId(QStringLiteral("media"));
    const std::optional<FakeBackendStore::Media> media = store_.media(segments[0]);
    if (!media) return detailReply(404, QStringLiteral("Media not found"));
    if (!mayRead(*caller, *media)) return detailReply(403, QStringLiteral("Not allowed to read this media"));
    // isContentType limited the stored type to ASCII token characters, so toLatin1 keeps it
    // intact.
    return FakeHttpResponse{200, {{"Content-Type", media->contentType.toLatin1()}}, media->bytes};
}

}  // namespace tovaka
