#include "app_api.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "app_instance.h"

struct TovakaApp {
    std::unique_ptr<tovaka::AppInstance> instance;
};

namespace {
void reportError(const char* where, const QString& message) {
    std::fprintf(stderr, "tovaka: %s: %s\n", where, message.toLocal8Bit().constData());
}
}  // namespace

extern "C" {

int tovaka_app_api_version(void) { return TOVAKA_APP_API_VERSION; }

TovakaApp* tovaka_app_create(const char* data_dir, int argc, const char* const* argv) {
    if (!data_dir || argc < 0 || (argc > 0 && !argv)) {
        reportError("create", QStringLiteral("invalid arguments"));
        return nullptr;
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i] ? argv[i] : "");
    QString error;
    auto instance = tovaka::AppInstance::create(QString::fromUtf8(data_dir), arguments, &error);
    if (!instance) {
        reportError("create", error);
        return nullptr;
    }
    return new TovakaApp{std::move(instance)};
}

int tovaka_app_register_service(TovakaApp* app, const char* name) {
    if (!app || !name) return -1;
    QString error;
    if (!app->instance->registerService(QString::fromUtf8(name), &error)) {
        reportError("register service", error);
        return -1;
    }
    return 0;
}

int tovaka_app_show(TovakaApp* app, const char* title, int x, int y, int width, int height) {
    if (!app) return -1;
    QString error;
    if (!app->instance->show(QString::fromUtf8(title ? title : ""), x, y, width, height, &error)) {
        reportError("show", error);
        return -1;
    }
    return 0;
}

int tovaka_app_run(TovakaApp* app) {
    if (!app) return 1;
    return app->instance->run();
}

void tovaka_app_destroy(TovakaApp* app) { delete app; }

}  // extern "C"
