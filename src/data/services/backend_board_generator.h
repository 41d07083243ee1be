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
class BoardGenerationException : public std::runtime_error {
public:
    BoardGenerationException(QString message, bool isTransient, bool isQuotaExhausted,
                             std::optional<QDateTime> quotaResetsAt)
        : std::runtime_error(("BoardGenerationException: " + message).toStdString()),
          message_(std::move(message)),
          isTransient_(isTransient),
          isQuotaExhausted_(isQuotaExhausted),
          quotaResetsAt_(std::move(quotaResetsAt)) {}

    const QString& message() const { return message_; }
    bool isTransient() const { return isTransient_; }
    bool isQuotaExhausted() const { return isQuotaExhausted_; }
    // Local time.
    const std::optional<QDateTime>& quotaResetsAt() const { return quotaResetsAt_; }

    // The mapping every AI service uses for what escaped its request: offline and 5xx transient, 429 with the
    // code "ai_quota_exhausted" a quota failure, any other backend answer plain, anything else plain with its
    // text (and logged).
    static BoardGenerationException fromFailure(const std::exception_ptr& failure, const char* logPrefix);

private:
    QString message_;
    bool isTransient_;
    bool isQuotaExhausted_;
    std::optional<QDateTime> quotaResetsAt_;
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

// The backend's AI generation. Calls keep nothing between them and may overlap; a call cannot be cancelled.
class BoardGeneratorService {
public:
    virtual ~BoardGeneratorService() = default;

    // Words for a board's dynamic row, each handed to onWord as it arrives: at least one, at most wordCount.
    // Throws BoardGenerationException only.
    virtual QCoro::Task<std::vector<GeneratedWord>> generateDynamicRow(DynamicRowRequest request,
                                                                       std::function<void(const QString&)> onWord) = 0;
};

// The generation endpoints of the backend, read as streams of JSON lines that are folded as they arrive.
class BackendBoardGenerator : public BoardGeneratorService {
public:
    explicit BackendBoardGenerator(TovakaApiClient& api) : api_(api) {}

    QCoro::Task<std::vector<GeneratedWord>> generateDynamicRow(DynamicRowRequest request,
                                                               std::function<void(const QString&)> onWord) override;

    // The categories of generated words: lower-cased; "descriptor" is an adjective, "social" an emotion; the
    // function words take everything else, a missing category included.
    static WordCategory parseGeneratedCategory(const std::optional<QString>& text);

private:
    TovakaApiClient& api_;
};

}  // namespace tovaka
