/*
 * Sets up the button that leads to the scan route; its looks come from a helper because the base
 * class takes them before the constructor's body runs.
 */
#include "screens/login/ScannerCodeButton.h"

#include "navigation/Navigator.h"
#include "navigation/RouteNames.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/MyThemes.h"
#include "ui/widgets/IconLabel.h"

namespace {
ButtonBase::Params scannerParams()
{
    ButtonBase::Params p;
    p.text = QStringLiteral("Scanear código");
    p.trailingIcon = new IconLabel(MaterialIcons::qrCodeScanner, 24, Qt::white);
    p.width = 230;
    p.height = 50;
    p.elevation = 5;
    p.color = MyThemes::of().primaryColor();
    p.textColor = Qt::white;
    return p;
}
} // namespace

ScannerCodeButton::ScannerCodeButton(QWidget *parent)
    : ButtonBase(scannerParams(), parent)
{
    setObjectName(QStringLiteral("scannerCodeButton"));
    // The navigator is looked up at the press, since the button may be built before it has a
    // parent; if none is found, nothing happens.
    setOnPressed([this] {
        if (auto *nav = Navigator::of(this))
            nav->toNamed(RouteNames::qrScan);
    });
}
