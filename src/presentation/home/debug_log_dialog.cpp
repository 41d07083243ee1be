/*
 * Shows the debug log service's entries in a window-modal dialog, one selectable monospace box per
 * entry, under a header that copies all, clears or closes. The constructor builds the header and
 * scroll area once. rebuild then fills the scroll area from a snapshot of the service's entries.
 * Entries logged later appear only after the next rebuild, which clearAll triggers.
 */
#include "presentation/home/debug_log_dialog.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/developer_tool_colors.h"
#include "data/services/debug_log_service.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/app_toast.h"

namespace tovaka {

namespace {

// How long the "copied" toast stays on screen.
constexpr std::chrono::seconds kCopiedDuration{1};
constexpr int kEntryRadius = 8;

// One entry: its formatted text, selectable, in a rounded box; light red with a red frame for errors.
class DebugLogEntryBox : public QLabel {
public:
    // Only the exact level "error" gets the red look; every other level is drawn plainly.
    DebugLogEntryBox(const DebugLogEntry& entry, QWidget* parent)
        : QLabel(parent), isError_(entry.level == QStringLiteral("error")) {
        setObjectName(QStringLiteral("debugLogEntry"));
        setProperty("level", entry.level);
        // Plain text, so markup-like characters in a log line show as written.
        setTextFormat(Qt::PlainText);
        setText(entry.formatted());
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setCursor(Qt::IBeamCursor);
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(DebugLogDialog::kEntryFontPixels);
        setFont(font);
        // The 8-pixel margins keep the text clear of the rounded frame drawn in paintEvent.
        setContentsMargins(8, 8, 8, 8);
        // Log lines are technical and read left to right whatever the interface language.
        setLayoutDirection(Qt::LeftToRight);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The painter lives only in this block, so it is destroyed before QLabel::paintEvent
            // opens its own painter on the same widget. A widget takes only one active painter at
            // a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const AppPalette& colors = AppPaletteContext::colors(this);
            QColor fill = colors.divider;
            QColor frame = colors.border;
            if (isError_) {
                fill = colors.error;
                // An error entry is filled with the error colour made translucent and framed with
                // the full error colour.
                fill.setAlpha(developer_tool_colors::errorEntryFillAlpha);
                frame = colors.error;
            }
            painter.setPen(QPen(frame, 1));
            painter.setBrush(fill);
            // Moving each edge half a pixel inward centres the 1-pixel pen on pixel rows, so the
            // frame is crisp and not clipped at the widget's edge.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kEntryRadius, kEntryRadius);
        }
        QLabel::paintEvent(event);
    }

private:
    bool isError_;
};

QToolButton* headerButton(const QString& objectName, const QString& icon, const QString& tooltip, const AppIcons* icons,
                          QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // With no icon set given, no icon is requested and the text fallback below applies.
    if (icons) button->setIcon(icons->icon(icon, AppPaletteContext::colors(parent).textSecondary));
    // The icon is the button; its text shows only where the icons are not there.
    if (button->icon().isNull()) button->setText(tooltip);
    button->setIconSize(QSize(22, 22));
    return button;
}

}  // namespace

DebugLogDialog::DebugLogDialog(DebugLogService& log, const AppIcons* icons, QWidget* parent)
    : QDialog(parent), log_(log) {
    setObjectName(QStringLiteral("debugLogDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal, so it blocks input to its parent's window only.
    setWindowModality(Qt::WindowModal);
    // The dialog follows the parent's language and reading direction before any text is looked up
    // below.
    if (parent) {
        setLocale(parent->locale());
        setLayoutDirection(parent->layoutDirection());
    }
    setMaximumSize(kMaxWidth, kMaxHeight);
    const AppLocalizations& l10n = AppLocalizations::of(this);

    auto* outer = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("debugLogTitle"));
    title_->setProperty("role", QStringLiteral("dialogTitle"));
    header->addWidget(title_, 1);
    copy_ = headerButton(QStringLiteral("debugLogCopy"), QStringLiteral("content_copy"), l10n.debugLogCopyAll(), icons,
                         this);
    clear_ = headerButton(QStringLiteral("debugLogClear"), QStringLiteral("delete"), l10n.debugLogClear(), icons, this);
    QToolButton* close =
        headerButton(QStringLiteral("debugLogClose"), QStringLiteral("close"), l10n.commonClose(), icons, this);
    header->addWidget(copy_);
    header->addWidget(clear_);
    header->addWidget(close);
    outer->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setProperty("role", QStringLiteral("divider"));
    divider->setFrameShape(QFrame::HLine);
    outer->addWidget(divider);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("debugLogEntries"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll_, 1);

    connect(copy_, &QToolButton::clicked, this, &DebugLogDialog::copyAll);
    connect(clear_, &QToolButton::clicked, this, &DebugLogDialog::clearAll);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    rebuild();
    // The dialog opens at the largest size its maximum allows.
    resize(kMaxWidth, kMaxHeight);
}

void DebugLogDialog::rebuild() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const QList<DebugLogEntry> entries = log_.entries();
    // The count comes from the same snapshot as the boxes, so the two always agree.
    title_->setText(l10n.debugLogTitle(QString::number(entries.size())));
    copy_->setEnabled(!entries.isEmpty());
    clear_->setEnabled(!entries.isEmpty());

    // A fresh list widget is built each time, and every box is rebuilt from the snapshot rather
    // than updated.
    auto* list = new QWidget(scroll_);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kEntrySpacing);
    if (entries.isEmpty()) {
        auto* empty = new QLabel(l10n.debugLogEmpty(), list);
        empty->setObjectName(QStringLiteral("debugLogEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        // Stretch 1 lets the empty label take the whole height and sit centred.
        column->addWidget(empty, 1);
    } else {
        for (const DebugLogEntry& entry : entries) column->addWidget(new DebugLogEntryBox(entry, list));
        // The trailing stretch keeps the boxes packed at the top when they are fewer than the
        // height.
        column->addStretch();
    }
    // The previous list goes with its widget.
    scroll_->setWidget(list);
}

void DebugLogDialog::copyAll() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard nothing is copied and no toast is shown.
    if (!clipboard) return;
    clipboard->setText(log_.dumpAll());
    AppToast::show(this, AppLocalizations::of(this).debugLogCopied(), kCopiedDuration, ToastType::success);
}

void DebugLogDialog::clearAll() {
    log_.clear();
    // Rebuilding shows the empty label and a zero count, and disables copy and clear.
    rebuild();
}

}  // namespace tovaka
