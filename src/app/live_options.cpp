/*
 * Guards the live option values and the mirrored fields with one mutex; the getters return copies,
 * so a caller works on a snapshot that later writes do not touch.
 */
#include "app/live_options.h"

namespace pelgrane::app {

LiveOptionValues LiveValuesOf(const SettingsPage& page) {
  // Filled by position: the order must follow LiveOptionValues, since swapped bools would still
  // compile.
  return {page.linkHandling,    page.replacementLink, page.trimLongSaleNames,     page.dropSaleProperties,
          page.dropSaleAliases, page.dropPromoTables, page.tmallCustomToStandard, page.format};
}

LiveOptionValues LiveOptions::Values() const {
  std::lock_guard lock(mutex_);
  return values_;
}

MirroredSettings LiveOptions::Mirrored() const {
  std::lock_guard lock(mutex_);
  return mirrored_;
}

void LiveOptions::SetValues(LiveOptionValues values) {
  std::lock_guard lock(mutex_);
  values_ = std::move(values);
}

void LiveOptions::Update(const std::function<void(LiveOptionValues&)>& change) {
  std::lock_guard lock(mutex_);
  // Runs under the lock, so change must not call back into this object.
  change(values_);
}

void LiveOptions::SetMirrored(const MirroredSettings& mirrored) {
  std::lock_guard lock(mutex_);
  mirrored_ = mirrored;
}

void LiveOptions::Publish(const SettingsState& state) {
  std::lock_guard lock(mutex_);
  values_ = LiveValuesOf(state.page);
  mirrored_ = state.mirrored;
}

}  // namespace pelgrane::app
