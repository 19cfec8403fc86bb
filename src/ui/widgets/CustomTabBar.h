#pragma once

#include <QList>
#include <QMargins>
#include <QWidget>

class CustomTab;
class QVariantAnimation;

// The history's tab bar: always the tabs "Aprovados" (check mark) and "Pendentes" (clock),
// each as wide as its label plus `labelSpacing`, centred, with the selection indicator in
// primaryColor under the selected one. Like QTabBar it reports and follows the selection.
class CustomTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int indicatorWeight = 2;

    explicit CustomTabBar(QMargins labelSpacing = QMargins(16, 0, 16, 0), QWidget *parent = nullptr);

    [[nodiscard]] int count() const { return int(m_tabs.size()); }
    [[nodiscard]] CustomTab *tab(int index) const { return m_tabs.value(index); }
    [[nodiscard]] int currentIndex() const { return m_current; }
    [[nodiscard]] QRect tabRect(int index) const;
    [[nodiscard]] QRectF indicatorRect() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

public Q_SLOTS:
    void setCurrentIndex(int index);

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeTabs();
    [[nodiscard]] int tabAt(const QPoint &pos) const;

    QList<CustomTab *> m_tabs;
    QMargins m_labelSpacing;
    int m_current = 0;
    int m_hovered = -1;
    QRectF m_indicator;
    QVariantAnimation *m_slide;
};
