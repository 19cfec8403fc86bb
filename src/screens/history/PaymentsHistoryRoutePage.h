#pragma once

#include <QWidget>

class Navigator;
class PaymentsHistoryPage;

// The "/payment-history-page" route: the window's title bar over the history, whose
// charges open on the "/payment-page" route.
class PaymentsHistoryRoutePage : public QWidget {
    Q_OBJECT
public:
    explicit PaymentsHistoryRoutePage(QWidget *parent = nullptr, Navigator *navigator = nullptr);

    [[nodiscard]] PaymentsHistoryPage *history() const { return m_history; }

private:
    PaymentsHistoryPage *m_history;
};
