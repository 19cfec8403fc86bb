#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class IconButton;
class ShrinkLabel;

// A page header: the top inset + 50 high, filled with `color` (primaryColor by default),
// its top-left corner rounded with radius 10. A row of the back arrow (when showBack),
// the title in title2 / primaryBackground on one line (shrinking to 12 px, then cut with
// an ellipsis) and `action` at the right end. The arrow runs `onBack`, or without one
// goes back one step in the navigation (nothing happens on the only route).
class PageAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double barHeight = 50;
    static constexpr double cornerRadius = 10;

    struct Params {
        QString title;
        QWidget *action = nullptr;
        std::optional<QColor> color;
        std::function<void()> onBack;
        Qt::Alignment titleAlign = Qt::AlignLeft;
        bool showBack = true;
    };

    explicit PageAppBar(Params params, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    [[nodiscard]] QString title() const;
    [[nodiscard]] ShrinkLabel *titleLabel() const { return m_title; }
    [[nodiscard]] IconButton *backButton() const { return m_back; }
    [[nodiscard]] QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    QColor m_color;
    std::function<void()> m_onBack;
    IconButton *m_back = nullptr;
    ShrinkLabel *m_title;
};
