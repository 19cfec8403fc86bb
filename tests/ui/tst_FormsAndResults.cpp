/*
 * Checks the labelled text field and the view that shows a request as a spinner, an error or its
 * child widget. The field is driven by keys, clicks and focus sent to its inner widgets, and the
 * result view by the snapshots it is given. Each test shows its page in a GuiHost of its own
 * first, since visibility, geometry and focus mean little before that. A recording formatter and a
 * simple validator stand in for the ones a screen would pass in.
 */
#include "GuiHost.h"

#include "ui/page/FutureBuilderRespost.h"
#include "ui/paint/ElevationShadow.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/DotsLoading.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {
// Keeps the digits only and writes them as "R$ <digits>": enough to see a formatter run
// on every edit.
class DigitsFormatter : public InputFormatter {
public:
    // Works on the whole text at each edit, so its own prefix comes back in and is dropped with
    // the other non-digits: "R$ 1a" becomes "1" and then "R$ 1". With no digit left the result is
    // empty, so the prefix can be erased too.
    EditValue format(const QString &oldText, const EditValue &edited) override
    {
        ++calls;
        lastOld = oldText;
        QString digits;
        for (QChar c : edited.text)
            if (c.isDigit())
                digits += c;
        const QString text = digits.isEmpty() ? QString() : QStringLiteral("R$ ") + digits;
        // The second value is the cursor position, placed after the last character so that the
        // next key continues the number.
        return {text, int(text.size())};
    }
    int calls = 0;
    QString lastOld;
};

// An empty optional means the text is valid. Nothing is trimmed, so a single space counts as
// filled in.
std::optional<QString> required(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Campo obrigatório.");
    return std::nullopt;
}

// The page takes over the field as its child, and the stretch keeps the field at the top at its
// own height.
QWidget *form(QWidget *field)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(field, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}
} // namespace

class TestFormsAndResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerApplicationFonts(); }

    void validatesOnlyWhenAsked()
    {
        GuiHost host;
        auto *field = new AuthTextField({.labelText = QStringLiteral("Código de acesso"), .validator = required});
        host.setPage(form(field));
        QVERIFY(host.show());
        // The error label exists from the start and is only hidden, so one lookup serves for the
        // whole test.
        auto *error = field->findChild<ShrinkLabel *>(QStringLiteral("authFieldError"));
        QVERIFY(!error->isVisible());

        // One call both returns the verdict and updates what is shown, so the error text and the
        // label can be checked right after it.
        QVERIFY(!field->validate());
        QCOMPARE(field->errorText(), std::optional(QStringLiteral("Campo obrigatório.")));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Campo obrigatório."));
        QVERIFY(error->mapTo(field, QPoint()).y() > field->lineEdit()->mapTo(field, QPoint()).y());

        // Typing does not re-validate; asking again clears the error.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("abc"));
        // The text is valid by now, yet the old error stays until validate() is called again.
        QVERIFY(error->isVisible());
        QVERIFY(field->validate());
        QVERIFY(!error->isVisible());
        QVERIFY(!field->errorText());
    }

    void enterSubmitsTheText()
    {
        GuiHost host;
        QStringList submitted;
        auto *field = new AuthTextField({.onFieldSubmitted = [&submitted](const QString &text) { submitted << text; }});
        host.setPage(form(field));
        QVERIFY(host.show());
        field->lineEdit()->setFocus();
        // The spaces around the digits must arrive untouched; trimming is left to whoever receives
        // the text.
        QTest::keyClicks(field->lineEdit(), QStringLiteral(" 1234 "));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted, QStringList{QStringLiteral(" 1234 ")});
    }

    void readOnlyFieldStillTakesTaps()
    {
        GuiHost host;
        int taps = 0;
        auto *field =
            new AuthTextField({.text = QStringLiteral("01/02/2024"), .onTap = [&taps] { ++taps; }, .readOnly = true});
        host.setPage(form(field));
        QVERIFY(host.show());
        // A tap is counted wherever it lands: this one hits the inner line edit, the next one the
        // frame 4 pixels from its left edge. Each adds exactly one.
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
        QCOMPARE(taps, 1);
        QTest::mouseClick(field->frame(), Qt::LeftButton, {}, QPoint(4, field->frame()->height() / 2));
        QCOMPARE(taps, 2);
        QTest::keyClicks(field->lineEdit(), QStringLiteral("x"));
        QCOMPARE(field->text(), QStringLiteral("01/02/2024"));
    }

    void limitsAndFormatters()
    {
        GuiHost host;
        // The formatter is shared with the field, so the test can read its counters after typing.
        auto formatter = std::make_shared<DigitsFormatter>();
        auto *limited = new AuthTextField({.maxLength = 255});
        auto *money =
            new AuthTextField({.keyboardType = AuthTextField::KeyboardType::Number, .inputFormatters = {formatter}});
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addWidget(limited);
        column->addWidget(money);
        host.setPage(page);
        QVERIFY(host.show());

        // 300 keys are typed and the last 45 are dropped, leaving the 255 allowed.
        QTest::keyClicks(limited->lineEdit(), QString(300, QLatin1Char('a')));
        QCOMPARE(limited->text().size(), 255);

        QTest::keyClicks(money->lineEdit(), QStringLiteral("1a2"));
        QCOMPARE(money->text(), QStringLiteral("R$ 12"));
        // One call for each key: "1" gives "R$ 1", "a" is removed again, "2" gives "R$ 12". A
        // count of 3 also shows that writing the formatted text back does not trigger the
        // formatter a second time.
        QCOMPARE(formatter->calls, 3);
        QCOMPARE(formatter->lastOld, QStringLiteral("R$ 1"));
        QCOMPARE(money->lineEdit()->cursorPosition(), int(money->text().size()));
    }

    void frameWidthAndLook_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("expected");
        QTest::newRow("wide window") << 1280 << 500;
        QTest::newRow("narrow window") << 420 << 420 - 2 * 9;
    }

    void frameWidthAndLook()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, expected);
        GuiHost host(QSize(windowWidth, 600));
        auto *field = new AuthTextField({.labelText = QStringLiteral("Código de acesso"), .obscureText = true});
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        // Fixed margins make the narrow row exact: 420 - 2 × 9 = 402 pixels are left for the
        // frame. In the wide row 1262 are left and the limit of 500 decides.
        column->setContentsMargins(9, 9, 9, 9);
        column->addWidget(field, 0, Qt::AlignHCenter);
        column->addStretch(1);
        host.setPage(page);
        QVERIFY(host.show());
        QTRY_COMPARE(field->frame()->width(), expected);
        QCOMPARE(field->frame()->y(), 5);
        QCOMPARE(field->elevation(), 5.0);
        QCOMPARE(field->findChild<ElevationShadow *>()->elevation(), 5.0);
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
        field->setObscureText(false);
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Normal);
        // The label rests in the empty field and floats once it has focus.
        QCOMPARE(field->labelFloat(), 0.0);
        // A widget gets the keyboard focus only in an active window; without this the label might
        // not float at all.
        host.window()->activateWindow();
        field->lineEdit()->setFocus();
        QTRY_COMPARE(field->labelFloat(), 1.0);
        field->lineEdit()->clearFocus();
        QTRY_COMPARE(field->labelFloat(), 0.0);

        // Focus that comes and goes before the label's first frame (a page switch passing
        // it through) leaves the label resting.
        field->lineEdit()->setFocus();
        field->lineEdit()->clearFocus();
        // Only direct children are searched, so an animation inside a nested widget is not
        // mistaken for the label's own.
        auto *move = field->findChild<QVariantAnimation *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(move);
        // The label reads 0 before its first frame even if it is about to move. Waiting for the
        // animation to stop makes the last check speak of its final place.
        QTRY_COMPARE(move->state(), QAbstractAnimation::Stopped);
        QCOMPARE(field->labelFloat(), 0.0);
    }

    void resultViews_data()
    {
        QTest::addColumn<ResultSnapshot>("snapshot");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("message");
        const QString fallback = QStringLiteral("Algo deu errado!");
        // errorMessage() gives the fallback text even when no error is on show, which is why the
        // first two rows expect it too.
        QTest::newRow("waiting") << ResultSnapshot::waiting() << int(FutureBuilderRespost::View::Loading) << fallback;
        QTest::newRow("no request") << ResultSnapshot::none() << int(FutureBuilderRespost::View::Child) << fallback;
        // A success may carry a message. It is kept and can be read, but the child is shown all
        // the same.
        QTest::newRow("success") << ResultSnapshot::result(true, QStringLiteral("ignorada"))
                                 << int(FutureBuilderRespost::View::Child) << QStringLiteral("ignorada");
        QTest::newRow("failure with message")
            << ResultSnapshot::result(false, QStringLiteral("Código inválido!"))
            << int(FutureBuilderRespost::View::Error) << QStringLiteral("Código inválido!");
        QTest::newRow("failure without message")
            << ResultSnapshot::result(false) << int(FutureBuilderRespost::View::Error) << fallback;
        QTest::newRow("no result") << ResultSnapshot::failed() << int(FutureBuilderRespost::View::Error) << fallback;
        // A whole page sent as the message: shown cut, so laying it out cannot freeze the window.
        const QString page = QString(20 * 1024 * 1024, QLatin1Char('a'));
        // The message is cut to 2000 characters and an ellipsis, the same limit that alerts use,
        // out of 20 × 1024 × 1024 = 20,971,520.
        QTest::newRow("20 MB message") << ResultSnapshot::result(false, page) << int(FutureBuilderRespost::View::Error)
                                       << page.left(2000) + QChar(0x2026);
    }

    void resultViews()
    {
        QFETCH(ResultSnapshot, snapshot);
        QFETCH(int, view);
        QFETCH(QString, message);
        GuiHost host(QSize(800, 600));
        auto *child = new QLabel(QStringLiteral("conteúdo"));
        // The second argument puts the child in a scroll area, two parents up because the viewport
        // lies between them. With false, as in resultViewFollowsItsSnapshot, the child sits
        // directly in the view.
        auto *result = new FutureBuilderRespost(snapshot, true, child);
        host.setPage(result);
        QVERIFY(host.show());
        QCOMPARE(int(result->view()), view);
        QCOMPARE(result->errorMessage(), message);
        // All three widgets exist whatever the snapshot says and are only shown or hidden, so
        // these lookups hold for every row.
        auto *dots = result->findChild<DotsLoading *>(QStringLiteral("resultLoading"));
        auto *icon = result->findChild<IconLabel *>(QStringLiteral("resultErrorIcon"));
        auto *text = result->findChild<ShrinkLabel *>(QStringLiteral("resultErrorMessage"));
        QCOMPARE(dots->isVisible(), view == int(FutureBuilderRespost::View::Loading));
        QCOMPARE(child->isVisible(), view == int(FutureBuilderRespost::View::Child));
        QCOMPARE(icon->isVisible(), view == int(FutureBuilderRespost::View::Error));
        // Sizes are checked only for the view on show, since a hidden widget need not have been
        // given its size.
        if (dots->isVisible())
            QCOMPARE(dots->side(), 60); // 10 % of 600
        if (icon->isVisible()) {
            QCOMPARE(icon->pixelSize(), 90); // 15 % of 600
            QCOMPARE(icon->color(), MyThemes::of().primaryColor());
            QCOMPARE(text->text(), message);
        }
        // Scrollable: the child lives in a scrolling area.
        QVERIFY(qobject_cast<QScrollArea *>(child->parentWidget()->parentWidget()));
    }

    void resultViewFollowsItsSnapshot()
    {
        GuiHost host;
        auto *child = new QLabel(QStringLiteral("lista"));
        auto *result = new FutureBuilderRespost(ResultSnapshot::waiting(), false, child);
        host.setPage(result);
        QVERIFY(host.show());
        QCOMPARE(child->parentWidget(), result);
        QVERIFY(!child->isVisible());
        // A new snapshot switches the view within the call, so the child is visible without
        // waiting.
        result->setSnapshot(ResultSnapshot::result(true));
        QVERIFY(child->isVisible());
        // The spinner must stop as well as hide; an animation left running would go on using time
        // for something no one sees.
        QVERIFY(!result->findChild<DotsLoading *>()->isAnimating());
    }
};

QTEST_MAIN(TestFormsAndResults)
#include "tst_FormsAndResults.moc"
