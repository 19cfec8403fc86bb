#include "ui/paint/BundledImage.h"

#include <QHash>
#include <QImageReader>
#include <QThreadPool>

#include <future>
#include <mutex>

namespace {
struct Preloads {
    std::mutex mutex;
    QHash<QString, std::shared_future<QImage>> pending;
};

Preloads &preloads()
{
    static Preloads instance;
    return instance;
}

// Premultiplied (or opaque) pixels, converted where they lie: the screen would otherwise
// convert a copy when the picture becomes a pixmap.
QImage drawable(QImage image)
{
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}
} // namespace

QImage readBundledPng(const QString &resource)
{
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void preloadBundledPngs(const QStringList &resources)
{
    Preloads &store = preloads();
    const std::lock_guard lock(store.mutex);
    for (const QString &resource : resources) {
        if (store.pending.contains(resource))
            continue;
        auto task =
            std::make_shared<std::packaged_task<QImage()>>([resource] { return drawable(readBundledPng(resource)); });
        store.pending.insert(resource, task->get_future().share());
        QThreadPool::globalInstance()->start([task] { (*task)(); });
    }
}

QPixmap bundledPixmap(const QString &resource)
{
    std::shared_future<QImage> ahead;
    {
        Preloads &store = preloads();
        const std::lock_guard lock(store.mutex);
        ahead = store.pending.take(resource);
    }
    QImage image = ahead.valid() ? ahead.get() : drawable(readBundledPng(resource));
    // The read-ahead's copy is let go first, so the pixmap takes the pixels without a copy.
    ahead = {};
    return QPixmap::fromImage(std::move(image));
}
