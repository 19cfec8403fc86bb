#pragma once

#include <QWidget>

class Navigator;
class CustomNetworkImage;
class QLabel;

// The signed-in point of sale: a white raised card with its logo in a primary-coloured
// circle, its name, a thin divider and its trade name, each name centred with its first
// letter in upper case. A name that is missing or empty leaves its line out.
class UserDetailCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 500;
    static constexpr int circle = 80;
    static constexpr QRgb dividerColor = 0xFF5860A9;

    explicit UserDetailCard(QWidget *parent = nullptr, Navigator *navigator = nullptr);

    [[nodiscard]] QLabel *nameLabel() const { return m_name; }
    [[nodiscard]] QLabel *tradeNameLabel() const { return m_tradeName; }
    [[nodiscard]] CustomNetworkImage *logo() const { return m_logo; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_name;
    QLabel *m_tradeName;
    CustomNetworkImage *m_logo;
};
