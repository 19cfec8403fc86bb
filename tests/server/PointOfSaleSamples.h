/*
 * Pairs a named answer with the function that lists them all.
 */
#pragma once

#include <QByteArray>
#include <QList>

struct PointOfSaleSample {
    const char *name;
    int status;
    QByteArray contentType;
    QByteArray body;
};

QList<PointOfSaleSample> pointOfSaleSamples();
