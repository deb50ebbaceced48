#pragma once
// "复制完成！": the totals of the run that just ended, with the folder of the package and the
// maker's help pages one click away, and, when a package was written, "检查数据包": the check
// pelgrane-cli --check runs, its findings in a message box. Non-modal and stateless: it shows
// the report it was given.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "engine/download_engine.h"
#include "ui/window_dialogs.h"

class QLabel;
class QPushButton;

namespace pelgrane::ui {

class FailureListWindow;

class CompletionReportWindow : public QWidget {
  Q_OBJECT
 public:
  CompletionReportWindow(const engine::RunReport& report, std::string failureHelpAddress,
                         std::string uploadTutorialAddress, const WindowDialogs& dialogs, QWidget* parent = nullptr);

  QLabel* TotalLabel() const { return total_; }
  QLabel* SucceededLabel() const { return succeeded_; }
  QLabel* FailedLabel() const { return failed_; }
  QPushButton* FailureHelpButton() const { return failureHelp_; }
  // The failed items' list "点击查看为什么会失败！" opened; null before.
  FailureListWindow* FailureList() const { return failureList_; }
  QPushButton* FolderButton() const { return folder_; }
  QPushButton* TutorialButton() const { return tutorial_; }
  QPushButton* CheckButton() const { return check_; }
  // "检查数据包": the check runs on a pool thread; its findings show when it is done.
  void CheckPackageFile();

 private:
  void OpenWebAddress(const std::string& address);
  void ShowFailureList();

  std::string packageFolder_;
  std::string packagePath_;
  std::string failureHelpAddress_;
  std::string uploadTutorialAddress_;
  std::vector<engine::FailedItem> failedItems_;
  std::string failedListPath_;
  std::shared_ptr<const rules::RecordRules> listingRules_;
  const WindowDialogs& dialogs_;
  FailureListWindow* failureList_ = nullptr;
  QLabel* total_;
  QLabel* succeeded_;
  QLabel* failed_;
  QPushButton* failureHelp_;
  QPushButton* folder_;
  QPushButton* tutorial_;
  QPushButton* check_;
};

// The check of a written package (UTF-8 path): the findings the command line prints, in Chinese.
// With listing rules, their warnings (titles over the limit, forbidden words left) follow.
PackageCheckView PackageCheckViewOf(const std::string& packagePath,
                                    const std::shared_ptr<const rules::RecordRules>& rules = nullptr);

// A deployment address as a URL, or an invalid URL unless it is a well-formed http(s) address.
QUrl WebAddress(const std::string& utf8Address);

}  // namespace pelgrane::ui
