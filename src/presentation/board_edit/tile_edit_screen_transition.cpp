/*
 * Fades and scales the tile editor page in and out with a graphics effect whose progress a
 * QVariantAnimation drives. Opening puts the effect on the page itself and removes it when done.
 * Closing stops any running opening animation and swaps the page for a mouse-transparent still of
 * it over the parent. It then plays the effect backward on that still from wherever the opening
 * had reached, deleting the still at the end. The shared object name is how closing finds the
 * opening's animations.
 */
#include "presentation/board_edit/tile_edit_screen_transition.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>

namespace tovaka {

namespace {

const auto kTransitionName = QStringLiteral("tile-edit-transition");

// The last picture of a closing page, drawn where the page was.
class PageStill : public QWidget {
public:
    PageStill(QPixmap still, QWidget* parent) : QWidget(parent), still_(std::move(still)) {
        setObjectName(QStringLiteral("tile-edit-closing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, still_);
    }

private:
    QPixmap still_;
};

// Runs `effect` from `from` to `to` over `ms`, then `done`; the animation belongs to `owner`.
QVariantAnimation* animate(QObject* owner, PageTransitionEffect* effect, double from, double to, int ms,
                           std::function<void()> done) {
    // Durations are at least 1 ms, since a closing that starts from a tiny progress scales closeMs
    // down to 0.
    auto* animation = new QVariantAnimation(owner);
    animation->setObjectName(kTransitionName);
    animation->setDuration(std::max(1, ms));
    animation->setStartValue(from);
    animation->setEndValue(to);
    // The guard is needed because removing a graphics effect deletes it, and the animation can
    // outlive it.
    QPointer<PageTransitionEffect> guard(effect);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [guard](const QVariant& value) {
        if (guard) guard->setProgress(value.toDouble());
    });
    QObject::connect(animation, &QVariantAnimation::finished, owner, std::move(done));
    // Deleted when stopped, so stopping it in playPageClosing also frees it.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

}  // namespace

PageTransitionEffect::PageTransitionEffect(QObject* parent) : QGraphicsEffect(parent) {
    setObjectName(kTransitionName);
}

void PageTransitionEffect::setProgress(double progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    // Values are clamped to 0..1, and an unchanged value skips the repaint.
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

double PageTransitionEffect::opacity() const { return progress_; }

double PageTransitionEffect::scale() const {
    // Eased on an out-cubic curve: at progress 0.5 the curve gives 0.875, so the scale is 0.92 +
    // 0.08 × 0.875 = 0.99 while the opacity is 0.5.
    return startScale + (1 - startScale) * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(progress_);
}

void PageTransitionEffect::draw(QPainter* painter) {
    // Fully open draws the source directly and fully closed draws nothing. Only in between is a
    // pixmap drawn faded and scaled about the source's centre.
    if (progress_ >= 1) {
        drawSource(painter);
        return;
    }
    if (progress_ <= 0) return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * opacity());
    painter->translate(centre);
    painter->scale(scale(), scale());
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

void playPageOpening(QWidget* page) {
    auto* effect = new PageTransitionEffect(page);
    page->setGraphicsEffect(effect);
    QPointer<QWidget> guard(page);
    animate(page, effect, 0.0, 1.0, PageTransitionEffect::openMs, [guard] {
        // Fully open: the page draws itself again, without the detour through a picture of it.
        if (guard) guard->setGraphicsEffect(nullptr);
    });
}

void playPageClosing(QWidget* page) {
    QWidget* parent = page->parentWidget();
    if (!parent || !page->isVisible()) return;
    // Closed while still opening: back from where the opening is.
    double from = 1;
    // Example: closed at progress 0.4, the still starts at 0.4 and takes 250 × 0.4 = 100 ms to
    // vanish.
    if (auto* opening = qobject_cast<PageTransitionEffect*>(page->graphicsEffect())) from = opening->progress();
    for (auto* animation : page->findChildren<QVariantAnimation*>(kTransitionName, Qt::FindDirectChildrenOnly))
        animation->stop();
    page->setGraphicsEffect(nullptr);
    if (from <= 0) return;

    // The grab happens after the effect is removed, so the still shows the page at full size and
    // opacity.
    auto* still = new PageStill(page->grab(), parent);
    still->setGeometry(page->geometry());
    auto* effect = new PageTransitionEffect(still);
    effect->setProgress(from);
    still->setGraphicsEffect(effect);
    still->show();
    still->raise();
    QPointer<QWidget> guard(still);
    animate(still, effect, from, 0.0, int(PageTransitionEffect::closeMs * from), [guard] {
        if (guard) guard->deleteLater();
    });
}

}  // namespace tovaka
