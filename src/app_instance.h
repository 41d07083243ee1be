#pragma once

#include <qwindowdefs.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QApplication;
class QNetworkAccessManager;
class QWidget;
class QWindow;

namespace tovaka {

class AppProviders;
class AssetBundle;
class Clock;
class DeviceLocale;
class MotionPreference;
class Preferences;
class PlatformFactory;
class PlatformRegistry;
class UuidGenerator;

// One running program: the Qt application, the platform services the host registered and the root window.
class AppInstance {
public:
    // `arguments` are the command-line arguments 1..n, `dataDir` the folder of the library and its assets.
    static std::unique_ptr<AppInstance> create(const QString& dataDir, const QStringList& arguments, QString* error);
    ~AppInstance();

    bool registerService(const QString& name, QString* error);
    // The point (x, y) chooses the screen; the window is as large as asked where that screen has room for it with
    // its frame, else smaller, and centred on the screen's available area.
    bool show(const QString& title, int x, int y, int width, int height, QString* error);
    // The root view, hidden and frameless, for a host that puts it into its own window (`parent`, 0 for none);
    // the size is in device pixels.
    bool createView(WId parent, int width, int height, QString* error);
    int run();
    // A host that keeps its own window ends the program itself: while a handler is set, closing the root view (the
    // user leaving the app) calls it, from the event loop, and leaves the view in place. Empty: the view closes.
    void setCloseRequestHandler(std::function<void()> handler);

    const QString& dataDir() const { return dataDir_; }
    const QString& appDataFolder() const { return appDataFolder_; }
    QWidget* rootWindow() const;
    PlatformRegistry& platform() const { return *registry_; }
    // Built by show(); nothing before.
    AppProviders* providers() const { return providers_.get(); }

private:
    AppInstance();
    bool buildRoot(QString* error);

    // QApplication keeps references to argc and argv for its whole life.
    int argc_ = 0;
    std::vector<QByteArray> argStorage_;
    std::vector<char*> argv_;
    std::unique_ptr<QApplication> qapp_;
    QString dataDir_;
    QString appDataFolder_;
    QStringList arguments_;
    std::unique_ptr<PlatformFactory> factory_;
    std::unique_ptr<PlatformRegistry> registry_;
    std::unique_ptr<AssetBundle> assets_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<UuidGenerator> uuids_;
    std::unique_ptr<DeviceLocale> deviceLocale_;
    std::unique_ptr<MotionPreference> motionPreference_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<AppProviders> providers_;
    std::unique_ptr<QWindow> hostWindow_;
    std::unique_ptr<QWidget> root_;
    // Read by the root view's close watch, which goes with the root view.
    std::function<void()> closeRequestHandler_;
};

}  // namespace tovaka
