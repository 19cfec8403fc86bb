#pragma once

#include "platform/PrintService.h"
#include "platform/ProgramModule.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// The print service of a build that keeps its print code in a module (the print preview with
// Qt Print Support, the PDF pages drawn by Qt PDF): the module is loaded for the first print.
// When it cannot be loaded, printing fails with a PrintError that tells the operator so.
class ModulePrintService final : public PrintService {
public:
    ModulePrintService(QString modulePath, QWidget *window);
    ~ModulePrintService() override;

    // The module where the application installs it.
    [[nodiscard]] static QString installedModule()
    {
        return ProgramModule::installed(QStringLiteral("tarvo-print.so"));
    }

    QCoro::Task<> printDocument(PrintJob job) override;

    [[nodiscard]] bool isModuleLoaded() const { return m_module.isLoaded(); }

private:
    ProgramModule m_module;
    QPointer<QWidget> m_window;
    std::unique_ptr<PrintService> m_loaded;
};
