#include "data/services/backend_board_generator.h"

#include <QLoggingCategory>
#include <algorithm>
#include <map>
#include <set>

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

// An index member: none when absent or null, a number truncated to an integer. Any other type ends the run.
std::optional<int> indexMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return int(it->get<double>());
}

// What the reading of a set keeps between lines.
struct SetFold {
    std::map<int, QString> names;
    std::map<int, std::vector<GeneratedWord>> words;
    std::set<int> failed;
    std::optional<QString> imageWord;
    std::optional<WordCategory> imageCategory;
    std::vector<GeneratedBoardLink> links;
    std::optional<QString> error;
};

QString trimmedOrDefault(const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? BackendBoardGenerator::defaultBoardName() : trimmed;
}

void foldPlan(const Json& event, SetFold& fold, const BoardSetCallbacks& callbacks) {
    if (const auto boards = event.find("boards"); boards != event.end() && boards->is_array()) {
        for (const Json& board : *boards) {
            if (!board.is_object()) continue;
            const std::optional<int> index = indexMember(board, "index");
            if (!index) continue;
            fold.names[*index] = trimmedOrDefault(textMember(board, "name"));
        }
    }
    if (const auto links = event.find("links"); links != event.end() && links->is_array()) {
        for (const Json& link : *links) {
            if (!link.is_object()) continue;
            const std::optional<int> from = indexMember(link, "fromIndex");
            const QString word = textMember(link, "word").value_or(QString()).trimmed();
            const std::optional<int> toIndex = indexMember(link, "toIndex");
            std::optional<QString> toBoardId = textMember(link, "toBoardId");
            if (toBoardId && toBoardId->trimmed().isEmpty()) toBoardId.reset();
            if (toBoardId) toBoardId = toBoardId->trimmed();
            if (!from || word.isEmpty() || (!toIndex && !toBoardId)) continue;
            const auto again = link.find("returnAfterSelect");
            const bool returnAfterSelect = again != link.end() && again->is_boolean() && again->get<bool>();
            fold.links.push_back({.fromIndex = *from,
                                  .word = word,
                                  .toIndex = toIndex,
                                  .toBoardId = toBoardId,
                                  .returnAfterSelect = returnAfterSelect});
        }
    }
    QStringList names;
    for (const auto& [index, name] : fold.names) names << name;
    if (callbacks.onPlan) callbacks.onPlan(names);
}

void foldSetLine(const QString& line, SetFold& fold, const BoardSetCallbacks& callbacks) {
    const Json event = parseJsonOrDiscarded(line.toStdString());
    if (event.is_discarded() || !event.is_object()) return;
    const std::optional<QString> type = textMember(event, "type");
    if (!type) return;
    if (*type == QLatin1String("plan")) {
        foldPlan(event, fold, callbacks);
    } else if (*type == QLatin1String("boardStart")) {
        const std::optional<int> index = indexMember(event, "boardIndex");
        if (!index) return;
        fold.words.try_emplace(*index);
        const QString name = textMember(event, "boardName").value_or(QString()).trimmed();
        if (!name.isEmpty()) fold.names[*index] = name;
        if (callbacks.onBoardStart) callbacks.onBoardStart(*index);
    } else if (*type == QLatin1String("word")) {
        const std::optional<int> index = indexMember(event, "boardIndex");
        const QString text = textMember(event, "wordHebrew").value_or(QString()).trimmed();
        if (!index || text.isEmpty()) return;
        const GeneratedWord word{
            .wordHebrew = text,
            .category = BackendBoardGenerator::parseGeneratedCategory(textMember(event, "category"))};
        fold.words[*index].push_back(word);
        if (callbacks.onWord) callbacks.onWord(*index, word);
    } else if (*type == QLatin1String("imageWord")) {
        const QString value = textMember(event, "value").value_or(QString()).trimmed();
        if (value.isEmpty()) return;
        fold.imageWord = value;
        const std::optional<QString> category = textMember(event, "category");
        fold.imageCategory =
            category ? std::optional(BackendBoardGenerator::parseGeneratedCategory(category)) : std::nullopt;
    } else if (*type == QLatin1String("boardDone")) {
        const std::optional<int> index = indexMember(event, "boardIndex");
        if (index && callbacks.onBoardDone) callbacks.onBoardDone(*index);
    } else if (*type == QLatin1String("boardError")) {
        const std::optional<int> index = indexMember(event, "boardIndex");
        if (!index) return;
        fold.failed.insert(*index);
        if (callbacks.onBoardError) callbacks.onBoardError(*index);
        qCWarning(lcSystem).noquote() << "[BackendBoardGenerator] Board" << *index
                                      << "failed:" << textMember(event, "message").value_or(QString());
    } else if (*type == QLatin1String("error")) {
        fold.error = textMember(event, "message").value_or(QStringLiteral("AI error"));
    } else if (*type == QLatin1String("done")) {
        const auto failed = event.find("failedBoards");
        if (failed == event.end() || !failed->is_array()) return;
        for (const Json& entry : *failed) {
            if (entry.is_null()) continue;
            fold.failed.insert(int(entry.get<double>()));
        }
    }
}

GeneratedBoardSet finishSet(SetFold& fold, int columns, int rows) {
    if (fold.error) throw BoardGenerationException(*fold.error, false, false, std::nullopt);
    std::set<int> indices;
    for (const auto& entry : fold.names) indices.insert(entry.first);
    for (const auto& entry : fold.words) indices.insert(entry.first);
    const std::size_t capacity = std::size_t(std::max(0, columns) * std::max(0, rows));
    GeneratedBoardSet set;
    for (const int index : indices) {
        const auto words = fold.words.find(index);
        if (fold.failed.contains(index) || words == fold.words.end() || words->second.empty()) {
            fold.failed.insert(index);
            continue;
        }
        GeneratedBoardSpec spec;
        spec.index = index;
        const auto name = fold.names.find(index);
        spec.name = name != fold.names.end() ? name->second : BackendBoardGenerator::defaultBoardName();
        spec.words = words->second;
        if (spec.words.size() > capacity) spec.words.resize(capacity);
        if (index == 0) {
            spec.imageWord = fold.imageWord;
            spec.imageCategory = fold.imageCategory;
        }
        set.specs.push_back(std::move(spec));
    }
    if (set.specs.empty() || set.specs.front().index != 0)
        throw BoardGenerationException(QString::fromLatin1("Empty response from AI"), false, false, std::nullopt);
    set.links = fold.links;
    set.failedBoardIndices.assign(fold.failed.begin(), fold.failed.end());
    return set;
}

Json setRequestBody(const BoardSetRequest& request) {
    Json body = Json::object();
    body["prompt"] = request.prompt.toStdString();
    body["gridColumns"] = request.gridColumns;
    body["gridRows"] = request.gridRows;
    body["language"] = storedName(request.language).toStdString();
    if (request.userName) body["userName"] = request.userName->toStdString();
    if (request.userGender) body["userGender"] = storedName(*request.userGender).toStdString();
    if (request.userDescription) body["userDescription"] = request.userDescription->toStdString();
    if (request.imageBase64) {
        body["imageBase64"] = request.imageBase64->toStdString();
        if (request.imageMediaType) body["imageMediaType"] = request.imageMediaType->toStdString();
        body["includeImageInBoard"] = request.includeImageInBoard;
    } else if (request.imageMediaType) {
        body["imageMediaType"] = request.imageMediaType->toStdString();
    }
    Json existing = Json::array();
    for (const LinkableBoard& board : request.existingBoards)
        existing.push_back(Json{{"id", board.id.toStdString()}, {"name", board.name.toStdString()}});
    body["existingBoards"] = std::move(existing);
    if (request.mainBoardReservedCells > 0) body["mainBoardReservedCells"] = request.mainBoardReservedCells;
    const auto texts = [](const QStringList& list) {
        Json array = Json::array();
        for (const QString& text : list) array.push_back(text.toStdString());
        return array;
    };
    if (!request.excludedWords.isEmpty()) body["excludedWords"] = texts(request.excludedWords);
    if (!request.animatedWords.isEmpty()) body["animatedWords"] = texts(request.animatedWords);
    return body;
}

}  // namespace

QString BackendBoardGenerator::defaultBoardName() { return QStringLiteral("לוח חדש"); }

QCoro::Task<GeneratedBoardSet> BackendBoardGenerator::generateBoardSet(BoardSetRequest request,
                                                                       BoardSetCallbacks callbacks) {
    SetFold fold;
    std::exception_ptr failure;
    try {
        NdjsonStream stream =
            api_.postNdjsonStream(QString::fromLatin1("/ai/boards/generate-set"), setRequestBody(request));
        while (true) {
            QCoro::Task<std::optional<QString>> reading = stream.next();
            const std::optional<QString> line = co_await reading;
            if (!line) break;
            foldSetLine(*line, fold, callbacks);
        }
    } catch (...) {
        // The stream is gone here: the rest of the reply is abandoned before the failure is handled.
        failure = std::current_exception();
    }
    if (failure) throw BoardGenerationException::fromFailure(failure, "[BackendBoardGenerator]");
    GeneratedBoardSet set = finishSet(fold, request.gridColumns, request.gridRows);
    co_return set;
}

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
