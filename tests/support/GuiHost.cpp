/*
 * Hosts widgets handed in by a test: each page becomes a route with a fresh numbered name, the
 * whole route list is given to the navigator again, and navigating to that name brings the page
 * up.
 */
#include "GuiHost.h"

#include "ui/accessible/Accessible.h"

#include <QPointer>
#include <QTest>

GuiHost::GuiHost(QSize size)
    : m_window(std::make_unique<QWidget>())
{
    Accessible::install();
    m_window->resize(size);
    m_window->setObjectName(QStringLiteral("hostWindow"));
    m_navigator = new Navigator(m_window.get(), &m_user, m_window.get());
}

GuiHost::~GuiHost()
{
    // Routes are deleted later by the navigator; let that happen before the window goes.
    m_window.reset();
}

QString GuiHost::addRoute(QWidget *page)
{
    const QString name = QStringLiteral("/page-%1").arg(++m_pages);
    // The route list outlives the page, so the builder holds a guarded pointer: once the page is
    // deleted, building its route again gives a blank widget instead of a dangling pointer.
    QPointer<QWidget> held = page;
    m_routes.append(RouteDefinition{
        name, [held](const RouteContext &) -> QWidget * { return held ? held.data() : new QWidget; }, {}, {}});
    m_navigator->setRoutes(m_routes);
    return name;
}

void GuiHost::setPage(QWidget *page)
{
    m_navigator->offAllNamed(addRoute(page));
}

void GuiHost::pushPage(QWidget *page)
{
    m_navigator->toNamed(addRoute(page));
}

bool GuiHost::show()
{
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

void GuiHost::resize(QSize size)
{
    m_window->resize(size);
    QCoreApplication::processEvents();
}

QImage GuiHost::grab() const
{
    return m_window->grab().toImage();
}
