#include "presentation/board_settings/board_settings_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/user_settings_state.h"
#include "data/services/default_board_service.h"
#include "domain/repositories/watch_subscription.h"
#include "presentation/board/help_bubble.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

const QString kSource = QStringLiteral("board_settings");

QLabel* centredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

BoardSettingsPanel::BoardSettingsPanel(const BoardSettingsPanelServices& services, QString boardId,
                                       bool openingBoardOnly, QWidget* parent)
    : QWidget(parent), services_(services), boardId_(std::move(boardId)) {
    // The full list (grid, scales, colours, reading line, display, sync, translation) and its undo are built
    // with the board settings work; until then only the home screen's opening-board form exists.
    Q_ASSERT_X(openingBoardOnly, "BoardSettingsPanel", "only the opening-board form is available");
    if (!openingBoardOnly)
        qCWarning(lcUi) << "Board settings: the full list is not available; showing the opening board only";
    setObjectName(QStringLiteral("board-settings-panel"));
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: close button and title, a thin line under them.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 12, 12, 12);
    headerRow->setSpacing(8);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("board-settings-close"));
    close->setAutoRaise(true);
    close->setIconSize(QSize(24, 24));
    connect(close, &QToolButton::clicked, this, &BoardSettingsPanel::closeRequested);
    close_ = close;
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("board-settings-title"));
    title_->setProperty("textRole", QStringLiteral("titleLarge"));
    headerRow->addWidget(close);
    headerRow->addWidget(title_, 1);
    outer->addWidget(header);
    auto* line = new QFrame(this);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFrameShape(QFrame::NoFrame);
    outer->addWidget(line);

    auto* body = new QWidget(this);
    stack_ = new QStackedLayout(body);
    outer->addWidget(body, 1);

    auto* busy = new QProgressBar(body);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);
    auto* spinnerBox = new QWidget(body);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(busy, 0, Qt::AlignCenter);
    spinner_ = spinnerBox;
    spinner_->setObjectName(QStringLiteral("board-settings-loading"));
    stack_->addWidget(spinner_);

    message_ = centredLabel(body);
    message_->setObjectName(QStringLiteral("board-settings-message"));
    stack_->addWidget(message_);

    // The list: the opening-board section alone.
    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    content_ = new QWidget(scroll);
    auto* list = new QVBoxLayout(content_);
    list->setContentsMargins(24, 24, 44, 24);
    list->setSpacing(0);
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(4);
    heading_ = new QLabel(content_);
    heading_->setObjectName(QStringLiteral("opening-board-heading"));
    heading_->setProperty("textRole", QStringLiteral("titleLarge"));
    auto* help = new QToolButton(content_);
    help->setObjectName(QStringLiteral("opening-board-help"));
    help->setAutoRaise(true);
    help->setIconSize(QSize(20, 20));
    connect(help, &QToolButton::clicked, this,
            [this, help] { services_.helpBubble.show(help, AppLocalizations::of(this).openingBoardHelp()); });
    help_ = help;
    headingRow->addWidget(heading_);
    headingRow->addWidget(help);
    headingRow->addStretch();
    list->addLayout(headingRow);
    list->addSpacing(12);
    auto* row = new QHBoxLayout;
    switchLabel_ = new QLabel(content_);
    switchLabel_->setWordWrap(true);
    switch_ = new QCheckBox(content_);
    switch_->setObjectName(QStringLiteral("opening-board-switch"));
    switch_->setProperty("variant", QStringLiteral("switch"));
    row->addWidget(switchLabel_, 1);
    row->addWidget(switch_);
    list->addLayout(row);
    list->addStretch();
    connect(switch_, &QCheckBox::clicked, this, &BoardSettingsPanel::toggled);
    scroll->setWidget(content_);
    stack_->addWidget(scroll);
    stack_->setCurrentWidget(spinner_);

    connect(&services_.settings, &UserSettingsState::changed, this, &BoardSettingsPanel::refreshSwitch);
    watch_ = services_.boards.watchBoardById(boardId_).subscribe(
        [this](const BoardPtr& board) { showBoard(board); },
        [this](std::exception_ptr error) { showFailure(describeError(error)); });
    retranslate();
}

BoardSettingsPanel::~BoardSettingsPanel() = default;

void BoardSettingsPanel::showBoard(const BoardPtr& board) {
    state_ = board ? State::shown : State::missing;
    retranslate();
    refreshSwitch();
    stack_->setCurrentIndex(board ? 2 : 1);
}

void BoardSettingsPanel::showFailure(const QString& message) {
    state_ = State::failed;
    failure_ = message;
    retranslate();
    stack_->setCurrentWidget(message_);
}

void BoardSettingsPanel::refreshSwitch() {
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(services_.settings.defaultBoardId() == std::optional<QString>(boardId_));
}

void BoardSettingsPanel::toggled(bool on) { writeOpeningBoard(QPointer<BoardSettingsPanel>(this), on); }

QCoro::Task<void> BoardSettingsPanel::writeOpeningBoard(QPointer<BoardSettingsPanel> self, bool on) {
    DefaultBoardService& service = self->services_.defaultBoard;
    const QString boardId = self->boardId_;
    try {
        if (on) {
            auto setting = service.setDefault(boardId, kSource);
            co_await setting;
        } else {
            auto clearing = service.clearDefault(kSource);
            co_await clearing;
        }
    } catch (...) {
        qCWarning(lcSettings).noquote() << "Opening board not changed:" << describeError(std::current_exception());
    }
    // The switch shows the stored settings, also when the write failed.
    if (self) self->refreshSwitch();
}

void BoardSettingsPanel::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.boardSettingsTitle());
    heading_->setText(l10n.openingBoardHeading());
    switchLabel_->setText(l10n.openingBoardSwitch());
    if (state_ == State::missing) message_->setText(l10n.boardSettingsNotFound());
    if (state_ == State::failed) message_->setText(l10n.boardSettingsError(failure_));
    const AppPalette& palette = AppPaletteContext::colors(this);
    auto* close = static_cast<QToolButton*>(close_);
    auto* help = static_cast<QToolButton*>(help_);
    close->setToolTip(l10n.commonClose());
    if (services_.icons) {
        close->setIcon(services_.icons->icon(QStringLiteral("close"), palette.textPrimary));
        help->setIcon(services_.icons->icon(QStringLiteral("help"), palette.primary));
    } else {
        close->setText(QStringLiteral("×"));
        help->setText(QStringLiteral("?"));
    }
}

void BoardSettingsPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
