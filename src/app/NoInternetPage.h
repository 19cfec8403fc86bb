#pragma once

#include <QWidget>

class QLabel;
class QAbstractButton;

// Shown when the start-up flow finds no connection; "Recarregar" runs the flow again.
class NoInternetPage : public QWidget {
    Q_OBJECT
public:
    explicit NoInternetPage(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_icon;
    QWidget *m_content;
};
