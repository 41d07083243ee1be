/*
 * Implements the tile editor: the screen copies the request into a TileEditState, builds its parts
 * once (the content panel, the optional appearance and function sections, a live preview tile and
 * the action buttons), and moves those same widgets between a phone page and a tablet page as its
 * width changes. Every panel callback changes state_ and then calls refresh or refreshPreview, so
 * state_ is the one source the panels and preview show. Save runs as a coroutine that first waits
 * out any pending web-picture save, then validates, builds the tile and ends the screen. End emits
 * finished once, guarded by ended_; TileEditPage overlays the screen on a host, and
 * openTileEditPage awaits that signal through a TileEditOutcome.
 */
#include "presentation/board_edit/tile_edit_screen.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/neutral_text_language.h"
#include "core/utils/text_script.h"
#include "data/services/analytics_service.h"
#include "platform/clock.h"
#include "platform/uuid_generator.h"
#include "presentation/board_edit/panels/content_panel.h"
#include "presentation/board_edit/panels/tile_edit_section.h"
#include "presentation/board_edit/tile_edit_screen_transition.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/window_overlay.h"
#include "presentation/widgets/word_tile.h"

namespace tovaka {

namespace {

// How long a validation message stays up: the single-shot timer hides it 4 s after the last
// showValidationMessage call, and each new message restarts the count.
constexpr int kMessageMs = 4000;
// Width of the tablet function box; eventFilter narrows it to the scroll viewport's width when the
// viewport is smaller.
constexpr int kFunctionBoxWidth = 269;

// Maps each validation problem to its localized text; the empty string after the switch covers a
// value outside the listed cases.
QString problemText(const AppLocalizations& l10n, TileEditProblem problem) {
    switch (problem) {
        case TileEditProblem::noWord:
            return l10n.text(MessageId::teNeedWord);
        case TileEditProblem::noTargetBoard:
            return l10n.text(MessageId::teNeedTargetBoard);
        case TileEditProblem::noApp:
            return l10n.text(MessageId::teNeedApp);
        case TileEditProblem::badWebsite:
            return l10n.text(MessageId::teNeedWebsite);
    }
    return {};
}

// A named, empty widget stands in for a section the host did not supply, so the layout code can
// reparent, show and place a non-null widget either way.
QWidget* emptyPart(QWidget* parent, const char* name) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

}  // namespace

// Order matters: word_ must exist before buildParts because the content panel is built on it;
// chooseLayout must run before retranslate because the labels, sizes and fonts there depend on
// phone_.
TileEditScreen::TileEditScreen(TileEditServices services, TileEditRequest request, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), request_(std::move(request)) {
    setObjectName(QStringLiteral("tile-edit-screen"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // A fresh uuid is drawn for every screen, new or edited; tile_edit::initialState decides how
    // it is used.
    state_ = tile_edit::initialState(request_, services_.uuids.newUuid());
    word_ = std::make_unique<TextController>();
    word_->setText(state_.word);
    // Each change of the word text goes into state_.word and is pushed to every panel and the
    // preview through refresh.
    connect(word_.get(), &TextController::textChanged, this, [this](const QString& text) {
        state_.word = text;
        refresh();
    });
    buildParts();
    chooseLayout();
    retranslate();
    refreshPreview();
    // Only non-tablet devices get the orientation restriction; the destructor lifts it under the
    // same condition, so each restriction is paired with its release.
    if (services_.restrictOrientation && !ScreenInfo::isTabletDevice()) services_.restrictOrientation(true);
}

TileEditScreen::~TileEditScreen() {
    // A screen that goes with its host still tells its caller, as a cancel.
    if (!ended_) {
        ended_ = true;
        emit finished();
    }
    // Mirrors the constructor's condition, so the restriction is lifted only where it was set.
    if (services_.restrictOrientation && !ScreenInfo::isTabletDevice()) services_.restrictOrientation(false);
}

// Creates every widget the screen keeps for its lifetime; layOutPhone and layOutTablet later only
// reparent and place them, and they build and delete nothing here except their own page widgets.
void TileEditScreen::buildParts() {
    const AppPalette& palette = AppPaletteContext::colors(this);
    const AppIcons* icons = services_.content.icons;

    appBar_ = new QWidget(this);
    appBar_->setObjectName(QStringLiteral("tile-edit-bar"));
    appBar_->setProperty("role", QStringLiteral("appBar"));
    saveButton_ = new QPushButton(appBar_);
    saveButton_->setObjectName(QStringLiteral("tile-edit-save"));
    if (icons) saveButton_->setIcon(icons->icon(QStringLiteral("check"), palette.onPrimary));
    connect(saveButton_, &QPushButton::clicked, this, &TileEditScreen::save);
    // Drives the waiting Save button: one full turn per second, each value change redraws the
    // button's icon through drawSaveSpin.
    saveSpin_ = new QVariantAnimation(this);
    saveSpin_->setStartValue(0.0);
    saveSpin_->setEndValue(360.0);
    saveSpin_->setDuration(1000);
    // A loop count of -1 repeats until stop, which setSaving(false) and end both call.
    saveSpin_->setLoopCount(-1);
    connect(saveSpin_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& degrees) { drawSaveSpin(degrees.toReal()); });
    title_ = new QLabel(appBar_);
    title_->setObjectName(QStringLiteral("tile-edit-title"));
    title_->setAlignment(Qt::AlignCenter);
    reportIcon_ = new QPushButton(appBar_);
    reportIcon_->setObjectName(QStringLiteral("tile-edit-report-icon"));
    reportIcon_->setProperty("variant", QStringLiteral("text"));
    if (icons) reportIcon_->setIcon(icons->icon(QStringLiteral("bug_report"), palette.textPrimary));
    // Two tabs with empty text that retranslate fills in; index 0 is content and index 1 is
    // appearance, the same order in which layOutPhone adds the pages to phoneTabs_.
    tabs_ = new QTabBar(appBar_);
    tabs_->setObjectName(QStringLiteral("tile-edit-tabs"));
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tabs_->setExpanding(true);
    auto* barColumn = new QVBoxLayout(appBar_);
    barColumn->setContentsMargins(8, 8, 8, 0);
    auto* barRow = new QHBoxLayout();
    barRow->addWidget(saveButton_);
    barRow->addWidget(title_, 1);
    barRow->addWidget(reportIcon_);
    barColumn->addLayout(barRow);
    barColumn->addWidget(tabs_);

    // The content panel gets the word controller by reference and reports every change through
    // handleContentChanged.
    content_ = new ContentPanel(
        services_.content, *word_, contentInputs(),
        [this](const ContentChange& change) { handleContentChanged(change); }, this);
    // The appearance factory is optional and returns both the widget and an update callback; when
    // the factory is missing or gives no widget, a placeholder takes its place and refresh skips
    // the update.
    if (services_.appearancePanel)
        appearance_ = services_.appearancePanel(appearanceValues(), appearanceCallbacks(), this);
    if (!appearance_.widget) appearance_.widget = emptyPart(this, "tile-edit-appearance-placeholder");
    // The function section gets the board and workspace as context, and reports its values through
    // setFunctionValues.
    if (services_.functionSection) {
        function_ = services_.functionSection(
            functionValues(), TileFunctionContext{.boardId = request_.boardId, .workspace = request_.workspace},
            [this](const TileFunctionValues& values) { setFunctionValues(values); }, this);
    }
    if (!function_.widget) function_.widget = emptyPart(this, "tile-edit-function-placeholder");

    previewBox_ = new QWidget(this);
    previewBox_->setObjectName(QStringLiteral("tile-edit-preview-box"));
    // The preview uses its own copy of the host's style, so the overrides below never reach the
    // host's style object; without a host style only the category colours are set.
    std::shared_ptr<WordTileStyle> style;
    if (services_.previewStyle) {
        if (auto base = services_.previewStyle()) style = std::make_shared<WordTileStyle>(*base);
    }
    if (!style)
        style = std::make_shared<WordTileStyle>(WordTileStyle{.categoryColors = services_.content.categoryColors});
    style->neutralText = services_.content.neutralText;
    style->isEditing = false;
    style->displayMode = TileDisplayMode::pictureAndWord;
    style->textScale = request_.textScale;
    style->imageScale = request_.imageScale;
    // The preview is drawn from buildTile and gets an empty tap action.
    preview_ = new WordTile(buildTile(), std::move(style), previewBox_);
    preview_->setObjectName(QStringLiteral("tile-edit-preview"));
    preview_->setOnTap([] {});
    spanCaption_ = new QLabel(this);
    spanCaption_->setObjectName(QStringLiteral("tile-edit-span"));
    spanCaption_->setAlignment(Qt::AlignCenter);
    spanCaption_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.textSecondary.name()));

    cancelButton_ = new QPushButton(this);
    cancelButton_->setObjectName(QStringLiteral("tile-edit-cancel"));
    cancelButton_->setProperty("variant", QStringLiteral("outlined"));
    if (icons) cancelButton_->setIcon(icons->icon(QStringLiteral("close"), palette.outlinedButton));
    connect(cancelButton_, &QPushButton::clicked, this, &TileEditScreen::cancel);
    // Delete exists only when an existing tile is being edited, so every later use checks
    // deleteButton_ for null.
    if (isEditing()) {
        deleteButton_ = new QPushButton(this);
        deleteButton_->setObjectName(QStringLiteral("tile-edit-delete"));
        // White on the alert colour, black in high contrast: the text colour on primary is exactly that.
        if (icons) deleteButton_->setIcon(icons->icon(QStringLiteral("delete"), palette.onPrimary));
        connect(deleteButton_, &QPushButton::clicked, this, &TileEditScreen::deleteTile);
    }
    // The text button and the app bar icon run the same handler; the icon is shown only on a phone
    // and the button only on a tablet, and the icon's click is connected only here.
    if (isEditing() && services_.reportProblem) {
        reportButton_ = new QPushButton(this);
        reportButton_->setObjectName(QStringLiteral("tile-edit-report"));
        reportButton_->setProperty("variant", QStringLiteral("text"));
        if (icons) reportButton_->setIcon(icons->icon(QStringLiteral("bug_report"), palette.textSecondary));
        const auto report = [this] {
            // Checks the callback again when clicked, not only when the button was built.
            if (services_.reportProblem) services_.reportProblem(this, request_.boardId, request_.tile);
        };
        connect(reportButton_, &QPushButton::clicked, this, report);
        connect(reportIcon_, &QPushButton::clicked, this, report);
    }

    // Holds the one layout page that currently exists, phone or tablet; the other page is deleted
    // on a switch.
    body_ = new QStackedWidget(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar_);
    column->addWidget(body_, 1);

    // The phone's content and appearance pages follow the tab bar; this stack outlives layout
    // switches and is emptied and reparented by them.
    phoneTabs_ = new QStackedWidget(this);
    connect(tabs_, &QTabBar::currentChanged, phoneTabs_, &QStackedWidget::setCurrentIndex);

    // The message floats over the screen outside every layout; showValidationMessage and
    // resizeEvent set its width and position by hand.
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("tile-edit-message"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    const QColor messageText = palette.onPrimary;
    message_->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 8px; "
                                           "padding: 12px; }")
                                .arg(palette.error.name(), messageText.name()));
    message_->hide();
    // Single-shot so each message hides once, kMessageMs after it was last shown.
    messageTimer_ = new QTimer(this);
    messageTimer_->setSingleShot(true);
    connect(messageTimer_, &QTimer::timeout, message_, &QWidget::hide);
}

// The first call always lays out; later calls build a new page only when the width crosses between
// phone and tablet. The preview is resized after it, because its largest box depends on phone_.
void TileEditScreen::chooseLayout() {
    const bool phone = ResponsiveContext(this).isPhone();
    if (laidOut_ && phone == phone_) return;
    phone_ = phone;
    laidOut_ = true;
    if (phone_)
        layOutPhone();
    else
        layOutTablet();
    refreshPreview();
}

// Every kept part is moved to the screen first: deleteLater on the old tablet page deletes its
// children, and these parts would go with it. tabletFunctionBox_ is cleared with the page so
// eventFilter stops touching it.
void TileEditScreen::layOutPhone() {
    // The persistent parts leave the other layout's page before it goes.
    for (QWidget* part : {static_cast<QWidget*>(content_), appearance_.widget, function_.widget, previewBox_,
                          static_cast<QWidget*>(spanCaption_), static_cast<QWidget*>(cancelButton_)})
        part->setParent(this);
    if (deleteButton_) deleteButton_->setParent(this);
    if (reportButton_) reportButton_->setParent(this);
    if (tabletPage_) {
        body_->removeWidget(tabletPage_);
        tabletPage_->deleteLater();
        tabletPage_ = nullptr;
        tabletFunctionBox_ = nullptr;
    }
    // The phone page stacks three rows: the function section beside the preview, the tabbed
    // content and appearance pages, and a bottom bar with Cancel and a square Delete.
    phonePage_ = new QWidget(body_);
    phonePage_->setObjectName(QStringLiteral("tile-edit-phone"));
    auto* column = new QVBoxLayout(phonePage_);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    phoneStrip_ = new QWidget(phonePage_);
    auto* strip = new QHBoxLayout(phoneStrip_);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(12);
    strip->addWidget(function_.widget, 1);
    auto* previewColumn = new QVBoxLayout();
    previewColumn->setSpacing(2);
    previewColumn->addWidget(previewBox_, 0, Qt::AlignCenter);
    previewColumn->addWidget(spanCaption_);
    previewColumn->addStretch(1);
    strip->addLayout(previewColumn);
    column->addWidget(phoneStrip_);
    phoneTabs_->setParent(phonePage_);
    while (phoneTabs_->count() > 0) phoneTabs_->removeWidget(phoneTabs_->widget(0));
    phoneTabs_->addWidget(content_);
    phoneTabs_->addWidget(appearance_.widget);
    // Keeps whichever tab was picked before the layout changed.
    phoneTabs_->setCurrentIndex(tabs_->currentIndex());
    phoneTabs_->show();
    // A new parent hides a widget: the parts that belong on this page show again.
    phoneTabs_->currentWidget()->show();
    for (QWidget* part : {function_.widget, previewBox_, static_cast<QWidget*>(cancelButton_)}) part->show();
    if (deleteButton_) deleteButton_->show();
    column->addWidget(phoneTabs_, 1);
    phoneBottomBar_ = new QWidget(phonePage_);
    phoneBottomBar_->setObjectName(QStringLiteral("tile-edit-bottom-bar"));
    auto* bottom = new QHBoxLayout(phoneBottomBar_);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(12);
    sizeActionButtons();
    bottom->addWidget(cancelButton_, 1);
    if (deleteButton_) {
        // A square 52 × 52 Delete, matching Cancel's phone height; sizeActionButtons gives it no
        // padding or min-height on a phone for this reason, and layOutTablet lifts the fixed size
        // again.
        deleteButton_->setFixedSize(52, 52);
        bottom->addWidget(deleteButton_);
    }
    column->addWidget(phoneBottomBar_);
    // On a phone the report action lives in the app bar icon, which shows only when the report
    // button exists.
    if (reportButton_) reportButton_->hide();
    body_->addWidget(phonePage_);
    body_->setCurrentWidget(phonePage_);
    tabs_->show();
    reportIcon_->setVisible(reportButton_ != nullptr);
}

// A push button's height and font come from the style sheet once it is styled (a size or font set on the widget
// alone is undone then), so the action buttons carry sheets of their own: Cancel at least 52 high in 18 px on a
// phone, 64 high in 20 px on a tablet, Delete beside it as high.
void TileEditScreen::sizeActionButtons() {
    const AppPalette& palette = AppPaletteContext::colors(this);
    // The dark-palette test is what this code passes on as high contrast to the outlined button's
    // minimum height.
    const bool highContrast = AppPaletteContext::isDark(this->palette());
    const int height = phone_ ? 52 : 64;
    const int fontSize = phone_ ? 18 : 20;
    cancelButton_->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; font-size: %2px; }")
                                     .arg(AppTheme::outlinedButtonMinHeight(height, highContrast))
                                     .arg(fontSize));
    if (!deleteButton_) return;
    // On a tablet Delete gets 8 px vertical padding and a min-height of 64 − 2 × 8 = 48, so it
    // stands 64 high beside Cancel; on a phone both are 0 and the fixed 52 × 52 size rules.
    constexpr int deletePaddingY = 8;
    deleteButton_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: 8px; "
                       "padding: %3px 16px; min-height: %4px; font-size: %5px; }")
            .arg(palette.error.name(), palette.onPrimary.name())
            .arg(phone_ ? 0 : deletePaddingY)
            .arg(phone_ ? 0 : height - 2 * deletePaddingY)
            .arg(fontSize));
}

// Same reparenting as layOutPhone, for the same reason; the phone tab stack is kept, emptied and
// hidden on the screen, since it is a member reused by the next phone layout.
void TileEditScreen::layOutTablet() {
    for (QWidget* part : {static_cast<QWidget*>(content_), appearance_.widget, function_.widget, previewBox_,
                          static_cast<QWidget*>(spanCaption_), static_cast<QWidget*>(cancelButton_)})
        part->setParent(this);
    if (deleteButton_) deleteButton_->setParent(this);
    if (reportButton_) reportButton_->setParent(this);
    if (phonePage_) {
        phoneTabs_->setParent(this);
        while (phoneTabs_->count() > 0) phoneTabs_->removeWidget(phoneTabs_->widget(0));
        phoneTabs_->hide();
        body_->removeWidget(phonePage_);
        phonePage_->deleteLater();
        phonePage_ = nullptr;
        phoneBottomBar_ = nullptr;
        phoneStrip_ = nullptr;
    }
    tabletPage_ = new QWidget(body_);
    tabletPage_->setObjectName(QStringLiteral("tile-edit-tablet"));
    auto* columns = new QHBoxLayout(tabletPage_);
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(16);
    // Three columns with equal stretch: content, the middle column (actions, preview, function
    // box, report), and appearance.
    columns->addWidget(content_, 4);

    auto* middle = new QWidget(tabletPage_);
    middle->setObjectName(QStringLiteral("tile-edit-middle"));
    auto* middleColumn = new QVBoxLayout(middle);
    middleColumn->setContentsMargins(0, 0, 0, 12);
    middleColumn->setSpacing(16);
    auto* actions = new QHBoxLayout();
    sizeActionButtons();
    // Lifts any width limits and the phone's fixed 52 × 52 Delete size, so the tablet style sheet
    // decides the size.
    cancelButton_->setMinimumWidth(0);
    cancelButton_->setMaximumWidth(QWIDGETSIZE_MAX);
    actions->addWidget(cancelButton_);
    actions->addStretch(1);
    if (deleteButton_) {
        deleteButton_->setMinimumSize(0, 0);
        deleteButton_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        actions->addWidget(deleteButton_);
    }
    middleColumn->addLayout(actions);
    auto* area = new QScrollArea(middle);
    area->setObjectName(QStringLiteral("tile-edit-preview-area"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(area);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    innerColumn->setSpacing(4);
    // Stretches of 2 above, 1 below the caption and 1 at the bottom put the preview a little above
    // the middle of the free room.
    innerColumn->addStretch(2);
    innerColumn->addWidget(previewBox_, 0, Qt::AlignCenter);
    innerColumn->addWidget(spanCaption_);
    innerColumn->addStretch(1);
    auto* functionBox = new QWidget(inner);
    functionBox->setObjectName(QStringLiteral("tile-edit-function-box"));
    functionBox->setAttribute(Qt::WA_StyledBackground, true);
    // On the panels' section fill, which stays visible on the dark background in high contrast.
    const QColor cardFill = TileEditSection::fill(this);
    // The fill is given as rgba with its alpha, so a translucent section fill stays translucent
    // here.
    functionBox->setStyleSheet(
        QStringLiteral("#tile-edit-function-box { background-color: rgba(%1, %2, %3, %4); border-radius: 12px; }")
            .arg(cardFill.red())
            .arg(cardFill.green())
            .arg(cardFill.blue())
            .arg(cardFill.alpha()));
    // 269 wide, or the whole column where the column is narrower (a tablet held upright).
    functionBox->setFixedWidth(kFunctionBoxWidth);
    // Kept so eventFilter can find the box; the filter sits on the scroll viewport, which becomes
    // the inner widget's parent once setWidget runs below.
    tabletFunctionBox_ = functionBox;
    area->viewport()->installEventFilter(this);
    auto* functionColumn = new QVBoxLayout(functionBox);
    functionColumn->setContentsMargins(12, 12, 12, 12);
    functionColumn->addWidget(function_.widget);
    innerColumn->addWidget(functionBox, 0, Qt::AlignHCenter);
    innerColumn->addStretch(1);
    // The inner widget is at least the tallest tablet preview for this span plus 280 px, so on a
    // short screen the area scrolls instead of squeezing the preview and function box.
    inner->setMinimumHeight(int(previewSizeFor(tabletPreviewBox).height()) + 280);
    area->setWidget(inner);
    middleColumn->addWidget(area, 1);
    if (reportButton_) {
        middleColumn->addWidget(reportButton_, 0, Qt::AlignHCenter);
        reportButton_->show();
    }
    columns->addWidget(middle, 4);
    columns->addWidget(appearance_.widget, 4);
    body_->addWidget(tabletPage_);
    body_->setCurrentWidget(tabletPage_);
    // A tablet shows all panels side by side, so the tab bar and the app bar's report icon are
    // hidden.
    tabs_->hide();
    reportIcon_->hide();
    // A new parent hides a widget: the parts that belong on this page show again.
    for (QWidget* part : {static_cast<QWidget*>(content_), appearance_.widget, function_.widget, previewBox_,
                          static_cast<QWidget*>(cancelButton_)})
        part->show();
    if (deleteButton_) deleteButton_->show();
    QFont font = cancelButton_->font();
    font.setPixelSize(20);
    cancelButton_->setFont(font);
}

// Fits the tile's column and row span into the given largest box through tile_edit::previewSize.
QSizeF TileEditScreen::previewSizeFor(QSizeF largest) const {
    return tile_edit::previewSize(state_.colSpan, state_.rowSpan, largest);
}

// Sizes the preview box to the span, redraws the tile from state_ and shows the span caption only
// for a multi-cell tile, e.g. colSpan 2 and rowSpan 1 shows "2×1" while 1 × 1 shows nothing. The
// guard covers a call before the preview exists.
void TileEditScreen::refreshPreview() {
    if (!preview_) return;
    const QSizeF size = previewSizeFor(phone_ ? phonePreviewBox : tabletPreviewBox);
    previewBox_->setFixedSize(size.toSize());
    preview_->setGeometry(QRect(QPoint(0, 0), size.toSize()));
    preview_->setTile(buildTile());
    const bool multiCell = state_.colSpan > 1 || state_.rowSpan > 1;
    spanCaption_->setVisible(multiCell);
    spanCaption_->setText(QStringLiteral("%1×%2").arg(state_.colSpan).arg(state_.rowSpan));
    QFont font = spanCaption_->font();
    font.setPixelSize(phone_ ? 11 : 13);
    spanCaption_->setFont(font);
}

// The preview tile is stamped with the clock's current time on every rebuild.
TileEntity TileEditScreen::buildTile() const { return tile_edit::previewTile(state_, request_, services_.clock.now()); }

// A fresh snapshot of the content fields each time, so the panel never holds a reference into
// state_.
ContentPanelInputs TileEditScreen::contentInputs() const {
    return ContentPanelInputs{
        .category = state_.category,
        .imagePath = state_.imagePath,
        .imageSource = state_.imageSource,
        .tovakaId = state_.tovakaId,
        .arasaacId = state_.arasaacId,
        .imagePinned = state_.imagePinned,
        .soundPath = state_.soundPath,
        .soundSource = state_.soundSource,
        .nikudText = state_.nikudText,
        .animationPlayMode = state_.animationPlayMode,
        .animationLineMode = state_.animationLineMode,
        .animationShowBackground = state_.animationShowBackground,
        .isEditing = isEditing(),
        .tileId = state_.tileId,
    };
}

TileAppearanceValues TileEditScreen::appearanceValues() const {
    return TileAppearanceValues{
        .shape = state_.shape,
        .backgroundColor = state_.backgroundColor,
        .textColor = state_.textColor,
        .borderColor = state_.borderColor,
        .borderWidth = state_.borderWidth,
        .category = state_.category,
        .displayMode = state_.displayMode,
        .textScale = state_.textScale,
        .imageScale = state_.imageScale,
        .boardTextScale = request_.textScale,
        .boardImageScale = request_.imageScale,
    };
}

TileFunctionValues TileEditScreen::functionValues() const {
    return TileFunctionValues{
        .tileAction = state_.tileAction,
        .returnAfterTap = state_.returnAfterTap,
        .navigationBoardId = state_.navigationBoardId,
        .navigationBoardName = state_.navigationBoardName,
        .speakOnNavigate = state_.speakOnNavigate,
        .actionTarget = state_.actionTarget,
        .actionTargetLabel = state_.actionTargetLabel,
        .url = state_.url,
        .word = state_.word,
    };
}

// Pushes the whole state to each panel that exists and then to the preview; a panel's change
// handler changes state_ first and then calls this.
void TileEditScreen::refresh() {
    if (content_) content_->setInputs(contentInputs());
    if (appearance_.update) appearance_.update(appearanceValues());
    if (function_.update) function_.update(functionValues());
    refreshPreview();
}

void TileEditScreen::handleContentChanged(const ContentChange& change) {
    // Held before the change so it can be compared with the pending save the change leaves behind.
    const std::shared_ptr<PendingPictureSave> before = state_.pendingPictureSave;
    tile_edit::applyContentChange(state_, change);
    refresh();
    // A save that no longer carries the tile's picture (another picture replaced it, or its rollback came) keeps
    // nobody waiting: a Save under way goes on with the picture the tile has now.
    if (before && before != state_.pendingPictureSave) before->finish();
}

// Every callback funnels through update, which applies the change to state_ and refreshes; the
// QPointer makes a callback that outlives the screen do nothing.
TileAppearanceCallbacks TileEditScreen::appearanceCallbacks() {
    QPointer<TileEditScreen> self(this);
    auto update = [self](const std::function<void(TileEditState&)>& apply) {
        if (!self) return;
        apply(self->state_);
        self->refresh();
    };
    return TileAppearanceCallbacks{
        .onDisplayModeChanged =
            [update](std::optional<TileDisplayMode> mode) {
                update([mode](TileEditState& s) { s.displayMode = mode; });
            },
        .onShapeChanged = [update](TileShape shape) { update([shape](TileEditState& s) { s.shape = shape; }); },
        .onBackgroundColorChanged =
            [update](QString color) { update([color](TileEditState& s) { s.backgroundColor = color; }); },
        .onGradientSelected =
            [update](WordCategory gradient) {
                update([gradient](TileEditState& s) { tile_edit::applyGradient(s, gradient); });
            },
        .onBackgroundDefault = [update] { update([](TileEditState& s) { tile_edit::applyBackgroundDefault(s); }); },
        .onTextColorChanged =
            [update](std::optional<QString> color) { update([color](TileEditState& s) { s.textColor = color; }); },
        .onBorderColorChanged =
            [update](std::optional<QString> color) { update([color](TileEditState& s) { s.borderColor = color; }); },
        .onBorderWidthChanged =
            [update](std::optional<double> width) { update([width](TileEditState& s) { s.borderWidth = width; }); },
        .onTextScaleChanged =
            [update](std::optional<double> scale) { update([scale](TileEditState& s) { s.textScale = scale; }); },
        .onImageScaleChanged =
            [update](std::optional<double> scale) { update([scale](TileEditState& s) { s.imageScale = scale; }); },
    };
}

// Copies the function section's values into state_; the word is taken from them only when the tile
// has no word yet and the section offers one.
void TileEditScreen::setFunctionValues(const TileFunctionValues& values) {
    state_.tileAction = values.tileAction;
    state_.returnAfterTap = values.returnAfterTap;
    state_.navigationBoardId = values.navigationBoardId;
    state_.navigationBoardName = values.navigationBoardName;
    state_.speakOnNavigate = values.speakOnNavigate;
    state_.actionTarget = values.actionTarget;
    state_.actionTargetLabel = values.actionTargetLabel;
    state_.url = values.url;
    // A picked app names an unnamed tile; the word field then shows it like a typed word.
    if (state_.word.trimmed().isEmpty() && !values.word.trimmed().isEmpty()) {
        word_->setText(values.word);
        return;
    }
    refreshPreview();
}

// Empty once the timer has hidden the message, even though the label still holds the text.
QString TileEditScreen::validationMessage() const { return message_->isVisible() ? message_->text() : QString(); }

// Width is the screen width minus 32, capped at 520 and at least 120: 400 wide gives 368, 100 wide
// gives 120. The label is centred 24 px above the bottom edge and raised over the page.
void TileEditScreen::showValidationMessage(const QString& text) {
    message_->setText(text);
    const int messageWidth = std::min(width() - 32, 520);
    message_->setFixedWidth(std::max(messageWidth, 120));
    message_->adjustSize();
    message_->move((this->width() - message_->width()) / 2, height() - message_->height() - 24);
    message_->show();
    message_->raise();
    messageTimer_->start(kMessageMs);
}

// saving_ and ended_ block a second Save while one runs or after the screen ended; the task is not
// awaited, and runSave itself checks the QPointer after each wait.
void TileEditScreen::save() {
    if (saving_ || ended_) return;
    setSaving(true);
    auto task = runSave(QPointer<TileEditScreen>(this));
    Q_UNUSED(task);
}

// Every path out of a failed or refused save must call this with false, or the button stays
// disabled and spinning.
void TileEditScreen::setSaving(bool saving) {
    saving_ = saving;
    // A Save that waits (for a web picture's save, mostly) shows it: disabled, a turning ring for its icon.
    saveButton_->setEnabled(!saving);
    saveButton_->setProperty("busy", saving);
    if (saving) {
        saveSpin_->start();
    } else {
        saveSpin_->stop();
        const AppIcons* icons = services_.content.icons;
        // Stopping the animation leaves the last ring frame as the icon, so the check icon is set
        // again.
        if (icons)
            saveButton_->setIcon(icons->icon(QStringLiteral("check"), AppPaletteContext::colors(this).onPrimary));
    }
}

// Draws a 270° ring inset 3 px, at the device pixel ratio so it stays sharp. Qt arcs take
// sixteenths of a degree with positive angles counter-clockwise, so the negative start makes the
// gap turn clockwise as degrees grows.
void TileEditScreen::drawSaveSpin(qreal degrees) {
    const QSize size = saveButton_->iconSize();
    const qreal ratio = devicePixelRatioF();
    QPixmap ring(size * ratio);
    ring.setDevicePixelRatio(ratio);
    ring.fill(Qt::transparent);
    QPainter painter(&ring);
    painter.setRenderHint(QPainter::Antialiasing);
    // In the ink of the disabled label beside it, which is what the waiting button shows.
    painter.setPen(QPen(AppPaletteContext::colors(this).disabledText, 2.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(3, 3, -3, -3);
    painter.drawArc(box, int(-degrees * 16), 270 * 16);
    painter.end();
    // The disabled look would grey the ring out: it is the same picture in both modes.
    QIcon icon;
    icon.addPixmap(ring, QIcon::Normal);
    icon.addPixmap(ring, QIcon::Disabled);
    saveButton_->setIcon(icon);
}

// Waits for the picture save, validates, resolves a default picture when asked, builds the created
// or edited tile and ends with it; any exception leaves the screen open and re-enables Save.
QCoro::Task<> TileEditScreen::runSave(QPointer<TileEditScreen> self) {
    try {
        // A web picture still being saved may yet be rolled back: the tile is built from what it leaves. A save
        // that failed tells why before the editor closes with the picture the tile had before.
        std::optional<QString> pictureFailure;
        // A loop, not one wait: a new pick can replace the pending save while this one is awaited,
        // and the tile must be built only once the latest save is over. A failure from any awaited
        // save is kept.
        while (self && self->state_.pendingPictureSave && !self->state_.pendingPictureSave->isFinished()) {
            std::shared_ptr<PendingPictureSave> pending = self->state_.pendingPictureSave;
            // Resumes on the next finished signal of that save object.
            auto waiting = qCoro(pending.get(), &PendingPictureSave::finished);
            co_await waiting;
            if (pending->failure()) pictureFailure = pending->failure();
        }
        // The screen may have gone, or been cancelled, during the wait; nothing more is done then.
        if (!self || self->ended_) co_return;
        if (pictureFailure) {
            if (self->services_.content.showMessage)
                self->services_.content.showMessage(self, *pictureFailure);
            else
                AppToast::show(self, *pictureFailure, ToastType::error);
        }
        // Copies, so the values stay valid across the coroutine's later waits even if the screen
        // is destroyed meanwhile.
        const TileEditState state = self->state_;
        const TileEditRequest request = self->request_;
        const AppLocalizations& l10n = AppLocalizations::of(self);
        // A refused save shows the reason and re-enables Save; the editor stays open with its
        // input.
        if (const std::optional<TileEditProblem> problem = tile_edit::validate(state)) {
            self->showValidationMessage(problemText(l10n, *problem));
            self->setSaving(false);
            co_return;
        }
        const QString word = state.word.trimmed();
        const TileAction action = tile_edit::effectiveTileAction(state);
        tile_edit::SavedPicture picture{.imagePath = state.imagePath, .imageSource = state.imageSource};
        // The picture lookup uses the language of the board's existing words, or the app locale
        // when no tile has a word; without a host neutral-text helper a default-built one is used.
        if (tile_edit::wantsDefaultPicture(state, !request.tile)) {
            QStringList words;
            for (const TileEntity& tile : request.tiles)
                if (!tile.wordHebrew.trimmed().isEmpty()) words.append(tile.wordHebrew);
            static const NeutralTextLanguage hebrewNeutral;
            const NeutralTextLanguage& neutral =
                self->services_.content.neutralText ? *self->services_.content.neutralText : hebrewNeutral;
            const QString language = words.isEmpty() ? l10n.localeName() : storedName(boardLanguageOf(words, neutral));
            AacImageProvider* catalog = &self->services_.content.catalog;
            auto lookup = catalog->getImagePath(word, storedName(state.category), language);
            const QString path = co_await lookup;
            // The catalog lookup is a wait, so the screen is checked again before its result is
            // used.
            if (!self || self->ended_) co_return;
            picture = {.imagePath = path, .imageSource = ImageSource::arasaac};
        }
        std::optional<TileEntity> tile;
        const Timestamp now = self->services_.clock.now();
        // A new tile goes after the board's last one: a maximum sort order of 7 gives the tile 8.
        // The analytics flags mark a non-ARASAAC picture and a non-TTS sound; without a
        // creation-method callback the method is "unknown".
        if (!request.tile) {
            auto reading = self->services_.maxSortOrder(request.boardId);
            const int maxSortOrder = co_await reading;
            if (!self || self->ended_) co_return;
            tile = tile_edit::createdTile(state, request, picture, maxSortOrder + 1, now);
            if (AnalyticsService* analytics = self->services_.analytics) {
                const QString method = self->services_.boardCreationMethod
                                           ? self->services_.boardCreationMethod(request.boardId)
                                           : QString::fromLatin1("unknown");
                analytics->tileCreated(request.boardId, storedName(state.category),
                                       state.imageSource != ImageSource::arasaac, state.soundSource != SoundSource::tts,
                                       storedName(action), word, method);
            }
        } else {
            // An edited tile keeps the request's tile as its base; the analytics event gets both
            // the new word and the tile's old word.
            tile = tile_edit::editedTile(*request.tile, state, request, now);
            if (AnalyticsService* analytics = self->services_.analytics)
                analytics->tileEdited(request.boardId, request.tile->id, word, request.tile->wordHebrew,
                                      request.tile->source);
        }
        self->end(TileEditSaved{.tile = *tile});
    } catch (...) {
        // The screen stays open with its input; the user may try again.
        qCWarning(lcBoard) << "[TileEdit] save failed:" << describeError(std::current_exception());
        if (self) self->setSaving(false);
    }
}

// Only an existing tile can be deleted; the screen writes nothing and hands the id back through
// its result.
void TileEditScreen::deleteTile() {
    if (!request_.tile || ended_) return;
    if (services_.analytics)
        services_.analytics->tileDeleted(request_.boardId, request_.tile->id, request_.tile->wordHebrew);
    end(TileEditDeleted{.id = request_.tile->id});
}

void TileEditScreen::cancel() {
    if (ended_) return;
    end(std::nullopt);
}

// The one exit for save, delete and cancel: ended_ is set first so every later call returns at
// once, and result_ is stored before finished is emitted so a listener reading result() sees it.
void TileEditScreen::end(std::optional<TileEditResult> result) {
    if (ended_) return;
    ended_ = true;
    saving_ = false;
    saveSpin_->stop();
    result_ = std::move(result);
    emit finished();
}

// Texts depend on whether a tile is edited and sizes on phone_, so this runs at construction, on a
// locale or direction change, and when a resize switches the layout.
void TileEditScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    saveButton_->setText(l10n.text(isEditing() ? MessageId::teSave : MessageId::teAdd));
    title_->setText(l10n.text(isEditing() ? MessageId::teEditTile : MessageId::teNewTile));
    reportIcon_->setToolTip(l10n.text(MessageId::teReportProblem));
    if (reportButton_) reportButton_->setText(l10n.text(MessageId::teReportProblem));
    tabs_->setTabText(0, l10n.text(MessageId::teTabContent));
    tabs_->setTabText(1, l10n.text(MessageId::teTabAppearance));
    cancelButton_->setText(l10n.commonCancel());
    if (deleteButton_) {
        deleteButton_->setToolTip(l10n.text(MessageId::teDelete));
        deleteButton_->setAccessibleName(l10n.text(MessageId::teDelete));
        // The phone's square button has no label.
        deleteButton_->setText(phone_ ? QString() : l10n.text(MessageId::teDelete));
    }
    // Semi-bold 16 / 20 px in a button 110 / 140 wide: from a sheet of its own (a font set on the button alone is
    // not the one drawn), with side padding that leaves the icon and the word their room.
    saveButton_->setStyleSheet(QStringLiteral("QPushButton { font-size: %1px; font-weight: 600; padding-left: 8px; "
                                              "padding-right: 8px; }")
                                   .arg(phone_ ? 16 : 20));
    saveButton_->setFixedWidth(phone_ ? 110 : 140);
    saveButton_->setIconSize(phone_ ? QSize(20, 20) : QSize(24, 24));
    QFont titleFont = title_->font();
    titleFont.setPixelSize(phone_ ? 18 : 22);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    // The button's size comes from the style sheet's font for push buttons: a font set on the widget alone would
    // be measured but not drawn, and the larger drawn label would be cut at both ends.
    if (reportButton_) reportButton_->setStyleSheet(QStringLiteral("QPushButton { font-size: 15px; }"));
}

// Labels and sizes are redone only when the phone/tablet class flips; a visible message is
// re-centred on every resize.
void TileEditScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wasPhone = phone_;
    chooseLayout();
    if (wasPhone != phone_) retranslate();
    if (message_->isVisible()) message_->move((width() - message_->width()) / 2, height() - message_->height() - 24);
}

// Matches the scroll viewport (the function box's grandparent) and sets the box to the smaller of
// 269 and the viewport width: 240 wide gives 240, 400 wide gives 269.
bool TileEditScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && tabletFunctionBox_ && tabletPage_ &&
        watched == tabletFunctionBox_->parentWidget()->parentWidget()) {
        const int room = static_cast<QWidget*>(watched)->width();
        tabletFunctionBox_->setFixedWidth(std::max(0, std::min(kFunctionBoxWidth, room)));
    }
    return QWidget::eventFilter(watched, event);
}

void TileEditScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) retranslate();
}

// Escape and the platform Back key cancel like the Cancel button; other keys go to the base class.
void TileEditScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {

// The editor laid over its host like a page pushed on top: it covers the host, and nothing under it takes input.
class TileEditPage : public WindowOverlay {
public:
    // Whether the open and close animations play is decided once, when the page is built; without
    // a reduceMotion callback they always play.
    TileEditPage(QWidget* host, TileEditServices services, TileEditRequest request)
        : WindowOverlay(host), motion_(!(services.reduceMotion && services.reduceMotion())) {
        setObjectName(QStringLiteral("tile-edit-page"));
        screen_ = new TileEditScreen(std::move(services), std::move(request), this);
        // Every way the screen ends (save, delete, cancel, dismiss) ends the page here.
        connect(screen_, &TileEditScreen::finished, this, [this] {
            // The page goes at once, so the board editor takes input again at once; a still of it plays the close.
            if (motion_) playPageClosing(this);
            end([] {});
        });
        place();
        show();
        raise();
        if (motion_) playPageOpening(this);
        screen_->setFocus();
    }

    // The screen's last word (a cancel from its destructor) must not reach a page that is going.
    ~TileEditPage() override { disconnect(screen_, nullptr, this, nullptr); }

    // Dismissing the overlay cancels, so it closes through finished like any other end.
    void dismiss() override { screen_->cancel(); }
    TileEditScreen* screen() const { return screen_; }

protected:
    // The page covers the whole host and the screen covers the whole page.
    void place() override {
        setGeometry(parentWidget()->rect());
        screen_->setGeometry(rect());
    }
    QWidget* panel() const override { return screen_; }

private:
    bool motion_;
    TileEditScreen* screen_ = nullptr;
};

}  // namespace

// Only the first result counts; a later call is ignored.
void TileEditOutcome::take(std::optional<TileEditResult> result) {
    if (done_) return;
    done_ = true;
    result_ = std::move(result);
    // The waiting caller resumes from the event loop, never inside the screen's own call stack.
    QMetaObject::invokeMethod(this, &TileEditOutcome::ready, Qt::QueuedConnection);
}

// The outcome lives in the coroutine frame while it waits; the connection delivers the screen's
// result, a cancel included, and the queued ready signal resumes the wait.
QCoro::Task<std::optional<TileEditResult>> openTileEditPage(QWidget* host, TileEditServices services,
                                                            TileEditRequest request) {
    auto outcome = std::make_shared<TileEditOutcome>();
    auto* page = new TileEditPage(host, std::move(services), std::move(request));
    // Also when the screen goes with its host: its destructor ends it as a cancel.
    TileEditScreen* screen = page->screen();
    TileEditOutcome* receiver = outcome.get();
    QObject::connect(screen, &TileEditScreen::finished, receiver,
                     [receiver, screen] { receiver->take(screen->result()); });
    // Waits only when no result has been taken yet.
    if (!outcome->isDone()) {
        auto waiting = qCoro(outcome.get(), &TileEditOutcome::ready);
        co_await waiting;
    }
    co_return outcome->result();
}

}  // namespace tovaka
