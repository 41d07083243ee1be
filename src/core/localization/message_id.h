#pragma once

#include <cstddef>

namespace tovaka {

// One entry per text of the user interface. Each language table lists its texts in exactly this order; the
// tables check that at compile time, so a message added here without its three texts does not build.
// Adding a message: an entry here, a member in AppLocalizations, a line in each table under arb/.
enum class MessageId {
    // Shared
    appTitle,
    commonCancel,
    commonExit,
    commonBack,
    commonNoInternet,
    commonErrorTryAgain,

    // Shared controls
    backExitTitle,
    keyboardHide,
    privacyPolicy,
    privacyTermsOfUse,

    // Account screens
    authWelcomeSubtitle,
    authSignIn,
    authSignUp,
    authForgotPassword,
    authAcceptTermsLead,
    authUnknownEmail,
    authIncorrectCredentials,
    authEmailNotVerified,
    authEmailAlreadyRegistered,
    authSessionExpired,
    authCheckInboxTitle,
    authVerificationSentSubtitle,
    authVerificationSentBody,
    authEmailLabel,
    authEmailRequired,
    authEmailInvalid,
    authPasswordLabel,
    authPasswordMinLength,
    authShowPassword,
    authHidePassword,
    authLanguageLabel,
    authResetTitle,
    authResetSubtitle,
    authResetSend,
    authResetSent,

    // Update required
    updateRequiredTitle,
    updateRequiredBody,
    updateRequiredMinimumVersion,
    updateRequiredInstall,

    // Web dashboard
    dashboardOpenError,

    // Smart creation allowance
    aiQuotaExhausted,
    aiQuotaExhaustedRenewsOn,

    // Screens not built yet, and the router's own page
    screenHome,
    screenBoard,
    screenBoardEditor,
    screenBoardSettings,
    screenAppSettings,
    screenBoardCreate,
    screenManagePatients,
    screenPatientWorkspace,
    screenAdminUserBoards,
    screenInspectBoard,
    screenComingLater,
    routerPageNotFound,
    routerNoPageAt,

    // Board player
    boardLoadFailed,
    boardTilesLoadFailed,
    boardDeleted,
    boardDeletedHint,
    boardViewOnly,
    boardCopyToMine,
    boardCopyFailed,
    boardNoneCopied,
    copyBoardTitle,
    copyBoardConfirm,
    commonCopy,
    boardLinkedNotFound,
    boardNoKeyboard,
    boardActionNotAvailable,
    boardCouldNotOpen,
    guidedModeTitle,
    guidedModeBody,
    commonOk,
    editButtonLockedHelp,
    readingLineClear,
    readingLineDelete,
    readingLineSpeak,
    readingLineMagnifier,
    readingLineEditBoard,
    dynamicRowEmpty,

    // Spoken when a die or a coin of a game tile comes to rest
    gameDiceOne,
    gameDiceTwo,
    gameDiceThree,
    gameDiceFour,
    gameDiceFive,
    gameDiceSix,
    gameCoinHeads,
    gameCoinTails,

    // Keyboard boards
    keyboardSpaceWord,

    // Home: folder cards
    folderCollapse,
    folderExpand,
    folderAddBoards,

    // Local-only mode and board sync
    commonClose,
    localOnlyBlockedTitle,
    localOnlyBlockedDevice,
    localOnlyBlockedBoards,
    localOnlyStopsHeading,
    localOnlyStopsItems,
    localOnlyKeepsWorking,
    localOnlyModeTitle,
    localOnlyModeDescription,
    localOnlyStatusOn,
    localOnlyStatusOff,
    localOnlyPendingPurges,
    localOnlyTurnOnTitle,
    localOnlyTurnOnBody,
    localOnlyCloudCopiesRemoved,
    localOnlyTurnOnConfirm,
    localOnlyTurnOffTitle,
    localOnlyTurnOffBody,
    localOnlyTurnOffConfirm,
    localOnlyIndicatorTooltip,
    boardSyncLocal,
    boardSyncLocalDescription,
    boardSyncCloud,
    boardSyncCloudDescription,
    boardSyncSwitchTitle,
    boardSyncSwitchSynced,
    boardSyncSwitchLocal,
    boardSyncSwitchNoSession,
    boardSyncSwitchNote,
    boardSyncUploadTitle,
    boardSyncUploadBody,
    boardSyncUploadConfirm,
    boardSyncKeepLocalTitle,
    boardSyncKeepLocalBody,
    boardSyncKeepLocalConfirm,

    // Home: collections and folders
    moveIntoFolder,
    collectionCreateFolder,
    collectionNewBoard,
    collectionNewTemplate,
    folderNameAndColor,
    folderNameLabel,
    folderColorHeading,
    commonSave,
    addBoardsSearch,
    outsideFolders,
    addBoardsNoMore,
    colorNoBorder,
    colorGreen,
    colorBlue,
    colorTurquoise,
    colorOrange,
    colorPink,
    colorRed,
    colorBrown,
    colorCharcoal,
    collectionError,
    moveToFolder,
    removeFromFolder,
    boardBorder,
    deleteFolder,
    deleteFolderBody,
    commonDelete,
    folderEmptyEditable,
    folderEmptyReadOnly,

    // Home: lock, developer tools and data reset
    homeLockEditMode,
    homeLockHelp,
    devToolExportAll,
    devToolBoards,
    devToolLog,
    devToolResetDb,
    devModeTurnedOff,
    devModeEnabled,
    devModeTitle,
    devModePasswordLabel,
    devModeWrongPassword,
    devModeTooManyAttempts,
    builtinBoardsUpdated,
    fullResetTitle,
    fullResetWarning,
    fullResetDetail,
    fullResetAction,
    databaseResetDone,
    databaseResetFailed,
    debugLogTitle,
    debugLogCopyAll,
    debugLogClear,
    debugLogEmpty,
    debugLogCopied,
    boardLoadErrorTitle,
    boardLoadErrorHint,
    boardLoadErrorRefresh,
    resetDataTitle,
    resetDataBody,
    resetDataAction,

    // Home: sections
    homeMyBoardsTitle,
    homeMyBoardsHelp,
    homePackTitle,
    homePackHelp,
    homeTemplatesTitle,
    homeTemplatesHelp,
    homeSpecialTitle,
    homeSpecialHelp,
    homeSearchNoResults,
    homeSearchError,
    homeReceivedTitleFrom,
    homeReceivedTitle,
    homeReceivedHelpFrom,
    homeReceivedHelp,
    homeReceivedEmpty,
    homeRenameCategory,
    homeCategoryName,
    homeSectionRefresh,
    homeLockedCreateHint,
    homeEmptyCreateFirst,
    homeEmptyNoBoards,
    homeEmptyCreateButton,
    homeMultiSelect,
    homeMultiSelectTooltip,

    // Keep last: it counts the entries above.
    count_
};

inline constexpr std::size_t kMessageCount = static_cast<std::size_t>(MessageId::count_);

// Messages whose form follows a count.
enum class PluralMessageId {
    sharingPatientCount,
    sharingBoardCount,
    homeDeleteBoardsConfirm,
    homeBoardsDeleted,
    folderBoardCount,
    boardsCopied,

    // Keep last: it counts the entries above.
    count_
};

inline constexpr std::size_t kPluralMessageCount = static_cast<std::size_t>(PluralMessageId::count_);

}  // namespace tovaka
