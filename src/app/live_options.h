#pragma once
// The options the engine reads "at the moment of use": the window publishes every change
// of the settings page here at once (saved or not), and worker threads take a snapshot
// whenever they need a value. The mirrored fields are published by LoadSettings and
// SaveSettings' callers only.
#include <functional>
#include <mutex>
#include <string>

#include "app/settings.h"

namespace pelgrane::app {

struct LiveOptionValues {
  LinkHandling linkHandling = LinkHandling::None;
  std::string replacementLink;  // GBK
  bool trimLongSaleNames = false;
  bool dropSaleProperties = false;
  bool dropSaleAliases = false;
  bool dropPromoTables = false;
  bool tmallCustomToStandard = false;
  FormatChoice formatChoice = FormatChoice::None;  // the version radio buttons as they stand
};

// The page's live part.
LiveOptionValues LiveValuesOf(const SettingsPage& page);

class LiveOptions {
 public:
  LiveOptionValues Values() const;
  MirroredSettings Mirrored() const;

  void SetValues(LiveOptionValues values);
  // Changes some values in one step, e.g. Update([](auto& v) { v.dropPromoTables = true; }).
  void Update(const std::function<void(LiveOptionValues&)>& change);
  void SetMirrored(const MirroredSettings& mirrored);

  // The page's live values and the mirrored fields, as after LoadSettings.
  void Publish(const SettingsState& state);

 private:
  mutable std::mutex mutex_;
  LiveOptionValues values_;
  MirroredSettings mirrored_;
};

}  // namespace pelgrane::app
