#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace tovaka {

// File writes that a screen waits for run on the thread pool, so a slow or stalled disk never freezes the window.
// Both replace the destination whole or leave it as it was, and throw std::runtime_error with the system's reason
// when they fail.
QCoro::Task<void> writeFileInBackground(QString path, QByteArray bytes);
QCoro::Task<void> copyFileInBackground(QString from, QString to);

}  // namespace tovaka
