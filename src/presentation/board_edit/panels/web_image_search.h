#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "data/services/image_search_service.h"
#include "domain/entities/enums.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tovaka {

class AnalyticsService;
class AppIcons;
class AuthenticatedImageLoader;
class NeutralTextLanguage;
class ThumbHints;

// Every field of a tile's picture: what the host passes in, what a selection replaces and what a rollback puts
// back. The host applies all of them together (the animation values only matter for an animated picture).
struct WebPictureFields {
    QString imagePath = {};
    ImageSource imageSource = ImageSource::arasaac;
    std::optional<int> tovakaId = {};
    std::optional<int> arasaacId = {};
    bool imagePinned = false;
    std::optional<QString> animationPlayMode = {};
    std::optional<QString> animationLineMode = {};
    std::optional<bool> animationShowBackground = {};

    friend bool operator==(const WebPictureFields&, const WebPictureFields&) = default;
};

// What one failed save attempt leads to: nothing more (`std::nullopt`) or another attempt after the wait.
// `attempt` counts from 1; a retry-after from the backend stretches the wait but never beyond 30 s.
std::optional<std::chrono::seconds> webSaveRetryDelay(int attempt, ImageSearchFailure failure,
                                                      std::optional<int> retryAfter);

// Completes when the save is over, successful or not (the picture then is what the panel left: the web picture
// when saved, the earlier picture after a rollback). At once for none or a completed save.
QCoro::Task<void> awaitWebPictureSave(std::shared_ptr<WebImageSaveCompletion> pendingSave);

// The web mode of the tile editor's picture section: search the backend's web pictures page by page, pick one,
// and have it saved. A pick shows at once (as "pixabay://<id>"); the save is tried three times and, when it
// fails for good, the picture the tile had before comes back with the reason shown here. The panel holds no tile
// state: the host passes the tile's picture in with setPicture after every change it applies.
class WebImageSearchPanel : public QWidget {
    Q_OBJECT
public:
    // Waits before a save is tried again; a timer unless a test replaces it.
    using RetryWait = std::function<QCoro::Task<void>(std::chrono::seconds)>;

    struct Services {
        ImageSearchService* imageSearch;  // none: the panel does nothing
        AuthenticatedImageLoader& imageLoader;
        ThumbHints& thumbHints;
        AnalyticsService& analytics;
        const AppIcons* icons = nullptr;
        const NeutralTextLanguage* neutralText = nullptr;  // for the direction of the typed query
        RetryWait retryWait = {};
    };

    struct Callbacks {
        // The tile's new picture, with the save the host's Save must wait for (none when nothing is pending).
        std::function<void(const WebPictureFields& picture, std::shared_ptr<WebImageSaveCompletion> pendingSave)>
            onPictureChanged = {};
        // A pick's save failed for good: why, as the panel shows it. Comes just before the previous picture.
        std::function<void(const QString& reason)> onSaveFailed = {};
    };

    enum class Kind { illustration, photo };

    static constexpr int kFullPage = 20;
    static constexpr int kColumns = 4;

    WebImageSearchPanel(Services services, QString tileId, Callbacks callbacks, QWidget* parent = nullptr);
    ~WebImageSearchPanel() override;

    // The tile's picture as the host holds it now.
    void setPicture(const WebPictureFields& picture);
    WebPictureFields picture() const { return picture_; }
    // The row that shows the tile's current web picture (the host's); shown under the results while the tile's
    // picture is a web picture. The panel takes ownership.
    void setCurrentPictureRow(QWidget* row);

    // The host's "Web" chip: searches the word when this panel has not searched yet.
    void openWithWord(const QString& word);
    void setQuery(const QString& query);
    QString query() const;
    void setKind(Kind kind);
    Kind kind() const { return kind_; }

    // A new search (reset) or the next page.
    void runSearch(bool reset);
    void selectHit(const WebImageResult& hit);

    const QList<WebImageResult>& results() const { return results_; }
    bool isSearching() const { return searching_; }
    bool hasSearched() const { return searched_; }
    bool hasMore() const { return hasMore_; }
    int page() const { return page_; }
    QString resolvedQuery() const { return resolvedQuery_; }
    QString attribution() const { return attribution_; }
    std::optional<ImageSearchFailure> failure() const { return failure_; }
    std::optional<int> retryAfter() const { return retryAfter_; }
    // The shown failure text; empty without a failure.
    QString failureMessage() const;
    // The save the host's Save must wait for, when one is running.
    std::shared_ptr<WebImageSaveCompletion> pendingSave() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Unsaved {
        QString id;
        WebPictureFields before;  // the last picture that was not an unsaved web pick
    };

    static QCoro::Task<void> search(QPointer<WebImageSearchPanel> self, ImageSearchService* service, QString kind,
                                    int page, QString query, bool reset, quint64 generation);
    static QCoro::Task<void> saveLoop(QPointer<WebImageSearchPanel> self, ImageSearchService* service, RetryWait wait,
                                      WebImageResult hit, std::shared_ptr<WebImageSaveCompletion> done);
    static QCoro::Task<void> timerWait(std::chrono::seconds delay);

    bool pictureRefersTo(const QString& id) const;
    void rollback(const QString& id, ImageSearchFailure failure, std::optional<int> retryAfter);
    void saved(const QString& id);
    void refresh();
    void rebuildGrid();
    void sizeCells();
    void retranslate();
    void updateQueryDirection();

    Services services_;
    QString tileId_;
    Callbacks callbacks_;
    WebPictureFields picture_;

    QList<WebImageResult> results_;
    bool searching_ = false;
    std::optional<ImageSearchFailure> failure_;
    std::optional<int> retryAfter_;
    int page_ = 1;
    bool hasMore_ = false;
    bool searched_ = false;
    QString resolvedQuery_;
    QString attribution_ = QStringLiteral("Pixabay");
    Kind kind_ = Kind::illustration;
    quint64 generation_ = 0;
    std::optional<Unsaved> unsaved_;
    std::shared_ptr<WebImageSaveCompletion> pendingSave_;

    QLineEdit* queryField_ = nullptr;
    QToolButton* illustrations_ = nullptr;
    QToolButton* photos_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* sourceRow_ = nullptr;
    QLabel* source_ = nullptr;
    QLabel* resolved_ = nullptr;
    QScrollArea* gridArea_ = nullptr;
    QWidget* grid_ = nullptr;
    QPushButton* more_ = nullptr;
    QWidget* currentRow_ = nullptr;
};

// One result of the grid: the hit's thumbnail cropped to the square (a broken-picture mark when it cannot be
// had), with a thicker accent frame when it is the tile's picture.
class WebHitCell : public QAbstractButton {
    Q_OBJECT
public:
    WebHitCell(const WebImageResult& hit, bool selected, const AppIcons* icons, QWidget* parent = nullptr);

    const WebImageResult& hit() const { return hit_; }
    bool isSelected() const { return selected_; }
    // Null until loaded; stays null when the thumbnail cannot be had.
    QImage thumbnail() const { return thumbnail_; }
    bool isBroken() const { return broken_; }
    void load(AuthenticatedImageLoader& loader, const QUrl& address);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

signals:
    void thumbnailSettled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QCoro::Task<void> fetch(QPointer<WebHitCell> self, AuthenticatedImageLoader* loader, QUrl address);

    WebImageResult hit_;
    bool selected_;
    const AppIcons* icons_;
    QImage thumbnail_;
    bool broken_ = false;
};

}  // namespace tovaka
