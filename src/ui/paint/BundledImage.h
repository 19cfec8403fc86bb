#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

// A PNG picture compiled into the application, read by Qt's own PNG reader alone. Reading
// by file name first asks every picture plugin installed (SVG, JPEG, ...) whether it reads
// the file, which loads them all; a bundled picture is known to be a PNG.
QImage readBundledPng(const QString &resource);

// Starts reading `resources` on a worker thread, so that the first screens find their
// pictures read while the main thread is busy elsewhere (the fonts, the window). Each
// picture read ahead is handed to the first bundledPixmap() that asks for it.
void preloadBundledPngs(const QStringList &resources);

// The picture ready to be drawn: taken from a read ahead (waiting for it if it is still being
// read) or read now, and converted in place to the form the screen draws.
QPixmap bundledPixmap(const QString &resource);
