#pragma once

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QTest>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/file_asset_bundle.h"
#include "presentation/widgets/app_icons.h"
#include "support/release_witness.h"
#include "support/window_input.h"

namespace tovaka::test {

// A shown window in one UI language with the shipped icons, for the tile function's widgets and pickers.
struct FunctionTestWindow {
    explicit FunctionTestWindow(QLocale::Language language = QLocale::English, QSize size = QSize(1000, 760)) {
        window.setLocale(QLocale(language));
        window.setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
        window.resize(size);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }

    // The first visible child of type T (with the object name, when given), waiting for it to show.
    template <typename T>
    T* shown(const QString& name = {}) {
        T* found = nullptr;
        (void)QTest::qWaitFor([&] {
            found = name.isEmpty() ? window.findChild<T*>() : window.findChild<T*>(name);
            return found && found->isVisible();
        });
        return found && found->isVisible() ? found : nullptr;
    }

    // A tap through the window at `at` (window coordinates), the finger resting a moment as a real one does; the
    // widgets that its release reached.
    QStringList tap(QPoint at) {
        ReleaseWitness witness;
        Finger finger(window);
        finger.press(at);
        fingerRests();
        finger.release(at);
        return witness.receivers;
    }

    FileAssetBundle assets{qEnvironmentVariable("TOVAKA_SOURCE_DIR")};
    AppIcons icons{assets};
    QWidget window;
};

// Collects the value of a task that a test starts and then drives (a picker waiting for a tap).
template <typename T>
struct Pending {
    bool done = false;
    std::optional<T> value;
};

template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Pending<T>> into) {
    into->value = co_await task;
    into->done = true;
}

}  // namespace tovaka::test
