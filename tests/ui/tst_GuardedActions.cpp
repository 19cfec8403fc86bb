/*
 * Makes an operator action or a page builder throw and checks that the operator is left with one
 * error dialog over the start page. A single data-driven test builds a page with a text field and
 * a header, wires the throw to the trigger named by the row, and then types or clicks as an
 * operator would. Control runs from the widget's event through the callback or the navigator to
 * the dialog, and the navigator is then asked for its dialogs and route stack.
 */
#include "DialogProbe.h"
#include "GuiHost.h"

#include "ui/dialogs/FlowGuard.h"
#include "ui/page/PageAppBar.h"
#include "ui/theme/AppFonts.h"
#include "ui/widgets/AuthTextField.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

// Operator actions that arrive through a widget's own signal or event (a field's Enter or
// tap, the header's back arrow) and a route whose page cannot be built: a throw in any of
// them must end in "Algo deu errado!", with the screen still usable, never in a crash.
class TestGuardedActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerApplicationFonts(); }

    void throwingActionTellsTheOperator_data()
    {
        // The trigger text decides twice: first which callback throws, then which input the test
        // sends.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("field submitted with Enter") << QStringLiteral("submit");
        QTest::newRow("field tapped") << QStringLiteral("tap");
        QTest::newRow("header back arrow") << QStringLiteral("back");
        QTest::newRow("route whose page throws") << QStringLiteral("route");
    }

    void throwingActionTellsTheOperator()
    {
        QFETCH(QString, trigger);
        GuiHost host;
        Navigator *nav = host.navigator();
        const auto boom = [] { throw std::runtime_error("broken screen"); };

        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        AuthTextField::Params field;
        field.labelText = QStringLiteral("Código");
        if (trigger == QLatin1String("submit"))
            field.onFieldSubmitted = [boom](const QString &) { boom(); };
        if (trigger == QLatin1String("tap"))
            field.onTap = boom;
        auto *input = new AuthTextField(field);
        column->addWidget(input);
        PageAppBar::Params bar;
        bar.title = QStringLiteral("Tela");
        // Only the "back" row throws from the callback itself. In the "route" row the same arrow
        // asks for /broken, so there the throw comes from the page builder inside the navigation.
        bar.onBack = trigger == QLatin1String("back") ? std::function<void()>(boom)
                                                      : [nav] { nav->toNamed(QStringLiteral("/broken")); };
        column->addWidget(new PageAppBar(bar));

        // Routes are registered before offAllNamed looks one up by name. The /start builder hands
        // over the page made above, so the test can still check it at the end.
        nav->setRoutes({
            RouteDefinition{.name = QStringLiteral("/start"), .page = [page](const RouteContext &) { return page; }},
            RouteDefinition{.name = QStringLiteral("/broken"),
                            .page = [](const RouteContext &) -> QWidget * { throw std::runtime_error("no page"); }},
        });
        nav->offAllNamed(QStringLiteral("/start"));
        QVERIFY(host.show());

        auto *edit = input->findChild<QLineEdit *>();
        QVERIFY(edit);
        if (trigger == QLatin1String("submit")) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (trigger == QLatin1String("tap")) {
            QTest::mouseClick(edit, Qt::LeftButton);
        } else {
            // Serves both the "back" and the "route" row, which differ only in what onBack does.
            QTest::mouseClick(host.window()->findChild<IconButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        }

        QTRY_VERIFY(find<ShrinkLabel>(host, "alertTitle"));
        QCOMPARE(alertTitle(*nav), QStringLiteral("Algo deu errado!"));
        QCOMPARE(nav->dialogCount(), 1);
        // For the "route" row this shows that the route whose page failed was not left on the
        // stack.
        QCOMPARE(nav->routeStack(), QStringList{QStringLiteral("/start")});
        QVERIFY(page->isVisible());
    }
};

QTEST_MAIN(TestGuardedActions)
#include "tst_GuardedActions.moc"
