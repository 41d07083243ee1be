/*
 * Tests the debug log dialog through a fixture that fills a DebugLogService, opens the dialog over
 * a shown English-locale widget, and finds the dialog's labels and buttons by object name. Each
 * test logs its entries before opening, except one that logs while the dialog is open to show the
 * list does not refresh until Clear. The checks cover the title count, newest-first order,
 * monospace selectable text, red frames on errors, the empty state, the clipboard and toasts after
 * Copy, and deletion after Close.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "data/services/debug_log_service.h"
#include "presentation/home/debug_log_dialog.h"
#include "presentation/widgets/toast_view.h"

using namespace tovaka;

namespace {

// Holds the service, the parent screen and the open dialog. The service is declared first, so it
// is destroyed last, after the screen and the dialog pointer.
struct LogFixture {
    LogFixture() {
        screen = std::make_unique<QWidget>();
        screen->setLocale(QLocale(QLocale::English));
        screen->resize(1000, 800);
        screen->show();
        // A failed expose only warns and does not fail, so the tests still run on platforms that
        // never report exposure.
        if (!QTest::qWaitForWindowExposed(screen.get())) qWarning("screen not exposed");
    }

    // Every test entry passes through here with echo set to false.
    void log(const QString& message, const QString& level) { service.log(message, {.level = level, .echo = false}); }

    DebugLogDialog* open() {
        // Each call creates a new dialog. The QPointer turns null once that dialog is deleted,
        // which closeClosesIt relies on.
        dialog = new DebugLogDialog(service, nullptr, screen.get());
        dialog->open();
        if (!QTest::qWaitForWindowExposed(dialog)) qWarning("dialog not exposed");
        return dialog;
    }

    // Labels come back in child order, and the tests read index 0 as the newest entry.
    QList<QLabel*> entries() const { return dialog->findChildren<QLabel*>(QStringLiteral("debugLogEntry")); }
    QStringList entryTexts() const {
        QStringList texts;
        for (QLabel* entry : entries()) texts.append(entry->text());
        return texts;
    }
    QString title() const { return dialog->findChild<QLabel*>(QStringLiteral("debugLogTitle"))->text(); }
    QToolButton* button(const char* name) const { return dialog->findChild<QToolButton*>(QLatin1String(name)); }
    // Gives null when the dialog has no empty-state label, so a test can assert that the label is
    // absent as well as read its text.
    QLabel* empty() const { return dialog->findChild<QLabel*>(QStringLiteral("debugLogEmpty")); }

    QStringList toasts() const {
        // Scans every widget in the application, so any toast still alive is counted. Tests
        // compare the whole list to catch extra or duplicate toasts.
        QStringList texts;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* toast = qobject_cast<ToastView*>(widget)) texts.append(toast->message());
        return texts;
    }

    const AppLocalizations& l10n() const { return AppLocalizations::of(screen.get()); }

    DebugLogService service;
    std::unique_ptr<QWidget> screen;
    // A QPointer rather than a raw pointer, so a test can safely ask whether the dialog still
    // exists after it deletes itself.
    QPointer<DebugLogDialog> dialog;
};

// The colour of the box's frame, halfway down its end edge.
QColor frameColour(QLabel* entry) {
    // Grabbing renders the label offscreen; the pixel read is in the last column, at half the
    // image height.
    const QImage image = entry->grab().toImage();
    return image.pixelColor(image.width() - 1, image.height() / 2);
}

}  // namespace

class TestDebugLogDialog : public QObject {
    Q_OBJECT

private slots:
    void showsTheEntriesNewestFirstInSelectableMonospace() {
        LogFixture f;
        f.log(QStringLiteral("first"), QStringLiteral("info"));
        f.log(QStringLiteral("second"), QStringLiteral("error"));
        f.open();
        // The title carries the entry count as text, so two logged entries must give the title
        // built from "2".
        QCOMPARE(f.title(), f.l10n().debugLogTitle(QStringLiteral("2")));
        const QList<DebugLogEntry> expected = f.service.entries();
        // The service's own order and formatting are the reference. The next check proves that
        // order is newest first, because "second" was logged last.
        QCOMPARE(f.entryTexts(), (QStringList{expected[0].formatted(), expected[1].formatted()}));
        QVERIFY(f.entryTexts()[0].contains(QStringLiteral("second")));
        for (QLabel* entry : f.entries()) {
            QVERIFY(entry->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
            QCOMPARE(entry->font().pixelSize(), 12);
            // Monospace: narrow and wide letters take the same room.
            const QFontMetrics metrics(entry->font());
            // In a proportional font four i's are much narrower than four W's; equal widths show
            // the font is monospace.
            QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")),
                     metrics.horizontalAdvance(QStringLiteral("WWWW")));
        }
        QVERIFY(f.button("debugLogCopy")->isEnabled());
        QVERIFY(f.button("debugLogClear")->isEnabled());
        QVERIFY(!f.empty());
        // Even on a 1000 by 800 screen, the dialog must stay within its declared maximum size.
        QVERIFY(f.dialog->width() <= DebugLogDialog::kMaxWidth);
        QVERIFY(f.dialog->height() <= DebugLogDialog::kMaxHeight);
    }

    void errorEntriesAreFramedInRed() {
        LogFixture f;
        f.log(QStringLiteral("fine"), QStringLiteral("info"));
        f.log(QStringLiteral("broken"), QStringLiteral("error"));
        f.open();
        const QList<QLabel*> entries = f.entries();
        QCOMPARE(entries.size(), 2);
        // Entry 0 is the error because it was logged last and the list runs newest first.
        const QColor error = frameColour(entries[0]);
        const QColor info = frameColour(entries[1]);
        // A red frame needs red to exceed green by more than 100: pure red gives 255 - 0 = 255.
        // The info frame must be near grey, with red and green within 16 of each other.
        QVERIFY2(error.red() - error.green() > 100, qPrintable(error.name()));
        QVERIFY2(qAbs(info.red() - info.green()) < 16, qPrintable(info.name()));
    }

    void withoutEntriesItSaysSoAndOffersNothing() {
        LogFixture f;
        f.open();
        QCOMPARE(f.title(), f.l10n().debugLogTitle(QStringLiteral("0")));
        QVERIFY(f.empty());
        QCOMPARE(f.empty()->text(), f.l10n().debugLogEmpty());
        // With no entries there is nothing to copy or clear, so both buttons must be disabled.
        QVERIFY(f.entries().isEmpty());
        QVERIFY(!f.button("debugLogCopy")->isEnabled());
        QVERIFY(!f.button("debugLogClear")->isEnabled());
    }

    void entriesLoggedWhileOpenWaitForClearToRebuild() {
        LogFixture f;
        f.log(QStringLiteral("before"), QStringLiteral("info"));
        f.open();
        f.log(QStringLiteral("while open"), QStringLiteral("error"));
        // The entry logged after opening adds no label and leaves the title at one, because the
        // dialog builds its list only when opened or cleared.
        QCOMPARE(f.entries().size(), 1);
        QCOMPARE(f.title(), f.l10n().debugLogTitle(QStringLiteral("1")));

        f.button("debugLogClear")->click();
        QVERIFY(f.service.entries().isEmpty());
        // QTRY_VERIFY lets the event loop run, because the labels may be removed by deferred
        // deletion rather than at once.
        QTRY_VERIFY(f.entries().isEmpty());
        QCOMPARE(f.title(), f.l10n().debugLogTitle(QStringLiteral("0")));
        QVERIFY(f.empty() && f.empty()->isVisible());
        QVERIFY(!f.button("debugLogCopy")->isEnabled());
        QVERIFY(!f.button("debugLogClear")->isEnabled());
    }

    void copyPutsEveryEntryOnTheClipboard() {
        LogFixture f;
        f.log(QStringLiteral("one"), QStringLiteral("info"));
        f.log(QStringLiteral("two"), QStringLiteral("warn"));
        f.open();
        // Clearing first stops a clipboard value left by an earlier run from passing the
        // comparison.
        QGuiApplication::clipboard()->clear();
        f.button("debugLogCopy")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), f.service.dumpAll());
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("one")));
        QCOMPARE(f.toasts(), QStringList{f.l10n().debugLogCopied()});
        // Copying must show exactly one toast and leave the dialog open.
        QVERIFY(f.dialog && f.dialog->isVisible());
    }

    void closeClosesIt() {
        LogFixture f;
        f.open();
        f.button("debugLogClose")->click();
        // Closing deletes the dialog later, so the check polls until the QPointer turns null.
        QTRY_VERIFY(!f.dialog);
    }
};

QTEST_MAIN(TestDebugLogDialog)
#include "test_debug_log_dialog.moc"
