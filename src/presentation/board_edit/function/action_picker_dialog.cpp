/*
 * Builds the dialog in which a tile's action is chosen and wraps it in a coroutine that yields
 * that choice. The constructor lays out one scrolling column: a title, a notice when the current
 * action is addLetter or backspace, two large cards for adding a word and for navigating, and then
 * a divider, a title and a wrap of chips for each non-empty group from tileActionGroups. Every
 * card and chip records itself in entries_ and offered_, marks itself when it equals the current
 * action, and on a click finishes the overlay with the action's integer value, which show() turns
 * back into a TileAction.
 */
#include "presentation/board_edit/function/action_picker_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "presentation/board_edit/directional_icons.h"
#include "presentation/board_edit/function/tappable_box.h"
#include "presentation/board_edit/function/tile_action_label.h"
#include "presentation/home/folder_dialogs.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// A theme font with only its weight changed, so its size and family still follow the role.
QFont weighted(TextRole role, QFont::Weight weight) {
    QFont font = AppTheme::font(role);
    font.setWeight(weight);
    return font;
}

// The body-medium family at an explicit pixel size, for card and chip text whose size is fixed
// rather than taken from a role.
QFont sized(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = AppTheme::font(TextRole::bodyMedium);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Plain-text format, so characters that look like markup show as written; word wrap keeps long
// text inside the dialog's width. The colour goes through the WindowText palette entry.
QLabel* plainLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, color);
    label->setPalette(ink);
    return label;
}

// A 1-pixel rule; its colour comes from whatever styling matches the "divider" role property.
QFrame* divider(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setProperty("role", QStringLiteral("divider"));
    rule->setFixedHeight(1);
    return rule;
}

// Gives each entry a name of the form "action-" plus the action's stored name, one per action.
QString entryName(TileAction action) { return QStringLiteral("action-") + storedName(action); }

}  // namespace

ActionPickerDialog::ActionPickerDialog(QWidget* context, const AppIcons& icons, TileAction current,
                                       std::optional<QString> targetBoardName, DevicePlatform platform)
    : FunctionOverlay(context, Placement::centred, kMaxWidth, kMaxHeight) {
    setObjectName(QStringLiteral("actionPickerDialog"));
    setFillsHeight(true);
    const AppLocalizations& texts = AppLocalizations::of(context);
    const AppPalette& colors = AppPaletteContext::colors(context);

    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Horizontal scrolling is turned off, and with a resizable widget the body is held to the
    // viewport's width, so cards and chips wrap instead of widening the list.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the body are left unfilled, so the dialog card's colour shows behind the
    // list.
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll->setWidget(body);
    content()->addWidget(scroll);

    auto* title = plainLabel(body, texts.text(MessageId::tfTitle), weighted(TextRole::titleLarge, QFont::DemiBold),
                             colors.textPrimary);
    title->setObjectName(QStringLiteral("actionPickerTitle"));
    column->addWidget(title);

    // The keyboard board's own actions are not offered here; say so instead of marking nothing silently.
    if (current == TileAction::addLetter || current == TileAction::backspace) {
        auto* notice = new QWidget(body);
        notice->setObjectName(QStringLiteral("actionPickerKeyboardNotice"));
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel(notice);
        // The current action's own icon and name in the secondary colour; the icon is kept at the
        // top beside text that may wrap.
        icon->setPixmap(directionalPixmap(icons, tileActionIconName(current), colors.textSecondary, 20,
                                          devicePixelRatioF(), context->layoutDirection()));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* text = plainLabel(notice, tileActionLabel(texts, current) + texts.text(MessageId::tfKeyboardOnlySuffix),
                                sized(14), colors.textSecondary);
        text->setObjectName(QStringLiteral("actionPickerKeyboardNoticeText"));
        row->addWidget(text, 1);
        column->addWidget(notice);
    }

    // Add word is the one card passed badge = true.
    column->addWidget(
        addCard(body, icons, TileAction::addWord, texts.text(MessageId::tfAddWordDescription), true, current));
    // The target board is named only when the tile already navigates and a non-empty name was
    // given. A navigate tile with an empty name, or an addWord tile that has a name, gets the
    // generic description.
    const QString navigateDescription =
        current == TileAction::navigate && targetBoardName && !targetBoardName->isEmpty()
            ? texts.text(MessageId::tfGoToBoard, {*targetBoardName})
            : texts.text(MessageId::tfNavigateDescription);
    column->addWidget(addCard(body, icons, TileAction::navigate, navigateDescription, false, current));

    for (const TileActionGroup& group : tileActionGroups(texts, platform)) {
        // An empty group is skipped whole, with no divider and no title.
        if (group.actions.isEmpty()) continue;
        column->addWidget(divider(body));
        column->addWidget(
            plainLabel(body, group.title, weighted(TextRole::titleMedium, QFont::DemiBold), colors.textSecondary));
        auto* chips = new QWidget(body);
        auto* wrap = new WrapLayout(chips, 8);
        // Chips mark the current action with a fill and bold text, where the cards use a tint.
        for (TileAction action : group.actions) {
            auto* chip = new TappableBox(Qt::Horizontal, chips);
            chip->setObjectName(entryName(action));
            chip->setMarkStyle(TappableBox::MarkStyle::fill);
            chip->setRadius(18);
            chip->boxLayout()->setContentsMargins(10, 6, 12, 6);
            chip->boxLayout()->setSpacing(6);
            chip->addIcon(icons, tileActionIconName(action), 18);
            chip->addLabel(tileActionLabel(texts, action),
                           sized(14, action == current ? QFont::DemiBold : QFont::Normal));
            chip->setMarked(action == current);
            chip->setAccessibleName(tileActionLabel(texts, action));
            // isFinished stops a second tap that arrives before the overlay closes, so only the
            // first tapped action is reported.
            connect(chip, &QAbstractButton::clicked, this, [this, action] {
                if (!isFinished()) finish(static_cast<int>(action));
            });
            wrap->addWidget(chip);
            entries_.insert(action, chip);
            offered_.append(action);
        }
        column->addWidget(chips);
    }
    // The final stretch keeps the entries packed at the top when the list is shorter than the
    // dialog.
    column->addStretch(1);
}

// A large card: an icon, then a column with the bold name over its description, then an optional
// badge. It marks itself and finishes the dialog on a click in the same way as the chips.
TappableBox* ActionPickerDialog::addCard(QWidget* parent, const AppIcons& icons, TileAction action,
                                         const QString& description, bool badge, TileAction current) {
    const AppLocalizations& texts = AppLocalizations::of(this);
    auto* card = new TappableBox(Qt::Horizontal, parent);
    card->setObjectName(entryName(action));
    // As wide as the list, however long its words are: they wrap, never widening the list past the dialog.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    card->setMarkStyle(TappableBox::MarkStyle::tint);
    card->boxLayout()->setContentsMargins(14, 12, 14, 12);
    card->boxLayout()->setSpacing(12);
    card->addIcon(icons, tileActionIconName(action), 28);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    card->boxLayout()->addLayout(words, 1);
    card->addLabel(tileActionLabel(texts, action), sized(16, QFont::DemiBold), false, words)->setWordWrap(true);
    QLabel* about = card->addLabel(description, sized(13), true, words);
    about->setWordWrap(true);
    about->setObjectName(QStringLiteral("actionCardDescription"));
    if (badge) {
        QLabel* tag = card->addLabel(texts.text(MessageId::tfDefaultBadge), sized(12, QFont::DemiBold), true);
        tag->setObjectName(QStringLiteral("actionCardBadge"));
        // The badge is aligned to the top so it does not centre itself against a description that
        // runs to several lines.
        card->boxLayout()->setAlignment(tag, Qt::AlignTop);
    }
    card->setMarked(action == current);
    card->setAccessibleName(tileActionLabel(texts, action));
    connect(card, &QAbstractButton::clicked, this, [this, action] {
        if (!isFinished()) finish(static_cast<int>(action));
    });
    entries_.insert(action, card);
    offered_.append(action);
    return card;
}

QCoro::Task<std::optional<TileAction>> ActionPickerDialog::show(QWidget* context, const AppIcons& icons,
                                                                TileAction current,
                                                                std::optional<QString> targetBoardName) {
    // The dialog is held through a QPointer, so it can be deleted while the coroutine waits
    // without leaving a dangling pointer.
    QPointer<FunctionOverlay> dialog = new ActionPickerDialog(context, icons, current, std::move(targetBoardName));
    auto running = FunctionOverlay::run(dialog);
    const QVariant value = co_await running;
    // The result is the QVariant given to finish, which is the action's integer value. Any result
    // that is not a valid QVariant yields no action.
    if (!value.isValid()) co_return std::nullopt;
    co_return static_cast<TileAction>(value.toInt());
}

}  // namespace tovaka
