#pragma once
// The "采集" tab: address entry, save path, the job list with its buttons and pop-up menu, the
// generation buttons and the operation log. The commands themselves are the core's (collect/*,
// app/save_path.h); the tab reads its widgets into them and shows what they answer.
#include <QWidget>
#include <filesystem>

#include "app/deployment_settings.h"
#include "app/operation_log.h"
#include "collect/collect_environment.h"
#include "collect/collect_mode.h"
#include "collect/job_list.h"
#include "collect/list_source.h"
#include "engine/download_engine.h"
#include "ui/window_dialogs.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace pelgrane::ui {

class AddressEdit;
class JobListView;
class LogView;

class CollectTab : public QWidget {
  Q_OBJECT
 public:
  CollectTab(collect::JobList& jobList, app::OperationLog& log, const app::DeploymentSettings& deployment,
             std::filesystem::path programFolder, const WindowDialogs& dialogs, QWidget* parent = nullptr);

  // Header commands 1 to 3: the label caption and the collect mode (the box hint follows the mode).
  void SetCollectMode(collect::CollectMode mode, const QString& addressLabel);
  const collect::AddressBox& Box() const { return box_; }

  // "添加到列表": returns when every row is added (the window keeps running meanwhile).
  void AddToList();
  // "更改".
  void ChooseSavePath();
  // The list buttons and the pop-up menu's commands.
  void DeleteSelected();
  void ClearList();
  void ImportList();
  void ExportList();
  // "导入列表" and "更改" with the file already chosen (the window's --list and --out). A failure
  // is the same message box; `announceImport` false keeps the success message away.
  bool ImportListFile(const QString& file, bool announceImport = true);
  void SetSavePath(const QString& chosenPath);
  void CopyTitle();
  void CopyAddress();
  void OpenAddress();
  void OpenInSpreadsheet();

  // Idle or generating: which controls may be used.
  void SetGenerating(bool generating);
  // What the engine sees of the save-path box (an emptied box counts as the hint), and what
  // it puts there.
  engine::SavePathBox SavePath() const { return savePath_; }
  void ShowSavePath(const std::string& packagePath);
  void ShowSavePathHint();
  void ClearPastedAddresses();
  void SetPauseCaption(const QString& caption);

  QPushButton* GenerateButton() const { return generate_; }
  QPushButton* PauseButton() const { return pause_; }
  QPushButton* StopButton() const { return stop_; }
  QPushButton* LoginButton() const { return login_; }
  QPushButton* LogoutButton() const { return logout_; }
  // The narrow captionless button beside the list, hidden: pressing it opens the completion
  // report, so that the report is always made on the window thread.
  QPushButton* ReportButton() const { return report_; }
  QMenu* ListMenu() const { return listMenu_; }
  JobListView* ListView() const { return list_; }

 private:
  void ShowBoxText();
  void ShowRowCount(int count);
  void ShowNotice(const app::Notice& notice);

  collect::JobList& jobList_;
  std::filesystem::path programFolder_;
  const WindowDialogs& dialogs_;
  std::string taobaoItemHost_;
  collect::AddressBox box_;
  collect::ListSource source_;
  collect::CollectEnvironment environment_;
  engine::SavePathBox savePath_;

  QLabel* addressLabel_;
  AddressEdit* address_;
  QPushButton* add_;
  QPushButton* login_;
  QPushButton* logout_;
  QLineEdit* savePathBox_;
  QPushButton* change_;
  JobListView* list_;
  QLabel* count_;
  QPushButton* delete_;
  QPushButton* clear_;
  QPushButton* import_;
  QPushButton* export_;
  QPushButton* generate_;
  QPushButton* pause_;
  QPushButton* stop_;
  QPushButton* report_;
  QTabWidget* logPages_;
  LogView* log_;
  QMenu* listMenu_;
};

}  // namespace pelgrane::ui
