#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "domain/entities/tile_entity.h"
#include "domain/entities/user_settings.h"
#include "platform/package_info.h"
#include "presentation/board_edit/function/function_overlay.h"

class QAbstractButton;
class QButtonGroup;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tovaka {

class AnalyticsService;
class AppIcons;
class BoardRepository;
class DebugLogService;
class TovakaApiClient;
class UrlLauncher;
class UserSettingsState;
struct DeploymentSettings;

// The kinds of problem a report names, in the order offered, each with the code the report carries.
enum class ReportProblemType { image, tts, other };
QString reportProblemCode(ReportProblemType type);

// What the problem report reads besides the tile. Every referenced object must outlive the dialog.
struct ReportIssueServices {
    TovakaApiClient& api;
    BoardRepository& boards;
    UserSettingsState& settings;
    const PackageInfo& package;
    AnalyticsService& analytics;
    UrlLauncher& launcher;
    const DeploymentSettings& deployment;
    DebugLogService* log = nullptr;
    const AppIcons& icons;
};

// The facts gathered for a report; each is none when it could not be had.
struct ReportFacts {
    std::optional<QString> boardName;
    std::optional<PictogramSet> pictogramSet;
    std::optional<PackageVersion> package;
    QString platform;
};

// The report's "info" object, keys in their fixed order, none as null.
nlohmann::ordered_json reportInfoJson(const TileEntity& tile, const QString& boardId, const ReportFacts& facts);

// Gathers the facts; never fails (a piece that fails is none).
QCoro::Task<ReportFacts> gatherReportFacts(BoardRepository& boards, const UserSettingsState& settings,
                                           const PackageInfo& package, QString boardId);

// The report of a problem with a tile's picture or spoken word: a problem type, optional details, then "Send"
// posts the report with facts about the tile (as stored when the editor opened), its board and the installation.
// A failed send keeps the dialog open with the user's input, to be sent again.
class ReportIssueDialog : public FunctionOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;

    ReportIssueDialog(QWidget* context, const ReportIssueServices& services, QString boardId, TileEntity tile);

    // Opens the dialog over `context`'s window: true after a report was sent, false after "Cancel", none when it
    // was dismissed.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, const ReportIssueServices& services, QString boardId,
                                                 TileEntity tile);

    ReportProblemType chosenType() const;
    QAbstractButton* typeButton(ReportProblemType type) const;
    QPlainTextEdit* details() const { return details_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* guideLink() const { return guide_; }
    bool isSending() const { return sending_; }

private:
    static QCoro::Task<void> submit(QPointer<ReportIssueDialog> self);
    void setSending(bool sending);

    ReportIssueServices services_;
    QString boardId_;
    TileEntity tile_;
    QButtonGroup* types_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QPushButton* guide_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* send_ = nullptr;
    QProgressBar* busy_ = nullptr;
    bool sending_ = false;
};

}  // namespace tovaka
