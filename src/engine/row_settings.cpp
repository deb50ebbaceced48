/*
 * Writes the settings as key=value pairs joined by semicolons, beginning like
 * "format=5;formatChoice=", for comparison as a whole. Renaming, reordering or adding a key makes
 * the text differ from one written earlier, even when no setting changed.
 */
#include "engine/row_settings.h"

namespace pelgrane::engine {

std::string RowSettingsText(const app::LiveOptionValues& values, const app::MirroredSettings& mirrored,
                            const std::string& tmallDetailHost) {
  const auto flag = [](bool on) { return on ? "1" : "0"; };
  std::string text;
  text += "format=" + std::to_string(mirrored.formatVersion);
  // The radio buttons as they stand name the sale pictures' entry form.
  text += ";formatChoice=" + std::to_string(static_cast<int>(values.formatChoice));
  text += ";descriptionPictures=" + std::string(flag(mirrored.downloadDescriptionPictures));
  text += ";pictureFailure=" + std::to_string(mirrored.pictureFailurePolicy);
  text += ";trimLongSaleNames=" + std::string(flag(values.trimLongSaleNames));
  text += ";dropSaleProperties=" + std::string(flag(values.dropSaleProperties));
  text += ";dropSaleAliases=" + std::string(flag(values.dropSaleAliases));
  text += ";tmallCustomToStandard=" + std::string(flag(values.tmallCustomToStandard));
  // Added as it stands, without escaping, which is enough for a text that is compared and not
  // taken apart.
  text += ";tmallDetailHost=" + tmallDetailHost;
  return text;
}

}  // namespace pelgrane::engine
