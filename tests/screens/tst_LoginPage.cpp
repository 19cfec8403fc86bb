// The login screen as the operator uses it: the form checks the field only when asked,
// trims the code, and hands it with the switch to the sign-in.
#include "screens/login/AuthCode.h"
#include "screens/login/LoginPage.h"
#include "screens/login/ToggleSwitch.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/ButtonWidget.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShrinkLabel.h"

#include "GuiHost.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {
// Types like a keyboard, also letters outside ASCII that QTest::keyClicks cannot send.
void typeText(QWidget *widget, const QString &text)
{
    // Sends one click per UTF-16 unit, with the character carried in the event's text and no real
    // key code, so the field has only the text to go by. A character beyond U+FFFF would arrive as
    // two separate halves.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// One call of the sign-in callback. It is filled by position as {code, keep}, so the order of the
// members matters.
struct SignInCall {
    QString code;
    bool keepConnected;
};
} // namespace

// Every test, and every data row, gets a new host, page and form from init() and loses them in
// cleanup(), so no typed text, switch position or recorded call carries over.
class TestLoginPage : public QObject {
    Q_OBJECT
    std::unique_ptr<GuiHost> m_host;
    // Set by init() for each test and not to be used after cleanup().
    // pageArrangementFollowsTheWindow() puts another page in the host and works with that page's
    // own form instead.
    AuthCode *m_form = nullptr;
    QList<SignInCall> m_calls;

    // Looked up by object name on each call. findChild() returns null when nothing matches, so
    // renaming the widget breaks each test that uses this.
    QLineEdit *input() { return m_form->findChild<QLineEdit *>(QStringLiteral("authFieldInput")); }
    ButtonWidget *validate() { return m_form->findChild<ButtonWidget *>(QStringLiteral("validateButton")); }
    // Gives an empty string for a missing label, a hidden one or one without text, so an empty
    // result means that no error is on screen, not that the label exists. isVisible() also needs
    // the host window shown, which init() sees to.
    QString errorShown()
    {
        auto *error = m_form->findChild<ShrinkLabel *>(QStringLiteral("authFieldError"));
        return error && error->isVisible() ? error->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() { registerApplicationFonts(); }

    void init()
    {
        m_calls.clear();
        m_host = std::make_unique<GuiHost>(QSize(800, 600));
        auto *page = new QWidget;
        // The callback stands in for the sign-in: it only records, so the size of m_calls counts
        // the confirmations that passed the form's check.
        m_form = new AuthCode(page, [this](const QString &code, bool keep) { m_calls.append({code, keep}); });
        m_form->resize(700, 400);
        m_host->setPage(page);
        QVERIFY(m_host->show());
    }

    void cleanup() { m_host.reset(); }

    void emptyFieldIsRequiredOnlyWhenConfirmed()
    {
        QVERIFY(errorShown().isEmpty());
        QTest::mouseClick(validate(), Qt::LeftButton);
        QCOMPARE(errorShown(), QStringLiteral("Campo obrigatório."));
        QVERIFY(m_calls.isEmpty());
        // Typing does not re-check; the next confirmation does, and clears the error.
        QTest::keyClicks(input(), QStringLiteral("X"));
        QCOMPARE(errorShown(), QStringLiteral("Campo obrigatório."));
        QTest::mouseClick(validate(), Qt::LeftButton);
        QVERIFY(errorShown().isEmpty());
        // Two presses but one call: the refused press on the empty field added none.
        QCOMPARE(m_calls.size(), 1);
    }

    void codeIsTrimmedAndSentWithTheSwitch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("switchOff");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << QStringLiteral("PADARIA123") << false << false << QStringLiteral("PADARIA123");
        QTest::newRow("spaces around") << QStringLiteral("  café & pão  ") << false << false
                                       << QStringLiteral("café & pão");
        // Only the ends are trimmed: " A B " goes out as "A B".
        QTest::newRow("inner spaces kept") << QStringLiteral(" A B ") << true << false << QStringLiteral("A B");
        // Three spaces pass the required check, unlike a field with nothing in it, and are then
        // trimmed to an empty code. QString() compares equal to any empty string, so the row does
        // not tell null from empty.
        QTest::newRow("only spaces pass as empty") << QStringLiteral("   ") << false << false << QString();
        QTest::newRow("Enter, switch off")
            << QStringLiteral("MERCADO456 ") << true << true << QStringLiteral("MERCADO456");
    }

    void codeIsTrimmedAndSentWithTheSwitch()
    {
        QFETCH(QString, typed);
        QFETCH(bool, switchOff);
        QFETCH(bool, byEnter);
        QFETCH(QString, sent);
        auto *toggle = m_form->findChild<ToggleSwitch *>(QStringLiteral("keepConnectedSwitch"));
        // The switch starts on, so the single click below turns it off, and !switchOff is the
        // expected state throughout.
        QVERIFY(toggle->isChecked());
        QVERIFY(m_form->keepConnected());
        if (switchOff)
            QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(m_form->keepConnected(), !switchOff);

        // The "café & pão" row has letters outside ASCII, hence typeText() and not keyClicks().
        typeText(input(), typed);
        if (byEnter)
            QTest::keyClick(input(), Qt::Key_Return);
        else
            QTest::mouseClick(validate(), Qt::LeftButton);
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().code, sent);
        QCOMPARE(m_calls.first().keepConnected, !switchOff);
        QVERIFY(errorShown().isEmpty());
        // The field keeps what was typed (a refused sign-in leaves it for another try).
        QCOMPARE(input()->text(), typed);
    }

    void eyeShowsAndHidesTheCode()
    {
        auto *eye = m_form->findChild<IconButton *>(QStringLiteral("eyeToggle"));
        QVERIFY(eye);
        QTest::keyClicks(input(), QStringLiteral("segredo"));
        QCOMPARE(input()->echoMode(), QLineEdit::Password);
        // The glyph changes together with the echo mode: visibility while the code is hidden,
        // visibilityOff while it can be read.
        QCOMPARE(eye->glyph(), MaterialIcons::visibility);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(input()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->glyph(), MaterialIcons::visibilityOff);
        QVERIFY(!m_form->obscureCode());
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(input()->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->glyph(), MaterialIcons::visibility);
        QCOMPARE(input()->text(), QStringLiteral("segredo"));
    }

    void fieldTakesAtMost255Characters()
    {
        QTest::keyClicks(input(), QString(300, QLatin1Char('a')));
        QCOMPARE(input()->text().size(), 255);
        // Pasted text is held to the same limit.
        input()->clear();
        // The field had to be emptied first: already at 255 characters it would take nothing more,
        // and the count below would pass on the old text.
        input()->insert(QString(300, QLatin1Char('b')));
        QCOMPARE(input()->text().size(), 255);
    }

    void pastedLineBreaksAreDropped_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("field");
        QTest::newRow("trailing newline") << QStringLiteral("PADARIA123\n") << QStringLiteral("PADARIA123");
        QTest::newRow("Windows line end") << QStringLiteral("PADARIA123\r\n") << QStringLiteral("PADARIA123");
        // The break is removed, not turned into a space, so the words on either side of it close
        // up.
        QTest::newRow("break inside") << QStringLiteral("café &\npão") << QStringLiteral("café &pão");
        QTest::newRow("Unicode separators") << QStringLiteral("A\u2028B\u2029") << QStringLiteral("AB");
    }

    void pastedLineBreaksAreDropped()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, field);
        QGuiApplication::clipboard()->setText(clipboard);
        input()->setFocus();
        QTest::keyClick(input(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input()->text(), field);
        // The cursor must count only what was kept: after "PADARIA123\r\n", 12 characters on the
        // clipboard, it stands at 10.
        QCOMPARE(input()->cursorPosition(), int(field.size()));
        QTest::keyClick(input(), Qt::Key_Return);
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().code, field.trimmed());
    }

    void pageArrangementFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("800x600") << QSize(800, 600) << false;
        QTest::newRow("1280x800") << QSize(1280, 800) << false;
        QTest::newRow("low window") << QSize(800, 420) << true;
    }

    void pageArrangementFollowsTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(bool, scrolls);
        auto *page = new LoginPage;
        m_host->setPage(page);
        m_host->resize(size);
        // Lets the pending resize and layout events run; the sizes read below could otherwise be
        // those from before the resize.
        QCoreApplication::processEvents();
        auto *header = page->findChild<QWidget *>(QStringLiteral("imgGradientContainer"));
        // The header takes 35 % of the window's height, cut to whole pixels: 210 of 600, 280 of
        // 800, 147 of 420.
        QCOMPARE(header->height(), int(size.height() * 0.35));
        QCOMPARE(header->width(), size.width());
        auto *field = page->findChild<AuthTextField *>(QStringLiteral("accessCodeField"));
        auto *button = page->findChild<ButtonWidget *>(QStringLiteral("validateButton"));
        QVERIFY(field->width() <= 500);
        QVERIFY(button->width() <= 500);
        // Centred in the scrolling area.
        QWidget *viewport = page->scrollArea()->viewport();
        // Measured on the viewport, not the page, because a visible scroll bar can narrow the
        // viewport and move its centre. Mapping to the page puts it in the same coordinates as the
        // widgets below, and the 1 px allowed there covers the rounding of centres between odd and
        // even widths.
        const int centre = viewport->mapTo(page, viewport->rect().center()).x();
        for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(button),
                           page->findChild<QWidget *>(QStringLiteral("keepConnected"))})
            QVERIFY2(std::abs(w->mapTo(page, w->rect().center()).x() - centre) <= 1, qPrintable(w->objectName()));
        // A maximum above 0 means that the content is taller than the viewport, which is expected
        // only in the 420 px high window.
        QCOMPARE(page->scrollArea()->verticalScrollBar()->maximum() > 0, scrolls);
        // Without a camera nothing on this screen leads to the QR scan screen; the form starts empty.
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("scannerCodeButton")));
        // Goes by the button's text as well, so a scan button under another object name would
        // still be found.
        for (auto *button : page->findChildren<QAbstractButton *>())
            QVERIFY(!button->text().contains(QStringLiteral("Scanear")));
        QVERIFY(page->form()->code().isEmpty());
        QVERIFY(page->form()->keepConnected());
    }
};

// Creates the QApplication that widgets need. The .moc include has to follow because the Q_OBJECT
// class is declared in a .cpp file; without it the class's meta-object code would be missing at
// link time.
QTEST_MAIN(TestLoginPage)
#include "tst_LoginPage.moc"
