#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class ShrinkLabel;

// The footer: a strip 2.8 % of the window's height on the page background under a soft
// shadow, with the credit line at the left and "Versão <appVersion> - <year>" at the
// right, both in bodyText1 shrinking to 12 px. The year is read from the clock whenever
// the footer is laid out or painted.
class BottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double heightFraction = 0.028;
    static const QString creditText;

    explicit BottomBar(QWidget *parent = nullptr);

    // The clock the year is read from (the system clock by default).
    void setClock(std::function<QDateTime()> clock);
    [[nodiscard]] ShrinkLabel *creditLabel() const { return m_credit; }
    [[nodiscard]] ShrinkLabel *versionLabel() const { return m_version; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshTexts();
    void relayout();

    std::function<QDateTime()> m_clock;
    ShrinkLabel *m_credit;
    ShrinkLabel *m_version;
};
