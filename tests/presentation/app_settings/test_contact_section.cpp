/*
 * Qt Test cases for the contact section, which is built inside a host widget with a fake URL
 * launcher, a fake help bubble and a deployment whose guide origin is fixed. Each test clicks one
 * of the section's buttons, then checks the URLs the launcher received and which toast widgets are
 * alive. The cleanup slot deletes every toast after each test, so one test's toasts never show up
 * in the next test's check.
 */
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "core/localization/app_localizations.h"
#include "presentation/app_settings/contact_section.h"
#include "presentation/widgets/toast_view.h"
#include "support/fake_help_bubble.h"
#include "support/fake_url_launcher.h"

namespace tovaka {

namespace {

// Collects the message of every live ToastView in the application, in the order allWidgets returns
// them.
QStringList toasts() {
    QStringList out;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* toast = qobject_cast<ToastView*>(widget)) out << toast->message();
    return out;
}

struct Fixture {
    explicit Fixture(QLocale::Language language) {
        // The language is set on the host before the section is created under it, which is how
        // each data row picks the guide's language.
        host.setLocale(QLocale(language));
        deployment.userGuideOrigin = QStringLiteral("https://guide.example");
        section = new ContactSection(
            ContactServices{.launcher = launcher, .deployment = deployment, .links = {}, .controls = {bubble}}, &host);
        host.show();
    }

    // The members the section refers to are declared before host, so they are destroyed after
    // host, and host deletes the section as its child.
    FakeUrlLauncher launcher;
    FakeHelpBubble bubble;
    DeploymentSettings deployment;
    QWidget host;
    ContactSection* section = nullptr;
};

}  // namespace

class TestContactSection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        for (QWidget* widget : QApplication::allWidgets())
            if (qobject_cast<ToastView*>(widget)) delete widget;
    }

    void theGuideFollowsTheInterfaceLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("url");
        // Hebrew gets the bare origin, while English and Arabic get a language path that ends in a
        // slash.
        QTest::newRow("he") << QLocale::Hebrew << "https://guide.example";
        QTest::newRow("en") << QLocale::English << "https://guide.example/en/";
        QTest::newRow("ar") << QLocale::Arabic << "https://guide.example/ar/";
    }

    void theGuideFollowsTheInterfaceLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, url);
        Fixture f(language);
        f.section->guideButton()->click();
        // QTRY waits because the launch may not happen in the same event-loop turn as the click.
        QTRY_COMPARE(f.launcher.launchedUrls.size(), 1);
        QCOMPARE(f.launcher.launchedUrls.front().toString(QUrl::StripTrailingSlash),
                 QUrl(url).toString(QUrl::StripTrailingSlash));
        // The slash-free comparison above cannot tell "/en/" from "/en", so the trailing slash is
        // checked on its own here.
        QCOMPARE(f.launcher.launchedUrls.front().path().endsWith(u'/'), url.endsWith(u'/'));
        QVERIFY(toasts().isEmpty());
    }

    // No program for mail links: the user hears that the link did not open.
    void aLinkThatDoesNotOpenSaysSo() {
        Fixture f(QLocale::English);
        f.launcher.openSucceeds = false;
        f.section->mailButton()->click();
        QTRY_COMPARE(toasts(),
                     QStringList{AppLocalizations::forLanguage(AppLanguage::en).text(MessageId::stLinkFailed)});
        // The failed open still reaches the launcher, and it is a mailto link.
        QCOMPARE(f.launcher.launchedUrls.front().scheme(), QStringLiteral("mailto"));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestContactSection)
#include "test_contact_section.moc"
