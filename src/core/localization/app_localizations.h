#pragma once

#include <QString>
#include <initializer_list>

#include "core/localization/message_id.h"
#include "domain/entities/enums.h"

class QLocale;
class QWidget;

namespace tovaka {

struct MessageText;
struct PluralText;

// The texts of the user interface in one language. The three catalogues are immutable objects that live for
// the whole run; take them by reference from forLanguage, of or lookupAppLocalizations.
// Texts with placeholders take their values as parameters; counts are written in digits.
class AppLocalizations {
public:
    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    static const AppLocalizations& forLanguage(AppLanguage language);

    // The catalogue of the widget's locale (inherited from its parents; the root window sets it). Hebrew for a
    // locale without a catalogue and for no widget.
    static const AppLocalizations& of(const QWidget* widget);

    AppLanguage language() const { return m_language; }

    // "he", "en" or "ar".
    QString localeName() const;

    // Any message by its id, placeholders filled with `args` in order (%1, %2, …).
    QString text(MessageId id, std::initializer_list<QString> args = {}) const;

    // The form that fits `count`, with %1 replaced by the count in digits.
    QString plural(PluralMessageId id, int count) const;

    // Shared
    QString appTitle() const { return text(MessageId::appTitle); }
    QString commonCancel() const { return text(MessageId::commonCancel); }
    QString commonExit() const { return text(MessageId::commonExit); }
    QString commonBack() const { return text(MessageId::commonBack); }
    // "No internet connection. Please try again."
    QString commonNoInternet() const { return text(MessageId::commonNoInternet); }
    // "An error occurred. Please try again."
    QString commonErrorTryAgain() const { return text(MessageId::commonErrorTryAgain); }

    // Shared controls
    // The question of the system back action: "Exit the app?", with commonCancel and commonExit.
    QString backExitTitle() const { return text(MessageId::backExitTitle); }
    // The floating button over an on-screen keyboard.
    QString keyboardHide() const { return text(MessageId::keyboardHide); }
    QString privacyPolicy() const { return text(MessageId::privacyPolicy); }
    QString privacyTermsOfUse() const { return text(MessageId::privacyTermsOfUse); }

    // Account screens
    QString authWelcomeSubtitle() const { return text(MessageId::authWelcomeSubtitle); }
    // Tab, submit button and the verification view's button.
    QString authSignIn() const { return text(MessageId::authSignIn); }
    // Tab, submit button and the unknown-e-mail notice's button.
    QString authSignUp() const { return text(MessageId::authSignUp); }
    QString authForgotPassword() const { return text(MessageId::authForgotPassword); }
    // Lead-in before the privacy and terms links: "By continuing, you accept the".
    QString authAcceptTermsLead() const { return text(MessageId::authAcceptTermsLead); }
    // "There's no account with this email address — want to sign up?"
    QString authUnknownEmail() const { return text(MessageId::authUnknownEmail); }
    QString authIncorrectCredentials() const { return text(MessageId::authIncorrectCredentials); }
    QString authEmailNotVerified() const { return text(MessageId::authEmailNotVerified); }
    QString authEmailAlreadyRegistered() const { return text(MessageId::authEmailAlreadyRegistered); }
    QString authSessionExpired() const { return text(MessageId::authSessionExpired); }
    QString authCheckInboxTitle() const { return text(MessageId::authCheckInboxTitle); }
    QString authVerificationSentSubtitle() const { return text(MessageId::authVerificationSentSubtitle); }
    QString authVerificationSentBody() const { return text(MessageId::authVerificationSentBody); }
    QString authEmailLabel() const { return text(MessageId::authEmailLabel); }
    QString authEmailRequired() const { return text(MessageId::authEmailRequired); }
    QString authEmailInvalid() const { return text(MessageId::authEmailInvalid); }
    QString authPasswordLabel() const { return text(MessageId::authPasswordLabel); }
    // "At least 6 characters": the sign-up hint and the password validator's message alike.
    QString authPasswordMinLength() const { return text(MessageId::authPasswordMinLength); }
    QString authShowPassword() const { return text(MessageId::authShowPassword); }
    QString authHidePassword() const { return text(MessageId::authHidePassword); }
    // Accessibility label of the language picker.
    QString authLanguageLabel() const { return text(MessageId::authLanguageLabel); }
    QString authResetTitle() const { return text(MessageId::authResetTitle); }
    QString authResetSubtitle() const { return text(MessageId::authResetSubtitle); }
    QString authResetSend() const { return text(MessageId::authResetSend); }
    QString authResetSent() const { return text(MessageId::authResetSent); }

    // Update required
    QString updateRequiredTitle() const { return text(MessageId::updateRequiredTitle); }
    QString updateRequiredBody() const { return text(MessageId::updateRequiredBody); }
    // "Minimum required version: " followed by the version.
    QString updateRequiredMinimumVersion(const QString& version) const {
        return text(MessageId::updateRequiredMinimumVersion, {version});
    }
    QString updateRequiredInstall() const { return text(MessageId::updateRequiredInstall); }

    // Web dashboard: "Error opening the website: " followed by the error's text.
    QString dashboardOpenError(const QString& error) const { return text(MessageId::dashboardOpenError, {error}); }

    // Smart creation allowance; aiQuotaExhaustedMessage (l10n.h) picks one of the two.
    QString aiQuotaExhausted() const { return text(MessageId::aiQuotaExhausted); }
    // `date` already written as dd/MM/yyyy.
    QString aiQuotaExhaustedRenewsOn(const QString& date) const {
        return text(MessageId::aiQuotaExhaustedRenewsOn, {date});
    }

    // Short names of screens, for titles and placeholders.
    QString screenHome() const { return text(MessageId::screenHome); }
    QString screenBoard() const { return text(MessageId::screenBoard); }
    QString screenBoardEditor() const { return text(MessageId::screenBoardEditor); }
    QString screenBoardSettings() const { return text(MessageId::screenBoardSettings); }
    QString screenAppSettings() const { return text(MessageId::screenAppSettings); }
    QString screenBoardCreate() const { return text(MessageId::screenBoardCreate); }
    QString screenManagePatients() const { return text(MessageId::screenManagePatients); }
    QString screenPatientWorkspace() const { return text(MessageId::screenPatientWorkspace); }
    QString screenAdminUserBoards() const { return text(MessageId::screenAdminUserBoards); }
    QString screenInspectBoard() const { return text(MessageId::screenInspectBoard); }
    // "This screen arrives in a later version."
    QString screenComingLater() const { return text(MessageId::screenComingLater); }

    // The router's page for a location that matches no route.
    QString routerPageNotFound() const { return text(MessageId::routerPageNotFound); }
    QString routerNoPageAt(const QString& location) const { return text(MessageId::routerNoPageAt, {location}); }

    // Board player
    QString boardLoadFailed() const { return text(MessageId::boardLoadFailed); }
    QString boardTilesLoadFailed() const { return text(MessageId::boardTilesLoadFailed); }
    QString boardDeleted() const { return text(MessageId::boardDeleted); }
    QString boardDeletedHint() const { return text(MessageId::boardDeletedHint); }
    QString boardViewOnly() const { return text(MessageId::boardViewOnly); }
    QString boardCopyToMine() const { return text(MessageId::boardCopyToMine); }
    QString boardCopyFailed() const { return text(MessageId::boardCopyFailed); }
    QString boardNoneCopied() const { return text(MessageId::boardNoneCopied); }
    QString copyBoardTitle() const { return text(MessageId::copyBoardTitle); }
    // "Copy the board “<name>” to your boards?"
    QString copyBoardConfirm(const QString& name) const { return text(MessageId::copyBoardConfirm, {name}); }
    QString commonCopy() const { return text(MessageId::commonCopy); }
    QString boardLinkedNotFound() const { return text(MessageId::boardLinkedNotFound); }
    QString boardNoKeyboard() const { return text(MessageId::boardNoKeyboard); }
    QString boardActionNotAvailable() const { return text(MessageId::boardActionNotAvailable); }
    QString boardCouldNotOpen() const { return text(MessageId::boardCouldNotOpen); }
    QString guidedModeTitle() const { return text(MessageId::guidedModeTitle); }
    QString guidedModeBody() const { return text(MessageId::guidedModeBody); }
    QString commonOk() const { return text(MessageId::commonOk); }
    QString editButtonLockedHelp() const { return text(MessageId::editButtonLockedHelp); }
    QString readingLineClear() const { return text(MessageId::readingLineClear); }
    QString readingLineDelete() const { return text(MessageId::readingLineDelete); }
    QString readingLineSpeak() const { return text(MessageId::readingLineSpeak); }
    QString readingLineMagnifier() const { return text(MessageId::readingLineMagnifier); }
    QString readingLineEditBoard() const { return text(MessageId::readingLineEditBoard); }
    QString dynamicRowEmpty() const { return text(MessageId::dynamicRowEmpty); }

    // Spoken when a die comes to rest: "One!" to "Six!".
    QString gameDiceOne() const { return text(MessageId::gameDiceOne); }
    QString gameDiceTwo() const { return text(MessageId::gameDiceTwo); }
    QString gameDiceThree() const { return text(MessageId::gameDiceThree); }
    QString gameDiceFour() const { return text(MessageId::gameDiceFour); }
    QString gameDiceFive() const { return text(MessageId::gameDiceFive); }
    QString gameDiceSix() const { return text(MessageId::gameDiceSix); }
    // Spoken when a coin comes to rest: "Heads!" or "Tails!".
    QString gameCoinHeads() const { return text(MessageId::gameCoinHeads); }
    QString gameCoinTails() const { return text(MessageId::gameCoinTails); }

    // The word on a keyboard board's space key: tapped as a letter, it adds a space.
    QString keyboardSpaceWord() const { return text(MessageId::keyboardSpaceWord); }

    // Home: folder cards
    // Accessibility hints of an open and of a closed folder card.
    QString folderCollapse() const { return text(MessageId::folderCollapse); }
    QString folderExpand() const { return text(MessageId::folderExpand); }
    // The add button's tooltip.
    QString folderAddBoards() const { return text(MessageId::folderAddBoards); }

    // Local-only mode and board sync
    QString commonClose() const { return text(MessageId::commonClose); }
    QString localOnlyBlockedTitle() const { return text(MessageId::localOnlyBlockedTitle); }
    QString localOnlyBlockedDevice() const { return text(MessageId::localOnlyBlockedDevice); }
    QString localOnlyBlockedBoards() const { return text(MessageId::localOnlyBlockedBoards); }
    QString localOnlyStopsHeading() const { return text(MessageId::localOnlyStopsHeading); }
    QString localOnlyStopsItems() const { return text(MessageId::localOnlyStopsItems); }
    QString localOnlyKeepsWorking() const { return text(MessageId::localOnlyKeepsWorking); }
    QString localOnlyModeTitle() const { return text(MessageId::localOnlyModeTitle); }
    QString localOnlyModeDescription() const { return text(MessageId::localOnlyModeDescription); }
    QString localOnlyStatusOn() const { return text(MessageId::localOnlyStatusOn); }
    QString localOnlyStatusOff() const { return text(MessageId::localOnlyStatusOff); }
    QString localOnlyPendingPurges() const { return text(MessageId::localOnlyPendingPurges); }
    QString localOnlyTurnOnTitle() const { return text(MessageId::localOnlyTurnOnTitle); }
    QString localOnlyTurnOnBody() const { return text(MessageId::localOnlyTurnOnBody); }
    QString localOnlyCloudCopiesRemoved() const { return text(MessageId::localOnlyCloudCopiesRemoved); }
    QString localOnlyTurnOnConfirm() const { return text(MessageId::localOnlyTurnOnConfirm); }
    QString localOnlyTurnOffTitle() const { return text(MessageId::localOnlyTurnOffTitle); }
    QString localOnlyTurnOffBody() const { return text(MessageId::localOnlyTurnOffBody); }
    QString localOnlyTurnOffConfirm() const { return text(MessageId::localOnlyTurnOffConfirm); }
    QString localOnlyIndicatorTooltip() const { return text(MessageId::localOnlyIndicatorTooltip); }
    QString boardSyncLocal() const { return text(MessageId::boardSyncLocal); }
    QString boardSyncLocalDescription() const { return text(MessageId::boardSyncLocalDescription); }
    QString boardSyncCloud() const { return text(MessageId::boardSyncCloud); }
    QString boardSyncCloudDescription() const { return text(MessageId::boardSyncCloudDescription); }
    QString boardSyncSwitchTitle() const { return text(MessageId::boardSyncSwitchTitle); }
    QString boardSyncSwitchSynced() const { return text(MessageId::boardSyncSwitchSynced); }
    QString boardSyncSwitchLocal() const { return text(MessageId::boardSyncSwitchLocal); }
    QString boardSyncSwitchNoSession() const { return text(MessageId::boardSyncSwitchNoSession); }
    QString boardSyncSwitchNote() const { return text(MessageId::boardSyncSwitchNote); }
    QString boardSyncUploadTitle() const { return text(MessageId::boardSyncUploadTitle); }
    QString boardSyncUploadBody() const { return text(MessageId::boardSyncUploadBody); }
    QString boardSyncUploadConfirm() const { return text(MessageId::boardSyncUploadConfirm); }
    QString boardSyncKeepLocalTitle() const { return text(MessageId::boardSyncKeepLocalTitle); }
    QString boardSyncKeepLocalBody() const { return text(MessageId::boardSyncKeepLocalBody); }
    QString boardSyncKeepLocalConfirm() const { return text(MessageId::boardSyncKeepLocalConfirm); }

    // Home: collections and folders
    // The label over a folder card that a dragged board would go into.
    QString moveIntoFolder() const { return text(MessageId::moveIntoFolder); }
    // Create button; the folder dialog's title for a new folder.
    QString collectionCreateFolder() const { return text(MessageId::collectionCreateFolder); }
    QString collectionNewBoard() const { return text(MessageId::collectionNewBoard); }
    QString collectionNewTemplate() const { return text(MessageId::collectionNewTemplate); }
    // The folder dialog's title for an existing folder; the band's edit button.
    QString folderNameAndColor() const { return text(MessageId::folderNameAndColor); }
    QString folderNameLabel() const { return text(MessageId::folderNameLabel); }
    QString folderColorHeading() const { return text(MessageId::folderColorHeading); }
    QString commonSave() const { return text(MessageId::commonSave); }
    QString addBoardsSearch() const { return text(MessageId::addBoardsSearch); }
    // A board in no folder.
    QString outsideFolders() const { return text(MessageId::outsideFolders); }
    QString addBoardsNoMore() const { return text(MessageId::addBoardsNoMore); }
    QString colorNoBorder() const { return text(MessageId::colorNoBorder); }
    // Names of the collection colours.
    QString colorGreen() const { return text(MessageId::colorGreen); }
    QString colorBlue() const { return text(MessageId::colorBlue); }
    QString colorTurquoise() const { return text(MessageId::colorTurquoise); }
    QString colorOrange() const { return text(MessageId::colorOrange); }
    QString colorPink() const { return text(MessageId::colorPink); }
    QString colorRed() const { return text(MessageId::colorRed); }
    QString colorBrown() const { return text(MessageId::colorBrown); }
    QString colorCharcoal() const { return text(MessageId::colorCharcoal); }
    // "Error: " followed by the failure's text.
    QString collectionError(const QString& value) const { return text(MessageId::collectionError, {value}); }
    // Menu entry and chooser title.
    QString moveToFolder() const { return text(MessageId::moveToFolder); }
    QString removeFromFolder() const { return text(MessageId::removeFromFolder); }
    // Menu entry and dialog title.
    QString boardBorder() const { return text(MessageId::boardBorder); }
    // The band's delete button and the question's title.
    QString deleteFolder() const { return text(MessageId::deleteFolder); }
    QString deleteFolderBody() const { return text(MessageId::deleteFolderBody); }
    QString commonDelete() const { return text(MessageId::commonDelete); }
    // An open folder without boards, in a collection that can be changed and in one that cannot.
    QString folderEmptyEditable() const { return text(MessageId::folderEmptyEditable); }
    QString folderEmptyReadOnly() const { return text(MessageId::folderEmptyReadOnly); }

    // Home: lock, developer tools and data reset
    // The lock button's label while the home is locked.
    QString homeLockEditMode() const { return text(MessageId::homeLockEditMode); }
    // The help bubble of the locked home's lock button.
    QString homeLockHelp() const { return text(MessageId::homeLockHelp); }
    QString devToolExportAll() const { return text(MessageId::devToolExportAll); }
    QString devToolBoards() const { return text(MessageId::devToolBoards); }
    QString devToolLog() const { return text(MessageId::devToolLog); }
    QString devToolResetDb() const { return text(MessageId::devToolResetDb); }
    QString devModeTurnedOff() const { return text(MessageId::devModeTurnedOff); }
    QString devModeEnabled() const { return text(MessageId::devModeEnabled); }
    QString devModeTitle() const { return text(MessageId::devModeTitle); }
    QString devModePasswordLabel() const { return text(MessageId::devModePasswordLabel); }
    QString devModeWrongPassword() const { return text(MessageId::devModeWrongPassword); }
    // After repeated wrong passwords; %1 is the number of seconds to wait.
    QString devModeTooManyAttempts(const QString& value) const {
        return text(MessageId::devModeTooManyAttempts, {value});
    }
    QString builtinBoardsUpdated() const { return text(MessageId::builtinBoardsUpdated); }
    QString fullResetTitle() const { return text(MessageId::fullResetTitle); }
    QString fullResetWarning() const { return text(MessageId::fullResetWarning); }
    QString fullResetDetail() const { return text(MessageId::fullResetDetail); }
    QString fullResetAction() const { return text(MessageId::fullResetAction); }
    QString databaseResetDone() const { return text(MessageId::databaseResetDone); }
    // %1 is the failure's text.
    QString databaseResetFailed(const QString& value) const { return text(MessageId::databaseResetFailed, {value}); }
    // %1 is the number of entries.
    QString debugLogTitle(const QString& value) const { return text(MessageId::debugLogTitle, {value}); }
    QString debugLogCopyAll() const { return text(MessageId::debugLogCopyAll); }
    QString debugLogClear() const { return text(MessageId::debugLogClear); }
    QString debugLogEmpty() const { return text(MessageId::debugLogEmpty); }
    QString debugLogCopied() const { return text(MessageId::debugLogCopied); }
    QString boardLoadErrorTitle() const { return text(MessageId::boardLoadErrorTitle); }
    QString boardLoadErrorHint() const { return text(MessageId::boardLoadErrorHint); }
    QString boardLoadErrorRefresh() const { return text(MessageId::boardLoadErrorRefresh); }
    QString resetDataTitle() const { return text(MessageId::resetDataTitle); }
    QString resetDataBody() const { return text(MessageId::resetDataBody); }
    QString resetDataAction() const { return text(MessageId::resetDataAction); }

    // Home: developer tools
    // The developer-mode password dialog's confirming action.
    QString devModeOk() const { return text(MessageId::devModeOk); }
    // Home: screen
    QString homeHeading() const { return text(MessageId::homeHeading); }
    QString homePatients() const { return text(MessageId::homePatients); }
    QString homeSettings() const { return text(MessageId::homeSettings); }
    QString homeSearchHint() const { return text(MessageId::homeSearchHint); }
    QString homeSelectBoards() const { return text(MessageId::homeSelectBoards); }
    // %1 is the number of selected boards.
    QString homeSelectedCount(const QString& value) const { return text(MessageId::homeSelectedCount, {value}); }
    QString homeSelectAll() const { return text(MessageId::homeSelectAll); }
    QString homeClearSelection() const { return text(MessageId::homeClearSelection); }
    QString homeSendToPatients() const { return text(MessageId::homeSendToPatients); }
    QString homeDeleteBoardsTitle() const { return text(MessageId::homeDeleteBoardsTitle); }
    QString homeBroadcastTitle() const { return text(MessageId::homeBroadcastTitle); }
    QString homeUpdateAvailable() const { return text(MessageId::homeUpdateAvailable); }
    QString homeUpdate() const { return text(MessageId::homeUpdate); }
    // %1 is the failure's text.
    QString homeError(const QString& value) const { return text(MessageId::homeError, {value}); }
    QString boardSettingsTitle() const { return text(MessageId::boardSettingsTitle); }
    QString boardSettingsNotFound() const { return text(MessageId::boardSettingsNotFound); }
    // %1 is the failure's text.
    QString boardSettingsError(const QString& value) const { return text(MessageId::boardSettingsError, {value}); }
    QString openingBoardHeading() const { return text(MessageId::openingBoardHeading); }
    // Three paragraphs separated by an empty line.
    QString openingBoardHelp() const { return text(MessageId::openingBoardHelp); }
    QString openingBoardSwitch() const { return text(MessageId::openingBoardSwitch); }
    // Home: cards and menus
    QString cardOpenBoard() const { return text(MessageId::cardOpenBoard); }
    QString cardRename() const { return text(MessageId::cardRename); }
    QString cardRenameHint() const { return text(MessageId::cardRenameHint); }
    QString cardDuplicate() const { return text(MessageId::cardDuplicate); }
    QString cardDuplicateToMyBoards() const { return text(MessageId::cardDuplicateToMyBoards); }
    QString cardCopySuffix() const { return text(MessageId::cardCopySuffix); }
    QString cardDuplicatedToMyBoards() const { return text(MessageId::cardDuplicatedToMyBoards); }
    QString cardSendToPatients() const { return text(MessageId::cardSendToPatients); }
    QString cardExportJson() const { return text(MessageId::cardExportJson); }
    QString cardBoardSettings() const { return text(MessageId::cardBoardSettings); }
    QString cardSetOpeningBoard() const { return text(MessageId::cardSetOpeningBoard); }
    QString cardRemoveOpeningBoard() const { return text(MessageId::cardRemoveOpeningBoard); }
    QString cardOpeningBoardSet() const { return text(MessageId::cardOpeningBoardSet); }
    QString cardOpeningBoardRemoved() const { return text(MessageId::cardOpeningBoardRemoved); }
    QString cardDeleteTitle() const { return text(MessageId::cardDeleteTitle); }
    // 'Delete "<name>"?'
    QString cardDeleteQuestion(const QString& name) const { return text(MessageId::cardDeleteQuestion, {name}); }
    // Home: sections
    QString homeMyBoardsTitle() const { return text(MessageId::homeMyBoardsTitle); }
    QString homeMyBoardsHelp() const { return text(MessageId::homeMyBoardsHelp); }
    // The pack section's title and help: Hebrew under the Arabic interface.
    QString homePackTitle() const { return text(MessageId::homePackTitle); }
    QString homePackHelp() const { return text(MessageId::homePackHelp); }
    QString homeTemplatesTitle() const { return text(MessageId::homeTemplatesTitle); }
    QString homeTemplatesHelp() const { return text(MessageId::homeTemplatesHelp); }
    QString homeSpecialTitle() const { return text(MessageId::homeSpecialTitle); }
    QString homeSpecialHelp() const { return text(MessageId::homeSpecialHelp); }
    QString homeSearchNoResults() const { return text(MessageId::homeSearchNoResults); }
    // %1 is the failure's text.
    QString homeSearchError(const QString& value) const { return text(MessageId::homeSearchError, {value}); }
    // A received section of a sender with an e-mail; %1 is the part of the e-mail before its at sign.
    QString homeReceivedTitleFrom(const QString& value) const {
        return text(MessageId::homeReceivedTitleFrom, {value});
    }
    QString homeReceivedTitle() const { return text(MessageId::homeReceivedTitle); }
    // %1 is the sender's e-mail (it appears twice).
    QString homeReceivedHelpFrom(const QString& value) const { return text(MessageId::homeReceivedHelpFrom, {value}); }
    QString homeReceivedHelp() const { return text(MessageId::homeReceivedHelp); }
    QString homeReceivedEmpty() const { return text(MessageId::homeReceivedEmpty); }
    // The rename button's tooltip and the rename dialog's title.
    QString homeRenameCategory() const { return text(MessageId::homeRenameCategory); }
    QString homeCategoryName() const { return text(MessageId::homeCategoryName); }
    QString homeSectionRefresh() const { return text(MessageId::homeSectionRefresh); }
    QString homeLockedCreateHint() const { return text(MessageId::homeLockedCreateHint); }
    QString homeEmptyCreateFirst() const { return text(MessageId::homeEmptyCreateFirst); }
    QString homeEmptyNoBoards() const { return text(MessageId::homeEmptyNoBoards); }
    QString homeEmptyCreateButton() const { return text(MessageId::homeEmptyCreateButton); }
    QString homeMultiSelect() const { return text(MessageId::homeMultiSelect); }
    QString homeMultiSelectTooltip() const { return text(MessageId::homeMultiSelectTooltip); }

    // Lock code: the keypad dialogs and the recovery by signing in again.
    QString pinChooseCode() const { return text(MessageId::pinChooseCode); }
    QString pinConfirmCode() const { return text(MessageId::pinConfirmCode); }
    QString pinCodesDontMatch() const { return text(MessageId::pinCodesDontMatch); }
    QString pinEnterCode() const { return text(MessageId::pinEnterCode); }
    QString pinForgotCode() const { return text(MessageId::pinForgotCode); }
    QString pinWrongCode() const { return text(MessageId::pinWrongCode); }
    QString pinRecoverTitle() const { return text(MessageId::pinRecoverTitle); }
    QString pinRecoverEmail() const { return text(MessageId::pinRecoverEmail); }
    QString pinRecoverPassword() const { return text(MessageId::pinRecoverPassword); }
    QString pinRecoverSignIn() const { return text(MessageId::pinRecoverSignIn); }
    QString pinRecoverFillIn() const { return text(MessageId::pinRecoverFillIn); }
    QString pinRecoverWrongCredentials() const { return text(MessageId::pinRecoverWrongCredentials); }
    QString pinRecoverError() const { return text(MessageId::pinRecoverError); }
    QString pinRecoverOffline() const { return text(MessageId::pinRecoverOffline); }
    QString pinChangeCode() const { return text(MessageId::pinChangeCode); }
    QString pinUnlock() const { return text(MessageId::pinUnlock); }
    QString pinCodeSaved() const { return text(MessageId::pinCodeSaved); }

    // "Board copied to your boards", "N boards copied to your boards"
    QString boardsCopied(int count) const { return plural(PluralMessageId::boardsCopied, count); }

    // Counts
    // "one patient", "N patients"
    QString sharingPatientCount(int count) const { return plural(PluralMessageId::sharingPatientCount, count); }
    // "one board", "N boards"
    QString sharingBoardCount(int count) const { return plural(PluralMessageId::sharingBoardCount, count); }
    // "Delete one board?", "Delete N boards?"
    QString homeDeleteBoardsConfirm(int count) const { return plural(PluralMessageId::homeDeleteBoardsConfirm, count); }
    // "Board deleted", "N boards deleted"
    QString homeBoardsDeleted(int count) const { return plural(PluralMessageId::homeBoardsDeleted, count); }
    // The members of a folder: "1 board", "N boards" (also for none).
    QString folderBoardCount(int count) const { return plural(PluralMessageId::folderBoardCount, count); }

protected:
    // The tables hold kMessageCount and kPluralMessageCount entries, in the order of the ids.
    AppLocalizations(AppLanguage language, const MessageText* messages, const PluralText* plurals)
        : m_language(language), m_messages(messages), m_plurals(plurals) {}
    ~AppLocalizations() = default;

private:
    AppLanguage m_language;
    const MessageText* m_messages;
    const PluralText* m_plurals;
};

// The catalogue of the locale's language after the legacy code map ("iw" is Hebrew). Throws
// std::invalid_argument naming the locale when its language has no catalogue.
const AppLocalizations& lookupAppLocalizations(const QLocale& locale);

}  // namespace tovaka
