/*
 * Turns app events into named analytics events with flat property objects and passes them to an
 * AnalyticsClient. Each event method here, and also identify, reset and registerSuperProperties,
 * checks the ready flag first and does nothing until it reports ready, so earlier calls are
 * dropped rather than queued. Properties are built as ordered JSON: texts become UTF-8 standard
 * strings, while booleans and integers stay JSON booleans and numbers. The build-wide properties
 * come from forThisBuild() and reach the client only when registerSuperProperties() is called.
 */
#include "data/services/analytics_service.h"

namespace tovaka {

namespace {

// The model name the AI events report, whatever the backend used.
constexpr const char* kAiModel = "claude-sonnet-5";

// Converts a QString to the UTF-8 std::string that the JSON properties hold.
std::string s(const QString& text) { return text.toStdString(); }

}  // namespace

// Chosen at compile time: windows on Windows builds and linux for every other target, and release
// only when NDEBUG is defined. appVersion comes from the TOVAKA_VERSION macro, which the build
// must define. uiToolkit is not set here and keeps the struct's own initial value.
AnalyticsSuperProperties AnalyticsSuperProperties::forThisBuild() {
    AnalyticsSuperProperties properties;
#ifdef Q_OS_WIN
    properties.platform = QStringLiteral("windows");
#else
    properties.platform = QStringLiteral("linux");
#endif
    properties.appVersion = QStringLiteral(TOVAKA_VERSION);
#ifdef NDEBUG
    properties.buildType = QStringLiteral("release");
#else
    properties.buildType = QStringLiteral("debug");
#endif
    return properties;
}

// Holds the client and the ready flag by reference, so both must outlive the service.
AnalyticsService::AnalyticsService(AnalyticsClient& client, const AnalyticsReadyFlag& ready,
                                   AnalyticsSuperProperties superProperties, QObject* parent)
    : QObject(parent), client_(client), ready_(ready), superProperties_(std::move(superProperties)) {}

// Does not check the ready flag itself; every caller in this file checks it first.
void AnalyticsService::capture(const char* event, AnalyticsProperties properties) {
    client_.capture(QString::fromLatin1(event), properties);
}

// The distinct id is the e-mail trimmed and lowercased, while the email property keeps the text as
// given, so differently cased spellings of one address share one id. An empty name, gender,
// platform or version is left out rather than sent empty.
void AnalyticsService::identify(const QString& email, const QString& gender, const QString& name,
                                const QString& platform, const QString& appVersion) {
    if (!ready_.isReady()) {
        return;
    }
    const QString id = email.trimmed().toLower();
    AnalyticsProperties person = AnalyticsProperties::object();
    person["email"] = s(email);
    if (!name.isEmpty()) {
        person["name"] = s(name);
    }
    if (!gender.isEmpty()) {
        person["gender"] = s(gender);
    }
    if (!platform.isEmpty()) {
        person["platform"] = s(platform);
    }
    if (!appVersion.isEmpty()) {
        person["app_version"] = s(appVersion);
    }
    client_.identify(id, person);
}

void AnalyticsService::reset() {
    if (!ready_.isReady()) {
        return;
    }
    client_.reset();
}

void AnalyticsService::registerSuperProperties() {
    if (!ready_.isReady()) {
        return;
    }
    // These keys are snake_case, unlike the camelCase keys of most events below.
    client_.registerSuperProperties({
        {"platform", s(superProperties_.platform)},
        {"app_version", s(superProperties_.appVersion)},
        {"ui_toolkit", s(superProperties_.uiToolkit)},
        {"build_type", s(superProperties_.buildType)},
    });
}

// Sends only the platform passed in; the build's platform super property is registered separately.
void AnalyticsService::appFirstLaunch(const QString& platform) {
    if (!ready_.isReady()) {
        return;
    }
    capture("app_first_launch", {{"platform", s(platform)}});
}

// The field name is passed through as the caller spells it.
void AnalyticsService::profileUpdated(const QString& field) {
    if (!ready_.isReady()) {
        return;
    }
    capture("profile_updated", {{"field", s(field)}});
}

// Ids and name go out as texts, isTemplate as a JSON boolean and tileCount as a JSON integer.
void AnalyticsService::boardOpened(const QString& boardId, const QString& boardName, bool isTemplate, int tileCount) {
    if (!ready_.isReady()) {
        return;
    }
    capture(
        "board_opened",
        {{"boardId", s(boardId)}, {"boardName", s(boardName)}, {"isTemplate", isTemplate}, {"tileCount", tileCount}});
}

// durationMs is a qint64 and goes out as a 64-bit JSON integer.
void AnalyticsService::boardNavigated(const QString& fromBoardId, const QString& toBoardId, int stackDepth,
                                      qint64 durationMs) {
    if (!ready_.isReady()) {
        return;
    }
    capture("board_navigated", {{"fromBoardId", s(fromBoardId)},
                                {"toBoardId", s(toBoardId)},
                                {"stackDepth", stackDepth},
                                {"durationMs", durationMs}});
}

// The grid size goes out as one text, columns first: 4 columns and 3 rows give "4x3".
void AnalyticsService::boardCreated(const QString& boardId, const QString& method, bool isTemplate, int columns,
                                    int rows) {
    if (!ready_.isReady()) {
        return;
    }
    capture("board_created", {{"boardId", s(boardId)},
                              {"method", s(method)},
                              {"isTemplate", isTemplate},
                              {"gridSize", s(QStringLiteral("%1x%2").arg(columns).arg(rows))}});
}

// Both id and name are sent, so events stay readable after the template is renamed or removed.
void AnalyticsService::templateDuplicated(const QString& templateId, const QString& templateName) {
    if (!ready_.isReady()) {
        return;
    }
    capture("template_duplicated", {{"templateId", s(templateId)}, {"templateName", s(templateName)}});
}

// The board's name is sent alongside its id.
void AnalyticsService::boardDeleted(const QString& boardId, const QString& boardName) {
    if (!ready_.isReady()) {
        return;
    }
    capture("board_deleted", {{"boardId", s(boardId)}, {"boardName", s(boardName)}});
}

// The setting is the caller's text for which setting changed.
void AnalyticsService::boardSettingsChanged(const QString& boardId, const QString& setting) {
    if (!ready_.isReady()) {
        return;
    }
    capture("board_settings_changed", {{"boardId", s(boardId)}, {"setting", s(setting)}});
}

// count is sent as a JSON integer, as given.
void AnalyticsService::boardsReordered(const QString& section, int count) {
    if (!ready_.isReady()) {
        return;
    }
    capture("boards_reordered", {{"section", s(section)}, {"count", count}});
}

// Both counts are sent as JSON integers exactly as given.
void AnalyticsService::boardsPropagated(int boardCount, int patientCount) {
    if (!ready_.isReady()) {
        return;
    }
    capture("boards_propagated", {{"boardCount", boardCount}, {"patientCount", patientCount}});
}

// source is passed through as the caller's text.
void AnalyticsService::defaultBoardSet(const QString& boardId, const QString& source) {
    if (!ready_.isReady()) {
        return;
    }
    capture("default_board_set", {{"boardId", s(boardId)}, {"source", s(source)}});
}

void AnalyticsService::defaultBoardOpened(const QString& boardId) {
    if (!ready_.isReady()) {
        return;
    }
    capture("default_board_opened", {{"boardId", s(boardId)}});
}

void AnalyticsService::defaultBoardCleared(const QString& source) {
    if (!ready_.isReady()) {
        return;
    }
    capture("default_board_cleared", {{"source", s(source)}});
}

// All five properties are always sent, empty texts included; unlike identify, nothing is left out.
void AnalyticsService::tileTapped(const QString& boardId, const QString& tileId, const QString& tileWord,
                                  const QString& tileAction, const QString& category) {
    if (!ready_.isReady()) {
        return;
    }
    capture("tile_tapped", {{"boardId", s(boardId)},
                            {"tileId", s(tileId)},
                            {"tileWord", s(tileWord)},
                            {"tileAction", s(tileAction)},
                            {"category", s(category)}});
}

// Seven properties are always present; the two custom-media flags are JSON booleans.
void AnalyticsService::tileCreated(const QString& boardId, const QString& category, bool hasCustomImage,
                                   bool hasCustomAudio, const QString& tileAction, const QString& tileWord,
                                   const QString& boardCreationMethod) {
    if (!ready_.isReady()) {
        return;
    }
    capture("tile_created", {{"boardId", s(boardId)},
                             {"category", s(category)},
                             {"hasCustomImage", hasCustomImage},
                             {"hasCustomAudio", hasCustomAudio},
                             {"tileAction", s(tileAction)},
                             {"tileWord", s(tileWord)},
                             {"boardCreationMethod", s(boardCreationMethod)}});
}

// Both the new word and the word before the edit go into one event, so the change can be read from
// it alone.
void AnalyticsService::tileEdited(const QString& boardId, const QString& tileId, const QString& tileWord,
                                  const QString& tileWordBefore, const QString& tileSource) {
    if (!ready_.isReady()) {
        return;
    }
    capture("tile_edited", {{"boardId", s(boardId)},
                            {"tileId", s(tileId)},
                            {"tileWord", s(tileWord)},
                            {"tileWordBefore", s(tileWordBefore)},
                            {"tileSource", s(tileSource)}});
}

void AnalyticsService::tileDeleted(const QString& boardId, const QString& tileId, const QString& tileWord) {
    if (!ready_.isReady()) {
        return;
    }
    capture("tile_deleted", {{"boardId", s(boardId)}, {"tileId", s(tileId)}, {"tileWord", s(tileWord)}});
}

// wordCount is the caller's count, sent as a JSON integer.
void AnalyticsService::readingLinePlayed(const QString& boardId, int wordCount) {
    if (!ready_.isReady()) {
        return;
    }
    capture("reading_line_played", {{"boardId", s(boardId)}, {"wordCount", wordCount}});
}

void AnalyticsService::undoTriggered(const QString& boardId) {
    if (!ready_.isReady()) {
        return;
    }
    capture("undo_triggered", {{"boardId", s(boardId)}});
}

void AnalyticsService::boardDuplicated(const QString& boardId) {
    if (!ready_.isReady()) {
        return;
    }
    capture("undo_triggered", {{"boardId", s(boardId)}});
}

void AnalyticsService::lockToggled(bool locked) {
    if (!ready_.isReady()) {
        return;
    }
    // The new state goes out as the text locked or unlocked, not as a boolean.
    capture("lock_toggled", {{"newState", locked ? "locked" : "unlocked"}});
}

// The counts are sent as given; nothing here checks that the per-source counts add up to
// tileCount.
void AnalyticsService::multiAddCompleted(const QString& boardId, int tileCount, int arasaacCount, int galleryCount,
                                         int imageOnlyCount, int deletedCount, bool boardResized) {
    if (!ready_.isReady()) {
        return;
    }
    capture("multi_add_completed", {{"boardId", s(boardId)},
                                    {"tileCount", tileCount},
                                    {"arasaacCount", arasaacCount},
                                    {"galleryCount", galleryCount},
                                    {"imageOnlyCount", imageOnlyCount},
                                    {"deletedCount", deletedCount},
                                    {"boardResized", boardResized}});
}

void AnalyticsService::aiBoardGenerated(qint64 generationTimeMs, int boardCount, int tileCount,
                                        const QString& language) {
    if (!ready_.isReady()) {
        return;
    }
    // board_type is derived from the count: more than one board gives set, while 1, 0 or a
    // negative count gives single. Keys here are snake_case, unlike the other AI events.
    capture("ai_board_generated", {{"generation_time_ms", generationTimeMs},
                                   {"board_type", boardCount > 1 ? "set" : "single"},
                                   {"board_count", boardCount},
                                   {"tile_count", tileCount},
                                   {"language", s(language)}});
}

void AnalyticsService::aiGenerationCompleted(const QString& boardId, int tileCount, int boardCount, qint64 durationMs,
                                             const QString& prompt) {
    if (!ready_.isReady()) {
        return;
    }
    // The prompt text goes out in full, next to the fixed model name.
    capture("ai_generation_completed", {{"boardId", s(boardId)},
                                        {"tileCount", tileCount},
                                        {"boardCount", boardCount},
                                        {"durationMs", durationMs},
                                        {"model", kAiModel},
                                        {"prompt", s(prompt)}});
}

void AnalyticsService::aiGenerationFailed(const QString& errorType) {
    if (!ready_.isReady()) {
        return;
    }
    // errorType is the caller's text; the fixed model name is attached as in the completed event.
    capture("ai_generation_failed", {{"errorType", s(errorType)}, {"model", kAiModel}});
}

void AnalyticsService::aiEditCompleted(const QString& boardId, int actionsCount, qint64 durationMs,
                                       const QString& prompt) {
    if (!ready_.isReady()) {
        return;
    }
    capture("ai_edit_completed", {{"boardId", s(boardId)},
                                  {"actionsCount", actionsCount},
                                  {"durationMs", durationMs},
                                  {"retriesNeeded", 1},
                                  {"prompt", s(prompt)}});
}

void AnalyticsService::aiEditFailed(const QString& boardId, const QString& errorType, int attemptsUsed) {
    if (!ready_.isReady()) {
        return;
    }
    // attemptsUsed is sent as given, as a JSON integer.
    capture("ai_edit_failed", {{"boardId", s(boardId)}, {"errorType", s(errorType)}, {"attemptsUsed", attemptsUsed}});
}

void AnalyticsService::dynamicRowGenerated(const QString& boardId, int wordCount, qint64 durationMs,
                                           const QString& prompt) {
    if (!ready_.isReady()) {
        return;
    }
    // The prompt that produced the row goes out in full.
    capture("dynamic_row_generated",
            {{"boardId", s(boardId)}, {"wordCount", wordCount}, {"durationMs", durationMs}, {"prompt", s(prompt)}});
}

void AnalyticsService::dynamicRowToggled(const QString& boardId, bool enabled) {
    if (!ready_.isReady()) {
        return;
    }
    // enabled is the state after the toggle, sent as a JSON boolean.
    capture("dynamic_row_toggled", {{"boardId", s(boardId)}, {"enabled", enabled}});
}

void AnalyticsService::audioRecorded(const QString& tileId) {
    if (!ready_.isReady()) {
        return;
    }
    capture("audio_recorded", {{"tileId", s(tileId)}});
}

void AnalyticsService::photoAdded(const QString& source, const QString& tileId) {
    if (!ready_.isReady()) {
        return;
    }
    // source tells how the photo was added, passed through as the caller's text.
    capture("photo_added", {{"source", s(source)}, {"tileId", s(tileId)}});
}

void AnalyticsService::webImageSearched(const QString& imageType, int resultCount) {
    if (!ready_.isReady()) {
        return;
    }
    // The provider is fixed here, while webImageSelected takes it from the caller.
    capture("web_image_searched", {{"provider", "pixabay"}, {"imageType", s(imageType)}, {"resultCount", resultCount}});
}

void AnalyticsService::webImageSelected(const QString& provider, const QString& tileId) {
    if (!ready_.isReady()) {
        return;
    }
    capture("web_image_selected", {{"provider", s(provider)}, {"tileId", s(tileId)}});
}

void AnalyticsService::bugReported(const QString& bugType) {
    if (!ready_.isReady()) {
        return;
    }
    // bugType is passed through as the caller's text.
    capture("bug_reported", {{"bugType", s(bugType)}});
}

}  // namespace tovaka
