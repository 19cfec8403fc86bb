#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <functional>
#include <typeinfo>

// The dependency store of one visit to a route: bindings register controllers here to be
// made on first use, and they are destroyed with the route's page when it leaves the stack.
class RouteScope : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    template <typename T> void lazyPut(std::function<T *()> factory)
    {
        m_factories.insert(key<T>(), [factory]() -> QObject * { return factory(); });
    }

    // The registered instance, made now if this is the first request; nullptr if T was
    // never registered.
    template <typename T> T *find()
    {
        const QByteArray k = key<T>();
        if (QObject *existing = m_instances.value(k))
            return static_cast<T *>(existing);
        const auto factory = m_factories.value(k);
        if (!factory)
            return nullptr;
        QObject *made = factory();
        made->setParent(this);
        m_instances.insert(k, made);
        return static_cast<T *>(made);
    }

    // Set once the route has left the stack: its page is only waiting to be deleted, and a
    // flow of its controllers that is still running must not act any more.
    [[nodiscard]] bool isDisposed() const { return m_disposed; }
    void markDisposed() { m_disposed = true; }

private:
    template <typename T> static QByteArray key() { return QByteArray(typeid(T).name()); }

    QHash<QByteArray, std::function<QObject *()>> m_factories;
    QHash<QByteArray, QObject *> m_instances;
    bool m_disposed = false;
};
