/*
 * Keeps at most one customer window in step with the operator's choice. restore() and choose() set
 * the choice and hand over to apply(), which closes the old window and builds a new one. The
 * screen signals close or rebuild the window but leave the choice alone, which is how a returning
 * screen is recognised. Saving is a separate coroutine started after the window has changed, so
 * the display does not wait for the store.
 */
#include "screens/customer/CustomerDisplay.h"

#include "base/AppContext.h"
#include "base/ConsoleLine.h"
#include "ui/dialogs/FlowGuard.h"
#include "platform/PreferenceStore.h"
#include "screens/customer/CustomerScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {
// The QPointer clears itself when the display is destroyed, so current() then returns null rather
// than a dangling address.
struct DisplayInForce {
    QPointer<CustomerDisplay> display;
};

const QString screenPrefix = QStringLiteral("screen:");

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// Key and value are taken by value because the coroutine may be suspended in open() after the
// caller's strings are gone. The store is a plain pointer and must outlive the write. A store
// error ends here as a console line, and the setting stays in force for this run.
QCoro::Task<> writePreference(PreferenceStore *store, QString key, QString value)
{
    try {
        co_await store->open();
        co_await store->write(std::move(key), std::move(value));
    } catch (const PreferenceStoreError &error) {
        ConsoleLine::print(QStringLiteral("Could not keep the customer display's setting: ") +
                           QString::fromUtf8(error.what()));
    }
}
} // namespace

QString CustomerDisplayChoice::toText() const
{
    switch (mode) {
    case Mode::Off:
        return QStringLiteral("off");
    case Mode::Window:
        return QStringLiteral("window");
    case Mode::Screen:
        return screenPrefix + screenName;
    }
    return QStringLiteral("off");
}

CustomerDisplayChoice CustomerDisplayChoice::fromText(const QString &text)
{
    if (text == QStringLiteral("window"))
        return {Mode::Window, {}};
    // "screen:HDMI-1" gives the name "HDMI-1"; a bare "screen:" names nothing and falls through to
    // Off.
    if (text.startsWith(screenPrefix) && text.size() > screenPrefix.size())
        return {Mode::Screen, text.mid(screenPrefix.size())};
    return {};
}

CustomerDisplay::CustomerDisplay(CustomerFeed &feed, PreferenceStore *store, QWidget *operatorWindow, QObject *parent)
    : QObject(parent)
    , m_feed(feed)
    , m_store(store)
    , m_operatorWindow(operatorWindow)
{
    AppContext::current().part<DisplayInForce>().display = this;
    // Under a plain QCoreApplication the cast gives null, and there are no screen signals to
    // follow.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenRemoved, this, &CustomerDisplay::screenRemoved);
        connect(app, &QGuiApplication::screenAdded, this, &CustomerDisplay::screenAdded);
    }
}

CustomerDisplay::~CustomerDisplay() = default;

CustomerDisplay *CustomerDisplay::current()
{
    return AppContext::current().part<DisplayInForce>().display;
}

QCoro::Task<> CustomerDisplay::restore()
{
    if (!m_store)
        co_return;
    // The display may be destroyed while open() is suspended, so no member is touched after the
    // await until this pointer has been checked.
    QPointer<CustomerDisplay> self(this);
    PreferenceStore *store = m_store;
    try {
        co_await store->open();
    } catch (const PreferenceStoreError &error) {
        ConsoleLine::print(QStringLiteral("Could not read the customer display's setting: ") +
                           QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    // Only the exact text "off" silences the sound; a missing or unknown value leaves it on.
    m_sound = store->read(soundKey).value_or(QStringLiteral("on")) != QStringLiteral("off");
    m_choice = CustomerDisplayChoice::fromText(store->read(choiceKey).value_or(QString()));
    apply();
    Q_EMIT choiceChanged();
}

void CustomerDisplay::choose(const CustomerDisplayChoice &choice)
{
    m_choice = choice;
    apply();
    if (m_store)
        runGuarded(writePreference(m_store, choiceKey, choice.toText()));
    Q_EMIT choiceChanged();
}

void CustomerDisplay::setSoundEnabled(bool enabled)
{
    // Stopping on an unchanged value also ends the round trip with a dialog that sets its switch
    // on choiceChanged.
    if (enabled == m_sound)
        return;
    m_sound = enabled;
    if (m_store)
        runGuarded(writePreference(m_store, soundKey, enabled ? QStringLiteral("on") : QStringLiteral("off")));
    Q_EMIT choiceChanged();
}

CustomerScreen *CustomerDisplay::screenWindow() const
{
    return m_window.get();
}

void CustomerDisplay::close()
{
    m_window.reset();
    m_shownOn = nullptr;
}

void CustomerDisplay::apply()
{
    using Mode = CustomerDisplayChoice::Mode;
    // Null for Window as well as for a named screen that is not connected. In the second case the
    // window closes but m_choice stays, so screenAdded() can open it later.
    QScreen *target = m_choice.mode == Mode::Screen ? screenNamed(m_choice.screenName) : nullptr;
    if (m_choice.mode == Mode::Off || (m_choice.mode == Mode::Screen && !target)) {
        close();
        return;
    }
    // A window made anew for each choice: a full-screen frameless one and an ordinary
    // resizable one differ in flags that are best set before the first show.
    close();
    m_window = std::make_unique<CustomerScreen>(m_feed);
    CustomerScreen *window = m_window.get();
    if (target) {
        window->setWindowFlag(Qt::FramelessWindowHint);
        window->setScreen(target);
        window->setGeometry(target->geometry());
        window->showFullScreen();
        m_shownOn = target;
    } else {
        // The size that remains when placeBesideOperator() returns early.
        window->resize(800, 600);
        placeBesideOperator(window);
        window->show();
    }
}

QScreen *CustomerDisplay::operatorScreen() const
{
    return m_operatorWindow && m_operatorWindow->isVisible() ? m_operatorWindow->screen() : nullptr;
}

void CustomerDisplay::placeBesideOperator(QWidget *window) const
{
    // Beside the operator's window, on the side with more room, as large as that room allows
    // up to 800 × 600, so that neither hides the other; where there is too little room,
    // where the window manager puts it.
    QScreen *screen = operatorScreen();
    if (!screen)
        return;
    constexpr int smallest = 400;
    const QRect free = screen->availableGeometry();
    const QRect taken = m_operatorWindow->frameGeometry();
    // With 1920 pixels free and the operator's frame covering x 0 to 1199, the right has 720 and
    // the left 0: the display becomes 720 × 540 at x 1200. A maximised operator window leaves too
    // little on both sides.
    const int rightRoom = free.right() - taken.right();
    const int leftRoom = taken.left() - free.left();
    const int room = std::max(rightRoom, leftRoom);
    if (room < smallest)
        return;
    const int width = std::min(800, room);
    const int height = std::min(free.height(), width * 3 / 4);
    window->resize(width, height);
    // Level with the operator's window, but raised if it would run off the bottom: with 1040
    // pixels free and a height of 540, a top of 700 becomes 500. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp requires.
    const int top = std::clamp(taken.top(), free.top(), std::max(free.top(), free.bottom() + 1 - height));
    window->move(rightRoom >= leftRoom ? taken.right() + 1 : taken.left() - width, top);
}

void CustomerDisplay::screenRemoved(QScreen *screen)
{
    if (m_choice.mode != CustomerDisplayChoice::Mode::Screen || !screen || screen != m_shownOn)
        return;
    close();
}

void CustomerDisplay::screenAdded(QScreen *screen)
{
    // An open window is left where it is, even when another screen of the same name appears.
    if (m_choice.mode != CustomerDisplayChoice::Mode::Screen || !screen || m_window ||
        screen->name() != m_choice.screenName)
        return;
    apply();
}
