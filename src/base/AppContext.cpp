#include "base/AppContext.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace {

// The contexts made by hand, the most recent last. Guarded by stackMutex().
std::vector<AppContext *> &stack()
{
    static std::vector<AppContext *> contexts;
    return contexts;
}

QMutex &stackMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

AppContext::AppContext()
{
    // Set-up carries over from the context in force; state does not.
    AppContext &outer = current();
    {
        QMutexLocker lock(&outer.m_mutex);
        for (const Part &part : outer.m_parts)
            if (part.carry)
                m_parts.push_back({part.type, part.carry(part.object.get()), part.carry});
    }
    QMutexLocker lock(&stackMutex());
    stack().push_back(this);
}

AppContext::AppContext(ProcessTag) {}

AppContext::~AppContext()
{
    {
        QMutexLocker lock(&stackMutex());
        auto &contexts = stack();
        contexts.erase(std::remove(contexts.begin(), contexts.end(), this), contexts.end());
    }
    clear();
}

AppContext &AppContext::current()
{
    {
        QMutexLocker lock(&stackMutex());
        if (!stack().empty())
            return *stack().back();
    }
    // Never deleted: worker threads and static destructors may still ask for it at exit.
    static AppContext *process = new AppContext(ProcessTag{});
    // Its parts hold widgets' caches and network managers, which must go while the
    // application object still stands.
    static std::atomic<bool> clearedWithApplication{false};
    if (QCoreApplication::instance() && !clearedWithApplication.exchange(true))
        qAddPostRoutine([] {
            process->clear();
            clearedWithApplication = false;
        });
    return *process;
}

std::shared_ptr<void> AppContext::obtain(std::type_index type, const std::function<std::shared_ptr<void>()> &make,
                                         const Carry &carry)
{
    QMutexLocker lock(&m_mutex);
    for (const Part &part : m_parts)
        if (part.type == type)
            return part.object;
    m_parts.push_back({type, make(), carry});
    return m_parts.back().object;
}

void AppContext::clear()
{
    std::vector<Part> parts;
    {
        QMutexLocker lock(&m_mutex);
        parts.swap(m_parts);
    }
    // The last made first: a later part may lean on an earlier one.
    while (!parts.empty())
        parts.pop_back();
}
