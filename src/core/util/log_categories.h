#pragma once

#include <QLoggingCategory>

// One logging category per area. Every "tovaka.*" message reaches the debug log while a
// DebugLogMessageHandler is installed; QT_LOGGING_RULES can silence an area on the console.
namespace tovaka {

Q_DECLARE_LOGGING_CATEGORY(lcAnalytics)  // tovaka.analytics
Q_DECLARE_LOGGING_CATEGORY(lcAuth)       // tovaka.auth: sign-in, the account's web pages, the secure store
Q_DECLARE_LOGGING_CATEGORY(lcBoard)      // tovaka.board: boards, tiles and what a tap does
Q_DECLARE_LOGGING_CATEGORY(lcCatalog)    // tovaka.catalog: words, pictograms and image packs
Q_DECLARE_LOGGING_CATEGORY(lcDb)         // tovaka.db
Q_DECLARE_LOGGING_CATEGORY(lcMedia)      // tovaka.media: pictures, recordings and sounds
Q_DECLARE_LOGGING_CATEGORY(lcPrint)      // tovaka.print: the printer and the board PDF
Q_DECLARE_LOGGING_CATEGORY(lcSettings)   // tovaka.settings: preferences and user settings
Q_DECLARE_LOGGING_CATEGORY(lcSpeech)     // tovaka.speech: speech synthesis and recognition
Q_DECLARE_LOGGING_CATEGORY(lcStartup)    // tovaka.startup
Q_DECLARE_LOGGING_CATEGORY(lcSync)       // tovaka.sync
Q_DECLARE_LOGGING_CATEGORY(lcSystem)     // tovaka.system: links, other apps, sharing and the network state
Q_DECLARE_LOGGING_CATEGORY(lcUi)         // tovaka.ui: screens, widgets and fonts

// The debug log's own console echo. Its lines are already entries, so the message handler never records them.
Q_DECLARE_LOGGING_CATEGORY(lcDebugLog)  // tovaka.debuglog

}  // namespace tovaka
