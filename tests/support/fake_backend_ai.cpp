#include "support/fake_backend_ai.h"

#include <QSet>
#include <QTimer>
#include <memory>

#include "support/fake_backend.h"
#include "support/fake_backend_replies.h"

namespace tovaka {

using namespace fake_backend;

namespace {

struct Topic {
    // Any of these in the prompt (lower-cased) picks the topic.
    QStringList keys;
    // word / category, per language
    std::vector<std::pair<QString, QString>> he;
    std::vector<std::pair<QString, QString>> ar;
    std::vector<std::pair<QString, QString>> en;
};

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

}  // namespace

FakeBackendAi::FakeBackendAi(FakeBackend& backend) : QObject(&backend), backend_(backend) {
    backend.route("POST", "/ai/boards/generate-row", [this](const FakeHttpRequest& r) { return generateRow(r); });
}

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
        if (chosen != &everydayWords()) break;
    }
    if (language == QLatin1String("ar")) return chosen->ar;
    if (language == QLatin1String("en")) return chosen->en;
    return chosen->he;
}

FakeHttpResponse FakeBackendAi::generateRow(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!backend_.authenticate(request, &failure)) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    rowRequests_.push_back(*body);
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
    const QString prompt = textMember(*body, "prompt").trimmed();
    if (prompt.isEmpty()) return invalidField("body", "prompt", QStringLiteral("Field required"));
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
        if (int(lines.size()) >= wordCount) break;
        if (existing.contains(word)) continue;
        lines << QByteArray::fromStdString(
            Json{{"type", "word"}, {"wordHebrew", toStd(word)}, {"category", toStd(category)}}.dump());
    }
    if (streamError_)
        lines << QByteArray::fromStdString(Json{{"type", "error"}, {"message", toStd(*streamError_)}}.dump());
    lines << QByteArray::fromStdString(Json{{"type", "done"}}.dump());
    if (scriptedLines_) lines = *scriptedLines_;

    auto stream = FakeHttpStream::create();
    auto next = std::make_shared<qsizetype>(0);
    auto* timer = new QTimer(this);
    timer->setInterval(wordIntervalMs_);
    connect(timer, &QTimer::timeout, this, [stream, lines, next, timer] {
        if (!stream->isOpen() || *next >= lines.size()) {
            stream->finish();
            timer->stop();
            timer->deleteLater();
            return;
        }
        const QByteArray& line = lines[(*next)++];
        stream->write(line.left(line.size() / 2));
        stream->write(line.mid(line.size() / 2) + '\n');
    });
    timer->start();
    return FakeHttpResponse::streamed(200, "application/x-ndjson", stream);
}

}  // namespace tovaka
