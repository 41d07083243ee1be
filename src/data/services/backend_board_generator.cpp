#include "data/services/backend_board_generator.h"

#include <QLoggingCategory>
#include <algorithm>
#include <map>
#include <set>

#include "core/util/describe_error.h"
#include "core/util/json_number.h"
#include "core/util/json_parse.h"
#include "core/util/log_categories.h"
#include "data/services/api_exception.h"
#include "data/services/reply_limits.h"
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

// A word member, trimmed; empty when absent or null. Throws ReplyLimitException past the word bound.
QString wordMember(const Json& object, const char* key) {
    const QString word = textMember(object, key).value_or(QString()).trimmed();
    checkWordLength(word);
    return word;
}

// What the reading of a row keeps between lines.
struct RowFold {
    // At most `capacity` words: the row never takes more, so later ones are neither kept nor reported.
    std::size_t capacity = 0;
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
        const QString word = wordMember(event, "wordHebrew");
        if (word.isEmpty() || fold.words.size() >= fold.capacity) return;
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

// An index member: none when absent or null, a number truncated to an integer. A position in the plan is never
// negative and always an int: any other number names no board and counts as missing. A value that is not a
// number ends the run.
std::optional<int> indexMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    const std::optional<int> index = truncatedInt(*it);
    if (!index || *index < 0) return std::nullopt;
    return index;
}

// What the reading of a set keeps between lines. Every board the reply names counts against the set's bound,
// and each board keeps at most the words its grid takes, so the fold's size never outgrows what it can give.
class SetFold {
public:
    explicit SetFold(std::size_t capacity) : capacity_(capacity) {}

    // Throws ReplyLimitException when the reply names more boards than a set may have.
    void mention(int index) {
        if (boards_.insert(index).second && boards_.size() > std::size_t(reply_limits::kMaxBoardsInSet))
            throw ReplyLimitException(ReplyLimit::boardsInSet);
    }
    void name(int index, QString name) {
        mention(index);
        names[index] = std::move(name);
    }
    std::vector<GeneratedWord>& wordsOf(int index) {
        mention(index);
        return words[index];
    }
    void fail(int index) {
        mention(index);
        failed.insert(index);
    }
    // False when the board's grid is already full: the word is neither kept nor reported.
    bool add(int index, const GeneratedWord& word) {
        std::vector<GeneratedWord>& list = wordsOf(index);
        if (list.size() >= capacity_) return false;
        list.push_back(word);
        return true;
    }
    // Links from one board beyond what its grid could show are dropped as they arrive (a plan sent again and
    // again would otherwise pile them up).
    void addLink(GeneratedBoardLink link) {
        mention(link.fromIndex);
        if (link.toIndex) mention(*link.toIndex);
        std::size_t& from = linksFrom_[link.fromIndex];
        if (from >= capacity_) return;
        ++from;
        links.push_back(std::move(link));
    }

    std::map<int, QString> names;
    std::map<int, std::vector<GeneratedWord>> words;
    std::set<int> failed;
    std::optional<QString> imageWord;
    std::optional<WordCategory> imageCategory;
    std::vector<GeneratedBoardLink> links;
    std::optional<QString> error;
    // The names last handed to onPlan, so a plan that repeats them does not start the progress over.
    std::optional<QStringList> reportedPlan;

private:
    std::size_t capacity_;
    std::set<int> boards_;
    std::map<int, std::size_t> linksFrom_;
};

// A board name member, trimmed; the default name when absent or blank. Throws ReplyLimitException past the
// name bound.
QString nameOrDefault(const Json& object, const char* key) {
    const QString trimmed = textMember(object, key).value_or(QString()).trimmed();
    checkNameLength(trimmed);
    return trimmed.isEmpty() ? BackendBoardGenerator::defaultBoardName() : trimmed;
}

void foldPlan(const Json& event, SetFold& fold, const BoardSetCallbacks& callbacks) {
    if (const auto boards = event.find("boards"); boards != event.end() && boards->is_array()) {
        for (const Json& board : *boards) {
            if (!board.is_object()) continue;
            const std::optional<int> index = indexMember(board, "index");
            if (!index) continue;
            fold.name(*index, nameOrDefault(board, "name"));
        }
    }
    if (const auto links = event.find("links"); links != event.end() && links->is_array()) {
        for (const Json& link : *links) {
            if (!link.is_object()) continue;
            const std::optional<int> from = indexMember(link, "fromIndex");
            const QString word = wordMember(link, "word");
            const std::optional<int> toIndex = indexMember(link, "toIndex");
            std::optional<QString> toBoardId = textMember(link, "toBoardId");
            if (toBoardId && toBoardId->trimmed().isEmpty()) toBoardId.reset();
            if (toBoardId) toBoardId = toBoardId->trimmed();
            if (!from || word.isEmpty() || (!toIndex && !toBoardId)) continue;
            const auto again = link.find("returnAfterSelect");
            const bool returnAfterSelect = again != link.end() && again->is_boolean() && again->get<bool>();
            // A link names its boards too: links to more boards than a set may have are refused like a plan.
            fold.addLink({.fromIndex = *from,
                          .word = word,
                          .toIndex = toIndex,
                          .toBoardId = toBoardId,
                          .returnAfterSelect = returnAfterSelect});
        }
    }
    QStringList names;
    for (const auto& [index, name] : fold.names) names << name;
    if (fold.reportedPlan == names) return;
    fold.reportedPlan = names;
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
        fold.wordsOf(*index);
        const QString name = textMember(event, "boardName").value_or(QString()).trimmed();
        checkNameLength(name);
        if (!name.isEmpty()) fold.name(*index, name);
        if (callbacks.onBoardStart) callbacks.onBoardStart(*index);
    } else if (*type == QLatin1String("word")) {
        const std::optional<int> index = indexMember(event, "boardIndex");
        const QString text = wordMember(event, "wordHebrew");
        if (!index || text.isEmpty()) return;
        const GeneratedWord word{
            .wordHebrew = text,
            .category = BackendBoardGenerator::parseGeneratedCategory(textMember(event, "category"))};
        if (fold.add(*index, word) && callbacks.onWord) callbacks.onWord(*index, word);
    } else if (*type == QLatin1String("imageWord")) {
        const QString value = wordMember(event, "value");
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
        fold.fail(*index);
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
            const std::optional<int> index = truncatedInt(entry);
            if (index && *index >= 0) fold.fail(*index);
        }
    }
}

// The words one board of the set takes: its grid's cells.
std::size_t gridCapacity(int columns, int rows) {
    return std::size_t(std::max(0, columns)) * std::size_t(std::max(0, rows));
}

GeneratedBoardSet finishSet(SetFold& fold, int columns, int rows) {
    if (fold.error) throw BoardGenerationException(*fold.error, false, false, std::nullopt);
    std::set<int> indices;
    for (const auto& entry : fold.names) indices.insert(entry.first);
    for (const auto& entry : fold.words) indices.insert(entry.first);
    const std::size_t capacity = gridCapacity(columns, rows);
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
    SetFold fold(gridCapacity(request.gridColumns, request.gridRows));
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
    } catch (const ReplyLimitException& e) {
        const QString text = describeError(std::current_exception());
        qCWarning(lcSystem).noquote() << logPrefix << "Reply refused:" << text;
        return {text, false, false, std::nullopt, e.limit()};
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
    fold.capacity = std::size_t(std::max(0, request.wordCount));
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
    std::vector<GeneratedWord> words = fold.words;
    co_return words;
}

}  // namespace tovaka
