#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/widgets/toast_view.h"

class QWidget;

namespace tovaka {

class AacImageProvider;
class AnalyticsService;
class BoardGeneratorService;
class Clock;
class DynamicRowNotifier;
class NeutralTextLanguage;
class UndoRedoService;
class UserSettingsRepository;
class UuidGenerator;
class WatchSubscription;
class WordOverrides;

// What the editor's dynamic row works with. Every referenced object outlives the controller.
struct DynamicRowEditingServices {
    BoardRepository& boards;
    TileRepository& tiles;
    UndoRedoService& undo;
    // The program-wide row, shared with the board player; its tiles are never stored.
    DynamicRowNotifier& dynamicRow;
    AnalyticsService& analytics;
    UserSettingsRepository& settings;
    const Clock& clock;
    UuidGenerator& uuids;
    // The AI generation; null: generating says the service is unavailable.
    BoardGeneratorService* generator = nullptr;
    // Pictures and pointed forms of the generated words; null: none.
    AacImageProvider* images = nullptr;
    WordOverrides* wordOverrides = nullptr;
    // How texts without letters count when the board's language is read from its words; null: Hebrew.
    const NeutralTextLanguage* neutralText = nullptr;
    // Toasts; empty: shown over the given widget.
    std::function<void(QWidget* over, const QString& message, ToastType type, std::chrono::milliseconds duration)>
        showToast{};
};

// The board editor's dynamic row: switching it on and off and recolouring its band (board writes, each stored with
// its one undo entry in one transaction), generating its words with the AI service and clearing it (the shared row
// only; nothing is stored or recorded). It watches the board and its tiles itself. The screen hands the grid
// `isGenerating()` and `rowProgress()` at every stateChanged(), and the grid's band requests to generateDynamicRow,
// clearDynamicRow and setDynamicRowColor.
class DynamicRowEditing : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds failureToast{4000};
    static constexpr std::chrono::milliseconds quotaToast{6000};

    // `screen` shows the toasts of the toggle and the colour and owns the controller.
    DynamicRowEditing(QString boardId, DynamicRowEditingServices services, QWidget* screen);
    ~DynamicRowEditing() override;

    const QString& boardId() const { return boardId_; }
    // The board and its tiles as last read; null and empty while loading.
    const BoardPtr& board() const { return board_; }
    const TileList& boardTiles() const { return tiles_; }

    // A generation runs: the toggle, clearing and a second generation are ignored meanwhile.
    bool isGenerating() const { return generating_; }
    // While generating: "Creating: <word>" for the word reported last, none before the first.
    const std::optional<QString>& rowProgress() const { return progress_; }

    QCoro::Task<void> toggleDynamicRow();
    // `context` gives the UI language and shows the outcome; a generation it outlives reports nothing.
    QCoro::Task<void> generateDynamicRow(QWidget* context, QString prompt);
    QCoro::Task<void> setDynamicRowColor(std::optional<QString> color);
    void clearDynamicRow();

signals:
    // The generating flag or the progress text changed.
    void stateChanged();

private:
    void setGenerating(bool generating);
    void toast(QWidget* over, const QString& message, ToastType type, std::chrono::milliseconds duration);
    QCoro::Task<bool> writeBoard(BoardEntity before, BoardEntity after);

    QString boardId_;
    DynamicRowEditingServices services_;
    QPointer<QWidget> screen_;
    BoardPtr board_;
    TileList tiles_;
    std::unique_ptr<WatchSubscription> boardWatch_;
    std::unique_ptr<WatchSubscription> tilesWatch_;
    bool generating_ = false;
    std::optional<QString> progress_;
};

}  // namespace tovaka
