#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

#include "data/services/ai_service_exception.h"
#include "domain/entities/enums.h"

namespace tovaka {

class TovakaApiClient;

// One tile read from a photo of a board. Its cell is as the backend gave it (not limited, possibly negative):
// whoever builds a board from it decides what lies off the grid.
struct ImportedTile {
    // Trimmed, never empty; in whatever language the board has.
    QString wordHebrew;
    WordCategory category = WordCategory::functionWord;
    int gridColumn = 0;
    int gridRow = 0;
    int gridColumnSpan = 1;  // 1 to 16
    int gridRowSpan = 1;     // 1 to 8

    bool operator==(const ImportedTile&) const = default;
};

// The board read from a photo: its grid grows to hold every tile, up to 16 x 8.
struct ImportedBoard {
    QString name;
    int gridColumns = 1;  // 1 to 16
    int gridRows = 1;     // 1 to 8
    // In the reply's order, at least one.
    std::vector<ImportedTile> tiles;

    bool operator==(const ImportedBoard&) const = default;
};

// The one failure of the import, mapped as every AI service maps its failures.
class BoardImportException : public AiServiceException {
public:
    BoardImportException(QString message, bool isTransient, bool isQuotaExhausted,
                         std::optional<QDateTime> quotaResetsAt, std::optional<ReplyLimit> replyLimit = std::nullopt)
        : AiServiceException("BoardImportException", std::move(message), isTransient, isQuotaExhausted,
                             std::move(quotaResetsAt), replyLimit) {}
};

// Reads a photo of a paper board through the backend's AI.
class BoardImporterService {
public:
    virtual ~BoardImporterService() = default;

    // Throws BoardImportException only.
    virtual QCoro::Task<ImportedBoard> importBoard(QString imageBase64, QString imageMediaType) = 0;
};

class BackendBoardImporter : public BoardImporterService {
public:
    explicit BackendBoardImporter(TovakaApiClient& api) : api_(api) {}

    QCoro::Task<ImportedBoard> importBoard(QString imageBase64, QString imageMediaType) override;

    // The board of a reply. Throws BoardImportException (no tile) or, for a reply of the wrong shape, whatever
    // the JSON reading throws.
    static ImportedBoard parseReply(const nlohmann::ordered_json& reply);
    // The name a board gets when the reply has none (the same text in every language).
    static QString defaultName() { return QStringLiteral("לוח מיובא"); }
    // The failure when no tile has a word (Hebrew only; the screen shows its own text).
    static QString noBoardMessage() { return QStringLiteral("לא זוהה לוח תקשורת בתמונה"); }

private:
    TovakaApiClient& api_;
};

}  // namespace tovaka
