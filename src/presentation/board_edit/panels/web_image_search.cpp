/*
 * Searches an image service by text and kind, shows the hits as square thumbnails in a scrolling
 * grid with a "more" page button, and turns a picked hit into the tile's picture. A pick is
 * reported to the host at once with a shared completion object, and saveLoop then saves it in the
 * background with retries. If the save finally fails, the panel reports the message and hands the
 * host back the picture from before. Each search carries a generation number so late answers from
 * older searches are dropped. Coroutines hold the panel and cells through QPointer and stop
 * touching them once they are gone. refresh derives every visible state from searching_, failure_,
 * results_ and picture_.
 */
#include "presentation/board_edit/panels/web_image_search.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "core/utils/text_script.h"
#include "data/services/analytics_service.h"
#include "data/services/authenticated_image_loader.h"
#include "data/services/media_storage_service.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/pixabay_image.h"

namespace tovaka {

namespace {

// Number of save attempts before a failure becomes a rollback.
constexpr int kMaxAttempts = 3;
// Upper bound on a server-requested wait between save attempts.
constexpr int kLongestWaitSeconds = 30;
constexpr int kGridHeight = 280;
constexpr int kCellGap = 6;

// A chosen picture's path is this prefix plus the hit id. pictureRefersTo and rebuildGrid compare
// ids read back from such paths.
const QString kWebScheme = QStringLiteral("pixabay://");

// The kind string sent to the search service and to analytics.
QString kindName(WebImageSearchPanel::Kind kind) {
    return kind == WebImageSearchPanel::Kind::photo ? QStringLiteral("photo") : QStringLiteral("illustration");
}

// Checkable, auto-exclusive buttons: within their shared parent, checking one unchecks the other.
QToolButton* segment(QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

}  // namespace

// A blocked failure never retries. Otherwise the base wait is 2 s after attempt 1 and 5 s after
// attempt 2, and a server hint is clamped to base..30. Example: attempt 1, rate-limited with a
// hint of 60, waits 30 s; attempt 2 with no hint waits 5 s; attempt 3 gives up. A hint of 0 is
// raised to the base.
std::optional<std::chrono::seconds> webSaveRetryDelay(int attempt, ImageSearchFailure failure,
                                                      std::optional<int> retryAfter) {
    if (failure == ImageSearchFailure::blocked || attempt >= kMaxAttempts) return std::nullopt;
    const int base = attempt <= 1 ? 2 : 5;
    const int seconds = retryAfter ? std::clamp(*retryAfter, base, kLongestWaitSeconds) : base;
    return std::chrono::seconds(seconds);
}

// Returns immediately when there is nothing to wait for. Otherwise it suspends until the completed
// signal, and the shared_ptr keeps the completion object alive meanwhile.
QCoro::Task<void> awaitWebPictureSave(std::shared_ptr<WebImageSaveCompletion> pendingSave) {
    if (!pendingSave || pendingSave->isComplete()) co_return;
    co_await qCoro(pendingSave.get(), &WebImageSaveCompletion::completed);
}

// ---------------------------------------------------------------------------------------------------------------
// WebHitCell

WebHitCell::WebHitCell(const WebImageResult& hit, bool selected, const AppIcons* icons, QWidget* parent)
    : QAbstractButton(parent), hit_(hit), selected_(selected), icons_(icons) {
    // Object names follow the hit id, so a cell can be found by the hit it shows.
    setObjectName(QStringLiteral("web-hit-") + hit.id);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize WebHitCell::sizeHint() const { return {88, 88}; }

// The fetch runs on its own. Its task is dropped and its result arrives through the cell's state
// and thumbnailSettled.
void WebHitCell::load(AuthenticatedImageLoader& loader, const QUrl& address) {
    [[maybe_unused]] auto detached = fetch(QPointer<WebHitCell>(this), &loader, address);
}

// The cell may be deleted while the image loads, for example by rebuildGrid, so the QPointer is
// checked after the await. A null image marks the cell broken so it paints a placeholder, and
// thumbnailSettled fires in both cases.
QCoro::Task<void> WebHitCell::fetch(QPointer<WebHitCell> self, AuthenticatedImageLoader* loader, QUrl address) {
    auto loading = loader->load(address);
    const QImage image = co_await loading;
    if (!self) co_return;
    self->thumbnail_ = image;
    self->broken_ = image.isNull();
    self->update();
    emit self->thumbnailSettled();
}

void WebHitCell::paintEvent(QPaintEvent*) {
    const AppPalette& colors = AppPaletteContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    painter.fillPath(clip, colors.divider);
    if (!thumbnail_.isNull()) {
        // Cropped to fill the square.
        const QSizeF scaled = QSizeF(thumbnail_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(target, thumbnail_);
        painter.restore();
    } else if (broken_ && icons_) {
        // The placeholder is 40% of the cell's shorter side, never below 16 px.
        const int side = std::max(16, int(std::min(width(), height()) * 0.4));
        const QPixmap mark = icons_->pixmap(QStringLiteral("image"), colors.textHint, side, devicePixelRatioF());
        painter.drawPixmap(QRectF(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side), mark,
                           mark.rect());
    }
    const qreal frame = selected_ ? 3.0 : 1.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(selected_ ? colors.primary : colors.border, frame));
    painter.drawRoundedRect(QRectF(rect()).adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2), 8, 8);
    // While a search runs the cells are disabled and veiled with 40%-opaque surface colour.
    if (!isEnabled()) {
        QColor veil = colors.surface;
        veil.setAlphaF(0.4);
        painter.fillPath(clip, veil);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// WebImageSearchPanel

WebImageSearchPanel::WebImageSearchPanel(Services services, QString tileId, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), tileId_(std::move(tileId)), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("web-image-search"));
    // The retry wait can be supplied through Services; the default is a real single-shot timer.
    if (!services_.retryWait) services_.retryWait = &WebImageSearchPanel::timerWait;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    queryField_ = new QLineEdit(this);
    queryField_->setObjectName(QStringLiteral("web-query"));
    queryField_->setClearButtonEnabled(true);
    // Enter and the search button both start a fresh search from page 1.
    connect(queryField_, &QLineEdit::returnPressed, this, [this] { runSearch(true); });
    connect(queryField_, &QLineEdit::textChanged, this, [this] { updateQueryDirection(); });
    column->addWidget(queryField_);

    auto* controls = new QHBoxLayout();
    controls->setSpacing(8);
    auto* kinds = new QWidget(this);
    auto* kindsRow = new QHBoxLayout(kinds);
    kindsRow->setContentsMargins(0, 0, 0, 0);
    kindsRow->setSpacing(0);
    illustrations_ = segment(kinds, "web-kind-illustration");
    photos_ = segment(kinds, "web-kind-photo");
    illustrations_->setChecked(true);
    kindsRow->addWidget(illustrations_);
    kindsRow->addWidget(photos_);
    connect(illustrations_, &QToolButton::clicked, this, [this] { setKind(Kind::illustration); });
    connect(photos_, &QToolButton::clicked, this, [this] { setKind(Kind::photo); });
    controls->addWidget(kinds, 1);
    searchButton_ = new QToolButton(this);
    searchButton_->setObjectName(QStringLiteral("web-search"));
    searchButton_->setIconSize(QSize(22, 22));
    connect(searchButton_, &QToolButton::clicked, this, [this] { runSearch(true); });
    controls->addWidget(searchButton_);
    column->addLayout(controls);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("web-progress"));
    // A 0..0 range makes the bar an indeterminate busy indicator.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    column->addWidget(progress_);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("web-message"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    column->addWidget(message_);

    sourceRow_ = new QWidget(this);
    auto* sourceLine = new QHBoxLayout(sourceRow_);
    sourceLine->setContentsMargins(0, 0, 0, 0);
    source_ = new QLabel(sourceRow_);
    source_->setObjectName(QStringLiteral("web-source"));
    // Plain text keeps attribution and resolved query strings from the service from being read as
    // rich text.
    source_->setTextFormat(Qt::PlainText);
    resolved_ = new QLabel(sourceRow_);
    resolved_->setObjectName(QStringLiteral("web-resolved"));
    resolved_->setTextFormat(Qt::PlainText);
    sourceLine->addWidget(source_);
    sourceLine->addStretch(1);
    sourceLine->addWidget(resolved_);
    column->addWidget(sourceRow_);

    gridArea_ = new QScrollArea(this);
    gridArea_->setObjectName(QStringLiteral("web-results"));
    // Fixed height, so long result lists scroll inside the area instead of growing the panel.
    gridArea_->setFixedHeight(kGridHeight);
    gridArea_->setWidgetResizable(true);
    gridArea_->setFrameShape(QFrame::NoFrame);
    gridArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_ = new QWidget(gridArea_);
    auto* gridLayout = new QGridLayout(grid_);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(kCellGap);
    gridLayout->setAlignment(Qt::AlignTop);
    gridArea_->setWidget(grid_);
    // Watching the viewport's resizes lets sizeCells keep the cells square as the width changes.
    gridArea_->viewport()->installEventFilter(this);
    column->addWidget(gridArea_);

    more_ = new QPushButton(this);
    more_->setObjectName(QStringLiteral("web-more"));
    more_->setProperty("variant", QStringLiteral("outlined"));
    // "More" asks for the next page and appends it to the current results.
    connect(more_, &QPushButton::clicked, this, [this] { runSearch(false); });
    column->addWidget(more_);
    // setCurrentPictureRow inserts its row just before this trailing stretch.
    column->addStretch(1);

    retranslate();
    refresh();
}

WebImageSearchPanel::~WebImageSearchPanel() {
    // The host may be waiting on the save: with the panel gone nothing will roll it back any more.
    if (pendingSave_) pendingSave_->complete();
}

// The timer lives in the coroutine frame and is awaited through QCoro, so the wait ends when it
// fires.
QCoro::Task<void> WebImageSearchPanel::timerWait(std::chrono::seconds delay) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

// An unchanged picture is ignored. Otherwise the grid is rebuilt so the selection frame follows
// the new picture.
void WebImageSearchPanel::setPicture(const WebPictureFields& picture) {
    if (picture == picture_) return;
    picture_ = picture;
    rebuildGrid();
    refresh();
}

// The previous row is scheduled for deletion, and the new one is reparented and placed before the
// trailing stretch. Passing null only removes the old row, and refresh decides whether the row is
// shown.
void WebImageSearchPanel::setCurrentPictureRow(QWidget* row) {
    if (currentRow_) currentRow_->deleteLater();
    currentRow_ = row;
    if (row) {
        row->setParent(this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->count() - 1, row);
    }
    refresh();
}

// Acts only before the first search and only for a non-blank word, so reopening never replaces
// what the user already searched.
void WebImageSearchPanel::openWithWord(const QString& word) {
    if (searched_ || word.trimmed().isEmpty()) return;
    setQuery(word.trimmed());
    runSearch(true);
}

void WebImageSearchPanel::setQuery(const QString& query) { queryField_->setText(query); }

QString WebImageSearchPanel::query() const { return queryField_->text(); }

// The segment is checked even when the kind is unchanged. A new search starts only when the kind
// actually changed and there is a query.
void WebImageSearchPanel::setKind(Kind kind) {
    const bool changed = kind != kind_;
    kind_ = kind;
    (kind == Kind::photo ? photos_ : illustrations_)->setChecked(true);
    if (changed && !query().trimmed().isEmpty()) runSearch(true);
}

// When the text gives no direction of its own, the field falls back to the panel's layout
// direction.
void WebImageSearchPanel::updateQueryDirection() {
    if (!services_.neutralText) return;
    const auto direction = inputDirectionOf(queryField_->text(), *services_.neutralText);
    queryField_->setLayoutDirection(direction.value_or(layoutDirection()));
}

// A fresh search asks for page 1, and "more" asks for page_ + 1. Bumping generation_ makes any
// answer still in flight from an earlier request be ignored. A reset clears the grid at once,
// while "more" keeps the results shown and disables the cells until the answer arrives.
void WebImageSearchPanel::runSearch(bool reset) {
    if (!services_.imageSearch) return;
    const QString trimmed = query().trimmed();
    if (trimmed.isEmpty()) return;
    const int page = reset ? 1 : page_ + 1;
    const quint64 generation = ++generation_;
    searching_ = true;
    failure_.reset();
    retryAfter_.reset();
    searched_ = true;
    if (reset) {
        results_.clear();
        hasMore_ = false;
    }
    rebuildGrid();
    refresh();
    [[maybe_unused]] auto detached = search(QPointer<WebImageSearchPanel>(this), services_.imageSearch, kindName(kind_),
                                            page, trimmed, reset, generation);
}

// Service errors keep their failure kind and retry hint. Any other exception is logged and
// reported as unavailable with no hint.
QCoro::Task<void> WebImageSearchPanel::search(QPointer<WebImageSearchPanel> self, ImageSearchService* service,
                                              QString kind, int page, QString query, bool reset, quint64 generation) {
    std::optional<ImageSearchPage> answer;
    ImageSearchFailure failure = ImageSearchFailure::unavailable;
    std::optional<int> retryAfter;
    try {
        auto request = service->search(kind, page, query);
        answer = co_await request;
    } catch (const ImageSearchException& error) {
        failure = error.failure();
        retryAfter = error.retryAfter();
    } catch (const std::exception& error) {
        qCWarning(lcMedia).noquote() << "Web image search error:" << describeError(error);
    }
    // Answers for a closed panel or an older search are dropped.
    if (!self || self->generation_ != generation) co_return;
    // searching_ is cleared only by the answer of the latest request.
    self->searching_ = false;
    // On failure the existing results stay, and the message shows above them.
    if (!answer) {
        self->failure_ = failure;
        self->retryAfter_ = retryAfter;
        self->rebuildGrid();
        self->refresh();
        co_return;
    }
    const QString apiBase = service->apiBase();
    // Each hit with a thumbnail address is registered as a hint under its id before the grid loads
    // it.
    for (const WebImageResult& hit : answer->hits) {
        if (const std::optional<QUrl> address = hit.thumbnailUrl(apiBase)) {
            self->services_.thumbHints.registerThumbHint(hit.id, *address);
        }
    }
    self->page_ = answer->page;
    if (reset) {
        self->results_ = answer->hits;
    } else {
        self->results_.append(answer->hits);
    }
    // Only a full page suggests more pages; a shorter page is taken as the last.
    self->hasMore_ = answer->hits.size() >= kFullPage;
    self->resolvedQuery_ = answer->resolvedQuery;
    self->attribution_ = answer->attribution;
    self->rebuildGrid();
    self->refresh();
    // Reports this page's hit count, not the running total.
    self->services_.analytics.webImageSearched(kind, int(answer->hits.size()));
}

// True only while the host's picture is a web picture whose path carries this id.
bool WebImageSearchPanel::pictureRefersTo(const QString& id) const {
    return picture_.imageSource == ImageSource::pixabay && pixabayIdFromPath(picture_.imagePath) == id;
}

// Null once the save has completed, so callers only see a save still in progress.
std::shared_ptr<WebImageSaveCompletion> WebImageSearchPanel::pendingSave() const {
    return pendingSave_ && !pendingSave_->isComplete() ? pendingSave_ : nullptr;
}

void WebImageSearchPanel::selectHit(const WebImageResult& hit) {
    if (!services_.imageSearch) return;
    // A pick over a pick whose save has not succeeded yet must not make that unsaved picture the one to go back
    // to: a rollback would then leave the tile pointing at a picture the backend never kept.
    WebPictureFields before = picture_;
    // Example: the tile shows X, the user picks A, then picks B before A is saved. B's record then
    // keeps X as its fallback, not A. If A had already been saved, its record would be gone and B
    // would fall back to A.
    if (unsaved_ && pictureRefersTo(unsaved_->id)) before = unsaved_->before;
    unsaved_ = Unsaved{hit.id, before};
    failure_.reset();
    retryAfter_.reset();

    // The same completion object goes to the host and to saveLoop, and whichever finishes the save
    // marks it complete.
    auto done = std::make_shared<WebImageSaveCompletion>();
    pendingSave_ = done;
    WebPictureFields chosen;
    chosen.imagePath = kWebScheme + hit.id;
    chosen.imageSource = ImageSource::pixabay;
    refresh();
    // The host hears of the new picture before the save starts; picture_ changes only when the
    // host passes it back through setPicture.
    if (callbacks_.onPictureChanged) callbacks_.onPictureChanged(chosen, done);
    services_.analytics.webImageSelected(hit.provider, tileId_);
    [[maybe_unused]] auto detached =
        saveLoop(QPointer<WebImageSearchPanel>(this), services_.imageSearch, services_.retryWait, hit, done);
}

// Tries the save up to the retry limit. Success clears the unsaved record, and a failure with no
// further delay rolls back. Every exit from the loop reaches done->complete(), including the early
// stop after a wait.
QCoro::Task<void> WebImageSearchPanel::saveLoop(QPointer<WebImageSearchPanel> self, ImageSearchService* service,
                                                RetryWait wait, WebImageResult hit,
                                                std::shared_ptr<WebImageSaveCompletion> done) {
    for (int attempt = 1;; ++attempt) {
        ImageSearchFailure failure = ImageSearchFailure::unavailable;
        std::optional<int> retryAfter;
        bool succeeded = false;
        try {
            auto saving = service->save(hit);
            co_await saving;
            succeeded = true;
        } catch (const ImageSearchException& error) {
            failure = error.failure();
            retryAfter = error.retryAfter();
        } catch (const std::exception& error) {
            qCWarning(lcMedia).noquote() << "Web image save error:" << describeError(error);
        }
        if (succeeded) {
            if (self) self->saved(hit.id);
            break;
        }
        const std::optional<std::chrono::seconds> delay = webSaveRetryDelay(attempt, failure, retryAfter);
        if (!delay) {
            if (self) self->rollback(hit.id, failure, retryAfter);
            break;
        }
        // The wait function was copied into the coroutine, so it stays usable even if the panel is
        // destroyed during the wait.
        auto waiting = wait(*delay);
        co_await waiting;
        // The user chose another picture or closed the editor meanwhile: this save no longer matters.
        if (!self || !self->pictureRefersTo(hit.id)) break;
    }
    done->complete();
}

// Clears the record only when it belongs to this id, so a later pick's record is left alone.
void WebImageSearchPanel::saved(const QString& id) {
    if (unsaved_ && unsaved_->id == id) unsaved_.reset();
}

// Ignored when the tile has moved on to another picture. The fallback is the recorded previous
// picture; without a record for this id it is the current picture, which makes the restore a
// no-op. The message is sent first, then the restore, which carries no completion object.
void WebImageSearchPanel::rollback(const QString& id, ImageSearchFailure failure, std::optional<int> retryAfter) {
    if (!pictureRefersTo(id)) return;
    const WebPictureFields before = unsaved_ && unsaved_->id == id ? unsaved_->before : picture_;
    unsaved_.reset();
    failure_ = failure;
    retryAfter_ = retryAfter;
    refresh();
    if (callbacks_.onSaveFailed) callbacks_.onSaveFailed(failureMessage());
    if (callbacks_.onPictureChanged) callbacks_.onPictureChanged(before, nullptr);
}

// A rate limit with a hint of at least one second names the seconds; otherwise it uses the
// one-minute text. Unavailable falls through to the general message.
QString WebImageSearchPanel::failureMessage() const {
    if (!failure_) return {};
    const AppLocalizations& texts = AppLocalizations::of(this);
    switch (*failure_) {
        case ImageSearchFailure::offline:
            return texts.text(MessageId::webOffline);
        case ImageSearchFailure::rateLimited:
            if (retryAfter_ && *retryAfter_ >= 1) {
                return texts.text(MessageId::webRateLimitedSeconds, {QString::number(*retryAfter_)});
            }
            return texts.text(MessageId::webRateLimitedMinute);
        case ImageSearchFailure::blocked:
            return texts.text(MessageId::webBlocked);
        case ImageSearchFailure::unavailable:
            break;
    }
    return texts.text(MessageId::webUnavailable);
}

// Old cells are hidden and lose their object names at once, because deleteLater only removes them
// on a later event-loop pass. The selected id comes from the host's picture.
void WebImageSearchPanel::rebuildGrid() {
    auto* layout = static_cast<QGridLayout*>(grid_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    const std::optional<QString> selectedId =
        picture_.imageSource == ImageSource::pixabay ? pixabayIdFromPath(picture_.imagePath) : std::nullopt;
    const QString apiBase = services_.imageSearch ? services_.imageSearch->apiBase() : QString();
    for (int i = 0; i < results_.size(); ++i) {
        const WebImageResult& hit = results_[i];
        auto* cell = new WebHitCell(hit, selectedId == hit.id, services_.icons, grid_);
        cell->setEnabled(!searching_);
        // Clicks are also checked against searching_, in addition to the cell being disabled.
        connect(cell, &QAbstractButton::clicked, this, [this, hit] {
            if (!searching_) selectHit(hit);
        });
        if (const std::optional<QUrl> address = hit.thumbnailUrl(apiBase)) {
            cell->load(services_.imageLoader, *address);
        }
        // Cells fill rows left to right. For example, with 3 columns, index 5 lands in row 1,
        // column 2.
        layout->addWidget(cell, i / kColumns, i % kColumns);
    }
    // Equal stretch gives every column the same width.
    for (int c = 0; c < kColumns; ++c) layout->setColumnStretch(c, 1);
    sizeCells();
}

void WebImageSearchPanel::sizeCells() {
    // Square cells: a grid layout gives them the width of a column but not the same height.
    const int side = std::max(40, (gridArea_->viewport()->width() - (kColumns - 1) * kCellGap) / kColumns);
    for (WebHitCell* cell : grid_->findChildren<WebHitCell*>()) cell->setFixedHeight(side);
}

bool WebImageSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    // The event is still passed on; the filter only reacts to it.
    if (watched == gridArea_->viewport() && event->type() == QEvent::Resize) sizeCells();
    return QWidget::eventFilter(watched, event);
}

void WebImageSearchPanel::refresh() {
    const AppPalette& colors = AppPaletteContext::colors(this);
    const AppLocalizations& texts = AppLocalizations::of(this);
    const bool hasResults = !results_.isEmpty();
    searchButton_->setEnabled(!searching_);
    // The bar shows only for a search with nothing on screen yet. Loading more shows "loading" on
    // the more button instead.
    progress_->setVisible(searching_ && !hasResults);

    QString message;
    bool isError = false;
    // A failure outranks the "no images" note, which appears only after a finished search with no
    // hits.
    if (failure_) {
        message = failureMessage();
        isError = true;
    } else if (searched_ && !searching_ && !hasResults) {
        message = texts.text(MessageId::webNoImages);
    }
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    QPalette labelPalette = message_->palette();
    labelPalette.setColor(QPalette::WindowText, isError ? colors.error : colors.textSecondary);
    message_->setPalette(labelPalette);

    sourceRow_->setVisible(hasResults);
    gridArea_->setVisible(hasResults);
    source_->setText(texts.text(MessageId::webSource, {attribution_}));
    resolved_->setText(resolvedQuery_);
    resolved_->setVisible(!resolvedQuery_.isEmpty());

    more_->setVisible(hasResults && hasMore_);
    more_->setEnabled(!searching_);
    more_->setText(searching_ ? texts.text(MessageId::webLoading) : texts.text(MessageId::webMoreResults));
    for (WebHitCell* cell : grid_->findChildren<WebHitCell*>()) cell->setEnabled(!searching_);

    if (currentRow_) {
        // The current-picture row appears only while the tile's picture is a web picture with a
        // path.
        currentRow_->setVisible(picture_.imageSource == ImageSource::pixabay && !picture_.imagePath.isEmpty());
    }
}

// Texts and the icon colour come from the current locale and palette. Without icons the search
// button shows its label instead.
void WebImageSearchPanel::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    const AppPalette& colors = AppPaletteContext::colors(this);
    queryField_->setPlaceholderText(texts.text(MessageId::webSearchHint));
    illustrations_->setText(texts.text(MessageId::webIllustrations));
    photos_->setText(texts.text(MessageId::webPhotos));
    searchButton_->setToolTip(texts.text(MessageId::webSearch));
    searchButton_->setAccessibleName(texts.text(MessageId::webSearch));
    if (services_.icons) {
        searchButton_->setIcon(services_.icons->icon(QStringLiteral("search"), colors.primaryDark));
    } else {
        searchButton_->setText(texts.text(MessageId::webSearch));
    }
    refresh();
}

void WebImageSearchPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Locale and palette changes re-apply texts and icon colours, and retranslate's refresh
    // re-colours the message.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange) retranslate();
}

}  // namespace tovaka
