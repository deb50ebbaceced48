#pragma once
// The window's colours and the three sliders that shift them. The palette is built from one
// set of base colours moved by hue (degrees), saturation and brightness (percent), the way the
// old skin took its three values; start-up uses hue 180, saturation -14, brightness 10.
#include <QColor>
#include <QPalette>

namespace pelgrane::ui {

struct SkinShift {
  int hue = 180;         // -181..181, degrees added to every colour's hue
  int saturation = -14;  // -101..101, percent more or less saturation
  int brightness = 10;   // -101..101, percent towards white (or black when negative)
};

// Slider positions and the values they pass: position minus 181 (hue) or minus 101.
inline constexpr int kHueSliderOffset = 181;
inline constexpr int kPercentSliderOffset = 101;

QColor ShiftColor(const QColor& base, const SkinShift& shift);

// The window palette for a shift, and the accent colours the header and banner paint with.
QPalette SkinPaletteFor(const SkinShift& shift);
QColor SkinAccent(const SkinShift& shift);  // header strip and banner
QColor SkinAccentDark(const SkinShift& shift);

}  // namespace pelgrane::ui
