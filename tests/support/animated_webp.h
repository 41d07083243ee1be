#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

namespace tovaka::test {

// An animated WebP file whose frames are solid colours of the given size, each held `frameMs`; loops forever
// unless `loopCount` says otherwise. Built from single frames that Qt's own WebP writer encodes losslessly.
QByteArray animatedWebp(const QList<QColor>& frames, QSize size = QSize(16, 16), int frameMs = 30, int loopCount = 0);

// A still picture of one colour in the given format ("PNG", "JPG", "WEBP").
QByteArray solidPicture(const QColor& color, QSize size = QSize(16, 16), const char* format = "PNG");

}  // namespace tovaka::test
