/*
 * Builds the waiting dialog and hands back a move-only handle that carries the duty of closing it.
 * The handle watches both navigator and overlay through QPointer, so either one being destroyed
 * first simply reads as not open. Moving passes the duty on, while close() and release() leave the
 * handle empty, so its destructor then has nothing to do.
 */
#include "ui/dialogs/LoadingAlert.h"

#include "navigation/Navigator.h"
#include "ui/dialogs/DialogCard.h"
#include "ui/theme/MyThemes.h"
#include "ui/theme/ScreenSize.h"
#include "ui/widgets/DotsLoading.h"
#include "ui/widgets/ShrinkLabel.h"
#include "ui/window/WindowResizeWatcher.h"

#include <QVBoxLayout>

#include <cmath>

LoadingDialog::LoadingDialog(QPointer<Navigator> navigator, QPointer<DialogOverlay> overlay)
    : m_navigator(std::move(navigator))
    , m_overlay(std::move(overlay))
{
}

LoadingDialog::LoadingDialog(LoadingDialog &&other) noexcept
    : m_navigator(std::move(other.m_navigator))
    , m_overlay(std::move(other.m_overlay))
{
    // The source must end up empty, or its destructor would close the dialog this handle now
    // holds.
    other.m_overlay = nullptr;
}

LoadingDialog &LoadingDialog::operator=(LoadingDialog &&other) noexcept
{
    if (this != &other) {
        // The dialog held so far is closed first; once the pointers are overwritten, this handle
        // could no longer reach it.
        close();
        m_navigator = std::move(other.m_navigator);
        m_overlay = std::move(other.m_overlay);
        other.m_overlay = nullptr;
    }
    return *this;
}

LoadingDialog::~LoadingDialog()
{
    close();
}

bool LoadingDialog::isOpen() const
{
    // A living overlay is not enough: it must still be in the navigator's list, so one already
    // taken off it is not closed a second time.
    return m_navigator && m_overlay && m_navigator->dialogs().contains(m_overlay.data());
}

DialogOverlay *LoadingDialog::release()
{
    // Read before the member is cleared; the result is null if the overlay is already gone.
    DialogOverlay *overlay = m_overlay;
    m_overlay = nullptr;
    return overlay;
}

void LoadingDialog::close()
{
    if (isOpen())
        m_navigator->closeDialog(m_overlay);
    m_overlay = nullptr;
}

LoadingDialog loadingAlert(QString text)
{
    Navigator *navigator = Navigator::global();
    // Without a navigator the caller gets an empty handle, whose close() and destructor do
    // nothing.
    if (!navigator)
        return {};

    auto *card = new DialogCard;
    card->setObjectName(QStringLiteral("loadingDialog"));
    card->describe(DialogCard::Kind::Dialog, text);
    card->setMinimumWidth(200);
    card->setMaximumWidth(560);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto *dots = new DotsLoading(MyThemes::of().primaryColor(), 40);
    dots->setObjectName(QStringLiteral("loadingDots"));
    column->addWidget(dots, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    auto *label = new ShrinkLabel(text, MyThemes::of().subtitle1());
    label->setObjectName(QStringLiteral("loadingText"));
    label->setMaxLines(0);
    label->setMinimumFontSize(18);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(label);

    // The dots follow the window: 8 % of its height.
    new WindowResizeWatcher(
        dots, [dots] { dots->setSide(std::max(1, int(std::lround(ScreenSize::getDeviceHeight(dots) * 0.08)))); });
    // The first size comes from the navigator's host, because the dots are not in the window yet.
    // A height of 900 gives a side of 72, and the lower bound keeps it at 1 or more.
    dots->setSide(std::max(1, int(std::lround(ScreenSize::getDeviceHeight(navigator->host()) * 0.08))));

    DialogOverlay *overlay =
        navigator->openDialog(card, DialogOptions{.dismissible = false, .navigationOverlay = true, .fadeIn = true});
    return LoadingDialog(navigator, overlay);
}
