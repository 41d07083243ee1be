/*
 * Maps each tile action to what the user sees of it, and sorts the actions for the action picker.
 * tileActionLabel gives the localised name and tileActionIconName gives an AppIcons name; both are
 * plain switches over TileAction. tileActionGroups builds the picker's titled groups in display
 * order, and filters the system group by platform. actionNeedsBoardTarget marks the actions whose
 * choice is followed by the target-board picker. The tile function section reads all four to draw
 * its action field and to decide which picker comes next.
 */
#include "presentation/board_edit/function/tile_action_label.h"

#include "core/localization/app_localizations.h"

namespace tovaka {

// Both navigate and navigateAndReturn map to the same label, so the switch of a returning
// navigation never shows in the action's name. Their icons in tileActionIconName do differ.
QString tileActionLabel(const AppLocalizations& texts, TileAction action) {
    switch (action) {
        case TileAction::addWord:
            return texts.text(MessageId::tfActionAddWord);
        case TileAction::addLetter:
            return texts.text(MessageId::tfActionAddLetter);
        case TileAction::backspace:
            return texts.text(MessageId::tfActionBackspace);
        case TileAction::navigate:
        case TileAction::navigateAndReturn:
            return texts.text(MessageId::tfActionNavigate);
        case TileAction::playReadingLine:
            return texts.text(MessageId::tfActionPlayReadingLine);
        case TileAction::clearReadingLine:
            return texts.text(MessageId::tfActionClearReadingLine);
        case TileAction::deleteLastWord:
            return texts.text(MessageId::tfActionDeleteLastWord);
        case TileAction::goHome:
            return texts.text(MessageId::tfActionGoHome);
        case TileAction::goBack:
            return texts.text(MessageId::tfActionGoBack);
        case TileAction::openKeyboard:
            return texts.text(MessageId::tfActionOpenKeyboard);
        case TileAction::loadDynamicRow:
            return texts.text(MessageId::tfActionLoadDynamicRow);
        case TileAction::confetti:
            return texts.text(MessageId::tfActionConfetti);
        case TileAction::diceRoll:
            return texts.text(MessageId::tfActionDiceRoll);
        case TileAction::coinToss:
            return texts.text(MessageId::tfActionCoinToss);
        case TileAction::spinAndShake:
            return texts.text(MessageId::tfActionSpinAndShake);
        case TileAction::fireworks:
            return texts.text(MessageId::tfActionFireworks);
        case TileAction::bubblePop:
            return texts.text(MessageId::tfActionBubblePop);
        case TileAction::emojiRain:
            return texts.text(MessageId::tfActionEmojiRain);
        case TileAction::drumroll:
            return texts.text(MessageId::tfActionDrumroll);
        case TileAction::scratchCard:
            return texts.text(MessageId::tfActionScratchCard);
        case TileAction::revealTimer:
            return texts.text(MessageId::tfActionRevealTimer);
        case TileAction::openCamera:
            return texts.text(MessageId::tfActionOpenCamera);
        case TileAction::openApp:
            return texts.text(MessageId::tfActionOpenApp);
        case TileAction::openUrl:
            return texts.text(MessageId::tfActionOpenUrl);
        case TileAction::goToHomeScreen:
            return texts.text(MessageId::tfActionGoToHomeScreen);
    }
    // A value that matches no case leaves the switch and falls back to the add-word label.
    return texts.text(MessageId::tfActionAddWord);
}

// Several actions share one icon: addLetter and openKeyboard both use "keyboard", and backspace
// and deleteLastWord both use "backspace". The two navigation forms get different icons.
QString tileActionIconName(TileAction action) {
    switch (action) {
        case TileAction::addWord:
            return QStringLiteral("add_circle");
        case TileAction::addLetter:
        case TileAction::openKeyboard:
            return QStringLiteral("keyboard");
        case TileAction::backspace:
        case TileAction::deleteLastWord:
            return QStringLiteral("backspace");
        case TileAction::navigate:
            return QStringLiteral("open_in_new");
        case TileAction::navigateAndReturn:
            return QStringLiteral("reply");
        case TileAction::playReadingLine:
            return QStringLiteral("volume_up");
        case TileAction::clearReadingLine:
            return QStringLiteral("clear_all");
        case TileAction::goHome:
            return QStringLiteral("home");
        case TileAction::goBack:
            return QStringLiteral("arrow_back");
        case TileAction::loadDynamicRow:
            return QStringLiteral("view_carousel");
        case TileAction::confetti:
            return QStringLiteral("celebration");
        case TileAction::diceRoll:
            return QStringLiteral("casino");
        case TileAction::coinToss:
            return QStringLiteral("toll");
        case TileAction::spinAndShake:
            return QStringLiteral("turn_360");
        case TileAction::fireworks:
            return QStringLiteral("stars");
        case TileAction::bubblePop:
            return QStringLiteral("bubble_chart");
        case TileAction::emojiRain:
            return QStringLiteral("grain");
        case TileAction::drumroll:
            return QStringLiteral("graphic_eq");
        case TileAction::scratchCard:
            return QStringLiteral("gesture");
        case TileAction::revealTimer:
            return QStringLiteral("timer");
        case TileAction::openCamera:
            return QStringLiteral("photo_camera");
        case TileAction::openApp:
            return QStringLiteral("apps");
        case TileAction::openUrl:
            return QStringLiteral("public");
        case TileAction::goToHomeScreen:
            return QStringLiteral("mobile");
    }
    // A value that matches no case gets the add-word icon, the same fallback the label function
    // uses.
    return QStringLiteral("add_circle");
}

// Each call returns four groups in a fixed order: reading line, navigation, games, system. Only
// the system list depends on the platform, and it keeps the order camera, app, URL, home screen.
// If isTileActionSupported accepts none of the four, the system group is still returned, with no
// actions.
QList<TileActionGroup> tileActionGroups(const AppLocalizations& texts, DevicePlatform platform) {
    QList<TileAction> system;
    for (TileAction action :
         {TileAction::openCamera, TileAction::openApp, TileAction::openUrl, TileAction::goToHomeScreen})
        if (isTileActionSupported(action, platform)) system.append(action);
    return {
        {texts.text(MessageId::tfGroupReadingLine),
         {TileAction::playReadingLine, TileAction::deleteLastWord, TileAction::clearReadingLine}},
        {texts.text(MessageId::tfGroupNavigation),
         {TileAction::goHome, TileAction::goBack, TileAction::openKeyboard, TileAction::loadDynamicRow}},
        {texts.text(MessageId::tfGroupGames),
         {TileAction::confetti, TileAction::diceRoll, TileAction::coinToss, TileAction::spinAndShake,
          TileAction::fireworks, TileAction::bubblePop, TileAction::emojiRain, TileAction::drumroll,
          TileAction::scratchCard, TileAction::revealTimer}},
        {texts.text(MessageId::tfGroupSystem), system},
    };
}

// loadDynamicRow counts here as well as the two navigation forms, so it also opens the board
// picker. It gets the "show in row" label, and the picker hides the navigation switches for it.
bool actionNeedsBoardTarget(TileAction action) {
    return action == TileAction::navigate || action == TileAction::navigateAndReturn ||
           action == TileAction::loadDynamicRow;
}

}  // namespace tovaka
