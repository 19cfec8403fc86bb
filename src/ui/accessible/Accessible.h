#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// What screen readers are told about the application's own widgets, which Qt's accessibility
// would otherwise see as unnamed panes: through Qt's accessibility interfaces, which AT-SPI on
// Linux and UI Automation on Windows both read.
namespace Accessible {

// Installs the interfaces of the application's widgets. Once per process; the root does it,
// and so do the tests that read the accessibility tree.
void install();

// `widget` is exposed with `role`, its accessible name and description.
void setRole(QWidget *widget, QAccessible::Role role);
// `widget` is one element: what is inside it is not exposed on its own (a label made of
// several texts that reads as one).
void setLeaf(QWidget *widget);
// `widget` is a progress indicator now at `percent` (0 to 100).
void setProgress(QWidget *widget, double percent);

// Tells assistive technology that `widget` has just appeared with something to say at once
// (an outcome, an alert): a screen reader speaks its name before anything else.
void announce(QWidget *widget);
// Tells it that `widget`'s name changed.
void nameChanged(QWidget *widget);

} // namespace Accessible
