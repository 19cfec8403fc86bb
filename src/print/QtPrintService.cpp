#include "print/QtPrintService.h"

#include "print/PrintPreviewSession.h"

#include <QCoroSignal>
#include <QScopeGuard>

QtPrintService::QtPrintService(QWidget *window)
    : m_window(window)
{
}

QCoro::Task<> QtPrintService::printDocument(PrintJob job)
{
    // Deleted later, not here: the session may be the one emitting the signal that resumes us.
    auto *session = new PrintPreviewSession(std::move(job));
    const auto release = qScopeGuard([session] { session->deleteLater(); });
    session->start(m_window);
    if (!session->isOver())
        co_await qCoro(session, &PrintPreviewSession::over);
    if (const std::exception_ptr error = session->error())
        std::rethrow_exception(error);
}
