/*
 * Wraps a caller's widget in a titled card with a close cross and opens it through the navigator.
 * Ownership runs inwards: the frame holds the card, the card holds the box and the box holds the
 * content, so destroying the frame destroys them all. The frame is what gets opened, which lets
 * title and content scroll together.
 */
#include "ui/dialogs/OpenDialog.h"

#include "navigation/Navigator.h"
#include "ui/dialogs/DialogCard.h"
#include "ui/dialogs/DialogScrollFrame.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/ShrinkLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

void openDialog(QWidget *content, QString title)
{
    Navigator *navigator = Navigator::global();
    if (!navigator) {
        // The caller has already given the content away, so it is deleted here, where no dialog
        // will take it.
        delete content;
        return;
    }

    auto *card = new DialogCard;
    card->setObjectName(QStringLiteral("formDialog"));
    card->describe(DialogCard::Kind::Dialog, title);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 16, 20);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *titleLabel = new ShrinkLabel(title, MyThemes::of().title3());
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setMaxLines(0);
    titleLabel->setMinimumFontSize(20);
    titleLabel->setAlignment(Qt::AlignCenter);
    // The stretch gives the title all the width the cross leaves over.
    titleRow->addWidget(titleLabel, 1);
    auto *close = new IconButton(MaterialIcons::cancel, 26, MyThemes::of().primaryText(), 6);
    close->setObjectName(QStringLiteral("dialogCloseButton"));
    close->setToolTip(QStringLiteral("Fechar"));
    // The navigator is looked up at the click, not captured, so a click after it has gone does
    // nothing.
    QObject::connect(close, &IconButton::clicked, close, [] {
        if (Navigator *nav = Navigator::global())
            nav->back();
    });
    titleRow->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    // The content lives in a box at most 300 wide, centred under the title.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("dialogContentBox"));
    box->setMaximumWidth(300);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(content);
    // The alignment keeps the box at its own width instead of stretching it across the card.
    column->addWidget(box, 0, Qt::AlignHCenter);

    // The form is ready to type in at once; a panel without a control of its own starts
    // on the close cross.
    QWidget *first = DialogOverlay::firstTabStop(content);
    auto *frame = new DialogScrollFrame(card);
    navigator->openDialog(frame, DialogOptions{.dismissible = true, .initialFocus = first ? first : close});
}
