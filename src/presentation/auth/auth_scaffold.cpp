/*
 * Builds the shared frame of the account screens: a top bar shown only with a back action, then a
 * scroll area whose content centres a column at most 480 wide, holding the card and, under it, the
 * optional language picker. The card's vertical layout has fixed slots in order: title, subtitle
 * gap, subtitle, tab gap, tab bar, form gap, form. The setters show, hide, create or delete the
 * parts in those slots in place. Title and back button are recomputed on locale, direction and
 * palette changes.
 */
#include "presentation/auth/auth_scaffold.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/localization/app_localizations.h"
#include "core/localization/brand.h"
#include "core/localization/l10n.h"
#include "core/theme/app_palette_context.h"
#include "presentation/auth/auth_colors.h"
#include "presentation/auth/auth_form_style.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/back_intercept.h"

namespace tovaka {

using auth_form_style::colorSheet;

namespace {

// The column of the scaffold: as wide as the room allows, up to the maximum width.
class MaxWidthColumn : public QWidget {
public:
    // The maximum caps the column at 480 while the size hint asks for at least 480, so the column
    // takes 480 whenever there is room; e.g. content 600 wide less 24+24 margins leaves 552, so
    // the column is 480 and the side stretches split 72.
    explicit MaxWidthColumn(QWidget* parent) : QWidget(parent) { setMaximumWidth(AuthScaffold::kMaxWidth); }
    QSize sizeHint() const override {
        QSize size = QWidget::sizeHint();
        size.setWidth(std::max(size.width(), AuthScaffold::kMaxWidth));
        return size;
    }
};

// The card around the form: the palette's card colour, corners 16, a faint shadow (a frame in high contrast).
class AuthCard : public QWidget {
public:
    explicit AuthCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const AppPalette& colors = AppPaletteContext::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset 1 on each side and 2 at the bottom, leaving room for the 2-wide high-contrast pen
        // and for the shadow drawn 1 lower.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
        if (colors.isHighContrast) {
            painter.setPen(QPen(colors.border, 2));
            painter.setBrush(colors.card);
            painter.drawRoundedRect(box, 16, 16);
            return;
        }
        painter.setPen(Qt::NoPen);
        // The shadow is the same rounded box shifted down by 1 and painted first, so only its
        // bottom edge shows below the card.
        painter.setBrush(QColor::fromRgba(account_screen_colors::cardShadow));
        painter.drawRoundedRect(box.translated(0, 1), 16, 16);
        painter.setBrush(colors.card);
        painter.drawRoundedRect(box, 16, 16);
    }
};

// Spacers are fixed-height widgets rather than layout spacing so they can be hidden together with
// the part they separate; they let mouse events pass through.
QWidget* gap(int height, QWidget* parent) {
    auto* spacer = new QWidget(parent);
    spacer->setFixedHeight(height);
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    return spacer;
}

}  // namespace

// Title and subtitle start without a parent and are reparented into the card once it exists.
AuthScaffold::AuthScaffold(const AuthScreenContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      backIntercept_(new BackIntercept(this, context.guidedMode, context.closeApplication)),
      topBar_(new QFrame(this)),
      scroll_(new QScrollArea(this)),
      title_(new QLabel),
      subtitle_(new QLabel),
      subtitleGap_(nullptr),
      tabGap_(nullptr),
      pickerGap_(nullptr) {
    setObjectName(QStringLiteral("authScaffold"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    topBar_->setObjectName(QStringLiteral("authTopBar"));
    // 56 fits the 48-high back button plus the bar's margins of 4 above and below.
    topBar_->setFixedHeight(56);
    auto* barLayout = new QHBoxLayout(topBar_);
    barLayout->setContentsMargins(4, 4, 4, 4);
    // The stretch keeps the back button, inserted at index 0 later, at the leading edge.
    barLayout->addStretch(1);
    topBar_->hide();
    root->addWidget(topBar_);

    scroll_->setObjectName(QStringLiteral("authScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No fill on the viewport or the content, so the background painted by paintEvent shows
    // through.
    scroll_->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll_, 1);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 24, 24, 24);
    contentLayout->setSpacing(0);
    auto* column = new MaxWidthColumn(content);
    columnLayout_ = new QVBoxLayout(column);
    columnLayout_->setContentsMargins(0, 0, 0, 0);
    columnLayout_->setSpacing(0);
    // Side stretches rather than an alignment, so that wrapped texts in the column get their height for its
    // width.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(column);
    row->addStretch(1);
    // The stretches above and below centre the card row vertically when the content is shorter
    // than the viewport.
    contentLayout->addStretch(1);
    contentLayout->addLayout(row);
    contentLayout->addStretch(1);

    card_ = new AuthCard(column);
    card_->setObjectName(QStringLiteral("authCard"));
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setContentsMargins(28, 28, 28, 28);
    cardLayout_->setSpacing(0);
    columnLayout_->addWidget(card_);

    title_->setParent(card_);
    title_->setObjectName(QStringLiteral("authTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setStyleSheet(colorSheet("QLabel", QColor::fromRgba(auth_colors::kBrand)));
    cardLayout_->addWidget(title_);

    subtitleGap_ = gap(8, card_);
    subtitle_->setParent(card_);
    subtitle_->setObjectName(QStringLiteral("authSubtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(colorSheet("QLabel", QColor::fromRgba(auth_colors::kSecondaryText)));
    cardLayout_->addWidget(subtitleGap_);
    cardLayout_->addWidget(subtitle_);
    // Subtitle and its gap stay hidden until setSubtitle gives a value.
    subtitleGap_->hide();
    subtitle_->hide();

    tabGap_ = gap(24, card_);
    tabGap_->hide();
    cardLayout_->addWidget(tabGap_);
    // The tab bar goes here (index 4), the form after a gap of 24.
    cardLayout_->addWidget(gap(24, card_));

    // The gap lives in the column after the card, so the picker appended later lands under it.
    pickerGap_ = gap(16, column);
    pickerGap_->hide();
    columnLayout_->addWidget(pickerGap_);

    scroll_->setWidget(content);
    // setWidget turns the fill on; the screen's own background shows through.
    content->setAutoFillBackground(false);
    // Set once here so a scaffold whose title is never set still shows the brand name.
    refreshTitle();
}

void AuthScaffold::setTitle(const std::optional<QString>& title) {
    titleText_ = title;
    refreshTitle();
}

void AuthScaffold::setSubtitle(const std::optional<QString>& subtitle) {
    // Clearing leaves empty text and hides label and gap together, so no 8-pixel gap remains.
    subtitle_->setText(subtitle.value_or(QString()));
    subtitle_->setVisible(subtitle.has_value());
    subtitleGap_->setVisible(subtitle.has_value());
}

void AuthScaffold::setTab(std::optional<AuthTab> tab) {
    // An existing bar is kept only if it shows the requested tab; otherwise it is deleted and,
    // when a tab is given, rebuilt, e.g. login to registerAccount replaces the bar.
    if (tabBar_ && (!tab || tabBar_->tab() != *tab)) {
        cardLayout_->removeWidget(tabBar_);
        delete tabBar_;
        tabBar_ = nullptr;
    }
    if (tab && !tabBar_) {
        tabBar_ = new AuthTabBar(*tab, context_.router, card_);
        // Inserting right after the tab gap keeps the bar before the form gap and form, whatever
        // their indexes.
        cardLayout_->insertWidget(cardLayout_->indexOf(tabGap_) + 1, tabBar_);
    }
    tabGap_->setVisible(tab.has_value());
}

void AuthScaffold::setShowLanguagePicker(bool show) {
    if (show && !picker_) {
        // Created with the gap's parent, the column, so it sits in the same column layout.
        picker_ = new AuthLanguagePicker(context_.languageSwitch, context_.icons, pickerGap_->parentWidget());
        columnLayout_->addWidget(picker_);
    } else if (!show && picker_) {
        columnLayout_->removeWidget(picker_);
        delete picker_;
        picker_ = nullptr;
    }
    pickerGap_->setVisible(show);
}

void AuthScaffold::setOnBack(std::function<void()> onBack) {
    onBack_ = std::move(onBack);
    // The intercept gets the callback on every call, including an empty one.
    backIntercept_->setOnBack(onBack_);
    // The button is created once and kept; clearing the action later only hides the top bar, which
    // is why the click handler checks onBack_ again.
    if (onBack_ && !backButton_) {
        backButton_ = new QToolButton(topBar_);
        backButton_->setObjectName(QStringLiteral("authBack"));
        backButton_->setAutoRaise(true);
        backButton_->setIconSize(QSize(24, 24));
        backButton_->setFixedSize(48, 48);
        backButton_->setCursor(Qt::PointingHandCursor);
        static_cast<QHBoxLayout*>(topBar_->layout())->insertWidget(0, backButton_);
        connect(backButton_, &QToolButton::clicked, this, [this] {
            if (onBack_) onBack_();
        });
    }
    topBar_->setVisible(static_cast<bool>(onBack_));
    refreshBackButton();
}

void AuthScaffold::setChild(QWidget* child) {
    // Without this check, setting the same form again would schedule it for deletion and then
    // re-add it.
    if (child_ == child) return;
    if (child_) {
        cardLayout_->removeWidget(child_);
        // deleteLater keeps the old form alive until control returns to the event loop, so a form
        // that calls setChild from its own handler is not destroyed mid-call.
        child_->deleteLater();
    }
    child_ = child;
    if (child_) {
        // Appended at the end, after the form gap, which is the card's last slot.
        child_->setParent(card_);
        cardLayout_->addWidget(child_);
        child_->show();
    }
}

void AuthScaffold::refreshTitle() {
    // Font families and text follow the context's language, so the brand name and its font switch
    // together; the pixel size stays 28.
    const AppLanguage language = brandLanguageOf(this);
    QFont font;
    font.setFamilies(brandFontFamilies(language));
    font.setPixelSize(kTitlePixelSize);
    title_->setFont(font);
    title_->setText(titleText_.value_or(brandName(language)));
}

void AuthScaffold::refreshBackButton() {
    if (!backButton_) return;
    const QString tip = AppLocalizations::of(this).commonBack();
    backButton_->setToolTip(tip);
    backButton_->setAccessibleName(tip);
    // In right-to-left the forward arrow is used, so the arrow still points toward the leading
    // edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    backButton_->setIcon(context_.icons.icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
                                             AppPaletteContext::colors(this).textPrimary));
}

void AuthScaffold::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::LocaleChange:
            // The language affects the title's brand name and font and the back button's tooltip.
            refreshTitle();
            refreshBackButton();
            break;
        case QEvent::LayoutDirectionChange:
        // Direction and palette affect only the back icon's arrow and colour.
        case QEvent::PaletteChange:
            refreshBackButton();
            break;
        default:
            break;
    }
    QWidget::changeEvent(event);
}

void AuthScaffold::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The screen background is a fixed colour rather than a theme colour; the scroll area and its
    // content paint nothing over it.
    painter.fillRect(rect(), QColor::fromRgba(auth_colors::kScreenBackground));
}

}  // namespace tovaka
