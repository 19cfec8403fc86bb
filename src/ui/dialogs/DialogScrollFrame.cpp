#include "ui/dialogs/DialogScrollFrame.h"

#include "ui/dialogs/DialogCard.h"
#include "ui/paint/BorderRadius.h"
#include "ui/paint/ElevationShadow.h"

DialogScrollFrame::DialogScrollFrame(QWidget *card, QWidget *parent)
    : FittingScrollArea(card, parent)
{
    setObjectName(QStringLiteral("dialogScrollFrame"));
    // The card inside cannot cast its shadow past the frame; the frame casts it instead.
    if (auto *inner = card->findChild<ElevationShadow *>(QString(), Qt::FindDirectChildrenOnly))
        inner->setElevation(0);
    auto *shadow = new ElevationShadow(this);
    shadow->setShape(BorderRadius::all(DialogCard::radius));
    shadow->setElevation(24);
}
