#pragma once

#include <QObject>

class QWidget;

// A click on `page` that no control takes removes the keyboard focus from the field
// inside the page that has it.
class TapToUnfocus : public QObject {
    Q_OBJECT
public:
    static void install(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
