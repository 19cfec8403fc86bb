#pragma once

#include <QWidget>

class Navigator;
class HomeImgGradientContainer;
class UserDetailCard;

// The "Perfil" page: the gradient banner across the top and, overlapping its lower part,
// the card of the signed-in point of sale, centred.
class ProfilePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardTop = 120;
    static constexpr int cardMargin = 20;

    explicit ProfilePage(QWidget *parent = nullptr, Navigator *navigator = nullptr);

    [[nodiscard]] HomeImgGradientContainer *banner() const { return m_banner; }
    [[nodiscard]] UserDetailCard *card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    HomeImgGradientContainer *m_banner;
    UserDetailCard *m_card;
};
