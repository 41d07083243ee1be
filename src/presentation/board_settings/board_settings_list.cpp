/*
 * Builds the board settings column: name, an optional sync switch, grid sliders, text and image
 * scales, background, reading line and display modes, the opening board section and the
 * translation section. Every control's callback builds a changed copy of board_ with copyWith and
 * passes it to update, which starts a write coroutine that stores the board together with its undo
 * entry. board_ is replaced only through setBoard. After each setBoard, refresh pushes the stored
 * values, labels and default states into every control, so the controls always show the stored
 * board. retranslate sets the heading texts and help icons, then calls refresh; rows are found by
 * their setting key in rows_.
 */
#include "presentation/board_settings/board_settings_list.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/services/analytics_service.h"
#include "data/services/undo_redo_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/services/tovaka_pack_seeder.h"
#include "presentation/board/help_bubble.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/board_settings/opening_board_section.h"
#include "presentation/board_settings/translate_board_section.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/local_only/board_sync_switch.h"

namespace tovaka {

namespace {

// Values that the reset buttons restore and that setDefault is judged against.
constexpr int kDefaultColumns = 6;
constexpr int kDefaultRows = 5;
constexpr double kDefaultScale = 1.0;

// 1 ≤ visibleColumns < gridColumns narrows the view; anything else shows every column.
int effectiveVisibleColumns(const BoardEntity& b) {
    // For example, 6 columns with visibleColumns 4 shows 4; visibleColumns 0 or 7 shows all 6.
    return b.visibleColumns >= 1 && b.visibleColumns < b.gridColumns ? b.visibleColumns : b.gridColumns;
}

// Upper end of the visible-columns slider: 12 columns give 8, and 3 columns give 3.
int visibleMax(const BoardEntity& b) { return std::clamp(b.gridColumns, 2, 8); }

template <typename E>
int indexOf(E value) {
    // A segment's index is the enum's integer value, so the segment texts must be listed in the
    // enum's order.
    return int(value);
}

}  // namespace

// Rounds to a tenth and shows one decimal: 1.25 becomes round(12.5) / 10 = 1.3, shown as "1.3".
QString oneDecimal(double value) { return QString::number(std::round(value * 10.0) / 10.0, 'f', 1); }

BoardSettingsList::BoardSettingsList(const BoardSettingsPanelServices& services, BoardEntity board, QWidget* parent)
    : QWidget(parent), services_(services), edit_(*services_.edit), board_(std::move(board)) {
    setObjectName(QStringLiteral("board-settings-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Name
    column->addWidget(heading(MessageId::bsBoardName, std::nullopt, QStringLiteral("name")));
    column->addSpacing(8);
    name_ = new BoardNameField(
        board_.name, edit_.neutralText,
        [this](QString name) {
            const QString trimmed = name.trimmed();
            // A blank name is dropped here as well, so it never reaches update.
            if (!trimmed.isEmpty()) update(board_.copyWith({.name = trimmed}), QStringLiteral("name"));
        },
        this);
    // shownName_ is the name last placed in the field; refresh restarts the field only when the
    // stored name differs from it.
    shownName_ = board_.name;
    column->addWidget(name_);

    // Sync
    column->addSpacing(24);
    // The sync switch and its gap exist only when the edit services provide one.
    if (edit_.syncSwitch) {
        sync_ = new BoardSyncSwitch(*edit_.syncSwitch, board_, this);
        column->addWidget(sync_);
        column->addSpacing(24);
    }

    // Grid
    column->addWidget(heading(MessageId::bsGridSettings, MessageId::bsGridSettingsHelp, QStringLiteral("grid")));
    column->addSpacing(12);
    columns_ = new LiveIntSlider(
        1, 16, 15, [this](int n) { chooseColumns(n); }, this);
    column->addWidget(addRow(QStringLiteral("gridColumns"), columns_, [this] { resetColumns(); }));
    gridRows_ = new LiveIntSlider(
        1, 8, 7, [this](int n) { update(board_.copyWith({.gridRows = n}), QStringLiteral("gridRows")); }, this);
    column->addWidget(addRow(QStringLiteral("gridRows"), gridRows_, [this] {
        update(board_.copyWith({.gridRows = kDefaultRows}), QStringLiteral("gridRows"));
    }));
    auto* visibleControl = new QWidget(this);
    auto* visibleRow = new QHBoxLayout(visibleControl);
    visibleRow->setContentsMargins(0, 0, 0, 0);
    visibleRow->setSpacing(4);
    visibleHelp_ = new QToolButton(visibleControl);
    visibleHelp_->setObjectName(QStringLiteral("visible-columns-help"));
    visibleHelp_->setAutoRaise(true);
    visibleHelp_->setIconSize(QSize(20, 20));
    connect(visibleHelp_, &QToolButton::clicked, this, [this] {
        services_.helpBubble.show(visibleHelp_, AppLocalizations::of(this).text(MessageId::bsVisibleColumnsHelp));
    });
    visible_ = new LiveIntSlider(
        2, 8, 6,
        [this](int n) {
            // Choosing every column stores 0 (show all): with 6 columns, choosing 6 stores 0, and
            // choosing 4 stores 4.
            update(board_.copyWith({.visibleColumns = n == board_.gridColumns ? 0 : n}),
                   QStringLiteral("visibleColumns"));
        },
        visibleControl);
    // Fixed width so the help button and slider stay together at the row's end or start.
    visible_->setFixedWidth(200);
    visibleRow->addWidget(visibleHelp_);
    visibleRow->addWidget(visible_);
    column->addWidget(addRow(QStringLiteral("visibleColumns"), visibleControl, [this] {
        update(board_.copyWith({.visibleColumns = 0}), QStringLiteral("visibleColumns"));
    }));

    // Scales
    column->addSpacing(24);
    column->addWidget(heading(MessageId::bsTextImageSize, MessageId::bsTextImageSizeHelp, QStringLiteral("scales")));
    column->addSpacing(12);
    textScale_ = new LiveLogScaleSlider(
        [this](double v) { update(board_.copyWith({.defaultTextScale = v}), QStringLiteral("defaultTextScale")); },
        this);
    column->addWidget(addRow(QStringLiteral("defaultTextScale"), textScale_, [this] {
        update(board_.copyWith({.defaultTextScale = kDefaultScale}), QStringLiteral("defaultTextScale"));
    }));
    imageScale_ = new LiveLogScaleSlider(
        [this](double v) { update(board_.copyWith({.defaultImageScale = v}), QStringLiteral("defaultImageScale")); },
        this);
    column->addWidget(addRow(QStringLiteral("defaultImageScale"), imageScale_, [this] {
        update(board_.copyWith({.defaultImageScale = kDefaultScale}), QStringLiteral("defaultImageScale"));
    }));

    // Background
    column->addSpacing(24);
    column->addWidget(heading(MessageId::bsBackgroundColor, std::nullopt, QStringLiteral("background")));
    column->addSpacing(12);
    background_ = new BackgroundColorPicker(
        [this](QString hex) { update(board_.copyWith({.backgroundColor = hex}), QStringLiteral("backgroundColor")); },
        services_.icons, this);
    column->addWidget(background_);
    column->addSpacing(12);
    keepBackground_ = makeSettingsSwitch(
        [this](bool on) {
            update(board_.copyWith({.keepBackgroundOnNavigation = on}), QStringLiteral("keepBackgroundOnNavigation"));
        },
        this);
    column->addWidget(addRow(QStringLiteral("keepBackgroundOnNavigation"), keepBackground_, [this] {
        update(board_.copyWith({.keepBackgroundOnNavigation = false}), QStringLiteral("keepBackgroundOnNavigation"));
    }));

    // Reading line and display
    column->addSpacing(24);
    column->addWidget(heading(MessageId::bsReadingLine, MessageId::bsReadingLineHelp, QStringLiteral("reading-line")));
    column->addSpacing(12);
    showReadingLine_ = makeSettingsSwitch(
        [this](bool on) { update(board_.copyWith({.showReadingLine = on}), QStringLiteral("showReadingLine")); }, this);
    column->addWidget(addRow(QStringLiteral("showReadingLine"), showReadingLine_, [this] {
        update(board_.copyWith({.showReadingLine = true}), QStringLiteral("showReadingLine"));
    }));
    position_ = new SegmentedChoice(
        2,
        [this](int i) {
            update(board_.copyWith({.readingLinePosition = ReadingLinePosition(i)}),
                   QStringLiteral("readingLinePosition"));
        },
        this);
    column->addWidget(addRow(QStringLiteral("readingLinePosition"), position_, [this] {
        update(board_.copyWith({.readingLinePosition = ReadingLinePosition::top}),
               QStringLiteral("readingLinePosition"));
    }));
    tileDisplay_ = new SegmentedChoice(
        3,
        [this](int i) {
            update(board_.copyWith({.tileDisplayMode = TileDisplayMode(i)}), QStringLiteral("tileDisplayMode"));
        },
        this);
    column->addWidget(addRow(QStringLiteral("tileDisplayMode"), tileDisplay_, [this] {
        update(board_.copyWith({.tileDisplayMode = TileDisplayMode::pictureAndWord}),
               QStringLiteral("tileDisplayMode"));
    }));
    lineDisplay_ = new SegmentedChoice(
        3,
        [this](int i) {
            update(board_.copyWith({.readingLineDisplayMode = ReadingLineDisplayMode(i)}),
                   QStringLiteral("readingLineDisplayMode"));
        },
        this);
    column->addWidget(addRow(QStringLiteral("readingLineDisplayMode"), lineDisplay_, [this] {
        update(board_.copyWith({.readingLineDisplayMode = ReadingLineDisplayMode::pictureAndWord}),
               QStringLiteral("readingLineDisplayMode"));
    }));
    column->addSpacing(24);

    // Opening board
    opening_ = new OpeningBoardSection(services_, board_.id, this);
    column->addWidget(opening_);

    // Translation
    translateGap_ = new QWidget(this);
    translateGap_->setFixedHeight(24);
    column->addWidget(translateGap_);
    translate_ = new TranslateBoardSection(edit_.translation, services_.helpBubble, services_.icons, board_, this);
    column->addWidget(translate_);
    column->addStretch(1);

    // Fills every heading, help icon and control from board_ before the list is first shown.
    retranslate();
}

SettingsRow* BoardSettingsList::addRow(const QString& setting, QWidget* control, std::function<void()> onReset) {
    auto* row = new SettingsRow(control, std::move(onReset), services_.icons, this);
    // The object name is "board-setting-" plus the key, for example board-setting-gridRows.
    row->setObjectName(QStringLiteral("board-setting-") + setting);
    // refresh and row() look rows up by this key, so the keys used there must match those given
    // here.
    rows_.insert(setting, row);
    return row;
}

QWidget* BoardSettingsList::heading(MessageId title, std::optional<MessageId> help, const QString& name) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = new QLabel(box);
    label->setObjectName(QStringLiteral("heading-") + name);
    label->setProperty("textRole", QStringLiteral("titleLarge"));
    label->setWordWrap(true);
    // Stored with its message id, so retranslate can set the text again in a new language.
    headings_.append({label, title});
    row->addWidget(label);
    if (help) {
        auto* button = new QToolButton(box);
        // The "help-" prefix is how retranslate finds these buttons to give them their icon.
        button->setObjectName(QStringLiteral("help-") + name);
        button->setAutoRaise(true);
        button->setIconSize(QSize(20, 20));
        const MessageId text = *help;
        connect(button, &QToolButton::clicked, this,
                [this, button, text] { services_.helpBubble.show(button, AppLocalizations::of(this).text(text)); });
        row->addWidget(button);
    }
    row->addStretch(1);
    return box;
}

SettingsRow* BoardSettingsList::row(const QString& setting) const { return rows_.value(setting); }

void BoardSettingsList::setBoard(BoardEntity board) {
    board_ = std::move(board);
    // The only place board_ changes after construction; refresh then brings every control in line
    // with it.
    refresh();
}

void BoardSettingsList::chooseColumns(int columns) {
    int visible = board_.visibleColumns;
    // A set visible count larger than the new column count is lowered to it. For example, visible
    // 6 with columns set to 4 becomes 4. A count of 0 (show all) stays 0.
    if (visible > 0 && visible > columns) visible = columns;
    update(board_.copyWith({.gridColumns = columns, .visibleColumns = visible}), QStringLiteral("gridColumns"));
}

void BoardSettingsList::resetColumns() {
    // A visible count above the default 6 becomes 0 (show all); a smaller one is kept. For
    // example, visible 8 with 10 columns resets to 6 columns and show all.
    const int visible = board_.visibleColumns > kDefaultColumns ? 0 : board_.visibleColumns;
    update(board_.copyWith({.gridColumns = kDefaultColumns, .visibleColumns = visible}), QStringLiteral("gridColumns"));
}

void BoardSettingsList::update(const BoardEntity& after, const QString& setting) {
    // Starts the write and does not await it. The coroutine takes its arguments by value, so it
    // keeps its own board copies and service objects after the list is gone. self tells it whether
    // the list still exists to show a toast.
    write(QPointer<BoardSettingsList>(this), edit_, &services_.boards, board_, after, setting);
}

QCoro::Task<void> BoardSettingsList::write(QPointer<BoardSettingsList> self, BoardSettingsEditServices services,
                                           BoardRepository* boards, BoardEntity before, BoardEntity after,
                                           QString setting) {
    QString failure;
    try {
        // The board and its undo entry land together or not at all.
        std::optional<UndoRecord> entry = services.undo.boardUpdateRecord(before.id, before, after);
        auto writing = boards->applyBoardUpdate(after, std::move(entry));
        co_await writing;
    } catch (...) {
        // Any exception from the record or the write is turned into a text, reported after the
        // try.
        failure = describeError(std::current_exception());
    }
    if (!failure.isEmpty()) {
        // Nothing to undo and nothing to report; the list keeps showing the stored board.
        qCWarning(lcSettings).noquote() << "Board setting" << setting << "not saved:" << failure;
        // The toast is shown only while the list still exists.
        if (self) AppToast::show(self, AppLocalizations::of(self).boardSettingsError(failure), ToastType::error);
        co_return;
    }
    // Reached only after a successful write; a failed write reports nothing to analytics.
    services.analytics.boardSettingsChanged(before.id, setting);
}

void BoardSettingsList::refresh() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const BoardEntity& b = board_;
    // The field is restarted only when the stored name changed, so a refresh from another setting
    // does not overwrite text being typed.
    if (b.name != shownName_) {
        shownName_ = b.name;
        name_->restart(b.name);
    }
    if (sync_) sync_->setBoard(b);

    columns_->setValue(b.gridColumns);
    rows_[QStringLiteral("gridColumns")]->setLabel(l10n.text(MessageId::bsColumns, {QString::number(b.gridColumns)}));
    rows_[QStringLiteral("gridColumns")]->setDefault(b.gridColumns == kDefaultColumns);
    gridRows_->setValue(b.gridRows);
    rows_[QStringLiteral("gridRows")]->setLabel(l10n.text(MessageId::bsRows, {QString::number(b.gridRows)}));
    rows_[QStringLiteral("gridRows")]->setDefault(b.gridRows == kDefaultRows);

    SettingsRow* visibleRow = rows_[QStringLiteral("visibleColumns")];
    // With 2 or fewer columns there is nothing to narrow, since the slider starts at 2, so the row
    // is hidden.
    visibleRow->setVisible(b.gridColumns > 2);
    const int effective = effectiveVisibleColumns(b);
    QString visibleLabel = l10n.text(MessageId::bsVisibleColumns, {QString::number(effective)});
    // When every column shows, the label gets the no-scrolling text.
    if (effective == b.gridColumns) visibleLabel += l10n.text(MessageId::bsNoScrolling);
    visibleRow->setLabel(visibleLabel);
    // Only 0 counts as the default. A stored count equal to the column count also shows all
    // columns, yet leaves reset enabled.
    visibleRow->setDefault(b.visibleColumns == 0);
    // One step per column from 2 to the clamped column count. For example, 6 columns give 2..6
    // over 4 divisions; 3 columns give 2..3 over 1 division.
    visible_->setRange(2, visibleMax(b), std::max(1, visibleMax(b) - 2));
    // A count beyond 8 sits at the top of the slider: 12 columns with show all gives 12, clamped
    // to 8.
    visible_->setValue(std::clamp(effective, 2, 8));

    textScale_->setValue(b.defaultTextScale);
    rows_[QStringLiteral("defaultTextScale")]->setLabel(
        l10n.text(MessageId::bsTextSize, {oneDecimal(b.defaultTextScale)}));
    // An exact compare with 1.0; any other stored factor enables reset.
    rows_[QStringLiteral("defaultTextScale")]->setDefault(b.defaultTextScale == kDefaultScale);
    imageScale_->setValue(b.defaultImageScale);
    rows_[QStringLiteral("defaultImageScale")]->setLabel(
        l10n.text(MessageId::bsImageSize, {oneDecimal(b.defaultImageScale)}));
    rows_[QStringLiteral("defaultImageScale")]->setDefault(b.defaultImageScale == kDefaultScale);

    background_->setSelectedHex(b.backgroundColor);
    {
        // Sets the switch silently; makeSettingsSwitch relies on this call to show the stored
        // state.
        const QSignalBlocker quiet(keepBackground_);
        keepBackground_->setChecked(b.keepBackgroundOnNavigation);
    }
    rows_[QStringLiteral("keepBackgroundOnNavigation")]->setLabel(l10n.text(MessageId::bsKeepBackground));
    // The default is off, so the row counts as default while the setting is false.
    rows_[QStringLiteral("keepBackgroundOnNavigation")]->setDefault(!b.keepBackgroundOnNavigation);
    {
        const QSignalBlocker quiet(showReadingLine_);
        showReadingLine_->setChecked(b.showReadingLine);
    }
    rows_[QStringLiteral("showReadingLine")]->setLabel(l10n.text(MessageId::bsShowReadingLine));
    // The default is on, so the row counts as default while the reading line is shown.
    rows_[QStringLiteral("showReadingLine")]->setDefault(b.showReadingLine);

    // One list serves both display choices, in TileDisplayMode and ReadingLineDisplayMode order,
    // since setSelected uses the enum's integer value.
    const QStringList modes{l10n.text(MessageId::bsPictureAndWord), l10n.text(MessageId::bsWordOnly),
                            l10n.text(MessageId::bsPictureOnly)};
    position_->setTexts({l10n.text(MessageId::bsTop), l10n.text(MessageId::bsBottom)});
    position_->setSelected(indexOf(b.readingLinePosition));
    rows_[QStringLiteral("readingLinePosition")]->setLabel(l10n.text(MessageId::bsReadingLinePosition));
    rows_[QStringLiteral("readingLinePosition")]->setDefault(b.readingLinePosition == ReadingLinePosition::top);
    tileDisplay_->setTexts(modes);
    tileDisplay_->setSelected(indexOf(b.tileDisplayMode));
    rows_[QStringLiteral("tileDisplayMode")]->setLabel(l10n.text(MessageId::bsTileDisplay));
    rows_[QStringLiteral("tileDisplayMode")]->setDefault(b.tileDisplayMode == TileDisplayMode::pictureAndWord);
    lineDisplay_->setTexts(modes);
    lineDisplay_->setSelected(indexOf(b.readingLineDisplayMode));
    rows_[QStringLiteral("readingLineDisplayMode")]->setLabel(l10n.text(MessageId::bsReadingLineDisplay));
    rows_[QStringLiteral("readingLineDisplayMode")]->setDefault(b.readingLineDisplayMode ==
                                                                ReadingLineDisplayMode::pictureAndWord);

    // The translation section is hidden for boards where isContentEditProtected holds. It still
    // receives every board, so it is current once it becomes visible.
    const bool translatable = !isContentEditProtected(b);
    translateGap_->setVisible(translatable);
    translate_->setVisible(translatable);
    translate_->setBoard(b);
}

TranslateBoardSection* BoardSettingsList::translateSection() const {
    // Null while the section is hidden.
    return translate_->isHidden() ? nullptr : translate_;
}

void BoardSettingsList::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    for (const auto& [label, id] : headings_) label->setText(l10n.text(id));
    const QColor helpColor = AppPaletteContext::colors(this).primary;
    for (QToolButton* help : findChildren<QToolButton*>()) {
        // Heading help buttons carry the "help-" prefix; the visible-columns button is named
        // differently, so it is matched directly.
        if (!help->objectName().startsWith(QLatin1String("help-")) && help != visibleHelp_) continue;
        if (services_.icons) {
            help->setIcon(services_.icons->icon(QStringLiteral("help"), helpColor));
        } else {
            // Without an icon set, a question mark stands in for the help icon.
            help->setText(QStringLiteral("?"));
        }
    }
    // Row labels and segment texts are built in refresh, so refresh runs here to bring them into
    // the new language.
    refresh();
}

void BoardSettingsList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Both a locale change and a palette change need the texts and help icon colours set again.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
