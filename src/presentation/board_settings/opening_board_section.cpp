/*
 * Builds the opening-board section: a heading with a help button over a labelled switch that shows
 * and changes whether this board is the stored opening board. The switch state is read from the
 * user settings record by refreshSwitch, once on construction and again on every changed signal. A
 * click hands the choice to the opening-board service in a coroutine that resyncs the switch
 * afterwards, whatever the outcome. The texts and the help icon follow locale and palette changes
 * through retranslate.
 */
#include "presentation/board_settings/opening_board_section.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/user_settings_state.h"
#include "data/services/default_board_service.h"
#include "presentation/board/help_bubble.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// The same source tag goes with both the set call and the clear call to the opening-board service.
const QString kSource = QStringLiteral("board_settings");

}  // namespace

OpeningBoardSection::OpeningBoardSection(const BoardSettingsPanelServices& services, QString boardId, QWidget* parent)
    : QWidget(parent), services_(services), boardId_(std::move(boardId)) {
    setObjectName(QStringLiteral("opening-board-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(4);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("opening-board-heading"));
    heading_->setProperty("textRole", QStringLiteral("titleLarge"));
    help_ = new QToolButton(this);
    help_->setObjectName(QStringLiteral("opening-board-help"));
    help_->setAutoRaise(true);
    help_->setIconSize(QSize(20, 20));
    // The bubble text is looked up at click time, so it follows the current locale without
    // retranslate having to touch it.
    connect(help_, &QToolButton::clicked, this,
            [this] { services_.helpBubble.show(help_, AppLocalizations::of(this).openingBoardHelp()); });
    headingRow->addWidget(heading_);
    headingRow->addWidget(help_);
    headingRow->addStretch();
    column->addLayout(headingRow);
    column->addSpacing(12);
    auto* row = new QHBoxLayout;
    switchLabel_ = new QLabel(this);
    switchLabel_->setWordWrap(true);
    switch_ = new QCheckBox(this);
    switch_->setObjectName(QStringLiteral("opening-board-switch"));
    switch_->setProperty("variant", QStringLiteral("switch"));
    row->addWidget(switchLabel_, 1);
    row->addWidget(switch_);
    column->addLayout(row);
    // clicked fires only on user action, never on setChecked, so the refreshes below never start a
    // write. The returned task is not kept; the QPointer becomes null if the section is destroyed
    // before the coroutine resumes.
    connect(switch_, &QCheckBox::clicked, this,
            [this](bool on) { writeOpeningBoard(QPointer<OpeningBoardSection>(this), on); });
    connect(&services_.settings, &UserSettingsState::changed, this, &OpeningBoardSection::refreshSwitch);
    refreshSwitch();
    retranslate();
}

void OpeningBoardSection::refreshSwitch() {
    // Signals are blocked so listeners are not told of a change that only mirrors the stored
    // value. The switch is checked only when a default board id is present and equals this board's
    // id; an empty optional leaves it unchecked.
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(services_.settings.defaultBoardId() == std::optional<QString>(boardId_));
}

QCoro::Task<void> OpeningBoardSection::writeOpeningBoard(QPointer<OpeningBoardSection> self, bool on) {
    // Both values are copied out before the first suspension, so the coroutine does not need the
    // widget again until the final refresh.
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

void OpeningBoardSection::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    heading_->setText(l10n.openingBoardHeading());
    switchLabel_->setText(l10n.openingBoardSwitch());
    if (services_.icons) {
        help_->setIcon(services_.icons->icon(QStringLiteral("help"), AppPaletteContext::colors(this).primary));
    } else {
        // Without icons the help button shows a question mark as its text.
        help_->setText(QStringLiteral("?"));
    }
}

void OpeningBoardSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
