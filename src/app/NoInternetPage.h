#pragma once

#include <QWidget>

class Navigator;
class QLabel;
class QAbstractButton;

// Shown when the start-up flow finds no connection, or when the payment server that the
// application runs on this computer could not start; "Recarregar" runs the flow again.
// "Recarregar" has the keyboard focus, so Enter or Space reloads.
class NoInternetPage : public QWidget {
    Q_OBJECT
public:
    enum class Reason { NoConnection, LocalServerFailed };
    // The route argument that opens the page for a local server that could not start.
    static inline const QString localServerArgument = QStringLiteral("local-server");

    explicit NoInternetPage(Reason reason = Reason::NoConnection, QWidget *parent = nullptr,
                            Navigator *navigator = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_icon;
    QWidget *m_content;
};
