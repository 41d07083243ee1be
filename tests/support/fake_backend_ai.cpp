#include "support/fake_backend_ai.h"

#include <QSet>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "support/fake_backend.h"
#include "support/fake_backend_replies.h"

namespace tovaka {

using namespace fake_backend;

namespace {

// The three language lists are separate and may differ in length; cannedWords returns one of them
// whole.
struct Topic {
    // Any of these in the prompt (lower-cased) picks the topic.
    QStringList keys;
    // word / category, per language
    std::vector<std::pair<QString, QString>> he;
    std::vector<std::pair<QString, QString>> ar;
    std::vector<std::pair<QString, QString>> en;
};

// Built once, on the first call, and returned by reference, so cannedWords can compare topic
// addresses. Order matters because the first topic with a matching key wins, and keys match as
// substrings: a prompt with both "eat" and "play" gets food words, and so does "heat".
const std::vector<Topic>& topics() {
    static const std::vector<Topic> all{
        {{"food", "eat", "lunch", "breakfast", "dinner", "אוכל", "ארוחה", "ארוחת", "לאכול", "طعام", "أكل", "فطور",
          "غداء"},
         {{"לחם", "noun"},
          {"מים", "noun"},
          {"תפוח", "noun"},
          {"לאכול", "verb"},
          {"לשתות", "verb"},
          {"טעים", "adjective"},
          {"עוד", "functionWord"},
          {"מספיק", "functionWord"},
          {"גבינה", "noun"},
          {"רעב", "emotion"}},
         {{"خبز", "noun"},
          {"ماء", "noun"},
          {"تفاحة", "noun"},
          {"يأكل", "verb"},
          {"يشرب", "verb"},
          {"لذيذ", "adjective"},
          {"المزيد", "functionWord"},
          {"يكفي", "functionWord"},
          {"جبنة", "noun"},
          {"جائع", "emotion"}},
         {{"bread", "noun"},
          {"water", "noun"},
          {"apple", "noun"},
          {"eat", "verb"},
          {"drink", "verb"},
          {"tasty", "adjective"},
          {"more", "functionWord"},
          {"enough", "functionWord"},
          {"cheese", "noun"},
          {"hungry", "emotion"}}},
        {{"park", "playground", "play", "גן", "פארק", "משחק", "حديقة", "ملعب"},
         {{"נדנדה", "noun"},
          {"מגלשה", "noun"},
          {"כדור", "noun"},
          {"לרוץ", "verb"},
          {"לשחק", "verb"},
          {"חול", "noun"},
          {"שוב", "functionWord"},
          {"תורי", "social"},
          {"מהר", "descriptor"},
          {"חבר", "person"}},
         {{"أرجوحة", "noun"},
          {"زحليقة", "noun"},
          {"كرة", "noun"},
          {"يركض", "verb"},
          {"يلعب", "verb"},
          {"رمل", "noun"},
          {"مرة أخرى", "functionWord"},
          {"دوري", "social"},
          {"سريع", "descriptor"},
          {"صديق", "person"}},
         {{"swing", "noun"},
          {"slide", "noun"},
          {"ball", "noun"},
          {"run", "verb"},
          {"play", "verb"},
          {"sand", "noun"},
          {"again", "functionWord"},
          {"my turn", "social"},
          {"fast", "descriptor"},
          {"friend", "person"}}},
        {{"family", "home", "משפחה", "בית", "عائلة", "بيت"},
         {{"אמא", "person"},
          {"אבא", "person"},
          {"אח", "person"},
          {"אחות", "person"},
          {"סבתא", "person"},
          {"לחבק", "verb"},
          {"בית", "noun"},
          {"אוהב", "emotion"},
          {"ביחד", "functionWord"}},
         {{"أمي", "person"},
          {"أبي", "person"},
          {"أخ", "person"},
          {"أخت", "person"},
          {"جدتي", "person"},
          {"يعانق", "verb"},
          {"بيت", "noun"},
          {"أحب", "emotion"},
          {"معًا", "functionWord"}},
         {{"mom", "person"},
          {"dad", "person"},
          {"brother", "person"},
          {"sister", "person"},
          {"grandma", "person"},
          {"hug", "verb"},
          {"home", "noun"},
          {"love", "emotion"},
          {"together", "functionWord"}}},
        {{"feel", "רגש", "מרגיש", "مشاعر"},
         {{"שמח", "emotion"},
          {"עצוב", "emotion"},
          {"כועס", "emotion"},
          {"עייף", "emotion"},
          {"מפחד", "emotion"},
          {"כואב", "adjective"},
          {"עזרה", "functionWord"},
          {"די", "functionWord"}},
         {{"سعيد", "emotion"},
          {"حزين", "emotion"},
          {"غاضب", "emotion"},
          {"متعب", "emotion"},
          {"خائف", "emotion"},
          {"يؤلم", "adjective"},
          {"مساعدة", "functionWord"},
          {"كفى", "functionWord"}},
         {{"happy", "emotion"},
          {"sad", "emotion"},
          {"angry", "emotion"},
          {"tired", "emotion"},
          {"scared", "emotion"},
          {"it hurts", "adjective"},
          {"help", "functionWord"},
          {"stop", "functionWord"}}},
    };
    return all;
}

// Its key list is empty, so a key match can never pick it. It is only the fallback in cannedWords,
// where its address also marks "nothing chosen yet".
const Topic& everydayWords() {
    static const Topic everyday{
        {},
        {{"כן", "functionWord"},
         {"לא", "functionWord"},
         {"רוצה", "verb"},
         {"עוד", "functionWord"},
         {"שירותים", "noun"},
         {"לשתות", "verb"},
         {"לשחק", "verb"},
         {"אני", "person"}},
        {{"نعم", "functionWord"},
         {"لا", "functionWord"},
         {"أريد", "verb"},
         {"المزيد", "functionWord"},
         {"حمام", "noun"},
         {"يشرب", "verb"},
         {"يلعب", "verb"},
         {"أنا", "person"}},
        {{"yes", "functionWord"},
         {"no", "functionWord"},
         {"want", "verb"},
         {"more", "functionWord"},
         {"toilet", "noun"},
         {"drink", "verb"},
         {"play", "verb"},
         {"I", "person"}},
    };
    return everyday;
}

// The names of the boards of a set: the topic's own name comes from the prompt's first words.
struct SetNames {
    QString feelings;
    QString everyday;
    // Link words: the tiles on the main board that lead to the feelings board, the everyday board
    // and the first existing board.
    QString feelingsLink;
    QString everydayLink;
    QString existingLink;
    // Names the main board when the prompt is empty (a photo-only request) and is the value of the
    // imageWord line.
    QString photoWord;
};

// Any language other than "en" or "ar" gets the Hebrew names, just as the handlers turn any other
// language into "he".
SetNames setNames(const QString& language) {
    if (language == QLatin1String("en")) return {"Feelings", "Everyday", "feelings", "more words", "my board", "photo"};
    if (language == QLatin1String("ar")) return {"مشاعر", "كل يوم", "مشاعر", "كلمات أخرى", "لوحتي", "صورة"};
    return {"רגשות", "יום יום", "רגשות", "עוד מילים", "הלוח שלי", "תמונה"};
}

// A compact one-line dump with no trailing newline; streamLines adds the newline when it writes
// the second half.
QByteArray jsonLine(const nlohmann::ordered_json& json) { return QByteArray::fromStdString(json.dump()); }

}  // namespace

// The object is parented to the backend. The route lambdas capture this, so it must outlive every
// request routed to it.
FakeBackendAi::FakeBackendAi(FakeBackend& backend) : QObject(&backend), backend_(backend) {
    backend.route("POST", "/ai/boards/generate-row", [this](const FakeHttpRequest& r) { return generateRow(r); });
    backend.route("POST", "/ai/boards/generate-set", [this](const FakeHttpRequest& r) { return generateSet(r); });
    backend.route("POST", "/ai/boards/import", [this](const FakeHttpRequest& r) { return importBoard(r); });
}

// It runs after the body is recorded, so refused requests still appear in the request logs. A
// one-shot failure takes precedence over the quota and is cleared when used, so the next request
// goes on or meets the quota. resets_at is added only when a time was given.
std::optional<FakeHttpResponse> FakeBackendAi::refusal() {
    if (failNextStatus_) {
        const int status = *failNextStatus_;
        failNextStatus_.reset();
        return detailReply(status, QStringLiteral("AI service unavailable"));
    }
    if (quotaExhausted_) {
        Json detail{{"code", "ai_quota_exhausted"}, {"message", "Monthly AI quota exhausted"}};
        if (quotaResetsAt_) detail["resets_at"] = toStd(*quotaResetsAt_);
        return jsonReply(429, Json{{"detail", detail}});
    }
    return std::nullopt;
}

// A photo alone is enough. An empty prompt passes when imageBase64 is a string, and the main board
// is then named after the photo word.
FakeHttpResponse FakeBackendAi::generateSet(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!backend_.authenticate(request, &failure)) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    setRequests_.push_back(*body);
    if (std::optional<FakeHttpResponse> refused = refusal()) return *refused;
    const QString prompt = textMember(*body, "prompt").trimmed();
    const bool hasPhoto = body->contains("imageBase64") && (*body)["imageBase64"].is_string();
    if (prompt.isEmpty() && !hasPhoto) return invalidField("body", "prompt", QStringLiteral("Field required"));
    QString language = textMember(*body, "language");
    if (language != QLatin1String("ar") && language != QLatin1String("en")) language = QStringLiteral("he");
    // Only integer members count. A missing, float or string member falls back to the default, so
    // gridColumns 4.5 uses 6.
    const auto number = [&body](const char* key, int fallback) {
        return body->contains(key) && (*body)[key].is_number_integer() ? (*body)[key].get<int>() : fallback;
    };
    // The default 6 x 5 grid gives 30 cells, and std::max keeps at least one even for zero or
    // negative sizes. The main board loses its reserved cells: reserving 4 leaves 26, and
    // reserving 40 still leaves 1.
    const int capacity = std::max(1, number("gridColumns", 6) * number("gridRows", 5));
    const int mainCapacity = std::max(1, capacity - number("mainBoardReservedCells", 0));
    QSet<QString> excluded;
    if (body->contains("excludedWords") && (*body)["excludedWords"].is_array())
        for (const Json& word : (*body)["excludedWords"])
            if (word.is_string()) excluded.insert(QString::fromStdString(word.get<std::string>()));

    const SetNames names = setNames(language);
    // Takes the first three space-separated words, so "food for lunch time" names the board "food
    // for lunch".
    QString mainName = prompt.section(QLatin1Char(' '), 0, 2).trimmed();
    if (mainName.isEmpty()) mainName = names.photoWord;
    // Out-of-range counts are clamped: 0 plans one board and 7 plans three.
    const int boardCount = std::clamp(planBoardCount_, 1, 3);
    struct Planned {
        QString name;
        std::vector<std::pair<QString, QString>> words;
    };
    // The feelings board passes "feel" to reach the feelings topic. The everyday board passes an
    // empty prompt, which contains no key. resize then drops the boards beyond boardCount.
    std::vector<Planned> boards{{mainName, cannedWords(prompt, language)},
                                {names.feelings, cannedWords(QStringLiteral("feel"), language)},
                                {names.everyday, cannedWords(QString(), language)}};
    boards.resize(std::size_t(boardCount));

    Json planBoards = Json::array();
    for (std::size_t i = 0; i < boards.size(); ++i)
        planBoards.push_back(Json{{"index", int(i)}, {"name", toStd(boards[i].name)}});
    Json links = Json::array();
    // These links name plan indexes, so each is added only when its target board exists. The
    // feelings link returns after a selection; the everyday link does not.
    if (boardCount > 1)
        links.push_back(
            Json{{"fromIndex", 0}, {"word", toStd(names.feelingsLink)}, {"toIndex", 1}, {"returnAfterSelect", true}});
    if (boardCount > 2)
        links.push_back(
            Json{{"fromIndex", 0}, {"word", toStd(names.everydayLink)}, {"toIndex", 2}, {"returnAfterSelect", false}});
    // Only the first existing board is linked, by toBoardId rather than toIndex. If it has no
    // "id", the link gets an empty string.
    if (body->contains("existingBoards") && (*body)["existingBoards"].is_array() &&
        !(*body)["existingBoards"].empty() && (*body)["existingBoards"][0].is_object())
        links.push_back(Json{{"fromIndex", 0},
                             {"word", toStd(names.existingLink)},
                             {"toBoardId", (*body)["existingBoards"][0].value("id", std::string())}});

    QList<QByteArray> lines;
    lines << jsonLine(Json{{"type", "plan"}, {"boards", planBoards}, {"links", links}});
    // The imageWord line comes right after the plan, before any board.
    if (hasPhoto)
        lines << jsonLine(Json{{"type", "imageWord"}, {"value", toStd(names.photoWord)}, {"category", "noun"}});
    Json failedBoards = Json::array();
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const int index = int(i);
        lines << jsonLine(Json{{"type", "boardStart"}, {"boardIndex", index}, {"boardName", toStd(boards[i].name)}});
        // A failed board still gets its boardStart but no words and no boardDone. Its index is
        // reported in the final done line.
        if (failedBoards_.contains(index)) {
            lines << jsonLine(Json{{"type", "boardError"}, {"boardIndex", index}, {"message", "model gave up"}});
            failedBoards.push_back(index);
            continue;
        }
        int sent = 0;
        for (const auto& [word, category] : boards[i].words) {
            // The cap counts words sent, not list positions, so a skipped excluded word uses no
            // cell. With a cap of 2 and the first word excluded, words two and three are sent.
            // Exclusion applies only to the main board.
            if (sent >= (index == 0 ? mainCapacity : capacity)) break;
            if (index == 0 && excluded.contains(word)) continue;
            lines << jsonLine(Json{
                {"type", "word"}, {"boardIndex", index}, {"wordHebrew", toStd(word)}, {"category", toStd(category)}});
            ++sent;
        }
        lines << jsonLine(Json{{"type", "boardDone"}, {"boardIndex", index}});
    }
    // The error line comes after all boards and before done.
    if (streamError_) lines << jsonLine(Json{{"type", "error"}, {"message", toStd(*streamError_)}});
    lines << jsonLine(Json{{"type", "done"}, {"failedBoards", failedBoards}});
    // Scripted lines replace everything built above, but the request has still been authenticated,
    // recorded and checked for refusal.
    if (scriptedLines_) lines = *scriptedLines_;
    return streamLines(std::move(lines));
}

// The request is rejected when textMember yields an empty imageBase64.
FakeHttpResponse FakeBackendAi::importBoard(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!backend_.authenticate(request, &failure)) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    importRequests_.push_back(*body);
    if (std::optional<FakeHttpResponse> refused = refusal()) return *refused;
    if (textMember(*body, "imageBase64").isEmpty())
        return invalidField("body", "imageBase64", QStringLiteral("Field required"));
    // A reply set by the test is sent as it is, with no check of its shape.
    if (importReply_) return jsonReply(200, *importReply_);
    Json tiles = Json::array();
    const std::vector<std::pair<QString, QString>> words = cannedWords(QStringLiteral("food"), QStringLiteral("he"));
    // Six Hebrew food words, laid out row by row on 3 columns: i = 4 goes to column 1, row 1. This
    // needs the food topic to have at least six words, and it has ten.
    for (int i = 0; i < 6; ++i)
        tiles.push_back(Json{{"wordHebrew", toStd(words[std::size_t(i)].first)},
                             {"category", toStd(words[std::size_t(i)].second)},
                             {"gridColumn", i % 3},
                             {"gridRow", i / 3},
                             {"gridColumnSpan", 1},
                             {"gridRowSpan", 1}});
    return jsonReply(200, Json{{"boardName", "ארוחת צהריים"}, {"gridColumns", 3}, {"gridRows", 2}, {"tiles", tiles}});
}

// Each timer tick sends one line in two writes, so the client must buffer partial lines. The tick
// after the last line finishes the stream, stops and deletes the timer, and counts the stream in
// streamsEnded. A stream of n lines therefore takes n + 1 ticks.
FakeHttpResponse FakeBackendAi::streamLines(QList<QByteArray> lines) {
    auto stream = FakeHttpStream::create();
    // The lambda runs over many ticks, so the read position lives on the heap and is shared by its
    // copies. The captured ended is a copy of streamsEnded_'s shared_ptr, so streamsEnded() sees
    // each increment.
    auto next = std::make_shared<qsizetype>(0);
    // Read once here, so changing the drop setting later does not affect streams already running.
    const std::optional<int> dropAfter = dropAfterLines_;
    auto* timer = new QTimer(this);
    timer->setInterval(wordIntervalMs_);
    connect(timer, &QTimer::timeout, this, [stream, lines, next, timer, dropAfter, ended = streamsEnded_] {
        // Aborts the stream once dropAfter lines have been sent, so the branch below then counts
        // the dropped stream as ended. With dropAfter 0, no line is sent.
        if (stream->isOpen() && dropAfter && *next >= *dropAfter) stream->abort();
        if (!stream->isOpen() || *next >= lines.size()) {
            ++*ended;
            stream->finish();
            timer->stop();
            timer->deleteLater();
            return;
        }
        const QByteArray& line = lines[(*next)++];
        // A 7-byte line goes out as 3 bytes, then the other 4 bytes plus the newline.
        stream->write(line.left(line.size() / 2));
        stream->write(line.mid(line.size() / 2) + '\n');
    });
    timer->start();
    return FakeHttpResponse::streamed(200, "application/x-ndjson", stream);
}

// Tries the topics in order against the lower-cased prompt and takes the first whose key is a
// substring; with no match it uses the everyday words. Lower-casing only affects scripts with
// case, so Hebrew and Arabic keys match as written.
std::vector<std::pair<QString, QString>> FakeBackendAi::cannedWords(const QString& prompt, const QString& language) {
    const QString text = prompt.toLower();
    const Topic* chosen = &everydayWords();
    for (const Topic& topic : topics()) {
        for (const QString& key : topic.keys) {
            if (text.contains(key)) {
                chosen = &topic;
                break;
            }
        }
        // Leaves the outer loop once the inner break has chosen a topic, since the chosen pointer
        // differs from the fallback only then.
        if (chosen != &everydayWords()) break;
    }
    if (language == QLatin1String("ar")) return chosen->ar;
    if (language == QLatin1String("en")) return chosen->en;
    return chosen->he;
}

// Unlike generate-set, a prompt is required and there is no photo path.
FakeHttpResponse FakeBackendAi::generateRow(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!backend_.authenticate(request, &failure)) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    rowRequests_.push_back(*body);
    if (std::optional<FakeHttpResponse> refused = refusal()) return *refused;
    const QString prompt = textMember(*body, "prompt").trimmed();
    if (prompt.isEmpty()) return invalidField("body", "prompt", QStringLiteral("Field required"));
    // A missing or non-integer wordCount counts as 0, and then the stream carries no words, only
    // done (and any error line).
    const int wordCount =
        body->contains("wordCount") && (*body)["wordCount"].is_number_integer() ? (*body)["wordCount"].get<int>() : 0;
    QString language = textMember(*body, "language");
    if (language != QLatin1String("ar") && language != QLatin1String("en")) language = QStringLiteral("he");
    QSet<QString> existing;
    if (body->contains("existingWords") && (*body)["existingWords"].is_array())
        for (const Json& word : (*body)["existingWords"])
            if (word.is_string()) existing.insert(QString::fromStdString(word.get<std::string>()).trimmed());

    QList<QByteArray> lines;
    for (const auto& [word, category] : cannedWords(prompt, language)) {
        // At this point lines holds only word lines, so its size is the number of words sent;
        // skipped existing words do not count towards wordCount.
        if (int(lines.size()) >= wordCount) break;
        if (existing.contains(word)) continue;
        lines << QByteArray::fromStdString(
            Json{{"type", "word"}, {"wordHebrew", toStd(word)}, {"category", toStd(category)}}.dump());
    }
    if (streamError_)
        lines << QByteArray::fromStdString(Json{{"type", "error"}, {"message", toStd(*streamError_)}}.dump());
    lines << QByteArray::fromStdString(Json{{"type", "done"}}.dump());
    if (scriptedLines_) lines = *scriptedLines_;
    return streamLines(std::move(lines));
}

}  // namespace tovaka
