#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <vector>

class QPainter;

namespace tovaka {

class NeutralTextLanguage;

// The strip of the latest actions of a single-board run: the newest pill at the right in either direction, where a
// right-to-left reader starts, older ones moving left by one place per new entry; eight are kept, seven shown.
// Before the first action it shows rotating hints, and the first action cross-fades from the hint to the strip.
class AiActionTicker : public QWidget {
    Q_OBJECT
public:
    AiActionTicker(const NeutralTextLanguage& neutral, QWidget* parent = nullptr);

    void addAction(const QString& text);
    // The kept entries, oldest first.
    QStringList entries() const;
    bool showsHints() const { return !showTicker_; }
    int hintIndex() const { return hintIndex_; }
    // Entries drawn with some opacity.
    int visibleEntryCount() const;
    // Where the kept entry `index` (oldest first) stands once the strip has come to rest.
    QRectF entryRect(int index) const;
    // How far the hint has given way to the strip: 0 while only the hint shows, 1 once only the strip does.
    qreal stripShare() const;
    // Off: every change shows at once and nothing moves.
    void setAnimationsEnabled(bool enabled);

    QSize sizeHint() const override { return {958, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry {
        int id = 0;
        QString text;
        qint64 addedAt = 0;
    };
    void cycleHint();
    QString hintText(int index) const;
    // How far the strip has moved on since the newest entry came: 0 at its arrival, 1 at rest.
    qreal moveProgress() const;
    QRectF stripRect() const;
    void paintHint(QPainter& painter, qreal opacity);
    void paintStrip(QPainter& painter, qreal opacity);

    const NeutralTextLanguage& neutral_;
    std::vector<Entry> entries_;
    int nextEntryId_ = 0;
    bool showTicker_ = false;
    bool animated_ = true;
    int hintIndex_ = 0;
    // 0..1: the hint's opacity.
    qreal hintOpacity_ = 1.0;
    qint64 hintFadeStart_ = -1;
    bool hintFadingOut_ = false;
    qint64 lastEntryAt_ = 0;
    QElapsedTimer clock_;
    QTimer frames_;
    QTimer hintTimer_;
    QVariantAnimation* stripFade_ = nullptr;
};

}  // namespace tovaka
