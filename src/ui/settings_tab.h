#pragma once
// The "配置" tab: the settings page "宝贝采集设置" as widgets. The rules live in the core
// (app/settings.h): this tab only turns its controls into a SettingsPage and back. Every change
// is published to the LiveOptions at once, because the engine reads most options at the moment
// of use; the mirrored fields change only through LoadSettings and "保存配置".
#include <QWidget>
#include <filesystem>

#include "app/live_options.h"
#include "app/settings.h"
#include "ui/window_dialogs.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pelgrane::ui {

class SettingsTab : public QWidget {
  Q_OBJECT
 public:
  SettingsTab(std::filesystem::path optionsFile, app::LiveOptions& liveOptions, const WindowDialogs& dialogs,
              QWidget* parent = nullptr);

  // What the controls show now.
  app::SettingsPage Page() const;
  void ShowPage(const app::SettingsPage& page);

  // Start-up: fills the controls and the mirrored fields from the options file.
  void LoadSettings();
  // "保存配置".
  void SaveSettings();

  const app::MirroredSettings& Mirrored() const { return state_.mirrored; }

 private:
  void PublishLiveValues();

  std::filesystem::path optionsFile_;
  app::LiveOptions& liveOptions_;
  const WindowDialogs& dialogs_;
  app::SettingsState state_;
  bool showing_ = false;

  QCheckBox* downloadPictures_;
  QComboBox* failure_;
  QButtonGroup* links_;
  QRadioButton* leaveLinks_;
  QRadioButton* removeLinks_;
  QRadioButton* replaceLinks_;
  QLineEdit* replacementLink_;
  QCheckBox* tmallCustom_;
  QCheckBox* promoTables_;
  QCheckBox* longSaleNames_;
  QCheckBox* saleProperties_;
  QCheckBox* saleAliases_;
  QButtonGroup* formats_;
  QRadioButton* format4_;
  QRadioButton* format5_;
  QPushButton* save_;
};

}  // namespace pelgrane::ui
