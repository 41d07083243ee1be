#include "presentation/board_creation/board_settings_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "presentation/board/help_bubble.h"
#include "presentation/board_creation/board_create_state.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

constexpr int kMaxColumns = 16;
constexpr int kMaxRows = 8;

QSlider* makeSlider(int max, const QString& name, std::function<void(int)> report, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(1, max);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTracking(true);
    QObject::connect(slider, &QSlider::valueChanged, slider,
                     [report = std::move(report)](int value) { report(value); });
    return slider;
}

QLabel* heading(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty("textRole", QStringLiteral("titleMedium"));
    return label;
}

const QList<ReadingLinePosition> kPositions{ReadingLinePosition::top, ReadingLinePosition::bottom};
const QList<ReadingLineDisplayMode> kDisplays{ReadingLineDisplayMode::pictureAndWord, ReadingLineDisplayMode::wordOnly,
                                              ReadingLineDisplayMode::pictureOnly};

}  // namespace

QToolButton* makeHelpButton(HelpBubble& helpBubble, std::function<QString()> text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("create-help"));
    button->setText(QStringLiteral("?"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    HelpBubble* bubble = &helpBubble;
    QObject::connect(button, &QToolButton::clicked, button,
                     [bubble, button, text = std::move(text)] { bubble->show(button, text()); });
    return button;
}

// ---------------------------------------------------------------------------------------------------------------
// GridConfigRow

GridConfigRow::GridConfigRow(std::function<void(int)> onColumns, std::function<void(int)> onRows, QWidget* parent)
    : QWidget(parent),
      columns_(makeSlider(kMaxColumns, QStringLiteral("grid-columns"), std::move(onColumns), this)),
      rows_(makeSlider(kMaxRows, QStringLiteral("grid-rows"), std::move(onRows), this)),
      columnsLabel_(new QLabel(this)),
      rowsLabel_(new QLabel(this)) {
    columnsLabel_->setObjectName(QStringLiteral("grid-columns-label"));
    rowsLabel_->setObjectName(QStringLiteral("grid-rows-label"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    // The labels follow the thumbs.
    connect(columns_, &QSlider::valueChanged, this, &GridConfigRow::retranslate);
    connect(rows_, &QSlider::valueChanged, this, &GridConfigRow::retranslate);
    arrange();
    retranslate();
}

void GridConfigRow::setValues(int columns, int rows) {
    const QSignalBlocker quietColumns(columns_);
    const QSignalBlocker quietRows(rows_);
    columns_->setValue(columns);
    rows_->setValue(rows);
    retranslate();
}

void GridConfigRow::retranslate() {
    const auto& texts = AppLocalizations::of(this);
    columnsLabel_->setText(texts.text(MessageId::bcColumnsCount, {QString::number(columns_->value())}));
    rowsLabel_->setText(texts.text(MessageId::bcRowsCount, {QString::number(rows_->value())}));
}

void GridConfigRow::arrange() {
    auto* grid = static_cast<QGridLayout*>(layout());
    const bool stacked = ResponsiveContext(this).isPhone();
    if (stacked == stacked_ && grid->count() > 0) return;
    stacked_ = stacked;
    for (QWidget* w : {static_cast<QWidget*>(columnsLabel_), static_cast<QWidget*>(columns_),
                       static_cast<QWidget*>(rowsLabel_), static_cast<QWidget*>(rows_)})
        grid->removeWidget(w);
    // Each label takes one share of its line and the slider three.
    grid->addWidget(columnsLabel_, 0, 0);
    grid->addWidget(columns_, 0, 1);
    grid->addWidget(rowsLabel_, stacked ? 1 : 0, stacked ? 0 : 2);
    grid->addWidget(rows_, stacked ? 1 : 0, stacked ? 1 : 3);
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    if (!stacked) {
        grid->setColumnStretch(2, 1);
        grid->setColumnStretch(3, 3);
    }
}

void GridConfigRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

void GridConfigRow::resizeEvent(QResizeEvent* event) {
    arrange();
    QWidget::resizeEvent(event);
}

// ---------------------------------------------------------------------------------------------------------------
// BoardSettingsForm

BoardSettingsForm::BoardSettingsForm(BoardCreateState& state, const AppIcons& icons, HelpBubble& helpBubble,
                                     std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), state_(state), icons_(icons), onChanged_(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    gridHeading_ = heading(QStringLiteral("grid-heading"), this);
    grid_ = new GridConfigRow(
        [this](int columns) {
            state_.gridColumns = columns;
            changed();
        },
        [this](int rows) {
            state_.gridRows = rows;
            changed();
        },
        this);
    colorHeading_ = heading(QStringLiteral("color-heading"), this);
    colors_ = new BackgroundColorPicker(
        [this](const QString& hex) {
            state_.backgroundColor = hex;
            changed();
        },
        &icons_, this);
    more_ = new QToolButton(this);
    more_->setObjectName(QStringLiteral("more-settings"));
    more_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    more_->setAutoRaise(true);
    connect(more_, &QToolButton::clicked, this, [this] {
        state_.moreSettingsOpen = !state_.moreSettingsOpen;
        changed();
    });

    moreBlock_ = new QWidget(this);
    moreBlock_->setObjectName(QStringLiteral("more-settings-block"));
    auto* block = new QGridLayout(moreBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setVerticalSpacing(12);
    auto* headingRow = new QHBoxLayout;
    readingHeading_ = heading(QStringLiteral("reading-line-heading"), moreBlock_);
    readingHelp_ = makeHelpButton(
        helpBubble, [this] { return AppLocalizations::of(this).text(MessageId::bcReadingLineHelp); }, moreBlock_);
    headingRow->addWidget(readingHeading_);
    headingRow->addWidget(readingHelp_);
    headingRow->addStretch(1);
    block->addLayout(headingRow, 0, 0, 1, 2);
    showLabel_ = new QLabel(moreBlock_);
    readingLine_ = new QCheckBox(moreBlock_);
    readingLine_->setObjectName(QStringLiteral("show-reading-line"));
    readingLine_->setProperty("variant", QStringLiteral("switch"));
    connect(readingLine_, &QCheckBox::clicked, this, [this](bool on) {
        state_.showReadingLine = on;
        changed();
    });
    positionLabel_ = new QLabel(moreBlock_);
    position_ = new SegmentedChoice(
        2,
        [this](int index) {
            state_.readingLinePosition = kPositions.value(index);
            changed();
        },
        moreBlock_);
    position_->setObjectName(QStringLiteral("reading-line-position"));
    displayLabel_ = new QLabel(moreBlock_);
    display_ = new SegmentedChoice(
        3,
        [this](int index) {
            state_.readingLineDisplayMode = kDisplays.value(index);
            changed();
        },
        moreBlock_);
    display_->setObjectName(QStringLiteral("reading-line-display"));
    int row = 1;
    for (auto [label, control] : {std::pair<QLabel*, QWidget*>{showLabel_, readingLine_},
                                  std::pair<QLabel*, QWidget*>{positionLabel_, position_},
                                  std::pair<QLabel*, QWidget*>{displayLabel_, display_}}) {
        label->setProperty("textRole", QStringLiteral("bodyLarge"));
        label->setMinimumHeight(48);
        block->addWidget(label, row, 0);
        block->addWidget(control, row, 1, Qt::AlignTrailing);
        ++row;
    }

    column->addWidget(gridHeading_);
    column->addWidget(grid_);
    column->addWidget(colorHeading_);
    column->addWidget(colors_);
    column->addWidget(more_, 0, Qt::AlignLeading);
    column->addWidget(moreBlock_);
    retranslate();
    refresh();
}

void BoardSettingsForm::refresh() {
    grid_->setValues(state_.gridColumns, state_.gridRows);
    colors_->setSelectedHex(state_.backgroundColor);
    moreBlock_->setVisible(state_.moreSettingsOpen);
    const QColor ink = AppPaletteContext::colors(this).primaryDark;
    more_->setIcon(
        icons_.icon(state_.moreSettingsOpen ? QStringLiteral("expand_more") : QStringLiteral("settings"), ink));
    {
        const QSignalBlocker quiet(readingLine_);
        readingLine_->setChecked(state_.showReadingLine);
    }
    position_->setSelected(int(kPositions.indexOf(state_.readingLinePosition)));
    display_->setSelected(int(kDisplays.indexOf(state_.readingLineDisplayMode)));
}

void BoardSettingsForm::retranslate() {
    const auto& texts = AppLocalizations::of(this);
    gridHeading_->setText(texts.text(MessageId::bcGridSettings));
    colorHeading_->setText(texts.text(MessageId::bcBackgroundColor));
    more_->setText(texts.text(MessageId::bcMoreSettings));
    readingHeading_->setText(texts.text(MessageId::bcReadingLine));
    showLabel_->setText(texts.text(MessageId::bcShowReadingLine));
    positionLabel_->setText(texts.text(MessageId::bcReadingLinePosition));
    displayLabel_->setText(texts.text(MessageId::bcReadingLineDisplay));
    position_->setTexts({texts.text(MessageId::bcTop), texts.text(MessageId::bcBottom)});
    display_->setTexts({texts.text(MessageId::bcPictureAndWord), texts.text(MessageId::bcWordOnly),
                        texts.text(MessageId::bcPictureOnly)});
}

void BoardSettingsForm::changed() {
    refresh();
    if (onChanged_) onChanged_();
}

void BoardSettingsForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace tovaka
