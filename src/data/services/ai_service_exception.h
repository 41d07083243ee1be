#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>

#include "data/services/reply_limits.h"

namespace tovaka {

// What every AI service's failure tells a screen: its text, whether trying again later may work (offline and
// server failures), whether the monthly allowance is used up, with the renewal time (local) when known, and
// whether the reply went past one of the program's bounds (replyLimitMessage gives the screen's text for it).
class AiServiceException : public std::runtime_error {
public:
    const QString& message() const { return message_; }
    bool isTransient() const { return isTransient_; }
    bool isQuotaExhausted() const { return isQuotaExhausted_; }
    const std::optional<QDateTime>& quotaResetsAt() const { return quotaResetsAt_; }
    const std::optional<ReplyLimit>& replyLimit() const { return replyLimit_; }

protected:
    // `kind` leads the text of what(), as the logs show it ("BoardGenerationException: …").
    AiServiceException(const char* kind, QString message, bool isTransient, bool isQuotaExhausted,
                       std::optional<QDateTime> quotaResetsAt, std::optional<ReplyLimit> replyLimit)
        : std::runtime_error((QString::fromLatin1(kind) + QStringLiteral(": ") + message).toStdString()),
          message_(std::move(message)),
          isTransient_(isTransient),
          isQuotaExhausted_(isQuotaExhausted),
          quotaResetsAt_(std::move(quotaResetsAt)),
          replyLimit_(replyLimit) {}

private:
    QString message_;
    bool isTransient_;
    bool isQuotaExhausted_;
    std::optional<QDateTime> quotaResetsAt_;
    std::optional<ReplyLimit> replyLimit_;
};

}  // namespace tovaka
