#pragma once

#include <QObject>
#include <QString>

#include "data/services/analytics_client.h"

namespace tovaka {

// Whether analytics may send. Owned by the composition root, set once the client's set-up succeeded;
// it never goes back, so a failed set-up keeps the whole run silent.
class AnalyticsReadyFlag {
public:
    bool isReady() const { return ready_; }
    void markReady() { ready_ = true; }

private:
    bool ready_ = false;
};

// The four properties that accompany every event once registered.
struct AnalyticsSuperProperties {
    QString platform;  // "windows" or "linux"
    QString appVersion;
    QString uiToolkit = QStringLiteral("qt");
    QString buildType;  // "debug" or "release"

    static AnalyticsSuperProperties forThisBuild();
};

// One method per product event, each with its fixed property keys. Every call returns at once; while the
// ready flag is off, calls are dropped without a trace.
class AnalyticsService : public QObject {
    Q_OBJECT
public:
    AnalyticsService(AnalyticsClient& client, const AnalyticsReadyFlag& ready,
                     AnalyticsSuperProperties superProperties = AnalyticsSuperProperties::forThisBuild(),
                     QObject* parent = nullptr);

    // The e-mail (trimmed, lower-cased) is the analytics identity. Empty optional texts are left out.
    void identify(const QString& email, const QString& gender, const QString& name, const QString& platform = {},
                  const QString& appVersion = {});
    void reset();
    void registerSuperProperties();

    void appFirstLaunch(const QString& platform);
    void profileUpdated(const QString& field);
    void boardOpened(const QString& boardId, const QString& boardName, bool isTemplate, int tileCount);
    void boardNavigated(const QString& fromBoardId, const QString& toBoardId, int stackDepth, qint64 durationMs);
    void boardCreated(const QString& boardId, const QString& method, bool isTemplate, int columns, int rows);
    void templateDuplicated(const QString& templateId, const QString& templateName);
    void boardDeleted(const QString& boardId, const QString& boardName);
    void boardSettingsChanged(const QString& boardId, const QString& setting);
    void boardsReordered(const QString& section, int count);
    void boardsPropagated(int boardCount, int patientCount);
    void defaultBoardSet(const QString& boardId, const QString& source);
    void defaultBoardCleared(const QString& source);
    // The opening board was opened at start-up.
    void defaultBoardOpened(const QString& boardId);
    void tileTapped(const QString& boardId, const QString& tileId, const QString& tileWord, const QString& tileAction,
                    const QString& category);
    void tileCreated(const QString& boardId, const QString& category, bool hasCustomImage, bool hasCustomAudio,
                     const QString& tileAction, const QString& tileWord,
                     const QString& boardCreationMethod = QStringLiteral("unknown"));
    void tileEdited(const QString& boardId, const QString& tileId, const QString& tileWord,
                    const QString& tileWordBefore, const QString& tileSource);
    void tileDeleted(const QString& boardId, const QString& tileId, const QString& tileWord);
    void readingLinePlayed(const QString& boardId, int wordCount);
    void undoTriggered(const QString& boardId);
    // A board copied from its card's menu, or a received board copied to the user's own boards: the source board.
    // Goes out under the same event name as undoTriggered, which is how the dashboards count it.
    void boardDuplicated(const QString& boardId);
    void lockToggled(bool locked);
    void multiAddCompleted(const QString& boardId, int tileCount, int arasaacCount, int galleryCount,
                           int imageOnlyCount, int deletedCount, bool boardResized);
    // board_type is "single" for one board, "set" for more.
    void aiBoardGenerated(qint64 generationTimeMs, int boardCount, int tileCount, const QString& language);
    void aiGenerationCompleted(const QString& boardId, int tileCount, int boardCount, qint64 durationMs,
                               const QString& prompt);
    void aiGenerationFailed(const QString& errorType);
    void aiEditCompleted(const QString& boardId, int actionsCount, qint64 durationMs, const QString& prompt);
    void aiEditFailed(const QString& boardId, const QString& errorType, int attemptsUsed);
    void dynamicRowGenerated(const QString& boardId, int wordCount, qint64 durationMs, const QString& prompt);
    void dynamicRowToggled(const QString& boardId, bool enabled);
    void audioRecorded(const QString& tileId);
    void photoAdded(const QString& source, const QString& tileId);
    void webImageSearched(const QString& imageType, int resultCount);
    void webImageSelected(const QString& provider, const QString& tileId);
    void bugReported(const QString& bugType);

private:
    void capture(const char* event, AnalyticsProperties properties);

    AnalyticsClient& client_;
    const AnalyticsReadyFlag& ready_;
    AnalyticsSuperProperties superProperties_;
};

}  // namespace tovaka
