#pragma once

#include <QObject>
#include <QString>

// The child of `root` of type T called `name`, at any depth; null if there is none or no root.
template <typename T> T *find(const QObject *root, const char *name)
{
    return root ? root->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}
