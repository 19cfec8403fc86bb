#include "app/MainWindow.h"

#include "ui/accessible/Accessible.h"

#include "ui/paint/BundledImage.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/PageBackground.h"
#include "ui/window/WindowEdgeResizer.h"

#include <QIcon>
#include <QPixmap>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Tarvo"));
    // A frame named "Tarvo" for a screen reader, as a window with its own title bar is.
    Accessible::setRole(this, QAccessible::Window);
    setWindowIcon(QIcon(bundledPixmap(QStringLiteral(":/assets/images/icon.png"))));
    setMinimumSize(800, 600);
    fillWithPageBackground(this);
    // Without the system frame, the window's own border band resizes it.
    m_resizer = new WindowEdgeResizer(this);
}
