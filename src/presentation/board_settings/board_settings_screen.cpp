/*
 * Builds the full-page form of one board's settings: a spinner, a message and a page, with a back
 * bar over a scroll area, all in one stack. The page holds a single `BoardSettingsList`, built
 * from the first board the watch delivers and updated by later deliveries. Unlike the panel, this
 * screen always builds the full list. The back button and the intercepted back action both go
 * through `exitToEdit`, which pushes the board and then navigates to its edit route.
 */
#include "presentation/board_settings/board_settings_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "domain/repositories/watch_subscription.h"
#include "presentation/board_settings/board_settings_list.h"
#include "presentation/board_settings/board_settings_panel.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/back_intercept.h"

namespace tovaka {

BoardSettingsScreen::BoardSettingsScreen(BoardSettingsScreenServices services, QString boardId, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), boardId_(std::move(boardId)) {
    setObjectName(QStringLiteral("board-settings-screen"));
    setAutoFillBackground(true);
    stack_ = new QStackedLayout(this);

    spinner_ = makeBoardSettingsSpinner(this);
    stack_->addWidget(spinner_);
    message_ = makeBoardSettingsMessage(this);
    stack_->addWidget(message_);

    page_ = new QWidget(this);
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(page_);
    bar->setObjectName(QStringLiteral("board-settings-bar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    barRow->setSpacing(8);
    backButton_ = new QToolButton(bar);
    backButton_->setObjectName(QStringLiteral("board-settings-back"));
    backButton_->setAutoRaise(true);
    backButton_->setIconSize(QSize(24, 24));
    connect(backButton_, &QToolButton::clicked, this, &BoardSettingsScreen::exitToEdit);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("board-settings-title"));
    title_->setProperty("textRole", QStringLiteral("titleLarge"));
    barRow->addWidget(backButton_);
    barRow->addWidget(title_, 1);
    column->addWidget(bar);
    auto* line = new QFrame(page_);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFrameShape(QFrame::NoFrame);
    // A one-pixel divider under the bar.
    line->setFixedHeight(1);
    column->addWidget(line);
    scroll_ = makeBoardSettingsScroll(page_);
    column->addWidget(scroll_, 1);
    stack_->addWidget(page_);
    stack_->setCurrentWidget(spinner_);

    // A back action caught here leaves the same way as the back button, through `exitToEdit`.
    back_ = new BackIntercept(this, services_.guidedMode, services_.closeApplication, [this] { exitToEdit(); });

    // The screen uses the panel's board repository; deliveries and errors reach the same two
    // handlers as in the panel.
    watch_ = services_.panel.boards.watchBoardById(boardId_).subscribe(
        [this](const BoardPtr& board) { showBoard(board); },
        [this](std::exception_ptr error) { showFailure(describeError(error)); });
    retranslate();
}

BoardSettingsScreen::~BoardSettingsScreen() = default;

void BoardSettingsScreen::exitToEdit() {
    // Both the `edit` services and their `pushBoard` are optional. Without them the push is
    // skipped, but the navigation still runs.
    if (services_.panel.edit && services_.panel.edit->pushBoard) services_.panel.edit->pushBoard(boardId_);
    // For example, board id "abc" goes to "/board/abc/edit".
    if (services_.go) services_.go(QStringLiteral("/board/%1/edit").arg(boardId_));
}

// A null board shows "not found" but keeps any list already built, so a board that reappears is
// shown in that same list through `setBoard`.
void BoardSettingsScreen::showBoard(const BoardPtr& board) {
    state_ = board ? State::shown : State::missing;
    retranslate();
    if (!board) {
        stack_->setCurrentWidget(message_);
        return;
    }
    if (list_) {
        list_->setBoard(*board);
    } else {
        QVBoxLayout* column = makeBoardSettingsColumn(scroll_);
        list_ = new BoardSettingsList(services_.panel, *board, column->parentWidget());
        column->addWidget(list_);
    }
    stack_->setCurrentWidget(page_);
}

void BoardSettingsScreen::showFailure(const QString& message) {
    state_ = State::failed;
    failure_ = message;
    retranslate();
    stack_->setCurrentWidget(message_);
}

void BoardSettingsScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.boardSettingsTitle());
    backButton_->setToolTip(l10n.commonBack());
    if (state_ == State::missing) message_->setText(l10n.boardSettingsNotFound());
    if (state_ == State::failed) message_->setText(l10n.boardSettingsError(failure_));
    // Without an icon provider the button falls back to a text arrow, which does not follow the
    // layout direction.
    if (services_.panel.icons) {
        // The arrow points to the start side.
        const QString arrow =
            layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back");
        backButton_->setIcon(services_.panel.icons->icon(arrow, AppPaletteContext::colors(this).textPrimary));
    } else {
        backButton_->setText(QStringLiteral("←"));
    }
}

void BoardSettingsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::LayoutDirectionChange)
        retranslate();
}

}  // namespace tovaka
