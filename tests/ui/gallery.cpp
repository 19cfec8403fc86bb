// Renders every shared component and dialog offscreen at the two reference window sizes
// and saves them as PNG pictures, for looking at them side by side.
//
//   tarvo-gallery OUTDIR

#include "GuiHost.h"
#include "LocalHttpServer.h"

#include "ui/dialogs/DatePickerCalendar.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/images/CustomNetworkImage.h"
#include "ui/page/BottomBar.h"
#include "ui/page/FutureBuilderRespost.h"
#include "ui/page/PageBaseStructure.h"
#include "ui/paint/GradientContainer.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonBase.h"
#include "ui/widgets/CustomTabBar.h"
#include "ui/widgets/DotsLoading.h"
#include "ui/widgets/EmptyList.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {
const LightModeTheme &theme()
{
    return MyThemes::of();
}

// This program draws pictures and asserts nothing: a pause long enough for the entry
// animations lets each picture show the settled look.
void settle(int ms = 350)
{
    // qWait() keeps the event loop running, so animations, timers and the downloads from the
    // in-process server go on during the pause; a plain sleep would freeze them all.
    QTest::qWait(ms);
}

// Puts `body` in the page frame with the bottom bar beneath. The stretch of 1 gives the frame the
// spare height, while the bar, added with none, keeps to the height it asks for. The layout makes
// both children of the returned shell, which the caller hands to the host.
QWidget *pageWithBody(const QString &title, QWidget *body, QWidget *floating = nullptr)
{
    auto *shell = new QWidget;
    auto *column = new QVBoxLayout(shell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new PageBaseStructure({.title = title,
                               .body = body,
                               .showBack = true,
                               .action = new IconButton(MaterialIcons::print, 24, theme().primaryBackground(), 4),
                               .floatingButton = floating}),
        1);
    column->addWidget(new BottomBar);
    return shell;
}

// Lays out the button variants for comparison: with and without icons, with content above the
// text, with a width given or left open, over two lines, and in another colour.
QWidget *buttonsScene()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setSpacing(18);
    auto noop = [] {};
    column->addWidget(new ButtonBase({.text = QStringLiteral("Validar código"), .onPressed = noop, .height = 45}), 0,
                      Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    row->setSpacing(24);
    row->addWidget(new ButtonBase({.text = QStringLiteral("Scanear código"),
                                   .onPressed = noop,
                                   .trailingIcon = new IconLabel(MaterialIcons::qrCodeScanner, 24, Qt::white),
                                   .width = 230,
                                   .height = 50,
                                   .elevation = 5}));
    row->addWidget(new ButtonBase({.text = QStringLiteral("Novo\npagamento"),
                                   .onPressed = noop,
                                   .leadingIcon = new IconLabel(MaterialIcons::attachMoney, 24, Qt::white),
                                   .topContent = new IconLabel(MaterialIcons::qrCode, 56, Qt::white),
                                   .width = 220,
                                   .height = 200,
                                   .maxLines = 2}));
    // No onPressed here, unlike the other buttons, so the picture shows how one without an action
    // looks.
    row->addWidget(new ButtonBase({.text = QStringLiteral("Sem ação"), .width = 150, .height = 45}));
    column->addLayout(row);
    column->addWidget(new ButtonBase({.text = QStringLiteral("Verificar pagamento"),
                                      .onPressed = noop,
                                      .leadingIcon = new IconLabel(MaterialIcons::attachMoney, 24, Qt::white),
                                      .height = 45}),
                      0, Qt::AlignHCenter);
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(24);
    row2->addWidget(new ButtonBase(
        {.text = QStringLiteral("Gerar comprovante das transações"), .onPressed = noop, .width = 200, .height = 40}));
    // A much longer text in the same 200 by 40 box as the button before it, so the pair shows how
    // the text is fitted.
    row2->addWidget(new ButtonBase({.text = QStringLiteral("Gerar comprovante de todas as transações aprovadas"),
                                    .onPressed = noop,
                                    .width = 200,
                                    .height = 40}));
    row2->addWidget(new ButtonBase({.text = QStringLiteral("Filtrar"),
                                    .onPressed = noop,
                                    .width = 120,
                                    .height = 40,
                                    .color = theme().secondaryColor()}));
    column->addLayout(row2);
    auto *dots = new DotsLoading(theme().primaryColor(), 60);
    dots->setPhase(0.35);
    column->addWidget(dots, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return pageWithBody(QStringLiteral("Botões"), body,
                        new ButtonBase({.text = QStringLiteral("Flutuante"), .onPressed = noop, .width = 140}));
}

QWidget *historyScene()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new CustomTabBar;
    column->addWidget(tabs);
    column->addWidget(new EmptyList(QStringLiteral("Nenhum pagamento\nencontrado!"), MaterialIcons::moneyOff), 1);
    // Far longer than the titles of the other scenes, to show what the header does with it when
    // the window is only 800 pixels wide.
    return pageWithBody(QStringLiteral("Histórico de pagamentos aprovados e pendentes do ponto de venda"), body);
}

// Shows network images and result states on one page. It does not go through pageWithBody(): the
// gradient stands where the header would be, so the bottom bar has to be added here as well.
QWidget *headerScene(LocalHttpServer &server)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *gradient =
        new GradientContainer(GradientContainer::infinity, GradientContainer::infinity, BorderRadius{0, 0, 10, 10});
    // The container was asked for infinite extents; fixing the height at 200 leaves only its width
    // to follow the page, and the results row, with its stretch of 1, takes the remaining height.
    gradient->setFixedHeight(200);
    auto *inGradient = new QHBoxLayout(gradient);
    inGradient->setSpacing(30);
    inGradient->addStretch(1);
    // The corner radius of 100 equals the side of the image, more than the 50 that a full circle
    // needs.
    const auto image = [](const QString &url) {
        return new CustomNetworkImage({.imageUrl = url,
                                       .height = 100,
                                       .width = 100,
                                       .fallbackIcon = MaterialIcons::person,
                                       .topLeftRadius = 100,
                                       .topRightRadius = 100,
                                       .bottomLeftRadius = 100,
                                       .bottomRightRadius = 100,
                                       .iconColor = theme().primaryBackground(),
                                       .progressColor = theme().primaryBackground()});
    };
    inGradient->addWidget(image(QString()));
    // The server holds this answer half-way, so the download is still in progress when the picture
    // is taken; the one after it is answered whole.
    inGradient->addWidget(image(server.url(QStringLiteral("/slow.png"))));
    inGradient->addWidget(image(server.url(QStringLiteral("/logo.png"))));
    inGradient->addStretch(1);
    column->addWidget(gradient);

    auto *results = new QHBoxLayout;
    auto *child = new QLabel(QStringLiteral("Conteúdo carregado"));
    child->setAlignment(Qt::AlignCenter);
    // Four states side by side: still waiting, an answer that reports failure with a message, a
    // failed request, and a success. The first three get a blank child, so whatever the picture
    // shows there comes from the builder itself.
    results->addWidget(new FutureBuilderRespost(ResultSnapshot::waiting(), false, new QWidget));
    results->addWidget(new FutureBuilderRespost(ResultSnapshot::result(false, QStringLiteral("Código inválido!")),
                                                false, new QWidget));
    results->addWidget(new FutureBuilderRespost(ResultSnapshot::failed(), false, new QWidget));
    results->addWidget(new FutureBuilderRespost(ResultSnapshot::result(true), true, child));
    column->addLayout(results, 1);
    column->addWidget(new BottomBar);
    return page;
}

QWidget *fieldsScene()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setSpacing(14);
    column->setContentsMargins(20, 10, 20, 10);
    auto *hello = new QLabel(QStringLiteral("Informe seu código de acesso"));
    hello->setFont(theme().subtitle1().font());
    column->addWidget(hello, 0, Qt::AlignHCenter);
    // A factory rather than one shared icon, because each field needs its own suffix: a widget can
    // have only one parent.
    auto eye = [] { return new IconButton(MaterialIcons::visibility, 22, QColor(0xFF757575), 6); };
    column->addWidget(
        new AuthTextField({.labelText = QStringLiteral("Código de acesso"), .suffix = eye(), .obscureText = true}), 0,
        Qt::AlignHCenter);
    auto *filled = new AuthTextField({.text = QStringLiteral("segredo123"),
                                      .labelText = QStringLiteral("Código de acesso"),
                                      .suffix = eye(),
                                      .obscureText = true});
    column->addWidget(filled, 0, Qt::AlignHCenter);
    auto *failing = new AuthTextField(
        {.labelText = QStringLiteral("Código de acesso"), .validator = [](const QString &t) -> std::optional<QString> {
             if (t.isEmpty())
                 return QStringLiteral("Campo obrigatório.");
             return std::nullopt;
         }});
    // The field starts without text, so the validator returns its required-field message. Calling
    // validate() here brings the error up with no typing or focus change.
    failing->validate();
    column->addWidget(failing, 0, Qt::AlignHCenter);
    column->addWidget(new AuthTextField({.text = QStringLiteral("R$ 12,50"),
                                         .keyboardType = AuthTextField::KeyboardType::Number,
                                         .labelText = QStringLiteral("Valor"),
                                         .hintText = QStringLiteral("R$ 0,00")}),
                      0, Qt::AlignHCenter);
    // Without a label or a text, the hint is all this field has to show.
    column->addWidget(new AuthTextField({.hintText = QStringLiteral("Sem rótulo: só a dica"), .readOnly = true}), 0,
                      Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(new ButtonBase({.text = QStringLiteral("Validar código"), .onPressed = [] {}, .height = 45}), 0,
                      Qt::AlignHCenter);
    column->addStretch(1);
    return pageWithBody(QStringLiteral("Campos"), body);
}

QWidget *paymentForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new AuthTextField({.keyboardType = AuthTextField::KeyboardType::Number,
                                         .labelText = QStringLiteral("Valor"),
                                         .hintText = QStringLiteral("R$ 0,00")}));
    column->addWidget(new ButtonBase({.text = QStringLiteral("Confirmar"), .onPressed = [] {}, .height = 45}));
    return form;
}

// Made tall to press on the dialog's height: five fields and three buttons. The buttons and the
// seven gaps between the eight rows alone take 3 × 45 + 7 × 12 = 219 pixels, before any field is
// counted, and the smaller window is 600 high.
QWidget *tallForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The labels are plain char strings with accented letters, so they are decoded as UTF-8; read
    // as Latin-1, the í in "mínimo" would turn into two wrong characters.
    for (const char *label : {"Valor mínimo", "Valor máximo", "Data inicial", "Data final", "Ordem"})
        column->addWidget(new AuthTextField({.labelText = QString::fromUtf8(label), .readOnly = true}));
    for (int i = 0; i < 3; ++i)
        column->addWidget(
            new ButtonBase({.text = QStringLiteral("Aplicar filtros"), .onPressed = [] {}, .height = 45}));
    return form;
}

using Scene = std::function<void(GuiHost &)>;

// Writes the host's window as a PNG and prints its path. A picture that cannot be written is
// reported on stderr and the run goes on with the next.
void save(GuiHost &host, const QDir &out, const QString &name)
{
    const QSize s = host.window()->size();
    // The size keeps the two passes apart: "buttons" at 800 by 600 becomes buttons-800x600.png.
    // Scene names must hold no % marker such as %2, since the chained arg() calls would fill it
    // in.
    const QString file = out.filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(s.width()).arg(s.height()));
    if (!host.grab().save(file))
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Done before the logo is drawn and the widgets are built, as both take their fonts from the
    // theme.
    registerApplicationFonts();
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarvo-gallery OUTDIR\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself with any missing parents, and also succeeds when it is already
    // there.
    if (!out.mkpath(QStringLiteral(".")))
        return 1;

    // Pictures for the network image: one served at once, one that stays half-way.
    QImage logo(160, 120, QImage::Format_ARGB32);
    {
        // The inner scope ends the painter before the image is encoded. The gradient has to cover
        // the whole rectangle, because a new QImage starts with undefined pixels.
        QPainter p(&logo);
        QLinearGradient g(0, 0, 160, 120);
        g.setColorAt(0, QColor(0xFFFFB74D));
        g.setColorAt(1, QColor(0xFFE94057));
        p.fillRect(logo.rect(), g);
        p.setPen(Qt::white);
        p.setFont(theme().title1().font());
        p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("PDV"));
    }
    QByteArray png;
    // Encodes into `png` in memory; both addresses below serve these same bytes.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    // Must outlive the scenes, since the header scene captures it by reference. It shares this
    // thread, so it answers only while the event loop runs, as in settle().
    LocalHttpServer server;
    if (!server.listen())
        return 1;
    server.serve(QStringLiteral("/logo.png"), {200, "image/png", png, true, false});
    // The last two values are sendLength and hold. With hold set, the full length is announced but
    // only half the body follows, so each request stays open until release().
    server.serve(QStringLiteral("/slow.png"), {200, "image/png", png, true, true});

    // Pairs the name used in the file name with a function that fills a fresh host. The dialog
    // scenes set a page first, so that the dialog is pictured over real content.
    const QList<QPair<QString, Scene>> scenes = {
        {QStringLiteral("buttons"), [](GuiHost &h) { h.setPage(buttonsScene()); }},
        {QStringLiteral("history"), [](GuiHost &h) { h.setPage(historyScene()); }},
        {QStringLiteral("header-images-results"), [&server](GuiHost &h) { h.setPage(headerScene(server)); }},
        {QStringLiteral("fields"), [](GuiHost &h) { h.setPage(fieldsScene()); }},
        {QStringLiteral("alert"),
         [](GuiHost &h) {
             h.setPage(buttonsScene());
             alertMessage(QStringLiteral("Pagamento não realizado ainda!"));
         }},
        {QStringLiteral("alert-subtitle"),
         [](GuiHost &h) {
             h.setPage(historyScene());
             alertMessage(QStringLiteral("Erro ao validar código!"),
                          QStringLiteral("Não foi possível validar o código de acesso informado. Confira o "
                                         "código com o responsável pelo ponto de venda e tente novamente em "
                                         "alguns instantes."));
         }},
        {QStringLiteral("loading"),
         [](GuiHost &h) {
             h.setPage(historyScene());
             loadingAlert(QStringLiteral("Carregando comprovantes...")).release();
         }},
        {QStringLiteral("open-dialog"),
         [](GuiHost &h) {
             h.setPage(historyScene());
             openDialog(paymentForm(), QStringLiteral("Novo pagamento"));
         }},
        {QStringLiteral("open-dialog-tall"),
         [](GuiHost &h) {
             h.setPage(historyScene());
             openDialog(tallForm(), QStringLiteral("Filtros"));
         }},
        {QStringLiteral("date-dialog"),
         [](GuiHost &h) {
             h.setPage(historyScene());
             // The callback drops the chosen date, as only the look of the dialog matters here.
             dateTimeDialog([](std::optional<QDateTime>) {});
         }},
        {QStringLiteral("date-dialog-picked"),
         [](GuiHost &h) {
             h.setPage(historyScene());
             dateTimeDialog([](std::optional<QDateTime>) {});
             // A short pause for the dialog to be laid out before its calendar is looked up and
             // cell rectangles are read from it; the full settle() still follows in main().
             settle(50);
             if (auto *cal = h.window()->findChild<DatePickerCalendar *>()) {
                 // Every month has a 17th, so the date is valid whichever month the calendar opens
                 // on.
                 const QDate day(cal->yearShown(), cal->monthShown(), 17);
                 const QRect r = cal->dateRect(day);
                 // A real click, so the picture shows the selection as a user would make it. It
                 // goes to the table's viewport, because the cell rectangle is taken in the
                 // viewport's coordinates.
                 QTest::mouseClick(cal->dayTableViewport(), Qt::LeftButton, {}, r.center());
             }
         }},
    };

    // Two sizes of eleven scenes make 22 pictures; at 350 ms of settling each, a run takes at
    // least 7.7 seconds.
    for (const QSize size : {QSize(800, 600), QSize(1280, 800)}) {
        for (const auto &[name, build] : scenes) {
            // A new host for each picture, so no route or window content carries over from the
            // scene before. It is shown before the scene is built, which lets entry animations
            // play in a visible window and finish during settle().
            GuiHost host(size);
            host.show();
            build(host);
            settle();
            save(host, out, name);
        }
    }
    // The hosts that asked for /slow.png are gone by now. This sends the rest to sockets that
    // still exist, skips those already deleted and empties the held list before the server itself
    // goes.
    server.release();
    return 0;
}
