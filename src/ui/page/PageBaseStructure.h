#pragma once

#include <QWidget>

#include <functional>

class PageAppBar;

// A page on the light background: a PageAppBar (centred title, default colour) over
// `body`, which fills the rest with margins 10 left and right and 5 above and below;
// `floatingButton` floats over the lower right corner. A click that no control takes
// removes the keyboard focus from the page's text fields.
class PageBaseStructure : public QWidget {
    Q_OBJECT
public:
    static constexpr int floatingMargin = 16;

    struct Params {
        QString title;
        QWidget *body = nullptr;
        bool showBack = true;
        QWidget *action = nullptr;
        QWidget *floatingButton = nullptr;
        std::function<void()> onBack;
    };

    explicit PageBaseStructure(Params params, QWidget *parent = nullptr);

    [[nodiscard]] PageAppBar *appBar() const { return m_appBar; }
    [[nodiscard]] QWidget *body() const { return m_body; }
    [[nodiscard]] QWidget *floatingButton() const { return m_floating; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeFloatingButton();

    PageAppBar *m_appBar;
    QWidget *m_body;
    QWidget *m_floating;
};
