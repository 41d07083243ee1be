#include "app_instance.h"

#include <QApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include "app.h"
#include "app_window_fit.h"
#include "core/config/deployment_settings.h"
#include "core/fonts/bundled_fonts.h"
#include "core/util/app_data_folder.h"
#include "core/util/log_categories.h"
#include "data/services/media_storage_service.h"
#include "platform/file_asset_bundle.h"
#include "platform/ini_preferences.h"
#include "platform/platform_factory.h"
#include "platform/platform_registry.h"
#include "platform/random_uuid_generator.h"
#include "platform/real_platform_factory.h"
#include "platform/system_clock.h"
#include "platform/system_device_locale.h"
#include "platform/system_motion_preference.h"
#include "presentation/navigation/root_window.h"
#include "wiring/analytics_setup.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"
#include "wiring/screen_services.h"

namespace tovaka {

AppInstance::AppInstance() = default;

AppInstance::~AppInstance() {
    // Widgets and services go before the application object that they live in; screens before services.
    root_.reset();
    hostWindow_.reset();
    providers_.reset();
    // It may still wait for the desktop's answer in the background: gone before the application object.
    motionPreference_.reset();
    network_.reset();
    registry_.reset();
    factory_.reset();
    qapp_.reset();
}

std::unique_ptr<AppInstance> AppInstance::create(const QString& dataDir, const QStringList& arguments, QString* error) {
    std::unique_ptr<AppInstance> app(new AppInstance());
    app->dataDir_ = QDir::cleanPath(dataDir);
    app->arguments_ = arguments;

    // Qt sees the program's name alone: the user's arguments belong to the application, and Qt would take some of
    // them ("-platform", "-style", "-stylesheet", ...) as its own options and change how the program starts.
    app->argStorage_.push_back(QByteArrayLiteral("tovaka"));
    for (QByteArray& a : app->argStorage_) app->argv_.push_back(a.data());
    app->argv_.push_back(nullptr);
    app->argc_ = static_cast<int>(app->argStorage_.size());

    if (QCoreApplication::instance()) {
        if (error) *error = QStringLiteral("the application runtime is already running");
        return nullptr;
    }
    app->qapp_ = std::make_unique<QApplication>(app->argc_, app->argv_.data());
    QCoreApplication::setApplicationName(QStringLiteral("tovaka"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOVAKA_VERSION));

    const AppDataFolderChoice choice =
        chooseAppDataFolder(arguments, qEnvironmentVariable("TOVAKA_DATA_DIR"),
                            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QString folderError = choice.error;
    if (folderError.isEmpty()) ensureAppDataFolder(choice.path, &folderError);
    if (!folderError.isEmpty()) {
        if (error) *error = QStringLiteral("app data folder: %1").arg(folderError);
        return nullptr;
    }
    app->appDataFolder_ = choice.path;

    app->factory_ = std::make_unique<RealPlatformFactory>(app->appDataFolder_);
    app->registry_ = std::make_unique<PlatformRegistry>(*app->factory_);
    return app;
}

bool AppInstance::registerService(const QString& name, QString* error) {
    return registry_->registerService(name, error);
}

namespace {

// Turns the root view's close into a request to the host while the host asked for one. The request comes from
// the event loop after the close has been refused, so the host may tear the runtime down in answer.
class CloseRequestWatch : public QObject {
public:
    CloseRequestWatch(QWidget* root, const std::function<void()>* handler) : QObject(root), handler_(handler) {
        root->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || !*handler_) return QObject::eventFilter(watched, event);
        event->ignore();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (*handler_) (*handler_)();
            },
            Qt::QueuedConnection);
        return true;
    }

private:
    const std::function<void()>* handler_;
};

}  // namespace

bool AppInstance::show(const QString& title, int x, int y, int width, int height, QString* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = QStringLiteral("window size must be positive");
        return false;
    }
    if (!buildRoot(error)) return false;
    root_->setWindowTitle(title);
    // The place asked for names the screen; the window fits inside what that screen offers, frame included, so a
    // 1280 × 720 window on a 1280 × 800 screen does not reach past its edge.
    showFitted(*root_, QSize(width, height), QPoint(x, y));
    return true;
}

bool AppInstance::createView(WId parent, int width, int height, QString* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = QStringLiteral("view size must be positive");
        return false;
    }
    if (!buildRoot(error)) return false;
    root_->setWindowFlag(Qt::FramelessWindowHint);
    root_->winId();
    if (parent) {
        // With the host's window as its Qt parent the view keeps its coordinates, popups and focus right; the
        // host's window stays owned by the host.
        hostWindow_.reset(QWindow::fromWinId(parent));
        if (!hostWindow_) {
            if (error) *error = QStringLiteral("the host's window cannot hold the view");
            root_.reset();
            return false;
        }
        root_->windowHandle()->setParent(hostWindow_.get());
    }
    const qreal ratio = root_->devicePixelRatioF();
    root_->resize(qMax(1, qRound(width / ratio)), qMax(1, qRound(height / ratio)));
    return true;
}

bool AppInstance::buildRoot(QString* error) {
    if (root_) {
        if (error) *error = QStringLiteral("the root view exists already");
        return false;
    }
    if (!registry_->isComplete()) {
        if (error) *error = QStringLiteral("platform service not registered: %1").arg(registry_->nextService());
        return false;
    }
    const QStringList missingFonts = loadBundledFonts(dataDir_ + QStringLiteral("/assets/fonts"));
    if (!missingFonts.isEmpty())
        qCWarning(lcUi).noquote() << "[Fonts] missing:" << missingFonts.join(QStringLiteral(", "));

    assets_ = std::make_unique<FileAssetBundle>(dataDir_);
    preferences_ = std::make_unique<IniPreferences>(IniPreferences::filePathIn(appDataFolder_));
    clock_ = std::make_unique<SystemClock>();
    uuids_ = std::make_unique<RandomUuidGenerator>();
    deviceLocale_ = std::make_unique<SystemDeviceLocale>();
    motionPreference_ = std::make_unique<SystemMotionPreference>();
    network_ = std::make_unique<QNetworkAccessManager>();

    AppEnvironment env;
    env.appDataFolder = appDataFolder_;
    env.assets = assets_.get();
    env.preferences = preferences_.get();
    env.clock = clock_.get();
    env.uuids = uuids_.get();
    env.deviceLocale = deviceLocale_.get();
    env.motionPreference = motionPreference_.get();
    env.network = network_.get();
    env.deployment = DeploymentSettings::fromEnvironment();
    if (const std::optional<QString> problem = env.deployment.backendOriginProblem()) {
        // Reported on stderr by the interface; the program does not start against a backend it must not reach.
        if (error) *error = *problem;
        return false;
    }
    env.sqlite = registry_->sqliteLibrary();
    env.secureStore = registry_->secureStore();
    env.fileSelector = registry_->fileSelector();
    env.audioRecorder = registry_->audioRecorder();
    env.audioPlayer = registry_->audioPlayer();
    env.urlLauncher = registry_->urlLauncher();
    env.speechSynthesizer = registry_->speechSynthesizer();
    env.connectivity = registry_->connectivity();
    env.printer = registry_->printer();
    env.share = registry_->shareService();
    env.speechRecognizer = registry_->speechRecognizer();
    PlatformFactory* factory = factory_.get();
    env.createEffectSoundPlayer = [factory] { return factory->createAudioPlayer(); };
    providers_ = std::make_unique<AppProviders>(std::move(env));

    // The media root must be fixed before any screen or service touches media.
    try {
        providers_->mediaStorage().initialize(appDataFolder_);
    } catch (const std::exception& e) {
        if (error) *error = QStringLiteral("media folders: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    setUpAnalytics(providers_->analyticsClient(), providers_->analyticsReady(), providers_->deployment());

    auto root = std::make_unique<RootWindow>();
    root->setContent(new TovakaApp(tovakaAppServicesFor(*providers_), makeAppScreenFactory(*providers_)));
    new CloseRequestWatch(root.get(), &closeRequestHandler_);
    root_ = std::move(root);
    return true;
}

int AppInstance::run() {
    if (!root_) return 1;
    return QApplication::exec();
}

void AppInstance::setCloseRequestHandler(std::function<void()> handler) { closeRequestHandler_ = std::move(handler); }

QWidget* AppInstance::rootWindow() const { return root_.get(); }

}  // namespace tovaka
