/*
 * Builds the card once, from the user the navigator holds at construction, and paints its rounded
 * white body itself. Helpers local to the file supply the circle, the divider strip and the two
 * name lines. Nothing here listens for a later change of user, so the names of another user need a
 * new card.
 */
#include "screens/home/UserDetailCard.h"

#include "format/WordFormat.h"
#include "model/User.h"
#include "navigation/Navigator.h"
#include "ui/images/CustomNetworkImage.h"
#include "ui/paint/ElevationShadow.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Shared by the painted body and the shadow's shape, so that their corners match.
constexpr double cardRadius = 10;

// The primary-coloured circle the logo sits in, with an inner margin of 5.
class LogoCircle : public QWidget {
public:
    explicit LogoCircle(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(UserDetailCard::circle, UserDetailCard::circle);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(MyThemes::of().primaryColor());
        p.drawEllipse(QRectF(rect()));
    }
};

// Hairline centred in a strip 5 high.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // In the strip of 5 the line falls at 5 / 2 = 2, with two pixels free above and below.
        p.fillRect(QRect(0, height() / 2, width(), 1), QColor::fromRgba(UserDetailCard::dividerColor));
    }
};

// The label is made without a parent and goes to the card when the column of names joins the row.
// An explicitly hidden label stays hidden when the card is shown, and the layout gives it no
// space.
QLabel *nameLine(const std::optional<QString> &text, const QString &objectName)
{
    const TextStyle style = MyThemes::of().title3();
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(style.font());
    // Markup characters in a name are shown as typed instead of being read as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, style.color);
    label->setPalette(pal);
    // firstUpperCase needs a first letter: an absent or empty name shows nothing.
    if (text && !text->isEmpty())
        label->setText(WordFormat::firstUpperCase(*text));
    else
        label->hide();
    return label;
}
} // namespace

UserDetailCard::UserDetailCard(QWidget *parent, Navigator *navigator)
    : QWidget(parent)
{
    // Comes before Navigator::of(this), so that the lookup can find the navigator passed in.
    Navigator::handTo(this, navigator);
    setObjectName(QStringLiteral("userDetailCard"));
    setMaximumWidth(maxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Used when no navigator is found. It is declared before the reference that may bind to it and
    // lives until the constructor ends, as that reference needs.
    User empty;
    const Navigator *nav = Navigator::of(this);
    const User &user = nav ? nav->user() : empty;

    auto *logoCircle = new LogoCircle;
    logoCircle->setObjectName(QStringLiteral("userLogoCircle"));
    // The room is 80 - 10 = 70 and the size asked for is 70 * 1.3 = 91.
    const int room = circle - 2 * 5;
    const double asked = room * 1.3;
    CustomNetworkImage::Params image;
    image.imageUrl = user.logoUrl.value_or(QString());
    image.height = asked;
    image.width = asked;
    image.fallbackIcon = MaterialIcons::personOff;
    image.topLeftRadius = image.topRightRadius = image.bottomLeftRadius = image.bottomRightRadius = 100;
    image.iconColor = MyThemes::of().primaryBackground();
    image.progressColor = MyThemes::of().primaryBackground();
    m_logo = new CustomNetworkImage(image, logoCircle);
    m_logo->setObjectName(QStringLiteral("userLogo"));
    // Asked for larger, held to the room inside the circle.
    m_logo->setFixedSize(room, room);
    // The circle has no layout, so the margin is set by position: 5 + 70 + 5 = 80.
    m_logo->move(5, 5);

    m_name = nameLine(user.posName, QStringLiteral("posNameLabel"));
    m_tradeName = nameLine(user.tradeName, QStringLiteral("tradeNameLabel"));

    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    names->addWidget(m_name);
    names->addWidget(new Divider);
    names->addWidget(m_tradeName);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 15, 15, 15);
    row->setSpacing(10);
    row->addWidget(logoCircle, 0, Qt::AlignVCenter);
    // The names take all the width left over: in a card 360 wide, 360 - 30 - 80 - 10 = 240.
    row->addLayout(names, 1);

    auto *shadow = new ElevationShadow(this);
    shadow->setShape(BorderRadius::all(cardRadius));
    shadow->setElevation(10);
}

void UserDetailCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), cardRadius, cardRadius);
}
