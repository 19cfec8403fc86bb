// A module that does not fit the program: built against an interface function that no library
// of the program defines, as a module left from another build would be. Loading it must fail,
// with the loader's message, rather than its first call.
#include <QtGlobal>

class QObject;
class QWidget;

void tarvoInterfaceTheProgramLacks();

extern "C" Q_DECL_EXPORT void *tarvoCreateCameraView(QObject *)
{
    tarvoInterfaceTheProgramLacks();
    return nullptr;
}

extern "C" Q_DECL_EXPORT void *tarvoCreatePrintService(QWidget *)
{
    tarvoInterfaceTheProgramLacks();
    return nullptr;
}
