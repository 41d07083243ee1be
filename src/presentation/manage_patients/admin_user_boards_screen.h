#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "presentation/home/board_preview.h"

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tovaka {

class AdminBoardCard;
class AdminBoardGrid;
class AdminPreviewPlaceholder;
class AppIcons;
class AuthService;
class BoardWatches;
class InspectImportController;
class NeutralTextLanguage;
class TovakaApiClient;

// One board of an inspected account: its own ("own") or one it made for a patient ("authored").
struct AdminUserBoardEntry {
    QString id;
    QString name;
    QString kind;  // "own" or "authored"
    std::optional<QString> recipientEmail;
    std::optional<QString> recipientUserId;

    bool isAuthored() const { return kind == QLatin1String("authored"); }
    static AdminUserBoardEntry fromRow(const nlohmann::ordered_json& row);
};

// A board and its tiles as the backend holds them.
struct AuthoredBoardContent {
    BoardEntity board;
    std::vector<TileEntity> tiles;
    // Throws std::runtime_error when the row has no payload or no board.
    static AuthoredBoardContent fromRow(const QString& boardId, const nlohmann::ordered_json& row);
};

// Source board id → the labels of its copied tiles that lead nowhere, in the order the results gave them.
using DanglingNavList = QList<std::pair<QString, QStringList>>;
// The "copied" results and their dangling tiles, from the answer of a copy to the own boards.
int countCopied(const nlohmann::ordered_json& results, DanglingNavList* dangling);

// "/inspect-board/<board id>?uid=<account id>", both percent-encoded.
QString inspectBoardLocation(const QString& boardId, const QString& accountId);

struct AdminUserBoardsServices {
    AuthService& auth;
    TovakaApiClient& api;
    // Previews of the inspected account's boards (from the inspection store) and of boards handed their tiles.
    BoardPreviewServices inspectPreviews;
    BoardWatches& inspectWatches;
    InspectImportController& imports;
    const NeutralTextLanguage& neutralText;
    const AppIcons& icons;
    std::function<void(const QString& location)> go;
    // Empties the player's back stack and forgets the board to return to.
    std::function<void()> resetPlayerNavigation;
    // Starts a full sync; not awaited.
    std::function<void()> requestFullSync;
};

// Staff's view of one account's boards: its own boards (previews from the inspection store, which is filled in
// the background while the screen is open) and the boards it made for patients. A card opens the board read-only
// after importing it, and copies it into the user's own boards.
class AdminUserBoardsScreen : public QWidget {
    Q_OBJECT
public:
    AdminUserBoardsScreen(AdminUserBoardsServices services, QString uid, std::optional<QString> email,
                          QWidget* parent = nullptr);
    ~AdminUserBoardsScreen() override;

    QString titleText() const;
    bool importing() const { return importing_; }
    const QList<AdminUserBoardEntry>& entries() const { return entries_; }
    // Asks for the list again and runs the background import again.
    void refresh();
    // Prepares the board and opens it in the player's inspect view.
    QCoro::Task<void> openInspect(AdminUserBoardEntry entry);
    // Asks, copies it to the own boards and reports.
    QCoro::Task<void> copyToSelf(AdminUserBoardEntry entry);
    // The card shown for the entry, if any.
    AdminBoardCard* cardOf(const AdminUserBoardEntry& entry) const;

signals:
    void listChanged();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> loadList(QPointer<AdminUserBoardsScreen> self, quint64 generation);
    static QCoro::Task<void> kickImport(QPointer<AdminUserBoardsScreen> self);
    static QCoro::Task<void> runOpen(QPointer<AdminUserBoardsScreen> self, AdminUserBoardEntry entry);
    static QCoro::Task<void> runCopy(QPointer<AdminUserBoardsScreen> self, AdminUserBoardEntry entry);
    // What an authored board's miniature shows, fetched once while the screen lives: nothing while it comes,
    // then its content, or none when it could not be had.
    struct AuthoredContent {
        bool done = false;
        std::optional<AuthoredBoardContent> content;
        QList<QPointer<AdminBoardCard>> waiting;
    };

    static QCoro::Task<void> loadAuthored(QPointer<AdminUserBoardsScreen> self, std::shared_ptr<AuthoredContent> slot,
                                          TovakaApiClient* api, QString uid, QString boardId);
    static void showAuthored(AdminBoardCard* card, const AuthoredContent& slot);
    void rebuild();
    void retranslate();
    AdminBoardCard* cardFor(const AdminUserBoardEntry& entry);
    static QString cardKey(const AdminUserBoardEntry& entry);

    AdminUserBoardsServices s_;
    QString uid_;
    std::optional<QString> email_;
    enum class ListState { loading, failed, loaded } listState_ = ListState::loading;
    QList<AdminUserBoardEntry> entries_;
    quint64 generation_ = 0;
    bool importing_ = true;
    bool kicked_ = false;
    QStringList opening_;
    QStringList copying_;
    QLabel* title_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* list_ = nullptr;
    QLabel* ownHeader_ = nullptr;
    AdminBoardGrid* ownGrid_ = nullptr;
    QWidget* sectionGap_ = nullptr;
    QLabel* authoredHeader_ = nullptr;
    AdminBoardGrid* authoredGrid_ = nullptr;
    // The cards by kind and board id: kept while their entry is listed, so a change to one card (its copy, the
    // import's progress, a new answer for the list) leaves the others and their miniatures as they are.
    QHash<QString, QPointer<AdminBoardCard>> cards_;
    QHash<QString, std::shared_ptr<AuthoredContent>> authored_;
};

}  // namespace tovaka
