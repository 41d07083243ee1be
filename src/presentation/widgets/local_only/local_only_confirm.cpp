/*
 * Builds and runs the question asked before a sync mode change. buildQuestion assembles a dialog
 * from createScreenDialog. The dialog holds a title label and a scroll area with one label per
 * paragraph and, optionally, the stops list. Below them, Cancel and confirm buttons are wired to
 * reject and accept. confirmLocalOnlyChange awaits openUntilGone on that dialog and returns its
 * answer. buildLocalOnlyStopsList is also used on its own by the device section while the mode is
 * on.
 */
#include "presentation/widgets/local_only/local_only_confirm.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "presentation/widgets/dialog_wait.h"

namespace tovaka {

namespace {

constexpr int kDialogWidth = 460;
constexpr int kMaxContentHeight = 360;

// Plain text so translated strings with angle brackets are not read as markup; word wrap lets long
// paragraphs fit the dialog's width.
QLabel* paragraph(const QString& text, QWidget* parent, const char* objectName) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

QWidget* buildLocalOnlyStopsList(QWidget* parent) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("localOnlyStopsList"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The heading, the items and the keeps-working line are three labels; the items come as one
    // translated string, not as separate rows.
    QLabel* heading = paragraph(l10n.localOnlyStopsHeading(), box, "localOnlyStopsHeading");
    heading->setProperty("textRole", QStringLiteral("titleMedium"));
    layout->addWidget(heading);
    layout->addWidget(paragraph(l10n.localOnlyStopsItems(), box, "localOnlyStopsItems"));
    QLabel* keeps = paragraph(l10n.localOnlyKeepsWorking(), box, "localOnlyKeepsWorking");
    keeps->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(keeps);
    return box;
}

namespace {

// Returns the dialog built but not opened; confirmLocalOnlyChange opens it.
QDialog* buildQuestion(QWidget* parent, const QString& title, const QStringList& paragraphs, bool withStopsList,
                       const QString& confirmLabel) {
    const AppLocalizations& l10n = AppLocalizations::of(parent);
    QDialog* dialog = createScreenDialog(parent, QStringLiteral("localOnlyConfirmDialog"), title);
    dialog->setMinimumWidth(kDialogWidth);

    auto* titleLabel = paragraph(title, dialog, "localOnlyConfirmTitle");
    titleLabel->setProperty("role", QStringLiteral("dialogTitle"));

    // Created without a parent; setWidget on the scroll area below takes ownership of it.
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    for (const QString& text : paragraphs) contentLayout->addWidget(paragraph(text, content, "localOnlyConfirmText"));
    if (withStopsList) contentLayout->addWidget(buildLocalOnlyStopsList(content));
    // The stretch keeps short content at the top when the scroll area is taller than the text.
    contentLayout->addStretch(1);
    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("localOnlyConfirmContent"));
    scroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable makes the content follow the viewport's width; with the horizontal bar off,
    // long lines wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // The content sits on the dialog's own background.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // Caps the scrolled part at 360 px, so long content scrolls while the title and buttons stay
    // in view.
    scroll->setMaximumHeight(kMaxContentHeight);

    auto* cancel = new QPushButton(l10n.commonCancel(), dialog);
    cancel->setObjectName(QStringLiteral("localOnlyConfirmCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto* confirm = new QPushButton(confirmLabel, dialog);
    confirm->setObjectName(QStringLiteral("localOnlyConfirmAccept"));
    confirm->setProperty("variant", QStringLiteral("filled"));
    // Accept is the only way to the true answer; Cancel, like closing the window, rejects.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    layout->addWidget(titleLabel);
    // Stretch 1 gives the scroll area any spare height, up to its maximum.
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    return dialog;
}

}  // namespace

QCoro::Task<bool> confirmLocalOnlyChange(QWidget* parent, QString title, QStringList paragraphs, bool withStopsList,
                                         QString confirmLabel) {
    QDialog* dialog = buildQuestion(parent, title, paragraphs, withStopsList, confirmLabel);
    auto answered = openUntilGone(dialog);
    const bool confirmed = co_await answered;
    co_return confirmed;
}

}  // namespace tovaka
