/*
 * Defines the application's colours and the text styles that depend on them. A theme owns its
 * typography object, which points back at that theme and asks it for the text colour each time a
 * style is built. The style methods on the theme only forward to that typography object, so both
 * routes give equal results.
 */
#pragma once

#include "ui/theme/TextStyle.h"

#include <QColor>

class LightModeTheme;

// The six named text styles, all in the "Poppins-Regular" family and the theme's text colour.
class ThemeTypography {
public:
    // Only the address is taken, so the theme may still be under construction here. It must
    // outlive this object.
    explicit ThemeTypography(const LightModeTheme &theme)
        : m_theme(&theme)
    {
    }

    [[nodiscard]] const LightModeTheme &theme() const { return *m_theme; }
    [[nodiscard]] TextStyle title1() const;
    [[nodiscard]] TextStyle title2() const;
    [[nodiscard]] TextStyle title3() const;
    [[nodiscard]] TextStyle subtitle1() const;
    [[nodiscard]] TextStyle subtitle2() const;
    [[nodiscard]] TextStyle bodyText1() const;

    static constexpr const char *fontFamily = "Poppins-Regular";

private:
    // Reads the colour through the theme pointer on each call, so nothing is cached.
    [[nodiscard]] TextStyle style(double size, int weight) const;
    const LightModeTheme *m_theme;
};

// The colour set of the application. There is one, light, set: of() returns it.
class MyThemes {
public:
    virtual ~MyThemes() = default;

    static const class LightModeTheme &of();

    [[nodiscard]] virtual QColor primaryColor() const = 0;
    [[nodiscard]] virtual QColor secondaryColor() const = 0;
    [[nodiscard]] virtual QColor primaryBackground() const = 0;
    [[nodiscard]] virtual QColor primaryText() const = 0;

    [[nodiscard]] virtual const ThemeTypography &typography() const = 0;
    [[nodiscard]] TextStyle title1() const { return typography().title1(); }
    [[nodiscard]] TextStyle title2() const { return typography().title2(); }
    [[nodiscard]] TextStyle title3() const { return typography().title3(); }
    [[nodiscard]] TextStyle subtitle1() const { return typography().subtitle1(); }
    [[nodiscard]] TextStyle subtitle2() const { return typography().subtitle2(); }
    [[nodiscard]] TextStyle bodyText1() const { return typography().bodyText1(); }
};

class LightModeTheme final : public MyThemes {
public:
    // Handing over *this this early works because the typography constructor calls nothing on the
    // theme.
    LightModeTheme()
        : m_typography(*this)
    {
    }
    // A copied typography member would keep pointing at the theme it was copied from, so copying
    // is ruled out.
    LightModeTheme(const LightModeTheme &) = delete;
    LightModeTheme &operator=(const LightModeTheme &) = delete;

    // fromRgba reads 0xAARRGGBB: the leading FF is full opacity, and 000066 gives red 0, green 0,
    // blue 102.
    [[nodiscard]] QColor primaryColor() const override { return QColor::fromRgba(0xFF000066); }
    [[nodiscard]] QColor secondaryColor() const override { return QColor::fromRgba(0xFF6699FF); }
    [[nodiscard]] QColor primaryBackground() const override { return QColor::fromRgba(0xFFF1F4F8); }
    [[nodiscard]] QColor primaryText() const override { return QColor::fromRgba(0xFF101213); }
    [[nodiscard]] const ThemeTypography &typography() const override { return m_typography; }

private:
    ThemeTypography m_typography;
};
