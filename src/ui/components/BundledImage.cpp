/*
 * Decodes with the format fixed to PNG; a failed read returns a null image.
 */
#include "ui/components/BundledImage.h"

#include <QImageReader>

QImage readBundledPng(const QString &resource)
{
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
