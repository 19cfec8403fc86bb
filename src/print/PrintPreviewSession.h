#pragma once

#include "platform/PrintService.h"

#include <QByteArray>
#include <QList>
#include <QPageSize>
#include <QObject>
#include <QPointer>
#include <QPrintPreviewDialog>

#include <exception>
#include <optional>

class QComboBox;
class QPrinter;
class QWidget;

// One job of the desktop print service: a print preview dialog, opened without a nested
// event loop, that draws the job's PDF pages (rendered by QtPdf) onto the preview and the
// printer, asks for a new layout when the paper or orientation changes, and can save the
// PDF itself. over() is emitted once, when the dialog has closed or the job failed.
class PrintPreviewSession : public QObject {
    Q_OBJECT
public:
    explicit PrintPreviewSession(PrintJob job, QObject *parent = nullptr);
    ~PrintPreviewSession() override;

    // Opens the preview over `window` (a window of its own without one). The first layout
    // is made before this returns.
    void start(QWidget *window);

    [[nodiscard]] bool isOver() const { return m_over; }
    // What ended the job, when it failed.
    [[nodiscard]] std::exception_ptr error() const { return m_error; }
    [[nodiscard]] QPrintPreviewDialog *dialog() const { return m_dialog; }

    // The papers the preview offers, in order: A4, Carta, Bobina 80 mm, Bobina 58 mm.
    struct Paper {
        QString name;
        PageFormat format;
    };
    static QList<Paper> papers();
    // The format the preview starts from: a roll when the printer's own paper is narrower
    // than 90 mm (the 80 mm roll from 70 mm up, else the 58 mm one), the job's otherwise.
    static PageFormat startingFormat(const QPageSize &printerPaper, const PageFormat &jobFormat);

Q_SIGNALS:
    void over();

private:
    void paintPages(QPrinter *printer);
    // Lays the document out for the printer's paper, unless the pages on show are for it.
    void layOutFor(const QPrinter &printer);
    // "Imprimir" accepted: the document to the printer chosen.
    void printNow();
    void choosePaper(int index);
    // "Papel" names the paper the printer now has.
    void showPaper();
    void takeOverPrintAction();
    void addButtons();
    void askToPrint();
    void askFileName();
    [[nodiscard]] QString suggestedFileName() const;
    void savePdf(const QString &fileName);
    void showMessage(const QString &text);
    // Ends the job on a later turn of the event loop (never inside the dialog's own signals).
    void finishLater(std::exception_ptr error = nullptr);
    void finish(std::exception_ptr error);

    PrintJob m_job;
    QPointer<QPrintPreviewDialog> m_dialog;
    QPrinter *m_printer = nullptr; // owned by the dialog, lives as long as it
    QPointer<QComboBox> m_paper;
    std::optional<PageFormat> m_laidOut;
    QByteArray m_pdf;
    bool m_failing = false;
    bool m_over = false;
    std::exception_ptr m_error;
};
