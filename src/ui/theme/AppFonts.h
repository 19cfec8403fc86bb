#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

// Registers the bundled fonts: Poppins (mapped onto the family name "Poppins-Regular" that
// the text styles use) and Material Icons. Safe to call more than once.
void registerApplicationFonts();
// `font` (TrueType or OpenType data) with each of its names that reads `from` replaced by
// `to`, which may not be longer. Data that cannot be read is returned as it is.
QByteArray renamedFontFamily(QByteArray font, QStringView from, QStringView to);

// Glyphs of the Material Icons font, by code point.
namespace MaterialIcons {
inline constexpr char16_t wifiOff = 0xe648;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t personOff = 0xe510;
inline constexpr char16_t qrCode = 0xef6b;
inline constexpr char16_t qrCodeScanner = 0xf206;
inline constexpr char16_t flashOn = 0xe3e7;
inline constexpr char16_t flashOff = 0xe3e6;
inline constexpr char16_t cameraSwitch = 0xefeb;
inline constexpr char16_t list = 0xe896;
inline constexpr char16_t arrowBack = 0xe5c4;
inline constexpr char16_t menu = 0xe5d2;
inline constexpr char16_t visibility = 0xe8f4;
inline constexpr char16_t visibilityOff = 0xe8f5;
inline constexpr char16_t errorOutline = 0xe001;
inline constexpr char16_t cancel = 0xe5c9;
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t print = 0xe8ad;
inline constexpr char16_t share = 0xe80d;
inline constexpr char16_t moneyOff = 0xe25c;
inline constexpr char16_t attachMoney = 0xe227;
inline constexpr char16_t checkCircle = 0xe86c;
inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t pending = 0xef64;
inline constexpr char16_t schedule = 0xe8b5;
inline constexpr char16_t filterList = 0xe152;
inline constexpr char16_t fileDownload = 0xe2c4;
inline constexpr char16_t calendarToday = 0xe935;
inline constexpr char16_t logout = 0xe9ba;
inline constexpr char16_t contentCopy = 0xe14d;
inline constexpr char16_t desktopWindows = 0xe30c;

// The bundled icon font's family, renamed from "Material Icons" when it is registered.
inline constexpr const char *family = "Tarvo Icons";

QFont font(int pixelSize);
QString text(char16_t glyph);
// The glyph drawn into a transparent square pixmap (device-pixel-ratio aware).
QPixmap pixmap(char16_t glyph, int pixelSize, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon icon(char16_t glyph, int pixelSize, const QColor &color);
} // namespace MaterialIcons
