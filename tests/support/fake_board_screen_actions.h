#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "presentation/board/board_screen_actions.h"

namespace tovaka {

// Records what the dispatcher or the gate asked of the board screen. Calls are logged in order as
// "goToBoard:<id>", "navigateBack", "goHome", "speakReadingLine", "openEditor".
class FakeBoardScreenActions : public BoardScreenActions {
public:
    struct Message {
        QString text;
        ToastType type;
    };

    void goToBoard(const QString& boardId) override { record(QStringLiteral("goToBoard:") + boardId); }
    void navigateBack() override { record(QStringLiteral("navigateBack")); }
    void goHome() override { record(QStringLiteral("goHome")); }
    void speakReadingLine() override { record(QStringLiteral("speakReadingLine")); }
    void openEditor() override { record(QStringLiteral("openEditor")); }
    void showMessage(const QString& text, ToastType type) override { messages.append({text, type}); }
    qint64 visitDurationMs() const override { return durationMs; }
    QWidget* dialogParent() override { return &widget; }
    QWidget* editButton() override { return editButtonShown ? &widget : nullptr; }

    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }
    QStringList messageTexts() const {
        QStringList texts;
        for (const auto& message : messages) texts.append(message.text);
        return texts;
    }

    QStringList calls;
    QList<Message> messages;
    qint64 durationMs = 1234;
    bool editButtonShown = true;
    QWidget widget;
    // Runs after every navigation call, e.g. to end the visit.
    std::function<void(const QString& call)> onCall;

private:
    void record(const QString& call) {
        calls.append(call);
        if (onCall) onCall(call);
    }
};

}  // namespace tovaka
