/*
 * Supplies the English catalogue in the same shape as the other languages. It has a constexpr
 * MessageTable of single strings, a constexpr PluralTable giving each counted message a .one and
 * an .other form, a catalogue check over both, and a final AppLocalizations subclass that hands
 * the tables and AppLanguage::en to its base. Strings that embed a runtime value use a single %1
 * slot. The same five ids hold %1 in the Arabic and Hebrew tables too:
 * updateRequiredMinimumVersion, dashboardOpenError, aiQuotaExhaustedRenewsOn, routerNoPageAt and
 * copyBoardConfirm.
 */
#pragma once

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_table.h"

namespace tovaka {

// The outer braces build the table and the inner braces its entry list, with one {MessageId,
// u"..."} pair per message. Some strings quote other UI text. localOnlyBlockedBoards names "Sync
// this board", the exact value of boardSyncSwitchTitle, so new wording for that switch should go
// into both strings to keep them matching. The straight quotes are escaped as \" so they stay
// inside the literal, while copyBoardConfirm wraps %1 in curly quotes that need no escape.
// Embedded \n breaks editButtonLockedHelp into three lines and localOnlyStopsItems into four
// bullet items.
inline constexpr MessageTable kEnglishMessages{{
    {MessageId::appTitle, u"Tovaka"},
    {MessageId::commonCancel, u"Cancel"},
    {MessageId::commonExit, u"Exit"},
    {MessageId::commonBack, u"Back"},
    {MessageId::commonNoInternet, u"No internet connection. Please try again."},
    {MessageId::commonErrorTryAgain, u"An error occurred. Please try again."},

    {MessageId::backExitTitle, u"Exit the app?"},
    {MessageId::keyboardHide, u"Hide keyboard"},
    {MessageId::privacyPolicy, u"Privacy policy"},
    {MessageId::privacyTermsOfUse, u"Terms of use"},

    {MessageId::authWelcomeSubtitle, u"Welcome to Tovaka"},
    {MessageId::authSignIn, u"Sign in"},
    {MessageId::authSignUp, u"Sign up"},
    {MessageId::authForgotPassword, u"Forgot your password?"},
    {MessageId::authAcceptTermsLead, u"By continuing, you accept the"},
    {MessageId::authUnknownEmail, u"There's no account with this email address — want to sign up?"},
    {MessageId::authIncorrectCredentials, u"Incorrect sign-in details"},
    {MessageId::authEmailNotVerified, u"Your email hasn't been verified. Check your inbox and tap the link."},
    {MessageId::authEmailAlreadyRegistered, u"This email is already registered."},
    {MessageId::authSessionExpired, u"Your session expired — please sign in again"},
    {MessageId::authCheckInboxTitle, u"Check your inbox"},
    {MessageId::authVerificationSentSubtitle, u"We've sent you a verification email"},
    {MessageId::authVerificationSentBody,
     u"We've sent you an email with a verification link. Tap the link to activate your account, then sign in to "
     u"the app."},
    {MessageId::authEmailLabel, u"Email"},
    {MessageId::authEmailRequired, u"Email is required"},
    {MessageId::authEmailInvalid, u"Invalid email address"},
    {MessageId::authPasswordLabel, u"Password"},
    {MessageId::authPasswordMinLength, u"At least 6 characters"},
    {MessageId::authShowPassword, u"Show password"},
    {MessageId::authHidePassword, u"Hide password"},
    {MessageId::authLanguageLabel, u"Language"},
    {MessageId::authResetTitle, u"Password recovery"},
    {MessageId::authResetSubtitle, u"Enter your email address and we'll send you a password-reset link."},
    {MessageId::authResetSend, u"Send reset link"},
    {MessageId::authResetSent, u"If this address is registered, we've sent it a reset link."},

    {MessageId::updateRequiredTitle, u"Update required"},
    {MessageId::updateRequiredBody,
     u"The installed version is no longer supported. Please install the new version to continue."},
    {MessageId::updateRequiredMinimumVersion, u"Minimum required version: %1"},
    {MessageId::updateRequiredInstall, u"Install the new version"},

    {MessageId::dashboardOpenError, u"Error opening the website: %1"},

    {MessageId::aiQuotaExhausted, u"You've reached this month's smart-creation allowance. It will renew next month."},
    {MessageId::aiQuotaExhaustedRenewsOn,
     u"You've reached this month's smart-creation allowance. It will renew on %1."},

    {MessageId::screenHome, u"Home"},
    {MessageId::screenBoard, u"Board"},
    {MessageId::screenBoardEditor, u"Board editor"},
    {MessageId::screenBoardSettings, u"Board settings"},
    {MessageId::screenAppSettings, u"Settings"},
    {MessageId::screenBoardCreate, u"New board"},
    {MessageId::screenManagePatients, u"Patients"},
    {MessageId::screenPatientWorkspace, u"Patient workspace"},
    {MessageId::screenAdminUserBoards, u"User boards"},
    {MessageId::screenInspectBoard, u"Board inspection"},
    {MessageId::screenComingLater, u"This screen arrives in a later version."},
    {MessageId::routerPageNotFound, u"Page not found"},
    {MessageId::routerNoPageAt, u"There is no page at %1"},
    {MessageId::boardLoadFailed, u"Something went wrong loading the board. Please try again."},
    {MessageId::boardTilesLoadFailed, u"Something went wrong loading the tiles. Please try again."},
    {MessageId::boardDeleted, u"Board deleted"},
    {MessageId::boardDeletedHint, u"Consider updating the tile's navigation"},
    {MessageId::boardViewOnly, u"View only"},
    {MessageId::boardCopyToMine, u"Copy to my boards"},
    {MessageId::boardCopyFailed, u"The copy failed"},
    {MessageId::boardNoneCopied, u"No boards were copied"},
    {MessageId::copyBoardTitle, u"Copy board"},
    {MessageId::copyBoardConfirm, u"Copy the board “%1” to your boards?"},
    {MessageId::commonCopy, u"Copy"},
    {MessageId::boardLinkedNotFound, u"The linked board wasn't found"},
    {MessageId::boardNoKeyboard, u"No keyboard available. You can create a keyboard board in the settings."},
    {MessageId::boardActionNotAvailable, u"This action isn't available on this device"},
    {MessageId::boardCouldNotOpen, u"Couldn't open it. The app may not be installed on this device."},
    {MessageId::guidedModeTitle, u"Guided mode is on"},
    {MessageId::guidedModeBody,
     u"This tile opens something outside Tovaka, and guided mode keeps the device inside the app. To use it, turn off "
     u"guided mode first."},
    {MessageId::commonOk, u"OK"},
    {MessageId::editButtonLockedHelp,
     u"The edit button is locked to prevent accidental taps.\nTo unlock, press and hold the button.\nTo lock again, "
     u"press and hold once more or leave the board."},
    {MessageId::readingLineClear, u"Clear"},
    {MessageId::readingLineDelete, u"Delete"},
    {MessageId::readingLineSpeak, u"Speak"},
    {MessageId::readingLineMagnifier, u"Magnifier"},
    {MessageId::readingLineEditBoard, u"Edit board"},
    {MessageId::dynamicRowEmpty, u"Dynamic row"},
    {MessageId::gameDiceOne, u"One!"},
    {MessageId::gameDiceTwo, u"Two!"},
    {MessageId::gameDiceThree, u"Three!"},
    {MessageId::gameDiceFour, u"Four!"},
    {MessageId::gameDiceFive, u"Five!"},
    {MessageId::gameDiceSix, u"Six!"},
    {MessageId::gameCoinHeads, u"Heads!"},
    {MessageId::gameCoinTails, u"Tails!"},
    {MessageId::keyboardSpaceWord, u"Space"},
    {MessageId::folderCollapse, u"Collapse folder"},
    {MessageId::folderExpand, u"Expand folder"},
    {MessageId::folderAddBoards, u"Add boards"},

    {MessageId::commonClose, u"Close"},
    {MessageId::localOnlyBlockedTitle, u"This action needs sync"},
    {MessageId::localOnlyBlockedDevice,
     u"This device is in local-only mode, so remote control and board sharing are unavailable. You can turn the mode "
     u"off in Settings, under \"Privacy & sync\"."},
    {MessageId::localOnlyBlockedBoards,
     u"Some of the selected boards are kept on this device only, so they cannot be shared. To share a board, turn on "
     u"\"Sync this board\" in its board settings."},
    {MessageId::localOnlyStopsHeading, u"What will not work:"},
    {MessageId::localOnlyStopsItems,
     u"• Sync to other devices, including devices of the same account\n• Cloud backup: if the device is lost or reset, "
     u"the boards cannot be restored\n• Remote control and sharing boards between therapists and patients\n• Receiving "
     u"board updates from the cloud"},
    {MessageId::localOnlyKeepsWorking,
     u"What keeps working: all boards, photos and recordings stay available on this device, even without internet."},
    {MessageId::localOnlyModeTitle, u"Local-only mode"},
    {MessageId::localOnlyModeDescription,
     u"In local-only mode, boards, photos and recordings stay on this device only and are never uploaded to the cloud. "
     u"Suited to sensitive photos, such as photos of children."},
    {MessageId::localOnlyStatusOn, u"On: new boards are kept on this device only"},
    {MessageId::localOnlyStatusOff, u"Off: new boards sync to your account and the cloud"},
    {MessageId::localOnlyPendingPurges, u"Removing the cloud copies will finish next time the device is online."},
    {MessageId::localOnlyTurnOnTitle, u"Turn on local-only mode?"},
    {MessageId::localOnlyTurnOnBody,
     u"All your boards on this device will be kept locally only, and new boards will be created as local-only."},
    {MessageId::localOnlyCloudCopiesRemoved,
     u"The cloud copy of these boards, and their copies on other devices of the same account, will be removed."},
    {MessageId::localOnlyTurnOnConfirm, u"Turn on local-only"},
    {MessageId::localOnlyTurnOffTitle, u"Turn off local-only mode"},
    {MessageId::localOnlyTurnOffBody,
     u"All boards on this device will sync to the cloud, including every photo and recording in them. While sync is "
     u"on, boards can't be kept on this device only."},
    {MessageId::localOnlyTurnOffConfirm, u"Turn on sync and upload all"},
    {MessageId::localOnlyIndicatorTooltip, u"This device is in local-only mode: new boards are not uploaded"},
    {MessageId::boardSyncLocal, u"Local"},
    {MessageId::boardSyncLocalDescription, u"This board is kept on this device only and is not synced"},
    {MessageId::boardSyncCloud, u"Cloud"},
    {MessageId::boardSyncCloudDescription, u"This board syncs to your account and is stored in the cloud"},
    {MessageId::boardSyncSwitchTitle, u"Sync this board"},
    {MessageId::boardSyncSwitchSynced, u"Synced: stored in the cloud and on your account's devices"},
    {MessageId::boardSyncSwitchLocal, u"Local-only: kept on this device only"},
    {MessageId::boardSyncSwitchNoSession, u"No account is signed in, so no board is synced right now."},
    {MessageId::boardSyncSwitchNote,
     u"When sync is off, the board and its photos and recordings stay on this device only: they are not backed up, do "
     u"not appear on other devices and cannot be shared."},
    {MessageId::boardSyncUploadTitle, u"Upload this board to the cloud?"},
    {MessageId::boardSyncUploadBody,
     u"The board, including all of its photos and recordings, will be uploaded to the cloud and synced to your "
     u"account's other devices. Make sure it contains no photos that must not leave this device."},
    {MessageId::boardSyncUploadConfirm, u"Upload and sync"},
    {MessageId::boardSyncKeepLocalTitle, u"Keep this board on this device only?"},
    {MessageId::boardSyncKeepLocalBody, u"The board will be kept on this device only."},
    {MessageId::boardSyncKeepLocalConfirm, u"Keep on this device only"},
}};

// Each entry sets only .one and .other by designator. The members it leaves out are initialized as
// C++ prescribes for designated initializers: from the entry type's default member initializer if
// it has one, otherwise as if from {}. Every .other string carries %1 and no .one string does. The
// singular reads "one board", or for folderBoardCount the digit 1 written into the text.
// homeBoardsDeleted and boardsCopied drop the count entirely in the singular, giving "Board
// deleted" rather than "1 board deleted".
inline constexpr PluralTable kEnglishPlurals{{
    {PluralMessageId::sharingPatientCount, {.one = u"one patient", .other = u"%1 patients"}},
    {PluralMessageId::sharingBoardCount, {.one = u"one board", .other = u"%1 boards"}},
    {PluralMessageId::homeDeleteBoardsConfirm, {.one = u"Delete one board?", .other = u"Delete %1 boards?"}},
    {PluralMessageId::homeBoardsDeleted, {.one = u"Board deleted", .other = u"%1 boards deleted"}},
    {PluralMessageId::folderBoardCount, {.one = u"1 board", .other = u"%1 boards"}},
    {PluralMessageId::boardsCopied,
     {.one = u"Board copied to your boards", .other = u"%1 boards copied to your boards"}},
}};

// Receives the English pair and AppLanguage::en, the same three values the AppLocalizationsEn
// constructor passes on. It comes after both tables because it names them, and a name used at
// namespace scope must already be declared. If the tag or either table is swapped in the
// constructor, this call needs the same change so both keep describing one catalogue.
TOVAKA_CHECK_CATALOGUE(kEnglishMessages, kEnglishPlurals, AppLanguage::en);

// Holds no state of its own; everything it offers comes from AppLocalizations, configured by the
// tag and tables given in the constructor. Marked final, so the English catalogue cannot be
// subclassed further.
class AppLocalizationsEn final : public AppLocalizations {
public:
    // Argument order is language, then plain messages, then plurals. Each .data() call yields a
    // pointer to the first entry of a table with static storage duration, so those pointers remain
    // valid for as long as the object lives.
    AppLocalizationsEn() : AppLocalizations(AppLanguage::en, kEnglishMessages.data(), kEnglishPlurals.data()) {}
};

}  // namespace tovaka
