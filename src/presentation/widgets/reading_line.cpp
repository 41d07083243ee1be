#include "presentation/widgets/reading_line.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextOption>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/utils/text_script.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/tile_image.h"
#include "presentation/widgets/tile_play_trigger.h"

namespace tovaka {

namespace {

constexpr QRgb homeFill = 0xFF5A9A5A;
constexpr QRgb homeFillHighContrast = 0xFFFFEB3B;
constexpr QRgb speakColor = 0xFF388E3C;
constexpr QRgb speakColorHighContrast = 0xFF66BB6A;
constexpr QRgb magnifierOnColor = 0xFF5A9A5A;
constexpr QRgb chipGreen = 0xFF7CB67C;
constexpr QRgb darkInk = 0xFF2D3436;

constexpr double pressedScale = 0.85;
constexpr int pressAnimationMs = 100;
constexpr int widenAnimationMs = 160;
constexpr int pulseHalfMs = 800;

constexpr double sideMargin = 12;
constexpr double topMargin = 8;
constexpr double bottomMargin = 8;
constexpr double buttonGap = 8;
constexpr double chipsGapAfterBackspace = 12;
constexpr double rowGap = 4;
constexpr double chipGap = 4;
constexpr double twoRowEditSpace = 48;
constexpr double singleRowEditInset = 10;
constexpr double twoRowEditInset = 8;

constexpr double chipRadius = 12;
constexpr double chipPadPicture = 12;
constexpr double chipPadWord = 16;
constexpr double chipPadVertical = 4;
constexpr double chipWordGap = 2;

constexpr double spaceBarWidth = 4;
constexpr double spaceBarHeight = 44;
constexpr double spaceBarSide = 8;

QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

QEasingCurve cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

double linearChannel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF()) +
           0.0722 * linearChannel(rgb.blueF());
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

bool showsPicture(const TileEntity& tile, ReadingLineDisplayMode lineMode) {
    if (tile.imagePath.isEmpty() && tile.imageSource != ImageSource::arasaac) return false;
    if (tile.displayMode) return *tile.displayMode != TileDisplayMode::wordOnly;
    return lineMode != ReadingLineDisplayMode::wordOnly;
}

bool showsWord(const TileEntity& tile, ReadingLineDisplayMode lineMode, bool picture) {
    if (!picture) return true;
    if (tile.displayMode) return *tile.displayMode != TileDisplayMode::pictureOnly;
    return lineMode != ReadingLineDisplayMode::pictureOnly;
}

// A magnifying glass with a plus or a minus in its lens, in a square of `size`.
void paintMagnifier(QPainter& painter, const QRectF& box, const QColor& color, bool minus) {
    const double s = box.width();
    const QPointF centre = box.topLeft() + QPointF(0.41 * s, 0.41 * s);
    const double radius = 0.27 * s;
    QPen pen(color, 0.085 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    pen.setWidthF(0.11 * s);
    painter.setPen(pen);
    const double reach = radius / std::sqrt(2.0);
    painter.drawLine(centre + QPointF(reach, reach), box.topLeft() + QPointF(0.86 * s, 0.86 * s));
    pen.setWidthF(0.075 * s);
    painter.setPen(pen);
    const double arm = 0.13 * s;
    painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    if (!minus) painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Circular buttons

class ReadingLineCircleButton : public QWidget {
    Q_OBJECT
public:
    enum class Kind { filled, plain, emphasised, speak };
    enum class Glyph { icon, zoomIn, zoomOut };

    ReadingLineCircleButton(Kind kind, const AppIcons& icons, QWidget* parent)
        : QWidget(parent), kind_(kind), icons_(icons) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        animation_.setDuration(pressAnimationMs);
        animation_.setEasingCurve(cubicBezier(0.42, 0, 0.58, 1));
        connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            scale_ = value.toReal();
            update();
        });
    }

    void setDiameter(double diameter) {
        const int side = static_cast<int>(std::lround(diameter));
        if (size() != QSize(side, side)) resize(side, side);
    }
    void setIcon(const QString& name, bool mirrored) {
        set(glyph_, Glyph::icon);
        set(iconName_, name);
        set(mirrored_, mirrored);
    }
    void setGlyph(Glyph glyph) { set(glyph_, glyph); }
    void setColor(const QColor& color) { set(color_, color); }
    // Filled: the high-contrast setting; the others: the theme's high contrast.
    void setHighContrast(bool on) { set(highContrast_, on); }
    void setDarkTheme(bool on) { set(dark_, on); }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }
    qreal currentScale() const { return scale_; }

    void activate() {
        if (isEnabled() && action_) action_();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(scale_, scale_);
        painter.translate(-centre);
        const double size = width();
        const bool enabled = isEnabled();

        QColor fill;
        QColor symbol;
        QColor border;
        double borderWidth = 0;
        double symbolSize = 0;
        switch (kind_) {
            case Kind::filled:
                fill = QColor::fromRgba(highContrast_ ? homeFillHighContrast : homeFill);
                symbol = highContrast_ ? QColor(Qt::black) : QColor(Qt::white);
                if (dark_) {
                    border = Qt::white;
                    borderWidth = 2;
                }
                symbolSize = size * 40 / 78;
                break;
            case Kind::plain:
            case Kind::emphasised: {
                const bool emphasised = kind_ == Kind::emphasised;
                fill = highContrast_ ? QColor(Qt::black) : QColor(Qt::white);
                symbol = enabled ? color_ : withAlpha(color_, highContrast_ ? 90 : 60);
                symbolSize = size * (emphasised ? 48 : 34) / 78;
                borderWidth = emphasised ? 3.5 : highContrast_ ? 2.5 : 2;
                if (highContrast_)
                    border = symbol;
                else
                    border = withAlpha(color_, enabled ? (emphasised ? 220 : 120) : (emphasised ? 80 : 40));
                break;
            }
            case Kind::speak: {
                const QColor speak = QColor::fromRgba(highContrast_ ? speakColorHighContrast : speakColor);
                fill = highContrast_ ? QColor(Qt::black) : QColor(Qt::white);
                symbol = enabled ? speak : withAlpha(speak, highContrast_ ? 90 : 60);
                symbolSize = size * 46 / 78;
                borderWidth = 4;
                border = highContrast_ ? symbol : withAlpha(speak, enabled ? 200 : 80);
                break;
            }
        }

        const QRectF circle =
            QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
        painter.setPen(borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(fill);
        painter.drawEllipse(circle);

        const QRectF box(centre.x() - symbolSize / 2, centre.y() - symbolSize / 2, symbolSize, symbolSize);
        if (glyph_ != Glyph::icon) {
            paintMagnifier(painter, box, symbol, glyph_ == Glyph::zoomOut);
            return;
        }
        const int pixels = std::max(1, static_cast<int>(std::lround(symbolSize)));
        const QPixmap pixmap = icons_.pixmap(iconName_, symbol, pixels, devicePixelRatioF());
        if (pixmap.isNull()) return;
        if (mirrored_) {
            painter.translate(centre.x(), 0);
            painter.scale(-1, 1);
            painter.translate(-centre.x(), 0);
        }
        painter.drawPixmap(box, pixmap, QRectF(pixmap.rect()));
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        pressed_ = true;
        animateTo(pressedScale);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
        pressed_ = false;
        animateTo(1.0);
        if (rect().contains(event->position().toPoint())) activate();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            activate();
        else
            QWidget::keyPressEvent(event);
    }
    void changeEvent(QEvent* event) override {
        // A button disabled mid-press springs back.
        if (event->type() == QEvent::EnabledChange && !isEnabled()) {
            pressed_ = false;
            animation_.stop();
            scale_ = 1.0;
            update();
        }
        QWidget::changeEvent(event);
    }

private:
    template <typename T>
    void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        update();
    }

    void animateTo(qreal target) {
        animation_.stop();
        if (!animationsEnabled_) {
            scale_ = target;
            update();
            return;
        }
        animation_.setStartValue(scale_);
        animation_.setEndValue(target);
        animation_.start();
    }

    Kind kind_;
    const AppIcons& icons_;
    Glyph glyph_ = Glyph::icon;
    QString iconName_;
    bool mirrored_ = false;
    QColor color_ = Qt::black;
    bool highContrast_ = false;
    bool dark_ = false;
    std::function<void()> action_;
    bool pressed_ = false;
    bool animationsEnabled_ = true;
    qreal scale_ = 1.0;
    QVariantAnimation animation_;
};

// ---------------------------------------------------------------------------------------------------------------
// Edit button

class ReadingLineEditButton : public QWidget {
    Q_OBJECT
public:
    ReadingLineEditButton(const AppIcons& icons, QWidget* parent) : QWidget(parent), icons_(icons) {
        setCursor(Qt::PointingHandCursor);
        widthAnimation_.setDuration(widenAnimationMs);
        widthAnimation_.setEasingCurve(QEasingCurve::OutCubic);
        connect(&widthAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            currentWidth_ = value.toReal();
            place();
        });
    }

    std::function<void()> onPressStart;
    std::function<void()> onTap;
    std::function<void()> onPressCancel;

    // `area`: the vertical band and the end edge it touches (its right edge, or its left one when rtl).
    void setAnchor(const QRectF& area, bool rtl) {
        area_ = area;
        rtl_ = rtl;
        place();
    }
    void setState(double side, bool locked, bool highContrast, const AppPalette& colors) {
        const bool sideChanged = side != side_;
        side_ = side;
        locked_ = locked;
        highContrast_ = highContrast;
        primary_ = colors.primary;
        error_ = colors.error;
        ink_ = colors.textPrimary;
        if (sideChanged) retarget(false);
        update();
    }
    // Widening applies on phones only; maxWidth caps it (0.75 of the window).
    void setProgress(double progress, bool phone, double maxWidth) {
        progress_ = std::clamp(progress, 0.0, 1.0);
        phone_ = phone;
        maxWidth_ = maxWidth;
        retarget(true);
        update();
    }
    void setAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }

    bool isWidened() const { return widened_; }
    double progress() const { return progress_; }
    double side() const { return side_; }

    // The target width for the state: 3 s while a phone press runs, held between s and maxWidth.
    double targetWidth() const { return widened_ ? std::max(side_, std::min(3 * side_, maxWidth_)) : side_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        const double radius = (widened_ ? 0.5 : 0.3) * side_;
        const double borderWidth = highContrast_ ? 2.5 : 1.5;
        const QColor border = highContrast_ ? ink_ : withAlpha(QColor::fromRgba(darkInk), 80);

        const QPainterPath shape = shapeFor(box, radius);
        painter.fillPath(shape, highContrast_ ? QColor(Qt::black) : QColor(Qt::white));
        if (progress_ > 0) {
            const QColor fill = withAlpha(locked_ ? primary_ : error_, highContrast_ ? 110 : 60);
            QRectF part;
            if (widened_) {
                const double w = box.width() * progress_;
                part = rtl_ ? QRectF(box.right() - w, box.top(), w, box.height())
                            : QRectF(box.left(), box.top(), w, box.height());
            } else {
                const double h = box.height() * progress_;
                part = QRectF(box.left(), box.bottom() - h, box.width(), h);
            }
            QPainterPath fillPath;
            fillPath.addRect(part);
            painter.fillPath(shape.intersected(fillPath), fill);
        }
        const double half = borderWidth / 2;
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shapeFor(box.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));

        const double symbol = 0.5 * side_;
        const QRectF square = rtl_ ? QRectF(box.left(), box.top(), side_, box.height())
                                   : QRectF(box.right() - side_, box.top(), side_, box.height());
        const QRectF symbolBox(square.center().x() - symbol / 2, square.center().y() - symbol / 2, symbol, symbol);
        const QPixmap pixmap = icons_.pixmap(locked_ ? QStringLiteral("lock") : QStringLiteral("edit"), ink_,
                                             std::max(1, static_cast<int>(std::lround(symbol))), devicePixelRatioF());
        if (!pixmap.isNull()) painter.drawPixmap(symbolBox, pixmap, QRectF(pixmap.rect()));
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        pressed_ = true;
        if (onPressStart) onPressStart();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
        pressed_ = false;
        const QPointer<ReadingLineEditButton> self(this);
        if (rect().contains(event->position().toPoint()) && onTap) onTap();
        // The tap may have moved to another screen and deleted the line.
        if (self && onPressCancel) onPressCancel();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (onTap) onTap();
        } else {
            QWidget::keyPressEvent(event);
        }
    }
    void hideEvent(QHideEvent* event) override {
        if (pressed_) {
            pressed_ = false;
            if (onPressCancel) onPressCancel();
        }
        QWidget::hideEvent(event);
    }

private:
    // Rounded on the start side only; the end side touches the bar's end edge.
    QPainterPath shapeFor(const QRectF& box, double radius) const {
        const double r = std::min({radius, box.width() / 2, box.height() / 2});
        QPainterPath path;
        if (!rtl_) {
            path.moveTo(box.right(), box.top());
            path.lineTo(box.right(), box.bottom());
            path.lineTo(box.left() + r, box.bottom());
            path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
            path.lineTo(box.left(), box.top() + r);
            path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
        } else {
            path.moveTo(box.left(), box.top());
            path.lineTo(box.left(), box.bottom());
            path.lineTo(box.right() - r, box.bottom());
            path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 270, 90);
            path.lineTo(box.right(), box.top() + r);
            path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 0, 90);
        }
        path.closeSubpath();
        return path;
    }

    void retarget(bool animated) {
        widened_ = phone_ && progress_ > 0.05;
        const double target = targetWidth();
        if (widthAnimation_.state() == QAbstractAnimation::Running && widthAnimation_.endValue().toReal() == target)
            return;
        widthAnimation_.stop();
        if (!animated || !animationsEnabled_ || currentWidth_ <= 0 || !isVisible()) {
            currentWidth_ = target;
            place();
            return;
        }
        if (std::abs(currentWidth_ - target) < 0.01) return;
        widthAnimation_.setStartValue(currentWidth_);
        widthAnimation_.setEndValue(target);
        widthAnimation_.start();
    }

    void place() {
        const double w = currentWidth_ > 0 ? currentWidth_ : side_;
        const double x = rtl_ ? area_.left() : area_.right() - w;
        setGeometry(QRectF(x, area_.top(), w, area_.height()).toRect());
        update();
    }

    const AppIcons& icons_;
    QRectF area_;
    bool rtl_ = false;
    double side_ = 44;
    double currentWidth_ = 0;
    double progress_ = 0;
    double maxWidth_ = 1e9;
    bool phone_ = false;
    bool widened_ = false;
    bool locked_ = false;
    bool highContrast_ = false;
    bool pressed_ = false;
    bool animationsEnabled_ = true;
    QColor primary_;
    QColor error_;
    QColor ink_;
    QVariantAnimation widthAnimation_;
};

// ---------------------------------------------------------------------------------------------------------------
// Chips

struct ChipOptions {
    ReadingLineDisplayMode lineMode = ReadingLineDisplayMode::pictureAndWord;
    bool phone = false;
    bool darkTheme = false;

    friend bool operator==(const ChipOptions&, const ChipOptions&) = default;
};

class ReadingLineChip : public QWidget {
    Q_OBJECT
public:
    ReadingLineChip(const NeutralTextLanguage& neutral, const ReadingLine::PictureFactory& pictures, QWidget* parent)
        : QWidget(parent), neutral_(neutral), pictures_(pictures), replay_(new TilePlayTrigger(this)) {
        setObjectName(QStringLiteral("readingLineChip"));
        // The row handles pointers, so a drag across chips scrolls instead of tapping.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    std::function<void()> onActivate;

    const std::shared_ptr<const TileEntity>& tile() const { return tile_; }
    int index() const { return property("chipIndex").toInt(); }
    void setIndex(int index) { setProperty("chipIndex", index); }
    bool isSelected() const { return selected_; }
    bool hasPicture() const { return picture_ != nullptr; }
    QWidget* picture() const { return picture_; }
    TilePlayTrigger& replay() { return *replay_; }

    void setSelected(bool selected) {
        if (selected == selected_) return;
        selected_ = selected;
        setProperty("selected", selected);
        update();
    }

    // True when the natural size may have changed.
    bool setContent(const std::shared_ptr<const TileEntity>& tile, const ChipOptions& options) {
        if (tile == tile_ && options == options_) return false;
        const std::shared_ptr<const TileEntity> previous = tile_;
        tile_ = tile;
        options_ = options;
        const TileEntity& t = *tile_;
        wantsPicture_ = showsPicture(t, options.lineMode);
        showsWord_ = showsWord(t, options.lineMode, wantsPicture_);
        const bool pictureOnly = wantsPicture_ && !showsWord_;
        const ReadingLine::Metrics metrics = ReadingLine::Metrics::of(options.phone);
        pictureSide_ = pictureOnly ? metrics.chipPictureOnly : metrics.chipPicture;
        word_ = t.wordHebrew;
        wordDirection_ = scriptDirectionOf(word_, neutral_);
        font_ = AppTheme::font(wantsPicture_ ? TextRole::bodySmall : TextRole::bodyLarge);
        font_.setWeight(QFont::Medium);
        if (!wantsPicture_) {
            const double factor = word_.size() <= 2 ? 2.0 : 1.5;
            font_.setPixelSize(static_cast<int>(std::lround(AppTheme::pixelSize(TextRole::bodyLarge) * factor)));
        }
        setAccessibleName(word_);
        setProperty("wordPixelSize", font_.pixelSize());
        updatePicture(previous);
        computeNaturalSize();
        return true;
    }

    QSizeF naturalSize() const { return natural_; }

    // Scaled down on phones so the chip fits the row.
    void place(const QPointF& topLeft, double scale) {
        const QRect box = QRectF(topLeft, natural_ * scale).toRect();
        if (picture_) {
            const QRectF p(pictureRect_.topLeft() * scale, pictureRect_.size() * scale);
            picture_->setGeometry(p.toRect());
        }
        // Moving repaints by itself; only a new scale changes what the chip draws.
        if (scale != scale_ || box.size() != size()) update();
        scale_ = scale;
        setGeometry(box);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale_, scale_);
        const QRectF box(QPointF(0, 0), natural_);
        const double borderWidth = selected_ ? 2.0 : 1.5;
        QColor border = QColor::fromRgba(options_.darkTheme ? darkInk : chipGreen);
        if (!selected_) border.setAlpha(options_.darkTheme ? 150 : 128);
        const double half = borderWidth / 2;
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), chipRadius - half, chipRadius - half);

        if (!showsWord_) return;
        painter.setFont(font_);
        painter.setPen(options_.darkTheme ? QColor::fromRgba(darkInk) : AppPalette::light().textPrimary);
        QTextOption option(Qt::AlignCenter);
        option.setTextDirection(wordDirection_);
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(wordRect_, word_, option);
    }

    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (shownOnce_) return;
        shownOnce_ = true;
        // After the picture is on screen, so it sees the change.
        QMetaObject::invokeMethod(replay_, &TilePlayTrigger::fire, Qt::QueuedConnection);
    }

private:
    void updatePicture(const std::shared_ptr<const TileEntity>& previous) {
        if (!wantsPicture_ || !pictures_) {
            delete picture_;
            picture_ = nullptr;
            return;
        }
        if (picture_) {
            if (auto* image = qobject_cast<TileImage*>(picture_)) {
                image->setTile(*tile_);
                return;
            }
            if (previous && samePicture(*previous, *tile_)) return;
            delete picture_;
            picture_ = nullptr;
        }
        picture_ = pictures_(*tile_, *replay_, this);
        if (picture_) {
            picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
            picture_->show();
        }
    }

    static bool samePicture(const TileEntity& a, const TileEntity& b) {
        return a.imageSource == b.imageSource && a.imagePath == b.imagePath && a.arasaacId == b.arasaacId &&
               a.tovakaId == b.tovakaId && a.conceptId == b.conceptId && a.wordCategory == b.wordCategory &&
               a.animationLineMode == b.animationLineMode && a.animationShowBackground == b.animationShowBackground;
    }

    void computeNaturalSize() {
        const QFontMetricsF metrics(font_);
        const double textWidth = showsWord_ ? std::ceil(metrics.horizontalAdvance(word_)) : 0;
        const double textHeight = showsWord_ ? std::ceil(metrics.height()) : 0;
        const double pad = wantsPicture_ ? chipPadPicture : chipPadWord;
        double contentWidth = textWidth;
        double contentHeight = textHeight;
        if (wantsPicture_) {
            contentWidth = std::max(pictureSide_, textWidth);
            contentHeight = pictureSide_ + (showsWord_ ? chipWordGap + textHeight : 0);
        }
        natural_ = QSizeF(contentWidth + 2 * pad, contentHeight + 2 * chipPadVertical);
        const double left = pad;
        double y = chipPadVertical;
        if (wantsPicture_) {
            pictureRect_ = QRectF(left + (contentWidth - pictureSide_) / 2, y, pictureSide_, pictureSide_);
            y += pictureSide_ + chipWordGap;
        } else {
            pictureRect_ = {};
        }
        wordRect_ = QRectF(left, y, contentWidth, textHeight);
    }

    const NeutralTextLanguage& neutral_;
    const ReadingLine::PictureFactory& pictures_;
    TilePlayTrigger* replay_;
    std::shared_ptr<const TileEntity> tile_;
    ChipOptions options_;
    bool wantsPicture_ = false;
    bool showsWord_ = true;
    bool selected_ = false;
    bool shownOnce_ = false;
    double pictureSide_ = 0;
    double scale_ = 1;
    QString word_;
    Qt::LayoutDirection wordDirection_ = Qt::LeftToRight;
    QFont font_;
    QSizeF natural_;
    QRectF pictureRect_;
    QRectF wordRect_;
    QWidget* picture_ = nullptr;
};

class ReadingLineSpaceIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ReadingLineSpaceIndicator(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("readingLineSpaceIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(static_cast<int>(spaceBarWidth + 2 * spaceBarSide), static_cast<int>(spaceBarHeight));
        pulse_.setDuration(2 * pulseHalfMs);
        pulse_.setStartValue(0.0);
        pulse_.setKeyValueAt(0.5, 1.0);
        pulse_.setEndValue(0.0);
        pulse_.setLoopCount(-1);
        connect(&pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            t_ = value.toReal();
            update();
        });
    }

    void setAnimationsEnabled(bool enabled) {
        animationsEnabled_ = enabled;
        syncPulse();
    }
    double opacity() const { return 0.4 + 0.6 * t_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(chipGreen));
        painter.drawRoundedRect(QRectF(spaceBarSide, 0, spaceBarWidth, spaceBarHeight), 2, 2);
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        syncPulse();
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        pulse_.stop();
    }

private:
    void syncPulse() {
        if (animationsEnabled_ && isVisible()) {
            if (pulse_.state() != QAbstractAnimation::Running) pulse_.start();
        } else {
            pulse_.stop();
            t_ = 1.0;
            update();
        }
    }

    QVariantAnimation pulse_;
    bool animationsEnabled_ = true;
    double t_ = 0;
};

class ReadingLineChipRow : public QWidget {
    Q_OBJECT
public:
    ReadingLineChipRow(const NeutralTextLanguage& neutral, ReadingLine::PictureFactory pictures, QWidget* parent)
        : QWidget(parent),
          neutral_(neutral),
          pictures_(std::move(pictures)),
          space_(new ReadingLineSpaceIndicator(this)) {
        setObjectName(QStringLiteral("readingLineChips"));
        space_->hide();
        scroll_.setDuration(ReadingLine::scrollToEndMs);
        scroll_.setEasingCurve(cubicBezier(0, 0, 0.58, 1));
        connect(&scroll_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { applyOffset(value.toReal()); });
    }

    std::function<void(int)> onTap;

    const std::vector<ReadingLineChip*>& chips() const { return chips_; }
    Qt::LayoutDirection direction() const { return direction_; }
    double offset() const { return offset_; }
    double maxOffset() const { return std::max(0.0, contentWidth_ - width()); }
    double contentWidth() const { return contentWidth_; }
    ReadingLineSpaceIndicator* spaceIndicator() const { return space_; }

    void setScaleToFit(bool on) {
        if (on == scaleToFit_) return;
        scaleToFit_ = on;
        layoutChips();
    }
    void setAnimationsEnabled(bool enabled) {
        animationsEnabled_ = enabled;
        space_->setAnimationsEnabled(enabled);
    }

    // The tallest chip at full size (the space mark included).
    double naturalHeight() const {
        double h = showSpace_ ? spaceBarHeight : 0;
        for (const ReadingLineChip* chip : chips_) h = std::max(h, chip->naturalSize().height());
        return h;
    }

    // Keeps the chip of every entity object still on the line; returns whether the natural height may have
    // changed.
    void setItems(const TileList& tiles, std::optional<int> selected, const ChipOptions& options, bool showSpace) {
        std::vector<ReadingLineChip*> old = std::move(chips_);
        chips_.assign(tiles.size(), nullptr);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            for (ReadingLineChip*& candidate : old) {
                if (candidate && candidate->tile() == tiles[i]) {
                    chips_[i] = candidate;
                    candidate = nullptr;
                    break;
                }
            }
        }
        // Items that changed in place (a typed letter, an edited tile) take over a left-over chip.
        auto spare = old.begin();
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (chips_[i]) continue;
            while (spare != old.end() && !*spare) ++spare;
            if (spare != old.end()) {
                chips_[i] = *spare;
                *spare = nullptr;
            } else {
                auto* chip = new ReadingLineChip(neutral_, pictures_, this);
                chip->onActivate = [this, chip] { tap(chip->index()); };
                chips_[i] = chip;
            }
        }
        // Later: the chip may be the one whose tap led here.
        for (ReadingLineChip* unused : old) {
            if (!unused) continue;
            unused->setObjectName(QString());
            unused->setIndex(-1);
            unused->hide();
            unused->deleteLater();
        }

        QStringList words;
        words.reserve(static_cast<qsizetype>(tiles.size()));
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            ReadingLineChip* chip = chips_[i];
            const int index = static_cast<int>(i);
            chip->setIndex(index);
            chip->setContent(tiles[i], options);
            chip->setSelected(selected && *selected == index);
            chip->show();
            words << tiles[i]->wordHebrew;
        }
        direction_ = sentenceDirectionOf(words, neutral_);
        showSpace_ = showSpace && !tiles.empty();
        space_->setVisible(showSpace_);

        layoutChips();
        const int count = static_cast<int>(tiles.size());
        if (count > previousCount_) scrollToEnd();
        previousCount_ = count;
    }

    void tap(int index) {
        if (index < 0 || index >= static_cast<int>(chips_.size())) return;
        chips_[static_cast<std::size_t>(index)]->replay().fire();
        if (onTap) onTap(index);
    }

    void setOffset(double offset) {
        scroll_.stop();
        applyOffset(offset);
    }

    void scrollToEnd() {
        const double target = maxOffset();
        scroll_.stop();
        if (!animationsEnabled_ || !isVisible() || std::abs(target - offset_) < 0.5) {
            applyOffset(target);
            return;
        }
        scroll_.setStartValue(offset_);
        scroll_.setEndValue(target);
        scroll_.start();
    }

    void layoutChips() {
        const double rowHeight = height();
        double start = 0;
        std::vector<std::pair<double, double>> spans;
        spans.reserve(chips_.size());
        for (ReadingLineChip* chip : chips_) {
            const QSizeF natural = chip->naturalSize();
            const double scale = scaleToFit_ && natural.height() > rowHeight && natural.height() > 0
                                     ? rowHeight / natural.height()
                                     : 1.0;
            spans.emplace_back(start, scale);
            start += natural.width() * scale + chipGap;
        }
        const double spaceStart = start;
        if (showSpace_) start += space_->width();
        contentWidth_ = start;
        offset_ = std::clamp(offset_, 0.0, maxOffset());

        for (std::size_t i = 0; i < chips_.size(); ++i) {
            ReadingLineChip* chip = chips_[i];
            const double scale = spans[i].second;
            const QSizeF size = chip->naturalSize() * scale;
            chip->place(QPointF(xFor(spans[i].first, size.width()), (rowHeight - size.height()) / 2), scale);
        }
        if (showSpace_)
            space_->move(static_cast<int>(std::lround(xFor(spaceStart, space_->width()))),
                         static_cast<int>(std::lround((rowHeight - space_->height()) / 2)));
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutChips(); }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        scroll_.stop();
        pressed_ = true;
        dragging_ = false;
        pressPos_ = event->position();
        pressOffset_ = offset_;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!pressed_) return;
        const double dx = event->position().x() - pressPos_.x();
        if (!dragging_ && std::abs(dx) >= QApplication::startDragDistance()) dragging_ = true;
        // The offset grows towards the line's end: leftwards on a left-to-right line.
        if (dragging_) applyOffset(pressOffset_ + (direction_ == Qt::RightToLeft ? dx : -dx));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
        pressed_ = false;
        if (dragging_) return;
        const QPoint at = event->position().toPoint();
        for (ReadingLineChip* chip : chips_) {
            if (chip->geometry().contains(at)) {
                tap(chip->index());
                return;
            }
        }
    }
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        if (steps == 0 || maxOffset() <= 0) return QWidget::wheelEvent(event);
        scroll_.stop();
        applyOffset(offset_ - steps / 2.0);
        event->accept();
    }

private:
    // Left edge of an item that starts `start` from the line's start.
    double xFor(double start, double itemWidth) const {
        return direction_ == Qt::RightToLeft ? width() - start - itemWidth + offset_ : start - offset_;
    }

    void applyOffset(double offset) {
        const double clamped = std::clamp(offset, 0.0, maxOffset());
        if (clamped == offset_) return;
        offset_ = clamped;
        layoutChips();
    }

    const NeutralTextLanguage& neutral_;
    ReadingLine::PictureFactory pictures_;
    ReadingLineSpaceIndicator* space_;
    std::vector<ReadingLineChip*> chips_;
    Qt::LayoutDirection direction_ = Qt::RightToLeft;
    bool showSpace_ = false;
    bool scaleToFit_ = false;
    bool animationsEnabled_ = true;
    int previousCount_ = 0;
    double offset_ = 0;
    double contentWidth_ = 0;
    QVariantAnimation scroll_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressPos_;
    double pressOffset_ = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Accessibility: the painted buttons and chips are buttons; a chip tells whether it is selected.

namespace {

class ReadingLineButtonAccessible : public QAccessibleWidget {
public:
    explicit ReadingLineButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto* chip = qobject_cast<ReadingLineChip*>(widget())) {
            s.selectable = true;
            s.selected = chip->isSelected();
        }
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction()) return;
        if (auto* chip = qobject_cast<ReadingLineChip*>(widget())) {
            if (chip->onActivate) chip->onActivate();
        } else if (auto* button = qobject_cast<ReadingLineCircleButton*>(widget())) {
            button->activate();
        } else if (auto* edit = qobject_cast<ReadingLineEditButton*>(widget())) {
            if (edit->onTap) edit->onTap();
        }
    }
};

QAccessibleInterface* readingLineAccessible(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (className == QLatin1String(ReadingLineCircleButton::staticMetaObject.className()) ||
        className == QLatin1String(ReadingLineEditButton::staticMetaObject.className()) ||
        className == QLatin1String(ReadingLineChip::staticMetaObject.className()))
        return new ReadingLineButtonAccessible(widget);
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// ReadingLine

ReadingLine::Metrics ReadingLine::Metrics::of(bool phone) {
    return phone ? Metrics{52, 44, 52, 64, 92, 60} : Metrics{78, 62, 65, 79, 120, 76};
}

ReadingLine::PictureFactory ReadingLine::tileImagePictures(const TilePictureServices& services) {
    return [services](const TileEntity& tile, TilePlayTrigger& replay, QWidget* parent) -> QWidget* {
        return new TileImage(services, tile, TileAnimationContext::readingLine, &replay, parent);
    };
}

ReadingLine::ReadingLine(const AppIcons& icons, const NeutralTextLanguage& neutral, PictureFactory pictures,
                         QWidget* parent)
    : QWidget(parent),
      icons_(icons),
      neutral_(neutral),
      homeButton_(new ReadingLineCircleButton(ReadingLineCircleButton::Kind::filled, icons, this)),
      clearButton_(new ReadingLineCircleButton(ReadingLineCircleButton::Kind::plain, icons, this)),
      backspaceButton_(new ReadingLineCircleButton(ReadingLineCircleButton::Kind::plain, icons, this)),
      speakButton_(new ReadingLineCircleButton(ReadingLineCircleButton::Kind::speak, icons, this)),
      magnifierButton_(new ReadingLineCircleButton(ReadingLineCircleButton::Kind::emphasised, icons, this)),
      editButton_(new ReadingLineEditButton(icons, this)),
      chips_(new ReadingLineChipRow(neutral, std::move(pictures), this)) {
    [[maybe_unused]] static const bool accessibleRegistered = [] {
        QAccessible::installFactory(&readingLineAccessible);
        return true;
    }();
    setObjectName(QStringLiteral("readingLine"));
    homeButton_->setObjectName(QStringLiteral("readingLineHomeOrBackButton"));
    clearButton_->setObjectName(QStringLiteral("readingLineClearButton"));
    backspaceButton_->setObjectName(QStringLiteral("readingLineBackspaceButton"));
    speakButton_->setObjectName(QStringLiteral("readingLineSpeakButton"));
    magnifierButton_->setObjectName(QStringLiteral("readingLineMagnifierButton"));
    editButton_->setObjectName(QStringLiteral("readingLineEditButton"));

    homeButton_->setAction([this] { emit homeOrBackRequested(); });
    clearButton_->setAction([this] { emit clearRequested(); });
    backspaceButton_->setAction([this] { onBackspace(); });
    speakButton_->setAction([this] { emit speakRequested(); });
    magnifierButton_->setAction([this] { emit magnifierToggleRequested(); });
    editButton_->onPressStart = [this] { emit editPressStarted(); };
    editButton_->onTap = [this] { emit editTapped(); };
    editButton_->onPressCancel = [this] { emit editPressCancelled(); };
    chips_->onTap = [this](int index) { emit chipTapped(index); };

    // The edit button lies over the bar's end.
    editButton_->raise();
    setConfig(config_);
}

ReadingLine::~ReadingLine() = default;

void ReadingLine::setConfig(const ReadingLineConfig& config) {
    config_ = config;
    chips_->setItems(config_.tiles, config_.selectedIndex,
                     ChipOptions{config_.displayMode, isPhone(), AppPaletteContext::isDark(palette())},
                     config_.isKeyboard && config_.showSpaceIndicator);
    updateButtons();
    relayout();
    update();
}

void ReadingLine::setTiles(const TileList& tiles, std::optional<int> selectedIndex) {
    const bool wasEmpty = config_.tiles.empty();
    config_.tiles = tiles;
    config_.selectedIndex = selectedIndex;
    chips_->setItems(config_.tiles, config_.selectedIndex,
                     ChipOptions{config_.displayMode, isPhone(), AppPaletteContext::isDark(palette())},
                     config_.isKeyboard && config_.showSpaceIndicator);
    if (wasEmpty != tiles.empty()) updateButtons();
    // Only tablets grow with their chips; elsewhere the row keeps its geometry.
    if (!isPhone()) relayout();
}

void ReadingLine::setLockProgress(double progress) {
    lockProgress_ = progress;
    editButton_->setProgress(progress, isPhone(), 0.75 * ResponsiveContext(this).windowSize().width());
}

void ReadingLine::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    for (auto* button : {homeButton_, clearButton_, backspaceButton_, speakButton_, magnifierButton_})
        button->setAnimationsEnabled(enabled);
    editButton_->setAnimationsEnabled(enabled);
    chips_->setAnimationsEnabled(enabled);
}

QWidget* ReadingLine::editButton() const { return editShown() ? editButton_ : nullptr; }

bool ReadingLine::isPhone() const { return ResponsiveContext(this).isPhone(); }

bool ReadingLine::isTwoRowLayout() const { return ResponsiveContext(this).isPhonePortrait(); }

Qt::LayoutDirection ReadingLine::sentenceDirection() const { return chips_->direction(); }

double ReadingLine::chipScrollOffset() const { return chips_->offset(); }

double ReadingLine::chipMaxScrollOffset() const { return chips_->maxOffset(); }

void ReadingLine::setChipScrollOffset(double offset) { chips_->setOffset(offset); }

bool ReadingLine::themeHighContrast() const {
    return AppPaletteContext::colors(this).isHighContrast || AppPaletteContext::isDark(palette());
}

bool ReadingLine::editShown() const { return config_.editable && config_.editTapOffered; }

double ReadingLine::bottomInset() const {
    return isPhone() && !config_.atTop ? std::max(0.0, config_.bottomSafeInset) : 0.0;
}

QColor ReadingLine::barColorFor(const QColor& background, bool highContrastMode) {
    if (highContrastMode) return Qt::black;
    if (!background.isValid()) return Qt::white;
    if (relativeLuminance(background) <= 0.4) return lerpColor(background, Qt::white, 0.08);
    return lerpColor(background, Qt::black, 0.05);
}

double ReadingLine::actionSizeFor(bool phone, double buttonScale) {
    const double size = Metrics::of(phone).actionButton * buttonScale;
    return phone ? std::clamp(size, 44.0, 64.0) : size;
}

double ReadingLine::barHeightFor(double) const {
    const bool phone = isPhone();
    const Metrics metrics = Metrics::of(phone);
    const double button = actionSizeFor(phone, config_.buttonScale);
    const bool wordOnly = config_.displayMode == ReadingLineDisplayMode::wordOnly;
    const double inset = bottomInset();
    if (isTwoRowLayout())
        return topMargin + (wordOnly ? twoRowChipsHeightWordOnly : twoRowChipsHeight) + rowGap + button + bottomMargin +
               inset;
    const double minimum = wordOnly ? metrics.barHeightWordOnly : metrics.barHeight;
    if (phone) return std::max(topMargin + bottomMargin + button, minimum) + inset;
    return std::max(minimum, std::max(button, chips_->naturalHeight()) + topMargin + bottomMargin);
}

QSize ReadingLine::sizeHint() const { return {400, static_cast<int>(std::ceil(barHeightFor(width())))}; }

QSize ReadingLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ReadingLine::updateButtons() {
    const AppPalette& colors = AppPaletteContext::colors(this);
    const bool highContrast = themeHighContrast();
    const bool dark = AppPaletteContext::isDark(palette());
    const bool empty = config_.tiles.empty();
    const bool phone = isPhone();
    const AppLocalizations& texts = AppLocalizations::of(this);

    homeButton_->setHighContrast(config_.highContrastMode);
    homeButton_->setDarkTheme(dark);
    homeButton_->setIcon(config_.canGoBack ? QStringLiteral("arrow_back") : QStringLiteral("home"),
                         config_.canGoBack && isRightToLeft());
    homeButton_->setAccessibleName(config_.canGoBack ? texts.commonBack() : texts.screenHome());

    const bool editing = config_.editable || config_.isKeyboard;
    clearButton_->setVisible(editing);
    clearButton_->setIcon(QStringLiteral("close"), false);
    clearButton_->setColor(colors.error);
    clearButton_->setEnabled(!empty);
    clearButton_->setAccessibleName(texts.readingLineClear());

    backspaceButton_->setVisible(editing);
    backspaceButton_->setIcon(QStringLiteral("backspace"), true);
    backspaceButton_->setColor(colors.textPrimary);
    backspaceButton_->setEnabled(!empty);
    backspaceButton_->setAccessibleName(texts.readingLineDelete());

    speakButton_->setIcon(QStringLiteral("volume_up"), false);
    speakButton_->setEnabled(!empty);
    speakButton_->setAccessibleName(texts.readingLineSpeak());

    magnifierButton_->setVisible(phone);
    magnifierButton_->setGlyph(config_.magnifierOn ? ReadingLineCircleButton::Glyph::zoomOut
                                                   : ReadingLineCircleButton::Glyph::zoomIn);
    magnifierButton_->setColor(config_.magnifierOn ? QColor::fromRgba(magnifierOnColor) : colors.textPrimary);
    magnifierButton_->setAccessibleName(texts.readingLineMagnifier());

    for (auto* button : {clearButton_, backspaceButton_, speakButton_, magnifierButton_})
        button->setHighContrast(highContrast);

    editButton_->setVisible(editShown());
    editButton_->setAccessibleName(texts.readingLineEditBoard());
    editButton_->setState(Metrics::of(phone).editButton, config_.editLocked, highContrast, colors);
}

void ReadingLine::onBackspace() {
    if (config_.isKeyboard)
        emit backspaceLetterRequested();
    else if (config_.selectedIndex)
        emit chipTapped(*config_.selectedIndex);
    else
        emit deleteLastRequested();
}

void ReadingLine::relayout() {
    const bool phone = isPhone();
    if (phone != lastPhone_) {
        lastPhone_ = phone;
        // Metrics of chips and buttons follow the screen class.
        chips_->setItems(config_.tiles, config_.selectedIndex,
                         ChipOptions{config_.displayMode, phone, AppPaletteContext::isDark(palette())},
                         config_.isKeyboard && config_.showSpaceIndicator);
        updateButtons();
    }
    const int wanted = static_cast<int>(std::ceil(barHeightFor(width())));
    if (minimumHeight() != wanted || maximumHeight() != wanted) {
        setFixedHeight(wanted);
        updateGeometry();
    }

    const Metrics metrics = Metrics::of(phone);
    const double button = actionSizeFor(phone, config_.buttonScale);
    const double W = width();
    const double H = height();
    const double inset = bottomInset();
    const bool rtl = isRightToLeft();
    const bool edit = editShown();
    const bool editing = config_.editable || config_.isKeyboard;

    for (auto* b : {homeButton_, clearButton_, backspaceButton_, speakButton_, magnifierButton_})
        b->setDiameter(button);

    // Logical x from the interface's start edge.
    const auto place = [&](QWidget* widget, double x, double y, double w, double h) {
        const double left = rtl ? W - x - w : x;
        widget->setGeometry(QRectF(left, y, w, h).toRect());
    };

    chips_->setScaleToFit(phone);
    if (isTwoRowLayout()) {
        const double chipsHeight =
            config_.displayMode == ReadingLineDisplayMode::wordOnly ? twoRowChipsHeightWordOnly : twoRowChipsHeight;
        const double buttonsY = config_.atTop ? topMargin : topMargin + chipsHeight + rowGap;
        const double chipsY = config_.atTop ? topMargin + button + rowGap : topMargin;
        double x = sideMargin;
        place(homeButton_, x, buttonsY, button, button);
        x += button + buttonGap;
        if (editing) {
            place(clearButton_, x, buttonsY, button, button);
            x += button + buttonGap;
            place(backspaceButton_, x, buttonsY, button, button);
        }
        double end = W - sideMargin - (edit ? twoRowEditSpace : 0);
        place(magnifierButton_, end - button, buttonsY, button, button);
        end -= button + buttonGap;
        place(speakButton_, end - button, buttonsY, button, button);
        place(chips_, sideMargin, chipsY, std::max(0.0, W - 2 * sideMargin), chipsHeight);

        const double editY = config_.atTop ? twoRowEditInset : H - twoRowEditInset - inset - button;
        editButton_->setAnchor(QRectF(0, editY, W, button), rtl);
    } else {
        const double contentTop = topMargin;
        const double contentHeight = std::max(0.0, H - topMargin - bottomMargin - inset);
        const double buttonY = contentTop + (contentHeight - button) / 2;
        double x = sideMargin;
        place(homeButton_, x, buttonY, button, button);
        x += button + buttonGap;
        if (editing) {
            place(clearButton_, x, buttonY, button, button);
            x += button + buttonGap;
            place(backspaceButton_, x, buttonY, button, button);
            x += button + chipsGapAfterBackspace;
        }
        double end = W - sideMargin - (edit ? metrics.editButton + 4 : 0);
        if (phone) {
            place(magnifierButton_, end - button, buttonY, button, button);
            end -= button + buttonGap;
        }
        place(speakButton_, end - button, buttonY, button, button);
        end -= button + buttonGap;
        place(chips_, x, contentTop, std::max(0.0, end - x), contentHeight);

        const double editTop = singleRowEditInset;
        const double editHeight = std::max(0.0, H - singleRowEditInset - singleRowEditInset - inset);
        editButton_->setAnchor(QRectF(0, editTop, W, editHeight), rtl);
    }
    editButton_->setProgress(lockProgress_, phone, 0.75 * ResponsiveContext(this).windowSize().width());
    editButton_->raise();
}

void ReadingLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), barColorFor(config_.backgroundColor, config_.highContrastMode));
}

void ReadingLine::resizeEvent(QResizeEvent*) { relayout(); }

void ReadingLine::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::PaletteChange:
            setConfig(config_);
            break;
        case QEvent::LayoutDirectionChange:
        case QEvent::LocaleChange:
            updateButtons();
            relayout();
            break;
        default:
            break;
    }
    QWidget::changeEvent(event);
}

bool ReadingLine::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The screen class comes from the window: follow its resizes, also those that leave this width alone.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        QWidget* top = window();
        if (top != watchedWindow_) {
            if (watchedWindow_) watchedWindow_->removeEventFilter(this);
            watchedWindow_ = top;
            if (top != this) top->installEventFilter(this);
        }
        relayout();
    }
    return handled;
}

bool ReadingLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovaka

#include "reading_line.moc"
