/*
 * Small builders shared by the settings sections: labels and buttons tagged with the properties
 * the theme styles them by, a height keeper for wrapping layouts, a message bar, a confirm dialog
 * awaited as a coroutine, and a drawn busy ring. The label and button builders parent their widget
 * to the one they are given, so that parent owns it.
 */
#include "presentation/app_settings/settings_section_kit.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

class WrappedHeight : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            auto* host = static_cast<QWidget*>(watched);
            if (QLayout* layout = host->layout()) {
                // heightForWidth gives -1 for a layout whose height does not depend on its width;
                // the height > 0 check leaves such hosts alone.
                const int height = layout->heightForWidth(host->width());
                // Set only when it differs, so the layout request that the new minimum brings
                // finds it already in place and stops there.
                if (height > 0 && host->minimumHeight() != height) host->setMinimumHeight(height);
            }
        }
        // Returning false lets the host handle the resize and the layout request itself.
        return false;
    }
};

}  // namespace

// The filter is a child of the host and is deleted with it.
void keepWrappedHeight(QWidget* host) { host->installEventFilter(new WrappedHeight(host)); }

QPushButton* sectionButton(QWidget* parent, const QString& objectName, ButtonKind kind) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    // A filled button carries no "variant" property.
    if (kind == ButtonKind::outlined) button->setProperty("variant", QStringLiteral("outlined"));
    if (kind == ButtonKind::text) button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void setButtonIcon(QPushButton* button, const AppIcons* icons, const QString& icon, const QColor& color) {
    // Without icons the button keeps only its text.
    if (!icons) return;
    button->setIcon(icons->icon(icon, color));
    button->setIconSize(QSize(20, 20));
}

QLabel* sectionLabel(QWidget* parent, const QString& objectName, TextRole role, const QString& tone) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setProperty("textRole", AppTheme::roleName(role));
    if (!tone.isEmpty()) label->setProperty("tone", tone);
    label->setWordWrap(true);
    // Plain text: a title containing "<" or "&" shows as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setOwnStyleSheet(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

void showMessageBar(QWidget* context, const QString& text, ToastType type) {
    if (context) AppToast::show(context, text, type);
}

QCoro::Task<bool> askToConfirm(QWidget* parent, QString objectName, QString title, QString body, QString confirm) {
    // The parameters are taken by value, so the coroutine frame keeps its own copies across the
    // suspension below.
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QDialog* dialog = createScreenDialog(parent, objectName, title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    QLabel* heading = sectionLabel(dialog, QStringLiteral("confirm-title"), TextRole::titleLarge);
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    heading->setText(title);
    column->addWidget(heading);
    QLabel* text = sectionLabel(dialog, QStringLiteral("confirm-body"), TextRole::bodyMedium);
    text->setText(body);
    column->addWidget(text);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = sectionButton(dialog, QStringLiteral("confirm-cancel"), ButtonKind::text);
    cancel->setText(l10n.commonCancel());
    QPushButton* yes = sectionButton(dialog, QStringLiteral("confirm-yes"), ButtonKind::filled);
    yes->setText(confirm);
    const AppPalette& palette = AppPaletteContext::colors(parent);
    // The confirm colours are read once from the parent's palette: the error colour as background,
    // onPrimary as text.
    yes->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                           .arg(palette.error.name(), palette.onPrimary.name()));
    actions->addWidget(cancel);
    actions->addWidget(yes);
    column->addLayout(actions);
    // Cancel rejects the dialog and the confirm button accepts it; the awaited result below comes
    // from that answer.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    auto answered = openUntilGone(dialog);
    co_return co_await answered;
}

QIcon busyRingIcon(int size, const QColor& color) {
    // Drawn at twice the size with a device pixel ratio of 2, so the icon is `size` logical pixels
    // and still sharp on dense screens; size 20 gives a 40×40 pixmap.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The rect is inset by 1.5 so the 2-pixel pen stays inside. Angles are in sixteenths of a
    // degree: the arc starts at 12 o'clock and sweeps 270° clockwise, leaving a quarter open.
    painter.drawArc(QRectF(1.5, 1.5, size - 3.0, size - 3.0), 90 * 16, -270 * 16);
    return QIcon(pixmap);
}

}  // namespace tovaka
