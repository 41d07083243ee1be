/*
 * Defines each category declared in the header under its "tovaka.*" name. QT_LOGGING_RULES and the
 * debug log's handler select messages by that name.
 */
#include "core/util/log_categories.h"

namespace tovaka {

Q_LOGGING_CATEGORY(lcAnalytics, "tovaka.analytics")
Q_LOGGING_CATEGORY(lcAuth, "tovaka.auth")
Q_LOGGING_CATEGORY(lcBoard, "tovaka.board")
Q_LOGGING_CATEGORY(lcCatalog, "tovaka.catalog")
Q_LOGGING_CATEGORY(lcDb, "tovaka.db")
Q_LOGGING_CATEGORY(lcMedia, "tovaka.media")
Q_LOGGING_CATEGORY(lcPrint, "tovaka.print")
Q_LOGGING_CATEGORY(lcSettings, "tovaka.settings")
Q_LOGGING_CATEGORY(lcSpeech, "tovaka.speech")
Q_LOGGING_CATEGORY(lcStartup, "tovaka.startup")
Q_LOGGING_CATEGORY(lcSync, "tovaka.sync")
Q_LOGGING_CATEGORY(lcSystem, "tovaka.system")
Q_LOGGING_CATEGORY(lcUi, "tovaka.ui")
Q_LOGGING_CATEGORY(lcDebugLog, "tovaka.debuglog")

}  // namespace tovaka
