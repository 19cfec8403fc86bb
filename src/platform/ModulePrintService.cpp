/*
 * Passes each print job to a service that the module's entry function creates on first use and
 * that m_loaded keeps for later jobs.
 */
#include "platform/ModulePrintService.h"

namespace {
using CreatePrintService = decltype(&tarvoCreatePrintService);
}

ModulePrintService::ModulePrintService(QString modulePath, QWidget *window)
    : m_module(std::move(modulePath))
    , m_window(window)
{
}

ModulePrintService::~ModulePrintService() = default;

QCoro::Task<> ModulePrintService::printDocument(PrintJob job)
{
    if (!m_loaded) {
        if (const auto create = reinterpret_cast<CreatePrintService>(m_module.entry("tarvoCreatePrintService")))
            m_loaded.reset(create(m_window));
    }
    // Reached both when the entry function is not available and when it returned null.
    if (!m_loaded)
        throw PrintError("A impressão não está disponível nesta instalação do Tarvo.");
    co_await m_loaded->printDocument(std::move(job));
}
