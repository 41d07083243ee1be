#include "app_instance.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QWidget>

#include "core/util/app_data_folder.h"
#include "platform/platform_registry.h"
#include "platform/real_platform_factory.h"
#include "presentation/navigation/root_window.h"

namespace tovaka {

AppInstance::AppInstance() = default;

AppInstance::~AppInstance() {
    // Widgets and services go before the application object that they live in.
    root_.reset();
    registry_.reset();
    factory_.reset();
    qapp_.reset();
}

std::unique_ptr<AppInstance> AppInstance::create(const QString& dataDir, const QStringList& arguments,
                                                 QString* error) {
    std::unique_ptr<AppInstance> app(new AppInstance());
    app->dataDir_ = QDir::cleanPath(dataDir);
    app->arguments_ = arguments;

    app->argStorage_.push_back(QByteArrayLiteral("tovaka"));
    for (const QString& a : arguments) app->argStorage_.push_back(a.toUtf8());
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

bool AppInstance::show(const QString& title, int x, int y, int width, int height, QString* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = QStringLiteral("window size must be positive");
        return false;
    }
    auto root = std::make_unique<RootWindow>();
    root->setWindowTitle(title);
    root->setGeometry(x, y, width, height);
    root->show();
    root_ = std::move(root);
    return true;
}

int AppInstance::run() {
    if (!root_) return 1;
    return QApplication::exec();
}

QWidget* AppInstance::rootWindow() const { return root_.get(); }

}  // namespace tovaka
