#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "data/services/ai_service_exception.h"
#include "domain/entities/enums.h"

namespace tovaka {

class TovakaApiClient;

// One word the backend proposed: trimmed and never empty, in whatever language was asked for.
struct GeneratedWord {
    QString wordHebrew;
    WordCategory category = WordCategory::functionWord;

    bool operator==(const GeneratedWord&) const = default;
};

// The one failure of the generation services. Offline and server failures are transient (trying again later may
// work); a used-up monthly allowance is a quota failure with the renewal time when the backend gave one.
class BoardGenerationException : public AiServiceException {
public:
    BoardGenerationException(QString message, bool isTransient, bool isQuotaExhausted,
                             std::optional<QDateTime> quotaResetsAt,
                             std::optional<ReplyLimit> replyLimit = std::nullopt)
        : AiServiceException("BoardGenerationException", std::move(message), isTransient, isQuotaExhausted,
                             std::move(quotaResetsAt), replyLimit) {}

    // The mapping every AI service uses for what escaped its request: offline and 5xx transient, 429 with the
    // code "ai_quota_exhausted" a quota failure, any other backend answer plain, a reply past one of the
    // program's bounds plain with that bound, anything else plain with its text (and logged).
    static BoardGenerationException fromFailure(const std::exception_ptr& failure, const char* logPrefix);
};

// What a dynamic row is generated from.
struct DynamicRowRequest {
    QString prompt;
    // The most words the row takes: the board's column count.
    int wordCount = 0;
    QString boardName;
    // The board's own words, so the row adds new ones.
    QStringList existingWords;
    AppLanguage language = AppLanguage::he;
    std::optional<QString> userName;
    std::optional<UserGender> userGender;
    std::optional<QString> userDescription;
};

// A navigation link the plan asks for, not yet checked against the boards that were really produced: the
// materializer decides which targets are real.
struct GeneratedBoardLink {
    // The board of the set that gets the link tile.
    int fromIndex = 0;
    // Trimmed, never empty.
    QString word{};
    // A board of the set, or an already existing board of the user (never an empty text); at least one is set.
    std::optional<int> toIndex{};
    std::optional<QString> toBoardId{};
    // The link tile comes back to its board after one selection on the target.
    bool returnAfterSelect = false;

    bool operator==(const GeneratedBoardLink&) const = default;
};

// One board of a set that came back with words.
struct GeneratedBoardSpec {
    // Position in the plan; 0 is the main board, the one the user lands on.
    int index = 0;
    QString name;
    // In stream order; at least one, at most columns x rows of the request.
    std::vector<GeneratedWord> words;
    // Main board only: the word and category the backend chose for the attached photo.
    std::optional<QString> imageWord;
    std::optional<WordCategory> imageCategory;
};

// The result of a whole set: specs ascending by index (never empty, the first one the main board), the links in
// plan order, and every board that failed or ended without words, ascending without repeats.
struct GeneratedBoardSet {
    std::vector<GeneratedBoardSpec> specs;
    std::vector<GeneratedBoardLink> links;
    std::vector<int> failedBoardIndices;
};

// A board of the user that generated links may point to.
struct LinkableBoard {
    QString id;
    QString name;

    bool operator==(const LinkableBoard&) const = default;
};

// What a board set is generated from.
struct BoardSetRequest {
    QString prompt;
    int gridColumns = 6;
    int gridRows = 5;
    // Words with an animated picture in the board language, when animated tiles were asked for.
    QStringList animatedWords;
    // Words the main board already gets as fixed core words.
    QStringList excludedWords;
    std::vector<LinkableBoard> existingBoards;
    // The attached photo: base64 (standard alphabet, padded) and its media type.
    std::optional<QString> imageBase64;
    std::optional<QString> imageMediaType;
    // The photo itself becomes a tile of the main board.
    bool includeImageInBoard = false;
    AppLanguage language = AppLanguage::he;
    // Cells of the main board already taken by core words and the photo tile.
    int mainBoardReservedCells = 0;
    std::optional<QString> userName;
    std::optional<UserGender> userGender;
    std::optional<QString> userDescription;
};

// Events of a set as they arrive, each called synchronously before the next line is read. A callback that throws
// ends the run with the mapped failure.
struct BoardSetCallbacks {
    // The names of every board known so far, ascending by index.
    std::function<void(const QStringList&)> onPlan;
    std::function<void(int)> onBoardStart;
    std::function<void(int, const GeneratedWord&)> onWord;
    std::function<void(int)> onBoardDone;
    std::function<void(int)> onBoardError;
};

// The backend's AI generation. Calls keep nothing between them and may overlap; a call cannot be cancelled.
class BoardGeneratorService {
public:
    virtual ~BoardGeneratorService() = default;

    // Words for a board's dynamic row, each handed to onWord as it arrives: at least one, at most wordCount.
    // Throws BoardGenerationException only.
    virtual QCoro::Task<std::vector<GeneratedWord>> generateDynamicRow(DynamicRowRequest request,
                                                                       std::function<void(const QString&)> onWord) = 0;

    // A set of linked boards planned and filled from a prompt, reported event by event as the stream arrives.
    // A failed board does not fail the run; a failed or empty main board does. Throws BoardGenerationException
    // only.
    virtual QCoro::Task<GeneratedBoardSet> generateBoardSet(BoardSetRequest request, BoardSetCallbacks callbacks) = 0;
};

// The generation endpoints of the backend, read as streams of JSON lines that are folded as they arrive.
class BackendBoardGenerator : public BoardGeneratorService {
public:
    explicit BackendBoardGenerator(TovakaApiClient& api) : api_(api) {}

    QCoro::Task<std::vector<GeneratedWord>> generateDynamicRow(DynamicRowRequest request,
                                                               std::function<void(const QString&)> onWord) override;
    QCoro::Task<GeneratedBoardSet> generateBoardSet(BoardSetRequest request, BoardSetCallbacks callbacks) override;

    // The name a board gets when the backend gave none (the same text whatever the language).
    static QString defaultBoardName();

    // The categories of generated words: lower-cased; "descriptor" is an adjective, "social" an emotion; the
    // function words take everything else, a missing category included.
    static WordCategory parseGeneratedCategory(const std::optional<QString>& text);

private:
    TovakaApiClient& api_;
};

}  // namespace tovaka
