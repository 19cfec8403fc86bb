/*
 * Plays a print job through in memory: records it, runs its layout callback once per format, waits
 * for release() if held, then marks it over and emits jobEnded() before any chosen failure is
 * thrown. Jobs are only appended, so an index stays valid across the wait where a reference might
 * not.
 */
#include "platform/RecordingPrintService.h"

#include <QCoroSignal>
#include <QPointer>

#include <algorithm>

RecordingPrintService::RecordingPrintService(QObject *parent)
    : QObject(parent)
{
}

void RecordingPrintService::release()
{
    Q_EMIT released();
}

qsizetype RecordingPrintService::openJobs() const
{
    return std::count_if(m_jobs.begin(), m_jobs.end(), [](const Job &job) { return !job.over; });
}

QCoro::Task<> RecordingPrintService::printDocument(PrintJob job)
{
    QPointer<RecordingPrintService> self(this);
    const qsizetype index = m_jobs.size();
    // The settings are copied before the first signal, so setters called later affect only later
    // jobs.
    const QList<PageFormat> formats = m_formats.value_or(QList<PageFormat>{job.format});
    const std::optional<QString> failure = m_failure;
    const bool hold = m_hold;
    auto layout = job.layout;
    job.layout = nullptr;
    m_jobs.append(Job{std::move(job), {}, false});
    Q_EMIT jobStarted();

    const auto end = [self, index] {
        if (!self)
            return;
        self->m_jobs[index].over = true;
        Q_EMIT self->jobEnded();
    };
    try {
        for (const PageFormat &format : formats) {
            QByteArray pdf = layout(format);
            if (self)
                m_jobs[index].layouts.append(Layout{format, std::move(pdf)});
        }
    } catch (...) {
        // A throwing layout also ends its job, so openJobs() does not count it forever.
        end();
        throw;
    }
    if (hold && self)
        co_await qCoro(this, &RecordingPrintService::released);
    end();
    if (failure)
        throw PrintError(failure->toStdString());
}
