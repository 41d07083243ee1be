#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

namespace tovaka {

class AuthenticatedImageLoader;
class ImageSearchService;
class MediaStorageService;

// The thumbnail addresses of web images seen in the search, by image id: at most 400, oldest first. Lives as
// long as the program (owned by the composition root).
class ThumbHints {
public:
    static constexpr int kCapacity = 400;

    // Makes the id the newest entry; drops the oldest beyond the capacity.
    void registerThumbHint(const QString& id, const QUrl& address);
    std::optional<QUrl> hintFor(const QString& id) const;
    QStringList ids() const { return order_; }  // oldest first
    int size() const { return int(order_.size()); }

private:
    QHash<QString, QUrl> addresses_;
    QStringList order_;
};

// A saved web image from its local copy (media/pixabay/<id>.jpg), with its thumbnail (when one is registered)
// or the fallback view while the copy is not ready or cannot be had. Never shows an error of its own. A copy that
// could not be had is asked for again once a later save of the same id succeeds (the editor retries a failed save).
class PixabayImage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ImageSearchService& imageSearch;
        MediaStorageService& mediaStorage;
        ThumbHints& thumbHints;
        AuthenticatedImageLoader& imageLoader;
    };
    // Builds the view shown when there is no picture, as a child of the given parent.
    using FallbackBuilder = std::function<QWidget*(QWidget* parent)>;

    enum class Showing { nothing, fallback, thumbnail, file };

    PixabayImage(Services services, QString id, FallbackBuilder fallbackBuilder, QWidget* parent = nullptr);

    QString id() const { return id_; }
    // Starts over only when the id differs.
    void setId(const QString& id);

    Showing showing() const { return showing_; }
    QImage image() const { return image_; }  // the picture on screen (also kept while the next one loads)
    std::optional<bool> copyReady() const { return ready_; }  // nothing while the answer is outstanding
    QWidget* fallbackView() const { return fallback_; }

    QSize sizeHint() const override;

signals:
    void showingChanged(tovaka::PixabayImage::Showing showing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void start();
    void checkCopy();
    void onSaved(const QString& id);
    void showPlaceholder();
    void showImage(const QImage& image, Showing kind);
    void showFallback();
    void setShowing(Showing showing);
    static QCoro::Task<void> makeCopyReady(QPointer<PixabayImage> self, QString id, quint64 check);
    static QCoro::Task<void> loadThumbnail(QPointer<PixabayImage> self, QUrl address, quint64 generation);

    Services services_;
    QString id_;
    FallbackBuilder fallbackBuilder_;
    QWidget* fallback_ = nullptr;
    QImage image_;
    Showing showing_ = Showing::nothing;
    std::optional<bool> ready_;
    quint64 generation_ = 0;  // per id: thumbnails of an earlier id are dropped
    quint64 checks_ = 0;      // per look for the copy: only the newest one counts
    // A save of this id succeeded while a look was under way, which may have asked before the backend had it.
    bool savedDuringCheck_ = false;
};

}  // namespace tovaka
