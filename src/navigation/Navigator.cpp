#include "navigation/Navigator.h"

#include "navigation/SettleFrame.h"

#include "base/AppContext.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {
// The navigator of an application context: the most recent one made while it was in force.
struct NavigatorInForce {
    QPointer<Navigator> navigator;
};

// The widget property through which a navigator is handed to a widget.
constexpr char handedNavigator[] = "tarvoNavigator";
} // namespace

Navigator::Navigator(QWidget *host, User *user, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_user(user)
    , m_stack(new QStackedWidget(host))
{
    m_stack->setObjectName(QStringLiteral("routeStack"));
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);
    handTo(host, this);
    AppContext::current().part<NavigatorInForce>().navigator = this;
}

Navigator::~Navigator() = default;

Navigator *Navigator::global()
{
    return AppContext::current().part<NavigatorInForce>().navigator.data();
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant handed = w->property(handedNavigator);
        if (handed.isValid())
            if (Navigator *navigator = handed.value<QPointer<Navigator>>())
                return navigator;
    }
    return global();
}

void Navigator::handTo(QWidget *widget, Navigator *navigator)
{
    if (widget && navigator)
        widget->setProperty(handedNavigator, QVariant::fromValue(QPointer<Navigator>(navigator)));
}

void Navigator::setRoutes(QList<RouteDefinition> routes)
{
    m_routes = std::move(routes);
}

const RouteDefinition *Navigator::resolve(const QString &name) const
{
    for (const auto &r : m_routes)
        if (r.name == name)
            return &r;
    // Names not in the table open the first route.
    return m_routes.isEmpty() ? nullptr : &m_routes.first();
}

std::optional<Navigator::Entry> Navigator::build(const QString &requested, const QVariant &argument)
{
    const RouteDefinition *def = resolve(requested);
    // Middlewares may redirect; a bounded number of hops guards against cycles.
    for (int hops = 0; def && hops < 8; ++hops) {
        std::optional<QString> to;
        auto mws = def->middlewares;
        std::stable_sort(mws.begin(), mws.end(), [](auto &a, auto &b) { return a->priority() < b->priority(); });
        for (auto &mw : mws)
            if ((to = mw->redirect(def->name)))
                break;
        if (!to)
            break;
        def = resolve(*to);
    }
    if (!def)
        return std::nullopt;

    Entry entry{def->name, nullptr, def->middlewares};
    for (auto &mw : entry.middlewares)
        mw->onPageCalled(def->name);
    // A binding or page factory that throws leaves the route stack as it was; the throw
    // goes on to the operator action that navigated, whose guard tells the operator.
    auto scope = std::make_unique<RouteScope>();
    for (auto &mw : entry.middlewares)
        mw->onBindingsStart();
    if (def->binding)
        def->binding(*scope);
    QWidget *page = def->page ? def->page(RouteContext{argument, scope.get(), this}) : new QWidget;
    scope.release()->setParent(page);
    page->setProperty("routeName", def->name);
    handTo(page, this);
    entry.page = page;
    for (auto &mw : entry.middlewares)
        mw->onPageBuilt(page);
    return entry;
}

void Navigator::dispose(Entry &entry)
{
    for (auto &mw : entry.middlewares)
        mw->onPageDispose();
    if (entry.page) {
        if (auto *scope = entry.page->findChild<RouteScope *>(QString(), Qt::FindDirectChildrenOnly))
            scope->markDisposed();
        m_stack->removeWidget(entry.page);
        // Deferred: the flow that navigates away may still be running inside the page's controller.
        retireWidget(entry.page);
    }
}

void Navigator::showTop()
{
    if (m_entries.isEmpty())
        return;
    QWidget *page = m_entries.last().page;
    if (!page)
        return;
    m_stack->setCurrentWidget(page);
    if (m_dialogs.isEmpty())
        page->setFocus(Qt::OtherFocusReason);
    // The new page's title bar may sit elsewhere: the open dialogs follow it.
    for (const auto &d : std::as_const(m_dialogs))
        if (d)
            d->syncGeometry();
    Q_EMIT routeChanged(m_entries.last().name);
}

void Navigator::offAllNamed(const QString &route, const QVariant &argument)
{
    while (!m_dialogs.isEmpty())
        closeDialog(m_dialogs.last());
    auto entry = build(route, argument);
    if (!entry)
        return;
    auto old = std::exchange(m_entries, {});
    m_stack->addWidget(entry->page);
    m_entries.append(*entry);
    showTop();
    for (auto &e : old)
        dispose(e);
    settleFrame();
}

void Navigator::toNamed(const QString &route, const QVariant &argument)
{
    auto entry = build(route, argument);
    if (!entry)
        return;
    m_stack->addWidget(entry->page);
    m_entries.append(*entry);
    showTop();
    settleFrame();
}

void Navigator::back()
{
    if (!m_dialogs.isEmpty()) {
        closeDialog(m_dialogs.last());
        return;
    }
    if (m_entries.size() > 1) {
        Entry top = m_entries.takeLast();
        showTop();
        dispose(top);
        settleFrame();
    }
}

bool Navigator::isOverlayOpen() const
{
    return std::any_of(m_dialogs.begin(), m_dialogs.end(),
                       [](const auto &d) { return d && d->options().navigationOverlay; });
}

DialogOverlay *Navigator::openDialog(QWidget *card, const DialogOptions &options)
{
    auto *overlay = new DialogOverlay(m_host, card, options);
    connect(overlay, &DialogOverlay::dismissRequested, this, [this, overlay] {
        // Only the top dialog reacts; one below is covered by the one above anyway.
        if (!m_dialogs.isEmpty() && m_dialogs.last() == overlay)
            back();
    });
    m_dialogs.append(overlay);
    Q_EMIT dialogsChanged();
    return overlay;
}

void Navigator::closeDialog(DialogOverlay *overlay)
{
    const bool wasTop = overlay && !m_dialogs.isEmpty() && m_dialogs.last() == overlay;
    QPointer<QWidget> returnFocus = overlay ? overlay->returnFocus() : nullptr;
    m_dialogs.removeAll(overlay);
    m_dialogs.removeAll(nullptr);
    if (overlay)
        overlay->finish();
    // A dialog closed below the top one leaves the focus where it is.
    if (wasTop || !overlay) {
        // The focus goes back to where it was when the dialog opened, when that is still
        // on display and not under another dialog; otherwise to the top dialog or the page.
        QWidget *top = m_dialogs.isEmpty() ? currentPage() : m_dialogs.last().data();
        if (returnFocus && top && top->isAncestorOf(returnFocus) && returnFocus->isVisibleTo(top) &&
            returnFocus->isEnabled())
            returnFocus->setFocus(Qt::OtherFocusReason);
        else if (top)
            top->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT dialogsChanged();
}

int Navigator::dialogCount() const
{
    return int(std::count_if(m_dialogs.begin(), m_dialogs.end(), [](const auto &d) { return !d.isNull(); }));
}

QList<DialogOverlay *> Navigator::dialogs() const
{
    QList<DialogOverlay *> open;
    for (const auto &d : m_dialogs)
        if (d)
            open << d.data();
    return open;
}

DialogOverlay *Navigator::topDialog() const
{
    return m_dialogs.isEmpty() ? nullptr : m_dialogs.last().data();
}

QStringList Navigator::routeStack() const
{
    QStringList names;
    for (const auto &e : m_entries)
        names << e.name;
    return names;
}

QString Navigator::currentRoute() const
{
    return m_entries.isEmpty() ? QString() : m_entries.last().name;
}

QWidget *Navigator::currentPage() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last().page.data();
}
