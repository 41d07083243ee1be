#include "data/services/backend_board_generator.h"

#include <QLoggingCategory>

#include "core/util/describe_error.h"
#include "core/util/json_parse.h"
#include "core/util/log_categories.h"
#include "data/services/api_exception.h"
#include "data/services/tovaka_api_client.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// A text member: none when absent or null. Any other type is not skipped: it ends the run as an unexpected
// failure (the backend broke its own format).
std::optional<QString> textMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QDateTime> parseResetTime(const Json& detail) {
    const auto it = detail.find("resets_at");
    if (it == detail.end() || !it->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) return std::nullopt;
    return at.toLocalTime();
}

// What the reading of a row keeps between lines.
struct RowFold {
    std::vector<GeneratedWord> words;
    std::optional<QString> error;
};

void foldRowLine(const QString& line, RowFold& fold, const std::function<void(const QString&)>& onWord) {
    const Json event = parseJsonOrDiscarded(line.toStdString());
    // Lines that are not JSON objects are skipped without a trace.
    if (event.is_discarded() || !event.is_object()) return;
    const std::optional<QString> type = textMember(event, "type");
    if (!type) return;
    if (*type == QLatin1String("word")) {
        const QString word = textMember(event, "wordHebrew").value_or(QString()).trimmed();
        if (word.isEmpty()) return;
        fold.words.push_back(
            {.wordHebrew = word,
             .category = BackendBoardGenerator::parseGeneratedCategory(textMember(event, "category"))});
        if (onWord) onWord(word);
    } else if (*type == QLatin1String("error")) {
        // Reading goes on: the failure is raised once the stream has ended.
        fold.error = textMember(event, "message").value_or(QStringLiteral("AI error"));
    }
    // "done" and unknown types change nothing.
}

}  // namespace

WordCategory BackendBoardGenerator::parseGeneratedCategory(const std::optional<QString>& text) {
    const QString name = text.value_or(QString()).toLower();
    if (name == QLatin1String("noun")) return WordCategory::noun;
    if (name == QLatin1String("verb")) return WordCategory::verb;
    if (name == QLatin1String("adjective") || name == QLatin1String("descriptor")) return WordCategory::adjective;
    if (name == QLatin1String("person")) return WordCategory::person;
    if (name == QLatin1String("emotion") || name == QLatin1String("social")) return WordCategory::emotion;
    return WordCategory::functionWord;
}

BoardGenerationException BoardGenerationException::fromFailure(const std::exception_ptr& failure,
                                                               const char* logPrefix) {
    try {
        std::rethrow_exception(failure);
    } catch (const BoardGenerationException& e) {
        return e;
    } catch (const OfflineException& e) {
        return {e.toString(), true, false, std::nullopt};
    } catch (const ApiException& e) {
        const QString message = e.message().value_or(e.toString());
        if (e.statusCode() == 429 && e.detail() && e.detail()->is_object()) {
            const Json& detail = *e.detail();
            const auto code = detail.find("code");
            if (code != detail.end() && code->is_string() && code->get<std::string>() == "ai_quota_exhausted")
                return {message, false, true, parseResetTime(detail)};
        }
        return {message, e.statusCode() >= 500, false, std::nullopt};
    } catch (...) {
        const QString text = describeError(std::current_exception());
        qCWarning(lcSystem).noquote() << logPrefix << "Unexpected error:" << text;
        // Exceptions carry no stack here; the line keeps the log's shape.
        qCWarning(lcSystem).noquote() << logPrefix << "Stack: (not recorded)";
        return {text, false, false, std::nullopt};
    }
}

QCoro::Task<std::vector<GeneratedWord>> BackendBoardGenerator::generateDynamicRow(
    DynamicRowRequest request, std::function<void(const QString&)> onWord) {
    Json body = Json::object();
    body["prompt"] = request.prompt.toStdString();
    body["wordCount"] = request.wordCount;
    body["boardName"] = request.boardName.toStdString();
    Json existing = Json::array();
    for (const QString& word : request.existingWords) existing.push_back(word.toStdString());
    body["existingWords"] = std::move(existing);
    body["language"] = storedName(request.language).toStdString();
    if (request.userName) body["userName"] = request.userName->toStdString();
    if (request.userGender) body["userGender"] = storedName(*request.userGender).toStdString();
    if (request.userDescription) body["userDescription"] = request.userDescription->toStdString();

    RowFold fold;
    std::exception_ptr failure;
    try {
        NdjsonStream stream = api_.postNdjsonStream(QString::fromLatin1("/ai/boards/generate-row"), std::move(body));
        while (true) {
            QCoro::Task<std::optional<QString>> reading = stream.next();
            const std::optional<QString> line = co_await reading;
            if (!line) break;
            foldRowLine(*line, fold, onWord);
        }
    } catch (...) {
        // The stream is gone here: the rest of the reply is abandoned before the failure is handled.
        failure = std::current_exception();
    }
    if (failure) throw BoardGenerationException::fromFailure(failure, "[BackendBoardGenerator]");
    if (fold.error) throw BoardGenerationException(*fold.error, false, false, std::nullopt);
    if (fold.words.empty())
        throw BoardGenerationException(QString::fromLatin1("Empty response from AI"), false, false, std::nullopt);
    if (request.wordCount >= 0 && fold.words.size() > std::size_t(request.wordCount))
        fold.words.resize(std::size_t(request.wordCount));
    std::vector<GeneratedWord> words = fold.words;
    co_return words;
}

}  // namespace tovaka
