/*
 * Builds the sheet listing recordings that other tiles use. It covers the host's window with a
 * scrim and keeps one panel at the bottom, holding a title and a scrolling column of rows. Each
 * row paints its own sound icon, elided words and frame, and carries a play button that only calls
 * onPlay. Clicking the row itself goes through choose, which passes a closure reporting the path
 * to the inherited end. dismiss hands end a closure that does nothing, so closing without a pick
 * never reports a path. place sizes the panel from the list's preferred height, and paintEvent
 * draws the scrim and the panel's shape.
 */
#include "presentation/board_edit/panels/tile_voice_bank_sheet.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/board_card_colors.h"
#include "presentation/widgets/app_icons.h"

namespace tovaka {

namespace {

// Row height used for both the minimum height and the size hint, so rows never shrink below it.
constexpr int kVoiceRowHeight = 56;

// One recording: a sound icon and the words of the tiles that use it, with a play button at the end.
class BankRow : public QAbstractButton {
public:
    // Only the play button is a child widget. The icon and the words are painted in paintEvent,
    // and the stretch pushes the button to the far end of the row.
    BankRow(const QString& words, bool current, const AppIcons* icons, QWidget* parent)
        : QAbstractButton(parent), words_(words), current_(current), icons_(icons) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(kVoiceRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(words);
        auto* row = new QHBoxLayout(this);
        // The left margin of 52 equals 16 + 24 + 12, the icon inset plus icon size plus gap that
        // paintEvent uses as textStart.
        row->setContentsMargins(52, 4, 8, 4);
        row->addStretch(1);
        play_ = new QToolButton(this);
        play_->setAutoRaise(true);
        play_->setIconSize(QSize(24, 24));
        row->addWidget(play_);
    }

    QToolButton* playButton() const { return play_; }
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override { return {320, kVoiceRowHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& colors = AppPaletteContext::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The current row gets a 3 px frame and the others 1 px. The rect is inset by half the pen
        // width so the whole stroke stays inside the widget; for example, 3 px gives an inset of
        // 1.5.
        const qreal frame = current_ ? 3.0 : 1.0;
        const QRectF box = QRectF(rect()).adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
        painter.setPen(QPen(current_ ? colors.primary : colors.border, frame));
        painter.setBrush(isDown() ? colors.menuSelected : colors.card);
        painter.drawRoundedRect(box, 12, 12);

        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int iconSide = 24;
        // The icon sits 16 px from the leading edge. In right-to-left layouts that is width - 40.
        const int iconX = rtl ? width() - 16 - iconSide : 16;
        if (icons_) {
            const QPixmap icon =
                icons_->pixmap(QStringLiteral("volume_up"), colors.primaryDark, iconSide, devicePixelRatioF());
            painter.drawPixmap(QRect(iconX, (height() - iconSide) / 2, iconSide, iconSide), icon);
        }
        // The text lies between the icon and the play button. Example: width 320 and a 32 px
        // button give textStart 52, textEnd 48 and a text width of 220, placed at x = 52
        // left-to-right or x = 48 right-to-left.
        const int textStart = 16 + iconSide + 12;
        const int textEnd = play_->width() + 16;
        QRect textBox = rtl ? QRect(textEnd, 0, width() - textStart - textEnd, height())
                            : QRect(textStart, 0, width() - textStart - textEnd, height());
        painter.setPen(colors.textPrimary);
        painter.setFont(font());
        const QString shown = fontMetrics().elidedText(words_, Qt::ElideRight, textBox.width());
        painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
    }

private:
    QString words_;
    bool current_;
    const AppIcons* icons_;
    QToolButton* play_;
};

}  // namespace

// The overlay is parented to the host's window, so it copies the host's layout direction and
// locale and reads texts and colours from the host.
RecordingBankSheet::RecordingBankSheet(QWidget* host, const std::vector<RecordedSoundItem>& items,
                                       const std::optional<QString>& currentPath, const AppIcons* icons,
                                       std::function<void(const QString&)> onPlay,
                                       std::function<void(const QString&)> onChosen)
    : WindowOverlay(host->window()), onChosen_(std::move(onChosen)) {
    setObjectName(QStringLiteral("recording-bank-sheet"));
    setLayoutDirection(host->layoutDirection());
    setLocale(host->locale());
    const AppLocalizations& texts = AppLocalizations::of(host);
    const AppPalette& colors = AppPaletteContext::colors(host);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("recording-bank-panel"));
    auto* outer = new QVBoxLayout(panel_);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(12);
    auto* title = new QLabel(texts.text(MessageId::voicePreviousRecordings), panel_);
    title->setObjectName(QStringLiteral("recording-bank-title"));
    title->setFont(AppTheme::font(TextRole::titleLarge));
    outer->addWidget(title);

    auto* scroll = new QScrollArea(panel_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    list_ = new QWidget(scroll);
    list_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const RecordedSoundItem& item = items[i];
        // Words that are empty or only whitespace fall back to the generic recording label so the
        // row is never blank.
        const QString words = item.words.trimmed().isEmpty() ? texts.text(MessageId::voiceRecording) : item.words;
        // A row is framed only when its path equals currentPath; an empty currentPath matches no
        // row.
        auto* row = new BankRow(words, currentPath == item.path, icons, list_);
        row->setObjectName(QStringLiteral("recording-bank-row-%1").arg(i));
        row->playButton()->setObjectName(QStringLiteral("recording-bank-play-%1").arg(i));
        row->playButton()->setToolTip(texts.text(MessageId::voicePlay));
        row->playButton()->setAccessibleName(texts.text(MessageId::voicePlay));
        if (icons) row->playButton()->setIcon(icons->icon(QStringLiteral("play"), colors.primaryDark));
        // Each lambda captures its own copy of the row's path. Playing leaves the sheet open,
        // while a click on the row chooses it.
        const QString path = item.path;
        connect(row->playButton(), &QToolButton::clicked, this, [onPlay, path] {
            if (onPlay) onPlay(path);
        });
        connect(row, &QAbstractButton::clicked, this, [this, path] { choose(path); });
        column->addWidget(row);
    }
    column->addStretch(1);
    scroll->setWidget(list_);
    outer->addWidget(scroll);
    // Placed only after all rows are added, because the panel's height depends on the list's
    // preferred height.
    place();
}

void RecordingBankSheet::choose(const QString& path) {
    end([this, path] {
        if (onChosen_) onChosen_(path);
    });
}

void RecordingBankSheet::dismiss() {
    end([] {});
}

// The overlay takes the whole parent rect. The panel is at most kMaxWidth wide, centred, and
// anchored to the bottom. Example: an area of 1000x800 with a list hint of 400 gives wanted = 480,
// under the cap of 680, so the panel is 640x480 at (180, 320).
void RecordingBankSheet::place() {
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    const int width = std::min(area.width(), kMaxWidth);
    const int wanted = list_->sizeHint().height() + 80;
    const int height = std::min(wanted, int(area.height() * 0.85));
    panel_->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
}

// The scrim fills the whole overlay before the panel shape is drawn over it. The +1 on right and
// bottom is needed because QRect's right() and bottom() are one less than left + width and top +
// height.
void RecordingBankSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor::fromRgba(board_card_colors::sheetScrim));
    const QRectF box = panel_->geometry();
    QPainterPath path;
    path.moveTo(box.left(), box.bottom() + 1);
    path.lineTo(box.left(), box.top() + kTopCornerRadius);
    // Each quadratic curve uses the panel's corner as its control point, which rounds only the two
    // top corners by kTopCornerRadius.
    path.quadTo(box.topLeft(), QPointF(box.left() + kTopCornerRadius, box.top()));
    path.lineTo(box.right() + 1 - kTopCornerRadius, box.top());
    path.quadTo(QPointF(box.right() + 1, box.top()), QPointF(box.right() + 1, box.top() + kTopCornerRadius));
    path.lineTo(box.right() + 1, box.bottom() + 1);
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPaletteContext::colors(this).card);
    painter.drawPath(path);
}

}  // namespace tovaka
