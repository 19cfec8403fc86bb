// The entry of the print module: the application loads this file for its first print, and
// asks it for the desktop print service. PrintService and PageFormat are in the interface
// library that the program links too.
#include "print/QtPrintService.h"

extern "C" Q_DECL_EXPORT PrintService *tarvoCreatePrintService(QWidget *window)
{
    return new QtPrintService(window);
}
