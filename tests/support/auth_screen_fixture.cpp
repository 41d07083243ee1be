/*
 * Builds the account-screen test world. Members are initialised in header order, then the
 * constructor seeds one account, completes start-up, starts the settings store and lays out the
 * host window. It waits until settings have loaded. show swaps one screen at a time into the host
 * and pumps layout events. apiCalls reduces the backend's recorded requests to method-and-path
 * strings.
 */
#include "support/auth_screen_fixture.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

#include "core/localization/l10n.h"

namespace tovaka::test {

namespace {

// Binds a free localhost port, notes it and closes the server, so the origin points at a port
// nothing listens on and requests there fail to connect.
QString closedOrigin() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace

AuthScreenFixture::AuthScreenFixture(bool offline)
    : backend([this] { return clock.now().secondsSinceEpoch(); }),
      client(&network, offline ? closedOrigin() : backend.origin()),
      auth(client, secureStore, clock),
      router(startup),
      database([this] { return folder.path(); }, &sqlite, &log),
      settingsDao(&database),
      settingsRepository(settingsDao, clock, uuids, deviceLocale),
      settings(settingsRepository),
      languageSwitch(settings, settingsRepository, &log,
                     LanguageSwitch::Timing{std::chrono::milliseconds(0), std::chrono::milliseconds(0)}),
      assets(qEnvironmentVariable("TOVAKA_SOURCE_DIR")),
      icons(assets),
      context{router, languageSwitch, icons, urlLauncher, deployment, nullptr, [this] { ++closeRequests; }, &log} {
    // Links use the fake backend's origin even in offline mode, where only the client points at
    // the closed port.
    deployment.backendOrigin = backend.origin();
    deployment.dashboardOrigin = QStringLiteral("https://dashboard.example");
    deployment.userGuideOrigin = QStringLiteral("https://guide.example");
    backend.addAccount(email(), password());
    startup.markCompleted();
    settings.start();
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    // A fixed 720 by 960 host keeps layouts the same from run to run.
    host.resize(720, 960);
    setLanguage(AppLanguage::en);
    // Screens read the stored language; the record is created on first use.
    if (!QTest::qWaitFor([this] { return settings.isLoaded(); })) qWarning("The settings did not load");
}

AuthScreenFixture::~AuthScreenFixture() = default;

QWidget* AuthScreenFixture::show(QWidget* screen) {
    // One screen at a time, as the router view shows them.
    while (QLayoutItem* item = host.layout()->takeAt(0)) {
        if (item->widget()) item->widget()->hide();
        delete item;
    }
    screen->setParent(&host);
    host.layout()->addWidget(screen);
    host.show();
    screen->show();
    if (!QTest::qWaitForWindowExposed(&host)) qWarning("The host window was not exposed");
    // Nested layouts (the scroll area's content) settle through posted events.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    return screen;
}

void AuthScreenFixture::setLanguage(AppLanguage language) {
    host.setLocale(localeFor(language));
    host.setLayoutDirection(uiDirectionFor(language));
}

void AuthScreenFixture::followStoredLanguage() {
    // The connection's context is host, so it ends when host is destroyed.
    QObject::connect(&settings, &UserSettingsState::languageChanged, &host,
                     [this](AppLanguage language) { setLanguage(language); });
}

QStringList AuthScreenFixture::apiCalls() {
    QStringList calls;
    for (const FakeHttpRequest& request : backend.server().requests()) {
        // Drops the query and a leading "/api": "GET /api/auth/me?x=1" becomes "GET /auth/me".
        // Other paths are kept as they are.
        QString path = request.target.section(QLatin1Char('?'), 0, 0);
        if (path.startsWith(QLatin1String("/api"))) path = path.mid(4);
        calls.append(QString::fromLatin1(request.method) + u' ' + path);
    }
    return calls;
}

}  // namespace tovaka::test
