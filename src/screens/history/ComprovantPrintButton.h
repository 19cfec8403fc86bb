#pragma once

#include "model/Payment.h"

#include <QAbstractButton>

#include <functional>

// The history's floating printer button: shown only while charges are picked; a press
// prints the statement of the picked charges and the button stays disabled until the
// print job is over.
class ComprovantPrintButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int diameter = 56;

    // `selectedPayments` is asked at every press.
    explicit ComprovantPrintButton(std::function<QList<Payment>()> selectedPayments, QWidget *parent = nullptr);

    // Shows or hides the button for the number of picked charges.
    void refresh();

    [[nodiscard]] QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QList<Payment>()> m_selectedPayments;
    bool m_printing = false;
};
