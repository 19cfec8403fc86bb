/*
 * Supplies the one shared theme and builds each named text style from a size and a weight. Family
 * and colour are filled in by a single helper, so the named styles differ only in those two
 * numbers.
 */
#include "ui/theme/MyThemes.h"

const LightModeTheme &MyThemes::of()
{
    // Built on the first call and shared until the program exits, so callers may keep the
    // reference.
    static const LightModeTheme theme;
    return theme;
}

TextStyle ThemeTypography::style(double size, int weight) const
{
    return TextStyle{QString::fromLatin1(fontFamily), size, weight, m_theme->primaryText()};
}

TextStyle ThemeTypography::title1() const
{
    return style(24, 600);
}
TextStyle ThemeTypography::title2() const
{
    return style(22, 600);
}
TextStyle ThemeTypography::title3() const
{
    return style(20, 600);
}
TextStyle ThemeTypography::subtitle1() const
{
    return style(18, 500);
}
TextStyle ThemeTypography::subtitle2() const
{
    return style(16, 500);
}
TextStyle ThemeTypography::bodyText1() const
{
    return style(14, 400);
}
