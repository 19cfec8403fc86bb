/*
 * Holds the menu's selection and extension. Setting an equal value emits nothing, and a new value
 * is stored before the signal, so slots already read the updated state.
 */
#include "screens/home/SidebarXController.h"

SidebarXController::SidebarXController(int selectedIndex, bool extended, QObject *parent)
    : QObject(parent)
    , m_selectedIndex(selectedIndex)
    , m_extended(extended)
{
}

void SidebarXController::selectIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged(index);
}

void SidebarXController::setExtended(bool extended)
{
    if (extended == m_extended)
        return;
    m_extended = extended;
    Q_EMIT extendedChanged(extended);
}
