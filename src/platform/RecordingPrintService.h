#pragma once

#include "platform/PrintService.h"

#include <QList>
#include <QObject>

#include <optional>

// A print service without printer or dialog, for tests and the screenshots tool: it lays
// each job out in the formats it was told, keeps every document it got, and ends the job
// (at once, or when released), normally or with a chosen failure.
class RecordingPrintService : public QObject, public PrintService {
    Q_OBJECT
public:
    struct Layout {
        PageFormat format;
        QByteArray pdf;
    };
    struct Job {
        PrintJob request; // the layout callback is dropped once the job is over
        QList<Layout> layouts;
        bool over = false;
    };

    explicit RecordingPrintService(QObject *parent = nullptr);

    // The formats the next jobs are laid out in, in this order. Unset: the job's own format
    // once. An empty list: the job ends without asking for any layout.
    void setFormats(std::optional<QList<PageFormat>> formats) { m_formats = std::move(formats); }
    // The next jobs end with PrintError(message) after their layouts.
    void setFailure(std::optional<QString> message) { m_failure = std::move(message); }
    // The next jobs stay open after their layouts until release().
    void setHold(bool hold) { m_hold = hold; }
    // Ends every job that is being held.
    void release();

    [[nodiscard]] const QList<Job> &jobs() const { return m_jobs; }
    [[nodiscard]] qsizetype openJobs() const;

    QCoro::Task<> printDocument(PrintJob job) override;

Q_SIGNALS:
    void jobStarted();
    void jobEnded();
    void released();

private:
    std::optional<QList<PageFormat>> m_formats;
    std::optional<QString> m_failure;
    bool m_hold = false;
    QList<Job> m_jobs;
};
