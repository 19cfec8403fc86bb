#pragma once

#include "platform/PrintService.h"

#include <QPointer>
#include <QWidget>

// The desktop print service: a print preview over `window` showing the document's own PDF
// pages, laid out again when the operator changes the paper or the orientation, with the
// printers of the system and "Salvar PDF".
class QtPrintService : public PrintService {
public:
    explicit QtPrintService(QWidget *window = nullptr);

    QCoro::Task<> printDocument(PrintJob job) override;

private:
    QPointer<QWidget> m_window;
};
