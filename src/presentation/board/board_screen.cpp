#include "presentation/board/board_screen.h"

#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <chrono>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_palette.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/category_colors.h"
#include "core/utils/text_script.h"
#include "data/providers/all_boards_state.h"
#include "data/providers/catalog_resolver_state.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/magnifier_notifier.h"
#include "data/providers/tts_service.h"
#include "data/providers/user_settings_state.h"
#include "data/services/analytics_service.h"
#include "data/services/api_exception.h"
#include "data/services/tovaka_api_client.h"
#include "platform/audio_player.h"
#include "platform/clock.h"
#include "presentation/board/board_navigation_stack_notifier.h"
#include "presentation/board/board_watch.h"
#include "presentation/board/board_watches.h"
#include "presentation/board/confirm_copy_board_to_self.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board/edit_gate.h"
#include "presentation/board/game_effects/effect_sound_files.h"
#include "presentation/board/game_effects/game_effects_controller.h"
#include "presentation/board/game_effects/game_effects_host.h"
#include "presentation/board/game_effects_sink.h"
#include "presentation/board/linked_board_prefetch.h"
#include "presentation/board/pending_return_board.h"
#include "presentation/board/reading_line_notifier.h"
#include "presentation/board/reading_line_playback.h"
#include "presentation/board/tile_grid.h"
#include "presentation/board/tile_tap_dispatcher.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route_location.h"
#include "presentation/navigation/router_view.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/back_intercept.h"
#include "presentation/widgets/catalog_tile_image.h"
#include "presentation/widgets/reading_line.h"
#include "presentation/widgets/tile_image.h"
#include "presentation/widgets/tile_picture_services.h"
#include "presentation/widgets/word_tile.h"

namespace tovaka {

// Off unless QT_LOGGING_RULES turns its debug level on: the first frame drawn with the whole board in it.
Q_LOGGING_CATEGORY(lcBoardFrames, "tovaka.board.frames", QtInfoMsg)

namespace {

// A sheet of the board's background over the content; its transparency follows the entry animation, which
// blends the content in from the background. While the sheet is fully opaque (the entry's first frame) nothing
// beneath it shows, so nothing beneath is painted. While it is see-through, every frame would paint the whole
// board beneath it again; so once the board is completely in, the sheet takes a still of the content and draws
// that instead, hiding the content from painting: a frame is then one picture and one fill. Whatever beneath asks
// to be painted meanwhile (a tap, a picture, a change of the board) gets a fresh still on the next frame.
class EntryFade : public QWidget {
public:
    EntryFade(QWidget* parent, std::function<QColor()> color, std::function<qreal()> value,
              std::function<bool()> contentComplete, std::function<void()> firstPainted,
              std::function<void()> stillShown)
        : QWidget(parent),
          color_(std::move(color)),
          value_(std::move(value)),
          contentComplete_(std::move(contentComplete)),
          firstPainted_(std::move(firstPainted)),
          stillShown_(std::move(stillShown)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("boardEntryFade"));
    }

    // One step of the animation: shown while the content is not fully in, and painted at once.
    void step() {
        if (value_() >= 1.0) {
            dropStill();
            hide();
            return;
        }
        show();
        if (parentWidget()->children().constLast() != this) raise();
        if (!isVisible() || opaqueVeil()) {
            coverContent();
        } else if (contentComplete_()) {
            const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
            if (still_.isNull() || stale_ || still_.size() != pixels) takeStill(pixels);
        } else {
            dropStill();
        }
        if (!isVisible()) return;
        // Painted now rather than with the next update, so that any other request to paint is told apart.
        ownRepaint_ = true;
        repaint();
        ownRepaint_ = false;
    }

    // Takes the still ahead, while the sheet still hides everything (the entry's first frame is on its way), so
    // that the entry's next frame is only the picture and the fill.
    void prepareStill() {
        if (!isVisible() || !opaqueVeil() || !contentComplete_()) return;
        const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
        if (!still_.isNull() && !stale_ && still_.size() == pixels) return;
        takeStill(pixels);
        // The window's pending paint was taken away with the still; a window waits for that paint before it asks
        // for another, so it is done now (the sheet alone, as before).
        ownRepaint_ = true;
        repaint();
        ownRepaint_ = false;
    }

    // True while the content is painted into the still rather than to the screen.
    bool capturing() const { return capturing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && !ownRepaint_ && watched == window()) stale_ = true;
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        if (capturing_) return;
        const qreal v = value_();
        if (v >= 1.0 && still_.isNull()) return;
        QPainter painter(this);
        if (!still_.isNull() && !opaqueVeil()) {
            painter.drawPixmap(0, 0, still_);
            if (stillShown_) stillShown_();
        }
        if (v >= 1.0) return;
        QColor c = color_();
        c.setAlphaF(std::clamp(1.0 - v, 0.0, 1.0));
        painter.fillRect(rect(), c);
        if (firstPainted_) std::exchange(firstPainted_, nullptr)();
    }

private:
    // At the entry's start the content is fully transparent: the sheet alone is the frame.
    bool opaqueVeil() const { return value_() <= 0.0 && color_().alpha() == 255; }

    // Nothing beneath is painted while the sheet hides it; the still, if any, stays for the next frames.
    void coverContent() {
        if (!still_.isNull()) return;
        setAttribute(Qt::WA_OpaquePaintEvent, opaqueVeil());
    }

    void takeStill(const QSize& pixels) {
        if (still_.size() != pixels) {
            still_ = QPixmap(pixels);
            still_.setDevicePixelRatio(devicePixelRatioF());
        }
        if (!filtering_) {
            window()->installEventFilter(this);
            filtering_ = true;
        }
        // Rendered as the screen paints, this sheet left out (an opaque one would hide everything).
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        capturing_ = true;
        parentWidget()->render(&still_, QPoint(), QRegion(geometry()));
        capturing_ = false;
        // Whatever asked to be painted before now is in the still; the frame painted next clears its request.
        QCoreApplication::removePostedEvents(window(), QEvent::UpdateRequest);
        stale_ = false;
        // Nothing beneath is painted while the still stands for it.
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }

    void dropStill() {
        const bool covered = testAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        if (still_.isNull() && !covered) return;
        still_ = QPixmap();
        if (filtering_) {
            window()->removeEventFilter(this);
            filtering_ = false;
        }
        // The content beneath is painted again, from now on by itself.
        update();
    }

    std::function<QColor()> color_;
    std::function<qreal()> value_;
    std::function<bool()> contentComplete_;
    std::function<void()> firstPainted_;
    std::function<void()> stillShown_;
    QPixmap still_;
    bool stale_ = false;
    bool capturing_ = false;
    bool ownRepaint_ = false;
    bool filtering_ = false;
};

void closeApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->closeAllWindows();
}

bool hasText(const std::optional<QString>& value) { return value && !value->isEmpty(); }

}  // namespace

BoardScreen::BoardScreen(BoardScreenServices services, BoardScreenRoute route, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), route_(std::move(route)) {
    setObjectName(QStringLiteral("boardScreen"));
    enteredAt_ = s_.clock.now();

    effects_ = std::make_unique<GameEffectsController>();
    TileTapDispatcher::Dependencies deps{
        .screen = *this,
        .boardId = route_.boardId,
        .inspect = route_.inspect,
        .boards = s_.boardWatches,
        .readingLine = s_.readingLine,
        .backStack = s_.backStack,
        .pendingReturn = s_.pendingReturn,
        .dynamicRow = s_.dynamicRow,
        .tts = s_.tts,
        .audioPlayer = s_.audioPlayer,
        .media = s_.mediaStorage,
        .analytics = s_.analytics,
        .systemActions = s_.systemActions,
        .guidedMode = s_.guidedMode,
        .effects = *effects_,
        .clock = s_.clock,
        .preventConsecutiveDuplicates =
            [settings = &s_.userSettings] {
                return settings->current() && settings->current()->preventConsecutiveDuplicates;
            },
        .allBoards = [all = &s_.allBoards] { return all->boards(); },
    };
    dispatcher_ = std::make_unique<TileTapDispatcher>(std::move(deps));
    EditGate::Options gateOptions;
    gateOptions.initiallyLocked = s_.homeLock.isLocked();
    gateOptions.inspect = route_.inspect;
    gate_ = std::make_unique<EditGate>(*this, s_.pinLock, s_.helpBubble, gateOptions);
    playback_ = new ReadingLinePlayback(s_.tts, s_.audioPlayer, s_.mediaStorage, &s_.analytics, this);

    // Speech is ready before the first tap.
    s_.tts.warmUp();

    board_ = &s_.boardWatches.board(route_.boardId);
    tiles_ = &s_.boardWatches.tiles(route_.boardId);

    buildViews();

    connect(board_, &BoardWatch::changed, this, &BoardScreen::onBoardChanged);
    connect(tiles_, &BoardTilesWatch::changed, this, &BoardScreen::onTilesChanged);
    connect(&s_.userSettings, &UserSettingsState::changed, this, &BoardScreen::applySettings);
    connect(&s_.readingLine, &ReadingLineNotifier::tilesChanged, this, &BoardScreen::updateReadingLine);
    connect(&s_.readingLine, &ReadingLineNotifier::selectedIndexChanged, this, &BoardScreen::updateReadingLine);
    connect(&s_.backStack, &BoardNavigationStackNotifier::changed, this, [this] {
        updateBackground();
        updateReadingLine();
        updateFloatingHome();
    });
    connect(&s_.dynamicRow, &DynamicRowNotifier::changed, this, &BoardScreen::updateGrid);
    connect(&s_.magnifier, &MagnifierNotifier::changed, this, [this] {
        updateReadingLine();
        updateGrid();
    });
    connect(&s_.categoryColors, &CategoryColors::overridesChanged, this, &BoardScreen::updateGrid);
    // Catalog tiles count as having no picture until the id map and the artwork are in; then they are looked at
    // again.
    connect(&s_.pictures.catalogResolver, &CatalogResolverState::pictureFactsChanged, this, [this] {
        grid_->setTileStyle(makeTileStyle());
        // Linked boards' tiles may have pictures now too (the screen may still be under construction).
        if (entry_ && entry_->state() != QAbstractAnimation::Running && !leavingHome_) prefetchLinkedBoards();
    });
    s_.pictures.catalogResolver.prepare();
    connect(gate_.get(), &EditGate::progressChanged, this,
            [this](double progress) { readingLine_->setLockProgress(progress); });
    connect(gate_.get(), &EditGate::lockedChanged, this, &BoardScreen::updateReadingLine);
    connect(effects_.get(), &GameEffectsController::changed, this, [this] {
        if (!effectsHost_ && effects_->current()) buildEffectsHost();
    });
    connect(playback_, &ReadingLinePlayback::playingChanged, this, &BoardScreen::updateReadingLine);

    // A system back request is always one step back, never a plain pop of the page.
    new BackIntercept(this, &s_.guidedMode, closeApplication, [this] { navigateBack(); });

    auto* fade = new EntryFade(
        this, [this] { return background_.isValid() ? background_ : AppPalette::light().surface; },
        [this] { return entryValue_; }, [this] { return isBoardCompletelyShown(); },
        [this] { QMetaObject::invokeMethod(this, &BoardScreen::letTilesIn, Qt::QueuedConnection); },
        [this] { markCompleteFrame(); });
    fade_ = fade;
    // The first frame is the entry's start, before the animation's first step.
    fade->step();
    entry_ = new QVariantAnimation(this);
    entry_->setObjectName(QStringLiteral("boardEntryAnimation"));
    entry_->setDuration(250);
    entry_->setStartValue(0.0);
    entry_->setEndValue(1.0);
    connect(entry_, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant& value) {
        const qreal t = value.toReal();
        const QEasingCurve curve(leavingHome_ ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
        const qreal v = curve.valueForProgress(t);
        // A board shown ahead of the animation's first tick does not step back to it.
        entryValue_ = leavingHome_ ? v : std::max(entryValue_, v);
        fade->step();
    });
    connect(entry_, &QVariantAnimation::finished, this, [this] {
        // An entry that ran out before any frame (a window not exposed) lets the tiles in all the same.
        letTilesIn();
        if (!leavingHome_) {
            prefetchLinkedBoards();
            return;
        }
        // Only a screen still shown leaves; one replaced meanwhile stays quiet.
        if (!isHidden()) s_.router.go(homeTarget());
    });

    applySettings();
    onBoardChanged();
    onTilesChanged();
    entry_->start();
    entryClock_.start();
}

BoardScreen::~BoardScreen() {
    gate_->dismissHelpBubble();
    if (!keepSpeechOnDispose_) {
        s_.tts.stop();
        s_.audioPlayer.stop();
    }
    effects_->stopAll();
    effects_->dispose();
}

QString BoardScreen::stateName() const {
    if (board_->isLoading()) return QStringLiteral("loading");
    if (board_->hasFailed()) return QStringLiteral("failed");
    if (!board_->board() || board_->board()->deletedAt) return QStringLiteral("deleted");
    return QStringLiteral("board");
}

void BoardScreen::buildViews() {
    states_ = new QStackedLayout(this);
    states_->setContentsMargins(0, 0, 0, 0);
    // The stack raises the page it shows; the entry fade and the view-only chip stay above every page.
    connect(states_, &QStackedLayout::currentChanged, this, [this] {
        if (fade_) fade_->raise();
        if (viewOnlyChip_) viewOnlyChip_->raise();
    });
    buildStateViews();
    buildBoardView();
    buildFloatingHome();
    connectReadingLine();
    if (route_.inspect) buildViewOnlyChip();
    retranslate();
}

// The loading, failed and deleted pages that stand in for the board until it can be shown.
void BoardScreen::buildStateViews() {
    loadingView_ = new QWidget(this);
    {
        auto* layout = new QVBoxLayout(loadingView_);
        auto* bar = new QProgressBar(loadingView_);
        bar->setRange(0, 0);
        bar->setMaximumWidth(160);
        layout->addStretch();
        layout->addWidget(bar, 0, Qt::AlignCenter);
        layout->addStretch();
    }
    states_->addWidget(loadingView_);

    failedView_ = new QLabel(this);
    failedView_->setObjectName(QStringLiteral("boardLoadFailed"));
    failedView_->setAlignment(Qt::AlignCenter);
    failedView_->setWordWrap(true);
    states_->addWidget(failedView_);

    deletedView_ = new QWidget(this);
    deletedView_->setObjectName(QStringLiteral("boardDeletedView"));
    {
        auto* layout = new QVBoxLayout(deletedView_);
        layout->addStretch();
        deletedTitle_ = new QLabel(deletedView_);
        deletedTitle_->setAlignment(Qt::AlignCenter);
        QFont title;
        title.setFamilies({QStringLiteral("SuezOne"), QStringLiteral("NotoSansArabic")});
        title.setPixelSize(32);
        deletedTitle_->setFont(title);
        deletedHint_ = new QLabel(deletedView_);
        deletedHint_->setAlignment(Qt::AlignCenter);
        deletedHint_->setWordWrap(true);
        deletedBack_ = new QPushButton(deletedView_);
        deletedBack_->setObjectName(QStringLiteral("boardDeletedBack"));
        deletedBack_->setIconSize(QSize(28, 28));
        connect(deletedBack_, &QPushButton::clicked, this, [this] { navigateBack(); });
        layout->addWidget(deletedTitle_);
        layout->addSpacing(12);
        layout->addWidget(deletedHint_);
        layout->addSpacing(24);
        layout->addWidget(deletedBack_, 0, Qt::AlignHCenter);
        layout->addStretch();
    }
    states_->addWidget(deletedView_);
}

// The board itself: the reading line above the grid, and the grid's own loading and failed states.
void BoardScreen::buildBoardView() {
    boardView_ = new QWidget(this);
    boardView_->setObjectName(QStringLiteral("boardView"));
    auto* column = new QVBoxLayout(boardView_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    readingLine_ =
        new ReadingLine(s_.icons, s_.neutralTextLanguage, ReadingLine::tileImagePictures(s_.pictures), boardView_);
    readingLine_->setObjectName(QStringLiteral("readingLine"));
    gridArea_ = new QWidget(boardView_);
    gridArea_->setObjectName(QStringLiteral("gridArea"));
    gridStates_ = new QStackedLayout(gridArea_);
    gridStates_->setContentsMargins(0, 0, 0, 0);
    tilesLoading_ = new QWidget(gridArea_);
    gridStates_->addWidget(tilesLoading_);
    tilesFailed_ = new QLabel(gridArea_);
    tilesFailed_->setObjectName(QStringLiteral("tilesLoadFailed"));
    tilesFailed_->setAlignment(Qt::AlignCenter);
    tilesFailed_->setWordWrap(true);
    gridStates_->addWidget(tilesFailed_);
    TileGridConfig gridConfig;
    gridConfig.tileStyle = makeTileStyle();
    grid_ = new TileGrid(gridConfig, &s_.icons, &s_.dynamicRow, gridArea_);
    grid_->setObjectName(QStringLiteral("tileGrid"));
    grid_->setTilePool(s_.tilePool);
    gridStates_->addWidget(grid_);
    connect(grid_, &TileGrid::tileTapped, this, [this](const TileEntity& tile) { dispatcher_->handleTileTap(tile); });
    column->addWidget(readingLine_);
    column->addWidget(gridArea_, 1);
    states_->addWidget(boardView_);
}

// The effects lie over the board; the spin-and-shake turns a picture of it. Built at the visit's first effect,
// as most visits have none: until then the board is the page itself.
void BoardScreen::buildEffectsHost() {
    if (effectsHost_) return;
    GameEffectServices fx;
    fx.soundFile = EffectSoundFiles::in(s_.assets);
    if (s_.createEffectSoundPlayer) fx.createSoundPlayer = s_.createEffectSoundPlayer;
    fx.tilePicture = [services = s_.pictures](const TileEntity& tile) -> QWidget* {
        return new TileImage(services, tile, TileAnimationContext::still);
    };
    const bool boardShown = states_->currentWidget() == boardView_;
    effectsHost_ = new GameEffectsHost(*effects_, boardView_, std::move(fx), this);
    states_->addWidget(effectsHost_);
    if (boardShown) states_->setCurrentWidget(effectsHost_);
    // The entry fade and the view-only chip stay above the board.
    if (fade_) fade_->raise();
    placeOverlays();
}

QWidget* BoardScreen::boardPage() const { return effectsHost_ ? static_cast<QWidget*>(effectsHost_) : boardView_; }

// Shown instead of the reading line's home/back button when the board hides its reading line.
void BoardScreen::buildFloatingHome() {
    // Over the grid's area but not one of the grid's states: the state stack raises the state it shows, which put
    // the grid, and a tile in the button's corner, over the button.
    floatingHome_ = new QToolButton(boardView_);
    floatingHome_->setObjectName(QStringLiteral("floatingHomeButton"));
    floatingHome_->setAutoRaise(true);
    floatingHome_->hide();
    // It keeps to the grid's corner as the grid's area moves (a reading line shown or hidden above it).
    gridArea_->installEventFilter(this);
    connect(floatingHome_, &QToolButton::clicked, this, [this] {
        if (s_.backStack.isEmpty()) {
            goHome();
        } else {
            navigateBack();
        }
    });
}

void BoardScreen::connectReadingLine() {
    connect(readingLine_, &ReadingLine::speakRequested, this, &BoardScreen::speakReadingLine);
    connect(readingLine_, &ReadingLine::clearRequested, this, [this] {
        const int n = s_.readingLine.length();
        s_.readingLine.clear();
        s_.readingLine.setSelectedIndex(std::nullopt);
        s_.analytics.readingLinePlayed(route_.boardId, n);
    });
    connect(readingLine_, &ReadingLine::deleteLastRequested, this, [this] {
        ReadingLineNotifier& line = s_.readingLine;
        if (const std::optional<int> selected = line.selectedIndex()) {
            line.removeAt(*selected);
            line.setSelectedIndex(std::nullopt);
        } else {
            line.removeLast();
        }
    });
    connect(readingLine_, &ReadingLine::chipTapped, this, [this](int index) {
        ReadingLineNotifier& line = s_.readingLine;
        if (line.selectedIndex() == index) {
            line.removeAt(index);
            line.setSelectedIndex(std::nullopt);
        } else {
            line.setSelectedIndex(index);
        }
    });
    connect(readingLine_, &ReadingLine::homeOrBackRequested, this, [this] {
        if (s_.backStack.isEmpty()) {
            goHome();
        } else {
            navigateBack();
        }
    });
    connect(readingLine_, &ReadingLine::editTapped, this, [this] { gate_->handleTap(); });
    connect(readingLine_, &ReadingLine::editPressStarted, this, [this] { gate_->handlePressStart(); });
    connect(readingLine_, &ReadingLine::editPressCancelled, this, [this] { gate_->handlePressCancel(); });
    connect(readingLine_, &ReadingLine::backspaceLetterRequested, this, [this] {
        const BoardPtr& board = board_->board();
        if (board && board->isLocked) s_.readingLine.backspaceLetter();
    });
    connect(readingLine_, &ReadingLine::magnifierToggleRequested, this, [this] { s_.magnifier.toggle(); });
}

// Inspect mode: a chip that says the board is only viewed, with the way to copy it to one's own boards.
void BoardScreen::buildViewOnlyChip() {
    viewOnlyChip_ = new QWidget(this);
    viewOnlyChip_->setObjectName(QStringLiteral("viewOnlyChip"));
    auto* row = new QHBoxLayout(viewOnlyChip_);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(4);
    auto* eye = new QLabel(viewOnlyChip_);
    eye->setPixmap(s_.icons.pixmap(QStringLiteral("visibility"), AppPalette::light().textSecondary, 18));
    viewOnlyLabel_ = new QLabel(viewOnlyChip_);
    copyButton_ = new QToolButton(viewOnlyChip_);
    copyButton_->setObjectName(QStringLiteral("copyToMyBoards"));
    copyButton_->setIcon(s_.icons.icon(QStringLiteral("content_copy"), AppPalette::light().primary));
    copyButton_->setAutoRaise(true);
    connect(copyButton_, &QToolButton::clicked, this, &BoardScreen::copyToSelf);
    row->addWidget(eye);
    row->addWidget(viewOnlyLabel_);
    row->addWidget(copyButton_);
    viewOnlyChip_->setAutoFillBackground(true);
    viewOnlyChip_->raise();
}

void BoardScreen::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    failedView_->setText(l10n.boardLoadFailed());
    tilesFailed_->setText(l10n.boardTilesLoadFailed());
    deletedTitle_->setText(l10n.boardDeleted());
    deletedHint_->setText(l10n.boardDeletedHint());
    deletedBack_->setText(l10n.commonBack());
    // Back points to the start side of the interface.
    deletedBack_->setIcon(s_.icons.icon(
        layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
        AppPalette::light().onPrimary));
    if (viewOnlyLabel_) viewOnlyLabel_->setText(l10n.boardViewOnly());
    if (copyButton_) copyButton_->setToolTip(l10n.boardCopyToMine());
}

void BoardScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) retranslate();
    if (event->type() == QEvent::LayoutDirectionChange && floatingHome_) updateFloatingHome();
    QWidget::changeEvent(event);
}

void BoardScreen::onBoardChanged() {
    const QString state = stateName();
    if (state == QLatin1String("loading")) {
        states_->setCurrentWidget(loadingView_);
    } else if (state == QLatin1String("failed")) {
        states_->setCurrentWidget(failedView_);
    } else if (state == QLatin1String("deleted")) {
        states_->setCurrentWidget(deletedView_);
    } else {
        states_->setCurrentWidget(boardPage());
        const BoardPtr& board = board_->board();
        if (!route_.inspect && !boardOpenedSent_) {
            boardOpenedSent_ = true;
            const int loaded = tiles_->isReady() ? static_cast<int>(tiles_->tiles().size()) : 0;
            s_.analytics.boardOpened(board->id, board->name, board->isTemplate, loaded);
        }
        if (board->dynamicRowEnabled) {
            // Never during the update that reported the board.
            QPointer<BoardScreen> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self && !self->isHidden()) self->s_.dynamicRow.markVisible();
            });
        }
    }
    updateBackground();
    updateReadingLine();
    updateGrid();
    updateFloatingHome();
    placeOverlays();
}

void BoardScreen::onTilesChanged() {
    if (tiles_->isLoading()) {
        gridStates_->setCurrentWidget(tilesLoading_);
        return;
    }
    if (tiles_->hasFailed()) {
        gridStates_->setCurrentWidget(tilesFailed_);
        return;
    }
    gridStates_->setCurrentWidget(grid_);
    s_.readingLine.refreshFromTiles(tiles_->tiles());
    updateGrid();
    // Later tile lists (edits) change the links; the first one waits for the entry to end.
    if (entry_->state() != QAbstractAnimation::Running && !leavingHome_) prefetchLinkedBoards();
}

// Once the board is on screen and its entry has ended, the pictures of the boards its links open are decoded
// ahead, laid out as this screen would lay them out.
void BoardScreen::prefetchLinkedBoards() {
    if (!s_.prefetch || !tiles_->isReady() || stateName() != QLatin1String("board")) return;
    const QSizeF here(grid_->size());
    if (here.isEmpty()) return;
    const bool lineShown = board_->board()->showReadingLine;
    const double lineHeight = readingLine_->height();
    const std::optional<UserSettings>& settings = s_.userSettings.current();
    const TileGridConfig& grid = grid_->config();
    LinkedBoardPrefetch::Screen screen;
    screen.areaFor = [here, lineShown, lineHeight](const BoardEntity& board) {
        QSizeF area = here;
        if (lineShown && !board.showReadingLine) area.rheight() += lineHeight;
        if (!lineShown && board.showReadingLine) area.rheight() -= lineHeight;
        return area;
    };
    screen.style = grid.tileStyle;
    screen.neutral = &s_.neutralTextLanguage;
    screen.tileSpacingScale = settings ? settings->tileSpacingScale : 1.0;
    screen.showBand = s_.dynamicRow.state().visible;
    screen.bandRows = s_.dynamicRow.state().bandRows;
    screen.magnify = grid.magnify;
    screen.isPhone = ResponsiveContext(static_cast<const QWidget*>(this)).isPhone();
    screen.devicePixelRatio = devicePixelRatioF();
    s_.prefetch->prefetchFor(route_.boardId, tiles_->tiles(), s_.boardWatches, std::move(screen));
}

void BoardScreen::applySettings() {
    const std::optional<UserSettings>& settings = s_.userSettings.current();
    if (settings) {
        if (!speechRateApplied_ || settings->defaultTtsSpeed != lastSpeed_) {
            speechRateApplied_ = true;
            lastSpeed_ = settings->defaultTtsSpeed;
            s_.tts.setSpeed(settings->defaultTtsSpeed);
        }
    }
    grid_->setTileStyle(makeTileStyle());
    updateBackground();
    updateReadingLine();
    updateGrid();
    updateFloatingHome();
}

std::shared_ptr<const WordTileStyle> BoardScreen::makeTileStyle() const {
    const UserSettingsState& settings = s_.userSettings;
    const ResponsiveContext responsive(static_cast<const QWidget*>(this));
    const std::optional<UserSettings>& current = settings.current();
    auto style = std::make_shared<WordTileStyle>(WordTileStyle{
        .categoryColors = s_.categoryColors,
        .neutralText = &s_.neutralTextLanguage,
        .highContrast = settings.highContrastMode(),
        .adultMode = settings.adultMode(),
        .tileStyle = settings.tileStyle(),
        .pictogramScale = current ? current->pictogramScale : 1.0,
        .densityScale = responsive.densityScale(),
        .isPhone = responsive.isPhone(),
        .pictures = s_.pictures,
    });
    // A catalog tile whose pictogram has no drawing shows its word rather than an empty picture.
    CatalogResolverState* catalog = &s_.pictures.catalogResolver;
    style->hasCatalogPicture = [catalog](const TileEntity& tile) {
        return catalog->hasPicture(CatalogTileImage::keyFor(tile));
    };
    return style;
}

void BoardScreen::updateBackground() {
    QColor color;
    if (s_.userSettings.highContrastMode()) {
        color = AppPalette::highContrast().background;
    } else {
        BoardPtr colorBoard;
        const QStringList& stack = s_.backStack.state();
        if (!stack.isEmpty() && stack.first() != route_.boardId) {
            BoardWatch& watch = s_.boardWatches.board(stack.first());
            if (colorBoard_ != &watch) {
                if (colorBoard_) disconnect(colorBoard_, nullptr, this, nullptr);
                colorBoard_ = &watch;
                connect(&watch, &BoardWatch::changed, this, &BoardScreen::updateBackground);
            }
            colorBoard = watch.board();
            if (colorBoard && !colorBoard->keepBackgroundOnNavigation) colorBoard.reset();
        }
        if (!colorBoard) colorBoard = board_->board();
        const QColor plain = AppPalette::light().surface;
        color = colorBoard ? colorFromHex(colorBoard->backgroundColor, plain) : plain;
    }
    if (color == background_) return;
    background_ = color;
    update();
    updateReadingLine();
    if (grid_) grid_->setBackgroundColor(background_);
}

void BoardScreen::updateReadingLine() {
    if (!readingLine_) return;
    const BoardPtr& board = board_->board();
    const bool show = board && board->showReadingLine;
    readingLine_->setVisible(show);
    if (!board) return;
    auto* column = static_cast<QVBoxLayout*>(boardView_->layout());
    const bool atTop = board->readingLinePosition == ReadingLinePosition::top;
    const int wanted = atTop ? 0 : 1;
    if (column->indexOf(readingLine_) != wanted) {
        column->removeWidget(readingLine_);
        column->insertWidget(wanted, readingLine_);
    }
    const std::optional<UserSettings>& settings = s_.userSettings.current();
    ReadingLineConfig config;
    config.tiles = s_.readingLine.tiles();
    config.selectedIndex = s_.readingLine.selectedIndex();
    config.displayMode = board->readingLineDisplayMode;
    config.backgroundColor = background_;
    config.buttonScale = settings ? settings->readingLineButtonScale : 1.0;
    config.canGoBack = !s_.backStack.isEmpty();
    config.editTapOffered = !route_.inspect;
    config.editLocked = gate_->isLocked();
    config.editable = !board->isLocked;
    config.isKeyboard = board->isLocked;
    config.showSpaceIndicator = board->isLocked && s_.readingLine.hasTrailingSpace();
    config.atTop = atTop;
    config.magnifierOn = s_.magnifier.isEnabled();
    config.highContrastMode = s_.userSettings.highContrastMode();
    readingLine_->setConfig(config);
}

void BoardScreen::updateGrid() {
    if (!grid_) return;
    if (tilesHeld_ && window()->isVisible()) {
        gridPending_ = true;
        return;
    }
    const BoardPtr& board = board_->board();
    if (!board) return;
    const std::optional<UserSettings>& settings = s_.userSettings.current();
    const DynamicRowState& band = s_.dynamicRow.state();
    TileGridConfig config = grid_->config();
    config.tiles = tiles_->isReady() ? tiles_->tiles() : TileList{};
    config.gridColumns = board->gridColumns;
    config.gridRows = board->gridRows;
    config.visibleColumns = board->visibleColumns < 1 || board->visibleColumns >= board->gridColumns
                                ? board->gridColumns
                                : board->visibleColumns;
    config.corePackColumns = board->corePackColumns;
    config.showBand = band.visible || board->dynamicRowEnabled;
    config.bandTiles = band.tiles;
    config.bandRows = band.bandRows;
    config.dynamicRowColor = board->dynamicRowColor;
    config.backgroundColor = background_;
    config.textScale = board->defaultTextScale;
    config.imageScale = board->defaultImageScale;
    config.displayMode = board->tileDisplayMode;
    config.magnify = s_.magnifier.isEnabled() && ResponsiveContext(static_cast<const QWidget*>(this)).isPhone();
    config.tileSpacingScale = settings ? settings->tileSpacingScale : 1.0;
    if (!config.tileStyle) config.tileStyle = makeTileStyle();
    QStringList words;
    for (const auto& tile : config.tiles) words << tile->wordHebrew;
    grid_->setLayoutDirection(boardDirectionOf(words, s_.neutralTextLanguage));
    grid_->setConfig(std::move(config));
}

// The entry's first frame is the background alone, which the tiles would only hold back: they are built once it
// is on its way to the screen, in the time before the entry's next frame.
void BoardScreen::letTilesIn() {
    if (!tilesHeld_) return;
    tilesHeld_ = false;
    if (std::exchange(gridPending_, false)) {
        grid_->setUpdatesEnabled(false);
        updateGrid();
        grid_->setUpdatesEnabled(true);
    }
    if (!fade_) return;
    auto* fade = static_cast<EntryFade*>(fade_);
    // The animation's first step comes with its timer's next tick, up to a tick after the tiles are ready: the
    // board is shown at once instead, as far into the entry as the time already gone. The animation keeps its
    // own time, which its timer measures from the entry's start too.
    if (entry_->state() == QAbstractAnimation::Running && entry_->direction() == QAbstractAnimation::Forward &&
        entry_->currentTime() == 0 && !leavingHome_) {
        const qreal gone = std::clamp(qreal(entryClock_.nsecsElapsed()) / 1e6 / entry_->duration(), 0.0, 1.0);
        entryValue_ = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(gone);
        if (entryValue_ > 0) {
            fade->step();
            return;
        }
    }
    fade->prepareStill();
}

void BoardScreen::updateFloatingHome() {
    const BoardPtr& board = board_->board();
    const bool show = board && !board->showReadingLine;
    floatingHome_->setVisible(show);
    if (!show) return;
    const ResponsiveContext responsive(static_cast<const QWidget*>(this));
    const std::optional<UserSettings>& settings = s_.userSettings.current();
    const double scale = settings ? settings->readingLineButtonScale : 1.0;
    const int diameter = responsive.isPhone() ? int(std::clamp(48 * scale, 40.0, 60.0)) : int(60 * scale);
    floatingHome_->setFixedSize(diameter, diameter);
    const AppPalette& palette = AppPaletteContext::colors(this);
    const bool back = !s_.backStack.isEmpty();
    // Back points to the start side of the interface, as the reading line's does.
    const QString backArrow =
        layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back");
    floatingHome_->setIcon(s_.icons.icon(back ? backArrow : QStringLiteral("home"), palette.onPrimary));
    const AppLocalizations& l10n = AppLocalizations::of(this);
    floatingHome_->setAccessibleName(back ? l10n.commonBack() : l10n.screenHome());
    floatingHome_->setIconSize(QSize(diameter * 8 / 15, diameter * 8 / 15));
    floatingHome_->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: %2px; border: %3; }")
            .arg(palette.primary.name(), QString::number(diameter / 2),
                 palette.isHighContrast ? QStringLiteral("2px solid white") : QStringLiteral("none")));
    placeOverlays();
}

void BoardScreen::placeOverlays() {
    if (floatingHome_ && floatingHome_->isVisible()) {
        const QRect area = gridArea_->geometry();
        const int x =
            layoutDirection() == Qt::RightToLeft ? area.right() + 1 - 8 - floatingHome_->width() : area.left() + 8;
        floatingHome_->move(x, area.top() + 8);
        floatingHome_->raise();
    }
    if (viewOnlyChip_) {
        viewOnlyChip_->adjustSize();
        const int x = layoutDirection() == Qt::RightToLeft ? 8 : width() - 8 - viewOnlyChip_->width();
        viewOnlyChip_->move(x, 4);
        viewOnlyChip_->raise();
    }
}

bool BoardScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridArea_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void BoardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fade_) fade_->setGeometry(rect());
    // Across the phone breakpoint the tiles take the other density, and the floating button its other size.
    const std::shared_ptr<const WordTileStyle>& style = grid_->config().tileStyle;
    if (style && style->isPhone != ResponsiveContext(static_cast<const QWidget*>(this)).isPhone()) {
        grid_->setTileStyle(makeTileStyle());
        updateGrid();
        updateFloatingHome();
    }
    placeOverlays();
}

void BoardScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background_.isValid() ? background_ : AppPalette::light().surface);
    // Painted into the entry's still, the board is not on screen yet: the frame that shows the still marks it.
    if (!fade_ || !static_cast<EntryFade*>(fade_)->capturing()) markCompleteFrame();
}

// The screen is painted beneath its content in every frame that changes any of it, so the first paint that finds
// the whole board ready begins the first frame that shows all of it; during the entry, the first frame that shows
// the still of the whole board does. The time is the monotonic clock's, which an outside observer (the latency
// harness) compares with its own.
void BoardScreen::markCompleteFrame() {
    if (completeFrameMarked_ || !lcBoardFrames().isDebugEnabled() || !isBoardCompletelyShown()) return;
    completeFrameMarked_ = true;
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    qCDebug(lcBoardFrames).noquote() << "complete frame of board" << route_.boardId
                                     << QStringLiteral("at monotonic_ns=%1").arg(qint64(now.count()));
}

bool BoardScreen::isBoardCompletelyShown() const {
    return stateName() == QLatin1String("board") && tiles_->isReady() && gridStates_->currentWidget() == grid_ &&
           grid_->isCompletelyShown();
}

QString BoardScreen::homeTarget() const {
    if (route_.inspect) {
        return hasText(route_.uid) ? locationPath({QStringLiteral("admin-users"), *route_.uid})
                                   : QStringLiteral("/manage-patients");
    }
    if (hasText(route_.workspace)) {
        return locationWithQuery(locationPath({QStringLiteral("board"), route_.boardId, QStringLiteral("edit")}),
                                 {{QStringLiteral("workspace"), *route_.workspace}});
    }
    return QStringLiteral("/home");
}

void BoardScreen::goToBoard(const QString& boardId) {
    effects_->stopAll();
    keepSpeechOnDispose_ = true;
    // The router hides this screen before it builds the next one: the tiles go to the next board then.
    leavingForBoard_ = true;
    setProperty(RouterView::handsOnWidgetsProperty, true);
    if (route_.inspect) {
        const QString path = locationPath({QStringLiteral("inspect-board"), boardId});
        s_.router.go(hasText(route_.uid) ? locationWithQuery(path, {{QStringLiteral("uid"), *route_.uid}}) : path);
    } else {
        s_.router.go(locationPath({QStringLiteral("board"), boardId}));
    }
    leavingForBoard_ = false;
}

void BoardScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (leavingForBoard_) grid_->releaseTiles();
}

void BoardScreen::navigateBack() {
    s_.pendingReturn.clear();
    const int depth = static_cast<int>(s_.backStack.depth());
    const std::optional<QString> popped = s_.backStack.pop();
    if (!route_.inspect) {
        s_.analytics.boardNavigated(route_.boardId, popped.value_or(QStringLiteral("__home__")), depth,
                                    visitDurationMs());
    }
    if (!popped) {
        goHome();
    } else {
        goToBoard(*popped);
    }
}

void BoardScreen::goHome() {
    effects_->stopAll();
    s_.tts.stop();
    s_.audioPlayer.stop();
    s_.backStack.clear();
    s_.pendingReturn.clear();
    s_.dynamicRow.hide();
    if (leavingHome_) return;
    leavingHome_ = true;
    // The content fades back into the background, then the home target opens.
    entry_->stop();
    entry_->setDirection(QAbstractAnimation::Backward);
    entry_->setCurrentTime(entry_->duration());
    entry_->start();
}

void BoardScreen::speakReadingLine() {
    if (playback_->isPlaying() || s_.readingLine.isEmpty()) return;
    playback_->play(route_.boardId, s_.readingLine.tiles());
}

void BoardScreen::openEditor() {
    s_.router.go(locationPath({QStringLiteral("board"), route_.boardId, QStringLiteral("edit")}));
}

void BoardScreen::showMessage(const QString& text, ToastType type) { AppToast::show(this, text, type); }

qint64 BoardScreen::visitDurationMs() const {
    return (s_.clock.now().microsecondsSinceEpoch() - enteredAt_.microsecondsSinceEpoch()) / 1000;
}

QWidget* BoardScreen::editButton() {
    return readingLine_ && readingLine_->isVisible() ? readingLine_->editButton() : nullptr;
}

void BoardScreen::copyToSelf() {
    if (copyBusy_) return;
    const BoardPtr& board = board_->board();
    runCopyToSelf(QPointer<BoardScreen>(this), route_.boardId, board ? board->name : QString());
}

QCoro::Task<void> BoardScreen::runCopyToSelf(QPointer<BoardScreen> self, QString boardId, QString boardName) {
    // The question belongs to the screen and goes with it; a replaced screen answers "no".
    auto asking = confirmCopyBoardToSelf(self, boardName);
    const bool confirmed = co_await asking;
    if (!self || !confirmed) co_return;
    self->copyBusy_ = true;
    self->copyButton_->setEnabled(false);
    int copied = 0;
    bool failed = false;
    try {
        QStringList ids{boardId};
        auto request = self->s_.apiClient.adminCopyBoardsToSelf(ids);
        const nlohmann::ordered_json reply = co_await request;
        const nlohmann::ordered_json& results =
            reply.is_object() && reply.contains("results") ? reply.at("results") : reply;
        if (results.is_array()) {
            for (const auto& result : results) {
                if (result.is_object() && result.value("status", std::string()) == "copied") ++copied;
            }
        }
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    self->copyBusy_ = false;
    self->copyButton_->setEnabled(true);
    const AppLocalizations& now = AppLocalizations::of(self);
    if (failed) {
        self->showMessage(now.boardCopyFailed(), ToastType::error);
        co_return;
    }
    if (copied > 0 && self->s_.requestSync) self->s_.requestSync();
    self->showMessage(copied < 1 ? now.boardNoneCopied() : now.boardsCopied(copied), ToastType::success);
}

}  // namespace tovaka
