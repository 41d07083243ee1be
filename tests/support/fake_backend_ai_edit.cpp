/*
 * Serves POST /ai/boards/edit for tests with a canned reply streamed as JSON lines. The
 * constructor registers edit with the backend's router. edit authenticates, records each parsed
 * body in requests_, then applies the test-set switches (a one-shot failure status, the quota
 * flag) before choosing the reply lines: the scripted ones, or those of replyLines. replyLines
 * picks a reply from keywords in the prompt and answers in the prompt's script. A 5 ms timer
 * writes the lines after an optional delay, each in two pieces, so clients see the stream arrive
 * in fragments.
 */
#include "support/fake_backend_ai_edit.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <memory>

#include "support/fake_backend.h"
#include "support/fake_backend_replies.h"

namespace tovaka {

using namespace fake_backend;

namespace {

using Json = nlohmann::ordered_json;

// Reply language. It is English unless a Hebrew or Arabic letter appears in the prompt.
enum class Lang { he, ar, en };

// Scans in order and returns on the first letter in either range. A prompt whose first such letter
// is Arabic answers in Arabic even if Hebrew letters follow. Digits, punctuation, Latin text and
// letters outside the two base-letter ranges never match, so they fall through to English.
Lang languageOf(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x05D0 && c.unicode() <= 0x05EA) return Lang::he;
        if (c.unicode() >= 0x0620 && c.unicode() <= 0x064A) return Lang::ar;
    }
    return Lang::en;
}

// Selects one of three UTF-8 literals. The English case only breaks, so the return after the
// switch covers it.
QString pick(Lang lang, const char* he, const char* ar, const char* en) {
    switch (lang) {
        case Lang::he:
            return QString::fromUtf8(he);
        case Lang::ar:
            return QString::fromUtf8(ar);
        case Lang::en:
            break;
    }
    return QString::fromUtf8(en);
}

// Case-insensitive substring test. Only the prompt is lowered, so every key must be written in
// lowercase. For example, "Add FEELINGS" matches "feeling".
bool mentions(const QString& prompt, std::initializer_list<const char*> keys) {
    const QString lower = prompt.toLower();
    for (const char* key : keys)
        if (lower.contains(QString::fromUtf8(key))) return true;
    return false;
}

// Six words per language in a fixed order. The feeling reply takes the first count of them, and
// replyLines clamps count to this list's size.
QStringList feelingWords(Lang lang) {
    switch (lang) {
        case Lang::he:
            return {QStringLiteral("שמח"),  QStringLiteral("עצוב"), QStringLiteral("כועס"),
                    QStringLiteral("מפחד"), QStringLiteral("עייף"), QStringLiteral("מופתע")};
        case Lang::ar:
            return {QStringLiteral("سعيد"), QStringLiteral("حزين"), QStringLiteral("غاضب"),
                    QStringLiteral("خائف"), QStringLiteral("متعب"), QStringLiteral("متفاجئ")};
        case Lang::en:
            break;
    }
    return {QStringLiteral("happy"),  QStringLiteral("sad"),   QStringLiteral("angry"),
            QStringLiteral("scared"), QStringLiteral("tired"), QStringLiteral("surprised")};
}

// A missing key, or a non-integer value such as 2.0 or "2", yields the fallback.
int intMember(const Json& object, const char* key, int fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

// Free cells of the sent board, in reading order.
std::vector<std::pair<int, int>> freeCells(const Json& body) {
    // A missing board falls back to a 4x4 grid. The clamps keep columns within 1..16 and rows
    // within 1..8.
    const Json board = body.value("board", Json::object());
    const int columns = std::clamp(intMember(board, "gridColumns", 4), 1, 16);
    const int rows = std::clamp(intMember(board, "gridRows", 4), 1, 8);
    // Cells are keyed as r * 16 + c, one key per cell for column values 0..15.
    QSet<int> taken;
    for (const Json& tile : body.value("tiles", Json::array())) {
        if (!tile.is_object()) continue;
        const int column = intMember(tile, "gridColumn", 0);
        const int row = intMember(tile, "gridRow", 0);
        // A span below 1 counts as 1, so each tile covers at least its own cell. For example,
        // column 1, row 0, column span 2 takes keys 1 and 2.
        for (int r = row; r < row + std::max(1, intMember(tile, "gridRowSpan", 1)); ++r)
            for (int c = column; c < column + std::max(1, intMember(tile, "gridColumnSpan", 1)); ++c)
                taken.insert(r * 16 + c);
    }
    std::vector<std::pair<int, int>> cells;
    // Scanning row by row gives reading order, and the pairs are (column, row). For example, a 2x2
    // board with one tile at (0,0) yields (1,0), (0,1), (1,1).
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!taken.contains(r * 16 + c)) cells.emplace_back(c, r);
    return cells;
}

// Each event is one compact JSON line with no newline; edit appends the '\n' when streaming.
QByteArray line(const Json& event) { return QByteArray::fromStdString(event.dump()); }

QByteArray actionLine(Json action) { return line(Json{{"type", "action"}, {"action", std::move(action)}}); }

}  // namespace

// The backend is the QObject parent, so Qt deletes this object with it. The registered route
// forwards every request to edit.
FakeBackendAiEdit::FakeBackendAiEdit(FakeBackend& backend) : QObject(&backend), backend_(backend) {
    backend.route("POST", "/ai/boards/edit", [this](const FakeHttpRequest& r) { return edit(r); });
}

// Branches are tested in order and the first match wins. For example, a prompt asking about
// colours on the "other board" takes the stray branch. Each branch fills lines and sets summary,
// which becomes the assistant text in the closing turn event. replyLines ends every reply with a
// turn event and a done event.
QList<QByteArray> FakeBackendAiEdit::replyLines(const Json& body) const {
    const QString prompt = textMember(body, "prompt");
    const Lang lang = languageOf(prompt);
    QList<QByteArray> lines;
    QString summary;
    // Only taken once a test has set a stray board id. It proposes a tile created on that board
    // and a navigate tile pointing to it. When a stray tile id is also set, it adds an update and
    // a delete of that tile.
    if (!strayBoardId_.isEmpty() && mentions(prompt, {"other board", "לוח אחר", "لوحة أخرى"})) {
        const QString word = pick(lang, "כדור", "كرة", "ball");
        lines << actionLine(Json{{"type", "createTile"},
                                 {"targetBoardId", toStd(strayBoardId_)},
                                 {"wordHebrew", toStd(word)},
                                 {"wordCategory", "noun"}});
        lines << actionLine(Json{{"type", "createTile"},
                                 {"wordHebrew", toStd(pick(lang, "ללוח", "إلى اللوحة", "to the board"))},
                                 {"tileAction", "navigate"},
                                 {"navigationBoardId", toStd(strayBoardId_)}});
        if (!strayTileId_.isEmpty()) {
            lines << actionLine(Json{{"type", "updateTile"}, {"tileId", toStd(strayTileId_)}, {"wordHebrew", "x"}});
            lines << actionLine(Json{{"type", "deleteTile"}, {"tileId", toStd(strayTileId_)}});
        }
        summary = QStringLiteral("proposed changes to another board");
    } else if (mentions(prompt, {"feeling", "emotion", "רגש", "مشاعر", "شعور"})) {
        // Uses the first run of digits in the prompt. "add 10 feelings" gives 10, which is clamped
        // to 6. "0" gives 1. No number gives 4.
        static const QRegularExpression number(QStringLiteral("(\\d+)"));
        const QRegularExpressionMatch match = number.match(prompt);
        const QStringList words = feelingWords(lang);
        const int count = std::clamp(match.hasMatch() ? match.captured(1).toInt() : 4, 1, int(words.size()));
        const std::vector<std::pair<int, int>> cells = freeCells(body);
        for (int i = 0; i < count; ++i) {
            // The ids $new-0, $new-1 and so on are distinct within one reply.
            Json action{{"type", "createTile"},
                        {"tileId", "$new-" + std::to_string(i)},
                        {"wordHebrew", toStd(words[i])},
                        {"wordCategory", "emotion"}};
            // When there are fewer free cells than words, the extra tiles are sent without a
            // position.
            if (std::size_t(i) < cells.size()) {
                action["gridColumn"] = cells[std::size_t(i)].first;
                action["gridRow"] = cells[std::size_t(i)].second;
            }
            lines << actionLine(std::move(action));
        }
        summary = QStringLiteral("proposed %1 feeling words").arg(count);
    } else if (mentions(prompt, {"arrange", "organize", "organise", "סדר", "رتب", "نظم"})) {
        lines << actionLine(Json{{"type", "organizeBoard"}});
        summary = QStringLiteral("proposed to arrange the board");
    } else if (mentions(prompt, {"color", "colour", "צבע", "لون", "ألوان"})) {
        // Collects distinct non-empty background colours in tile order. Non-object tiles and
        // repeats are skipped.
        QStringList colors;
        for (const Json& tile : body.value("tiles", Json::array())) {
            const QString color = tile.is_object() ? textMember(tile, "backgroundColor") : QString();
            if (!color.isEmpty() && !colors.contains(color)) colors << color;
        }
        const QString answer =
            colors.isEmpty()
                ? pick(lang, "לכל האריחים בלוח יש את צבע הקטגוריה שלהם.", "كل المربعات في اللوحة بلون فئتها.",
                       "Every tile on the board has its category's colour.")
                : pick(lang, "הצבעים בלוח: ", "الألوان في اللوحة: ", "The colours on the board: ") +
                      colors.join(QStringLiteral(", "));
        lines << line(Json{{"type", "message"}, {"value", toStd(answer)}});
        summary = answer;
    } else {
        const QString answer = pick(lang, "מה תרצו לשנות בלוח? אפשר לבקש להוסיף, למחוק או לסדר אריחים.",
                                    "ماذا تودّون أن تغيّروا في اللوحة؟ يمكن طلب إضافة مربعات أو حذفها أو ترتيبها.",
                                    "What would you like to change? You can ask me to add, delete or arrange tiles.");
        lines << line(Json{{"type", "message"}, {"value", toStd(answer)}});
        summary = answer;
    }
    // The history is the request's messagesRaw entries as sent, then this prompt and the summary.
    // A missing or non-array messagesRaw starts from an empty list.
    Json messages = Json::array();
    if (body.contains("messagesRaw") && body["messagesRaw"].is_array())
        for (const Json& m : body["messagesRaw"]) messages.push_back(m);
    messages.push_back(Json{{"role", "user"}, {"content", toStd(prompt)}});
    messages.push_back(Json{{"role", "assistant"}, {"content", toStd(summary)}});
    lines << line(Json{{"type", "turn"}, {"messages", std::move(messages)}});
    lines << line(Json{{"type", "done"}});
    return lines;
}

// Checks run in a fixed order: authentication, JSON, recording, one-shot failure, quota, empty
// prompt. Because the body is recorded before the failure checks, requests() also holds requests
// that were answered with an error status or 429.
FakeHttpResponse FakeBackendAiEdit::edit(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!backend_.authenticate(request, &failure)) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    requests_.push_back(*body);
    // One-shot behaviour: the status is cleared before replying, so only the next request fails.
    if (failNextStatus_) {
        const int status = *failNextStatus_;
        failNextStatus_.reset();
        return detailReply(status, QStringLiteral("AI service unavailable"));
    }
    if (quotaExhausted_) {
        Json detail{{"code", "ai_quota_exhausted"}, {"message", "Monthly AI quota exhausted"}};
        // resets_at appears only when the test supplied it.
        if (quotaResetsAt_) detail["resets_at"] = toStd(*quotaResetsAt_);
        return jsonReply(429, Json{{"detail", detail}});
    }
    const QString prompt = textMember(*body, "prompt").trimmed();
    // A whitespace-only prompt is rejected the same way as a missing one.
    if (prompt.isEmpty()) return invalidField("body", "prompt", QStringLiteral("Field required"));
    // Scripted lines replace the whole reply, including the turn and done events.
    const QList<QByteArray> lines = scriptedLines_ ? *scriptedLines_ : replyLines(*body);
    // For example, replyDelayMs_ of 100 and a prompt containing "Slow" wait 100 + 1500 ms with the
    // default slow delay.
    const int delay = replyDelayMs_ + (prompt.toLower().contains(QLatin1String("slow")) ? slowDelayMs_ : 0);

    auto stream = FakeHttpStream::create();
    // The counter is shared so the lambda's captured copy advances from one timeout to the next.
    auto next = std::make_shared<qsizetype>(0);
    auto* timer = new QTimer(this);
    timer->setInterval(5);
    connect(timer, &QTimer::timeout, this, [stream, lines, next, timer] {
        // A closed stream, or all lines already sent, finishes the stream and removes the timer.
        // This takes one extra tick after the last line.
        if (!stream->isOpen() || *next >= lines.size()) {
            stream->finish();
            timer->stop();
            timer->deleteLater();
            return;
        }
        // Each line goes out in two writes, with the newline after the second, so a reader must
        // join chunks before parsing. For example, a 10-byte line is sent as 5 bytes, then 5 bytes
        // plus '\n'.
        const QByteArray& text = lines[(*next)++];
        stream->write(text.left(text.size() / 2));
        stream->write(text.mid(text.size() / 2) + '\n');
    });
    // The single shot runs in the timer's context, so the first line arrives about delay + 5 ms
    // after the response is returned.
    QTimer::singleShot(delay, timer, [timer] { timer->start(); });
    // The 200 status and headers are returned at once, before any line is written.
    return FakeHttpResponse::streamed(200, "application/x-ndjson", stream);
}

}  // namespace tovaka
