/*
 * Builds the board settings side drawer, and the pieces both settings views share: a
 * palette-coloured scroll area, a padded content column, a spinner and a message label. The panel
 * stacks the spinner, the message and the scroll area, starts on the spinner and subscribes to the
 * board's watch. Each delivery or error sets `state_` and switches the stack. The first board
 * delivered builds either the opening-board section alone or the full list, and later deliveries
 * go to the list if there is one. Closing pushes the board only in the full-list form, then emits
 * `closeRequested` for the host.
 */
#include "presentation/board_settings/board_settings_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "domain/repositories/watch_subscription.h"
#include "presentation/board_settings/board_settings_list.h"
#include "presentation/board_settings/opening_board_section.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Its colour follows the palette: the style sheet is rebuilt on every palette change.
class SettingsScrollArea : public QScrollArea {
public:
    // The content is sized to the viewport width, so nothing scrolls sideways. The vertical bar
    // stays visible, so the width left for the content does not jump when it grows past the
    // viewport.
    explicit SettingsScrollArea(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("board-settings-scroll"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Styled once here. Later palettes reach `restyle` through `changeEvent`.
        restyle();
    }

protected:
    void changeEvent(QEvent* event) override {
        QScrollArea::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) restyle();
    }

private:
    // The handle takes the palette's primary colour, and a 6 pixel radius on a 12 pixel bar gives
    // it round ends. The arrow buttons collapse to zero height and the page areas are left
    // unpainted, so only the handle shows.
    void restyle() {
        const QString primary = AppPaletteContext::colors(this).primary.name();
        verticalScrollBar()->setStyleSheet(
            QStringLiteral("QScrollBar:vertical{width:12px;background:transparent;margin:0}"
                           "QScrollBar::handle:vertical{background:%1;border-radius:6px;min-height:24px}"
                           "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0}"
                           "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none}")
                .arg(primary));
    }
};

}  // namespace

QScrollArea* makeBoardSettingsScroll(QWidget* parent) { return new SettingsScrollArea(parent); }

// The 44 pixel right margin leaves room beside the always-visible 12 pixel bar, and zero spacing
// leaves all gaps to the rows themselves. `setWidget` deletes any content the scroll area held
// before, so a second call would discard the first column and its rows.
QVBoxLayout* makeBoardSettingsColumn(QScrollArea* scroll) {
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 44, 24);
    column->setSpacing(0);
    scroll->setWidget(content);
    return column;
}

// A 0..0 range makes the bar an endless busy indicator. The 120 pixel cap keeps it small in the
// centre.
QWidget* makeBoardSettingsSpinner(QWidget* parent) {
    auto* spinner = new QWidget(parent);
    spinner->setObjectName(QStringLiteral("board-settings-loading"));
    auto* busy = new QProgressBar(spinner);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);
    auto* layout = new QVBoxLayout(spinner);
    layout->addWidget(busy, 0, Qt::AlignCenter);
    return spinner;
}

// Plain text, so a failure description containing markup characters shows literally.
QLabel* makeBoardSettingsMessage(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("board-settings-message"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

BoardSettingsPanel::BoardSettingsPanel(const BoardSettingsPanelServices& services, QString boardId,
                                       bool openingBoardOnly, QWidget* parent)
    : QWidget(parent), services_(services), boardId_(std::move(boardId)), openingBoardOnly_(openingBoardOnly) {
    // The full list writes the board, records undo and translates: without its services only the opening-board
    // form can be shown.
    Q_ASSERT_X(openingBoardOnly || services_.edit, "BoardSettingsPanel", "the full list needs its services");
    // `Q_ASSERT_X` only stops debug builds. In other builds the panel falls back to the
    // opening-board form, so `close()` never dereferences the missing `edit` services.
    if (!openingBoardOnly_ && !services_.edit) {
        qCWarning(lcUi) << "Board settings: the full list has no services; showing the opening board only";
        openingBoardOnly_ = true;
    }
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
    close_ = new QToolButton(header);
    close_->setObjectName(QStringLiteral("board-settings-close"));
    close_->setAutoRaise(true);
    close_->setIconSize(QSize(24, 24));
    // `close()` may push the board before it emits `closeRequested`, so the push happens before
    // the host closes the drawer.
    connect(close_, &QToolButton::clicked, this, &BoardSettingsPanel::close);
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("board-settings-title"));
    title_->setProperty("textRole", QStringLiteral("titleLarge"));
    headerRow->addWidget(close_);
    headerRow->addWidget(title_, 1);
    outer->addWidget(header);
    auto* line = new QFrame(this);
    line->setProperty("role", QStringLiteral("divider"));
    line->setFrameShape(QFrame::NoFrame);
    outer->addWidget(line);

    auto* body = new QWidget(this);
    stack_ = new QStackedLayout(body);
    outer->addWidget(body, 1);

    spinner_ = makeBoardSettingsSpinner(body);
    stack_->addWidget(spinner_);
    message_ = makeBoardSettingsMessage(body);
    stack_->addWidget(message_);

    scroll_ = makeBoardSettingsScroll(body);
    stack_->addWidget(scroll_);
    // The panel stays in the loading state, on the spinner, until the watch first delivers.
    stack_->setCurrentWidget(spinner_);

    // A null board, meaning none with this id, goes to `showBoard`, which shows "not found". An
    // error goes to `showFailure` with its description.
    watch_ = services_.boards.watchBoardById(boardId_).subscribe(
        [this](const BoardPtr& board) { showBoard(board); },
        [this](std::exception_ptr error) { showFailure(describeError(error)); });
    // Sets the title, tooltip and icon now, without waiting for a locale or palette change.
    retranslate();
}

BoardSettingsPanel::~BoardSettingsPanel() = default;

// In the full form this is the list's own section, so the switch is found in both forms. It is
// null until the first board arrives.
QCheckBox* BoardSettingsPanel::openingBoardSwitch() const {
    if (opening_) return opening_->openingBoardSwitch();
    return nullptr;
}

// The state is set and retranslated before the stack switches, so the message label already holds
// the text for the new state.
void BoardSettingsPanel::showBoard(const BoardPtr& board) {
    state_ = board ? State::shown : State::missing;
    retranslate();
    if (!board) {
        stack_->setCurrentWidget(message_);
        return;
    }
    // The content is built only once: the first non-null board creates it. In the opening-board
    // form later deliveries build nothing, since the section was given the id, not the board.
    if (list_) {
        list_->setBoard(*board);
    } else if (!opening_) {
        QVBoxLayout* column = makeBoardSettingsColumn(scroll_);
        if (openingBoardOnly_) {
            opening_ = new OpeningBoardSection(services_, boardId_, column->parentWidget());
            column->addWidget(opening_);
            column->addStretch(1);
        } else {
            // The list starts from this copy of the board; later deliveries reach it through
            // `setBoard`.
            list_ = new BoardSettingsList(services_, *board, column->parentWidget());
            opening_ = list_->openingBoardSection();
            column->addWidget(list_);
        }
    }
    stack_->setCurrentWidget(scroll_);
}

// The description is kept so that a later language change can rebuild the message around it. Any
// list already built stays in the stack and shows again on the next delivery.
void BoardSettingsPanel::showFailure(const QString& message) {
    state_ = State::failed;
    failure_ = message;
    retranslate();
    stack_->setCurrentWidget(message_);
}

void BoardSettingsPanel::close() {
    // The list's changes reach the backend once the drawer closes; the switch alone writes no board.
    if (!openingBoardOnly_ && services_.edit->pushBoard) services_.edit->pushBoard(boardId_);
    emit closeRequested();
}

// The message text changes only in the missing and failed states; otherwise it keeps its last
// text. The icon is tinted with the palette, which is why palette changes rerun this too.
void BoardSettingsPanel::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    title_->setText(l10n.boardSettingsTitle());
    if (state_ == State::missing) message_->setText(l10n.boardSettingsNotFound());
    if (state_ == State::failed) message_->setText(l10n.boardSettingsError(failure_));
    close_->setToolTip(l10n.commonClose());
    if (services_.icons) {
        close_->setIcon(services_.icons->icon(QStringLiteral("close"), AppPaletteContext::colors(this).textPrimary));
    } else {
        close_->setText(QStringLiteral("×"));
    }
}

void BoardSettingsPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A locale change rewrites the texts; a palette change recolours the close icon.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
