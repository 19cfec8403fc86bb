#pragma once

#include <QImage>
#include <QString>

// A PNG picture compiled into the application, read by Qt's own PNG reader alone. Reading
// by file name first asks every picture plugin installed (SVG, JPEG, ...) whether it reads
// the file, which loads them all; a bundled picture is known to be a PNG.
QImage readBundledPng(const QString &resource);
