#include "platform/system_motion_preference.h"

#include <QProcess>
#include <QTimer>

#include "core/util/log_categories.h"

#ifdef Q_OS_WIN
#include "platform/windows_animation_setting.h"
#endif

namespace tovaka {

namespace {
// A settings read answers in milliseconds; one that hangs is given up, and animations keep playing.
constexpr int kDesktopAnswerLimitMs = 3000;
}  // namespace

SystemMotionPreference::SystemMotionPreference(const QString& gsettingsProgram, QObject* parent) : QObject(parent) {
#if defined(Q_OS_LINUX)
    readDesktopSetting(gsettingsProgram);
#else
    Q_UNUSED(gsettingsProgram);
#endif
}

SystemMotionPreference::~SystemMotionPreference() = default;

bool SystemMotionPreference::reduceMotion() const {
#ifdef Q_OS_WIN
    return windowsAnimationsTurnedOff().value_or(false);
#else
    return reduce_;
#endif
}

std::optional<bool> SystemMotionPreference::animationsEnabledFrom(const QByteArray& gsettingsOutput) {
    const QByteArray value = gsettingsOutput.trimmed();
    if (value == "true") return true;
    if (value == "false") return false;
    return std::nullopt;
}

void SystemMotionPreference::readDesktopSetting(const QString& program) {
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    // A missing schema is no fault of ours: its message stays out of the program's output.
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        const std::optional<bool> enabled = status == QProcess::NormalExit && exitCode == 0
                                                ? animationsEnabledFrom(process->readAllStandardOutput())
                                                : std::nullopt;
        process->deleteLater();
        if (!enabled) return;
        reduce_ = !*enabled;
        if (reduce_) qCInfo(lcUi).noquote() << "[Motion] the desktop asks for less motion: pictures stand still";
        emit answered();
    });
    connect(process, &QProcess::errorOccurred, this, [process](QProcess::ProcessError error) {
        // A program that cannot start reports nothing else; one that crashed or was stopped also finishes.
        if (error == QProcess::FailedToStart) process->deleteLater();
    });
    QTimer::singleShot(kDesktopAnswerLimitMs, process, [process] { process->kill(); });
    process->start(program, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                             QStringLiteral("enable-animations")});
}

}  // namespace tovaka
