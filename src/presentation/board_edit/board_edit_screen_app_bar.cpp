/*
 * Builds the board editor's top bar and paints its background. The bar uses a round magnifier
 * toggle and a title label that elides and draws the board name itself. The constructor lays out
 * one row in three zones: a fixed-width leading zone with the save progress ring and Save, a
 * stretching middle zone with the title and the optional sync badge, and the trailing Edit mode
 * label, magnifier, help button and end gap. setBoard stores the Look, applyLook sizes and colours
 * the parts for it, and retranslate fills the texts, which also runs again on a language or locale
 * change.
 */
#include "presentation/board_edit/board_edit_screen_app_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextOption>
#include <QToolButton>

#include "core/localization/app_localizations.h"
#include "core/theme/board_edit_colors.h"
#include "presentation/home/home_section_widgets.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/help_popup.h"
#include "presentation/widgets/local_only/board_sync_badge.h"

namespace tovaka {

namespace {

// Bar heights in pixels: 56 normally and 44 when the Look says phone landscape; applyLook picks
// one each time a board is set.
constexpr int kDefaultBarHeight = 56;
constexpr int kPhoneLandscapeBarHeight = 44;
constexpr int kHelpIconSize = 26;

// Sets the ink in all three text roles, so one call suits the Save tool button, the title and the
// Edit mode label alike.
void setInk(QWidget* widget, const QColor& ink) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::Text, ink);
    widget->setPalette(palette);
}

}  // namespace

// --- AppBarMagnifierButton ---

AppBarMagnifierButton::AppBarMagnifierButton(const AppIcons* icons, QWidget* parent)
    : QAbstractButton(parent), icons_(icons) {
    setObjectName(QStringLiteral("edit-magnifier"));
    setCursor(Qt::PointingHandCursor);
    // Fixed at the 38 by 38 hint so the circle drawn in paintEvent stays round whatever room the
    // layout offers.
    setFixedSize(sizeHint());
}

void AppBarMagnifierButton::setState(bool on, const QColor& foreground) {
    on_ = on;
    foreground_ = foreground;
    update();
}

void AppBarMagnifierButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // On uses the fixed magnifier colour; off uses the foreground last given to setState, so the
    // button shows the bar's ink only after a setState.
    const QColor ink = on_ ? QColor::fromRgba(board_edit_colors::magnifierOn) : foreground_;
    const double outline = 2.5;
    // The circle is inset by half the pen width so the 2.5 outline stays inside the 38 square: the
    // ellipse spans 1.25 to 36.75 on each axis.
    const QRectF circle = QRectF(rect()).adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
    if (on_) {
        QColor fill = ink;
        fill.setAlpha(board_edit_colors::magnifierOnFillAlpha);
        painter.setBrush(fill);
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    painter.setPen(QPen(ink, outline));
    painter.drawEllipse(circle);
    // Without icons, only the circle is drawn.
    if (!icons_) return;
    const int size = 24;
    // The 24 pixel icon uses the same offset on both axes because the button is square: (38 - 24)
    // / 2 = 7.
    const int offset = (width() - size) / 2;
    painter.drawPixmap(
        QRect(offset, offset, size, size),
        icons_->pixmap(on_ ? QStringLiteral("zoom_out") : QStringLiteral("zoom_in"), ink, size, devicePixelRatioF()));
}

// --- BoardEditTitle ---

QString BoardEditTitle::shownText() const {
    // Elides to the width inside the margins, so the painted text fits the label's room.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// A minimum width of zero lets the layout squeeze the title instead of pushing the badge and
// trailing controls off the bar; the height still comes from QLabel.
QSize BoardEditTitle::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void BoardEditTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    // A Hebrew or Arabic name runs right to left, and its ellipsis is at its left end, whatever the screen's
    // direction.
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    // The direction comes from the name's own text and not from the widget's layout direction.
    option.setTextDirection(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // The elided text is drawn centred in the contents rect, whatever alignment the label itself
    // holds.
    painter.drawText(QRectF(contentsRect()), shownText(), option);
}

// --- BoardEditAppBar ---

BoardEditAppBar::BoardEditAppBar(const AppIcons* icons, HelpBubble& helpBubble,
                                 std::optional<LocalOnlyControlServices> badge, QWidget* parent)
    : QWidget(parent), icons_(icons) {
    setObjectName(QStringLiteral("board-edit-app-bar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // This is the height before any Look is set; applyLook may lower it to 44.
    setFixedHeight(kDefaultBarHeight);
    auto* row = new QHBoxLayout(this);
    // Only a start margin is set, because the end side gets its gap from endGap_, whose width
    // changes with phone mode.
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(0);

    leading_ = new QWidget(this);
    auto* leadingRow = new QHBoxLayout(leading_);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    leadingRow->setSpacing(4);
    save_ = new QToolButton(leading_);
    save_->setObjectName(QStringLiteral("edit-save"));
    save_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    save_->setAutoRaise(true);
    save_->setIconSize(QSize(24, 24));
    save_->setCursor(Qt::PointingHandCursor);
    connect(save_, &QToolButton::clicked, this, &BoardEditAppBar::saveClicked);
    // The ring sits before Save in the same leading row and stays hidden until setSaving(true).
    saveProgress_ = new ProgressRing(32, 3, leading_);
    saveProgress_->setObjectName(QStringLiteral("edit-save-progress"));
    saveProgress_->hide();
    leadingRow->addWidget(saveProgress_);
    leadingRow->addWidget(save_);
    // The stretch keeps the ring and Save at the start of the fixed-width leading zone.
    leadingRow->addStretch(1);
    row->addWidget(leading_);

    auto* middle = new QWidget(this);
    auto* middleRow = new QHBoxLayout(middle);
    middleRow->setContentsMargins(0, 0, 0, 0);
    middleRow->setSpacing(8);
    title_ = new BoardEditTitle(middle);
    title_->setObjectName(QStringLiteral("edit-title"));
    title_->setTextFormat(Qt::PlainText);
    // The Ignored horizontal policy, together with the zero minimum width, lets the title take the
    // space its stretch factor gives it rather than its text width.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setAlignment(Qt::AlignCenter);
    // Stretches of 1 on both sides and 100 on the title keep the title and badge centred, while
    // the title takes nearly all the free space.
    middleRow->addStretch(1);
    middleRow->addWidget(title_, 100);
    if (badge) {
        // The badge starts with an empty board and is not compact; setBoard gives it the real
        // board and the compact setting.
        badge_ = new BoardSyncBadge(*badge, BoardEntity{}, false, middle);
        middleRow->addWidget(badge_);
    }
    middleRow->addStretch(1);
    // Only the middle zone stretches, so the leading zone and the trailing controls keep their
    // sizes.
    row->addWidget(middle, 1);

    editMode_ = new QLabel(this);
    editMode_->setObjectName(QStringLiteral("edit-mode-label"));
    row->addWidget(editMode_);
    row->addSpacing(12);
    magnifier_ = new AppBarMagnifierButton(icons_, this);
    connect(magnifier_, &QAbstractButton::clicked, this, &BoardEditAppBar::magnifierClicked);
    row->addWidget(magnifier_);
    row->addSpacing(8);
    // The help text starts empty and is filled by retranslate at the end of the constructor.
    help_ = new HelpButton(helpBubble, icons_, QString(), QColor::fromRgba(board_edit_colors::helpButton),
                           kHelpIconSize, this);
    help_->setObjectName(QStringLiteral("edit-help"));
    row->addWidget(help_);
    endGap_ = new QWidget(this);
    endGap_->setFixedWidth(24);
    row->addWidget(endGap_);
    // At construction look_ is still the default, so the help text starts as the unprotected
    // variant.
    retranslate();
}

void BoardEditAppBar::setBoard(const BoardEntity& board, const Look& look) {
    // Stored first, because applyLook and retranslate both read look_ rather than a parameter.
    look_ = look;
    title_->setText(board.name);
    title_->setAccessibleName(board.name);
    QFont titleFont = title_->font();
    // The title is 20 pixels on phones and 28 otherwise.
    titleFont.setPixelSize(look.phone ? 20 : 28);
    title_->setFont(titleFont);
    if (badge_) {
        badge_->setBoard(board);
        badge_->setCompact(look.phone);
    }
    applyLook();
    // Runs again because the help text depends on look_.protectedBoard.
    retranslate();
}

void BoardEditAppBar::applyLook() {
    setFixedHeight(look_.phoneLandscape ? kPhoneLandscapeBarHeight : kDefaultBarHeight);
    leading_->setFixedWidth(look_.phone ? 132 : 170);
    for (QWidget* w : {static_cast<QWidget*>(save_), static_cast<QWidget*>(title_), static_cast<QWidget*>(editMode_)})
        setInk(w, look_.foreground);
    if (icons_) save_->setIcon(icons_->icon(QStringLiteral("save"), look_.foreground));
    // Phones swap the Edit mode label for the magnifier, so one of the two is shown and the other
    // is hidden.
    editMode_->setVisible(!look_.phone);
    magnifier_->setVisible(look_.phone);
    magnifier_->setState(look_.magnifierOn, look_.foreground);
    endGap_->setFixedWidth(look_.phone ? 8 : 24);
    update();
}

void BoardEditAppBar::setSaving(bool saving, bool enabled) {
    saveProgress_->setVisible(saving);
    // While saving, the Save icon is cleared so the ring stands in its place; ending the save
    // restores the icon in the current foreground.
    if (icons_) save_->setIcon(saving ? QIcon() : icons_->icon(QStringLiteral("save"), look_.foreground));
    // Enabled is set apart from saving, so the caller decides whether Save can be pressed during a
    // save.
    save_->setEnabled(enabled);
}

void BoardEditAppBar::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    save_->setText(l10n.commonSave());
    editMode_->setText(l10n.text(MessageId::beEditMode));
    magnifier_->setAccessibleName(l10n.text(MessageId::beMagnifier));
    magnifier_->setToolTip(l10n.text(MessageId::beMagnifier));
    help_->setHelpText(l10n.text(look_.protectedBoard ? MessageId::beHelpProtected : MessageId::beHelp));
}

void BoardEditAppBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), look_.background);
    // An invalid stripe colour leaves a plain background.
    if (!look_.stripes.isValid()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look_.stripes, stripeWidth));
    const int w = width();
    const int h = height();
    // Each line runs at 45 degrees from (x, 0) down to (x - h, h); x runs past w by h so the right
    // edge is covered to the bottom. With w 400, h 56 and a step of 18, x takes 0, 18 and so on up
    // to 450, which makes 26 lines.
    for (int x = 0; x < w + h; x += stripeStep) painter.drawLine(QPointF(x, 0), QPointF(x - h, h));
}

void BoardEditAppBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Both events refresh the texts, since the localisations are looked up from this widget each
    // time.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) retranslate();
}

}  // namespace tovaka
