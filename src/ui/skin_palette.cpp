/*
 * Derives a full palette from a few warm base colours and one shift of hue, saturation and
 * brightness. The base colours pass through ShiftColor, so they move together; bevel and disabled
 * shades are then computed from the shifted window and text colours. White text on highlights is
 * the one fixed colour.
 */
#include "ui/skin_palette.h"

#include <algorithm>

namespace pelgrane::ui {
namespace {

// Base colours at shift 0; hue 180 turns the warm base into the tool's usual blue.
const QColor kWindow = QColor::fromHsl(25, 70, 232);
const QColor kButton = QColor::fromHsl(25, 60, 240);
const QColor kBase = QColor::fromHsl(25, 30, 254);
const QColor kAlternate = QColor::fromHsl(25, 80, 246);
const QColor kHighlight = QColor::fromHsl(25, 170, 118);
const QColor kAccent = QColor::fromHsl(25, 150, 96);
const QColor kAccentDark = QColor::fromHsl(25, 160, 60);
const QColor kText = QColor::fromHsl(25, 40, 28);

}  // namespace

QColor ShiftColor(const QColor& base, const SkinShift& shift) {
  int h = base.hslHue();
  if (h < 0) h = 0;  // grey: hue undefined
  // The remainder of a negative number is negative in C++, so 360 is added before the second one:
  // hue 25 shifted by -40 gives -15, then 345.
  h = ((h + shift.hue) % 360 + 360) % 360;
  const int s = std::clamp(base.hslSaturation() * (100 + shift.saturation) / 100, 0, 255);
  int l = base.lightness();
  if (shift.brightness >= 0) {
    // Brightening covers a share of the distance to white, darkening a share of the distance to
    // black: from 232, +50 gives 243 and -50 gives 116.
    l += (255 - l) * shift.brightness / 100;
  } else {
    l = l * (100 + shift.brightness) / 100;
  }
  return QColor::fromHsl(h, s, std::clamp(l, 0, 255));
}

QPalette SkinPaletteFor(const SkinShift& shift) {
  QPalette palette;
  const QColor window = ShiftColor(kWindow, shift);
  const QColor button = ShiftColor(kButton, shift);
  const QColor text = ShiftColor(kText, shift);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::Button, button);
  palette.setColor(QPalette::Base, ShiftColor(kBase, shift));
  palette.setColor(QPalette::AlternateBase, ShiftColor(kAlternate, shift));
  palette.setColor(QPalette::Highlight, ShiftColor(kHighlight, shift));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::ToolTipBase, ShiftColor(kBase, shift));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::Light, window.lighter(130));
  palette.setColor(QPalette::Midlight, window.lighter(110));
  palette.setColor(QPalette::Mid, window.darker(130));
  palette.setColor(QPalette::Dark, window.darker(160));
  // Disabled text is the normal dark text made 2.5 times as bright, so it fades but keeps the
  // skin's hue.
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, text.lighter(250));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, text.lighter(250));
  palette.setColor(QPalette::Disabled, QPalette::Text, text.lighter(250));
  return palette;
}

QColor SkinAccent(const SkinShift& shift) { return ShiftColor(kAccent, shift); }

QColor SkinAccentDark(const SkinShift& shift) { return ShiftColor(kAccentDark, shift); }

}  // namespace pelgrane::ui
