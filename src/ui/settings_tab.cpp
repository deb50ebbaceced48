/*
 * Shows the collection settings as controls and carries them between a SettingsPage, the options
 * file and the shared LiveOptions. Page reads the controls and ShowPage fills them; loading and
 * saving are built on these two, with state_ holding the page and the mirrored fields in between.
 * Switches and link text are published as they change, whereas mirrored fields are passed on after
 * a load or a save. While ShowPage fills the controls, showing_ holds back their signals, and one
 * publish follows at the end.
 */
#include "ui/settings_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace pelgrane::ui {
namespace {

QCheckBox* CheckBox(const QString& caption, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  box->setAccessibleName(caption);
  return box;
}

QRadioButton* Radio(const QString& caption, const char* name, QWidget* parent) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(QLatin1String(name));
  radio->setAccessibleName(caption);
  return radio;
}

// Selects `button` alone, or none of the group's buttons when it is null.
void SelectOnly(QButtonGroup* group, QAbstractButton* button) {
  if (button != nullptr) {
    // Both groups are exclusive, so checking one button unchecks the others.
    button->setChecked(true);
    return;
  }
  // An exclusive group doesn't let its checked button be unchecked, so exclusiveness is lifted for
  // the loop and restored afterwards. Without this the old choice would stay selected.
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
}

}  // namespace

// The live options and the dialogs are kept by reference, so both must outlive the tab. The
// controls start without stored values until LoadSettings runs.
SettingsTab::SettingsTab(std::filesystem::path optionsFile, app::LiveOptions& liveOptions, const WindowDialogs& dialogs,
                         QWidget* parent)
    : QWidget(parent), optionsFile_(std::move(optionsFile)), liveOptions_(liveOptions), dialogs_(dialogs) {
  setObjectName(QStringLiteral("settingsTab"));
  auto* page = new QGroupBox(QStringLiteral("宝贝采集设置"), this);
  page->setAccessibleName(page->title());

  // "图片选项"
  auto* pictures = new QGroupBox(QStringLiteral("图片选项"), page);
  pictures->setAccessibleName(pictures->title());
  // The bracket opened in this caption is closed by failureNote, so the check box, label, list and
  // note read as one sentence across the row. Their order in the layout matters for that.
  downloadPictures_ = CheckBox(QStringLiteral("下载描述图片("), "downloadPictures", pictures);
  auto* failureLabel = new QLabel(QStringLiteral("描述图片下载失败处理方式："), pictures);
  failure_ = new QComboBox(pictures);
  failure_->setObjectName(QStringLiteral("failurePolicy"));
  failure_->setAccessibleName(failureLabel->text());
  failureLabel->setBuddy(failure_);
  // The position in this list is what a page stores as failureIndex, so the order of the items
  // carries meaning.
  for (const std::string& item : app::FailureComboItems()) failure_->addItem(FromGbk(item));
  // Adding the first item to an empty combo box selects it; this returns the box to no choice.
  failure_->setCurrentIndex(-1);
  failure_->setMinimumWidth(170);
  auto* failureNote = new QLabel(QStringLiteral("建议选择带删除的选项）"), pictures);
  auto* picturesLayout = new QHBoxLayout(pictures);
  picturesLayout->addWidget(downloadPictures_);
  picturesLayout->addWidget(failureLabel);
  picturesLayout->addWidget(failure_);
  picturesLayout->addWidget(failureNote);
  picturesLayout->addStretch(1);

  // "去超链接"
  auto* linksBox = new QGroupBox(QStringLiteral("去超链接"), page);
  linksBox->setAccessibleName(linksBox->title());
  leaveLinks_ = Radio(QStringLiteral("不处理描述中的超链接"), "leaveLinks", linksBox);
  removeLinks_ = Radio(QStringLiteral("自动去除描述中超链接"), "removeLinks", linksBox);
  replaceLinks_ = Radio(QStringLiteral("将描述中超链接替换为："), "replaceLinks", linksBox);
  replacementLink_ = new QLineEdit(linksBox);
  replacementLink_->setObjectName(QStringLiteral("replacementLink"));
  // The box has no label of its own, so it borrows the caption of the radio button it belongs to.
  replacementLink_->setAccessibleName(replaceLinks_->text());
  links_ = new QButtonGroup(this);
  // The ids double as the numbers of app::LinkHandling: Page casts the checked id to that type and
  // ShowPage finds the button by it. Ids and enum values must change together.
  links_->addButton(leaveLinks_, 1);
  links_->addButton(removeLinks_, 2);
  links_->addButton(replaceLinks_, 3);
  auto* linksLayout = new QGridLayout(linksBox);
  linksLayout->addWidget(leaveLinks_, 0, 0);
  linksLayout->addWidget(removeLinks_, 0, 1);
  linksLayout->addWidget(replaceLinks_, 1, 0);
  // Covers columns 1 and 2, and column 2 takes the stretch, so the link box grows with the window.
  linksLayout->addWidget(replacementLink_, 1, 1, 1, 2);
  linksLayout->setColumnStretch(2, 1);

  // "特殊选项", from top to bottom as the page lists them.
  auto* special = new QGroupBox(QStringLiteral("特殊选项"), page);
  special->setAccessibleName(special->title());
  tmallCustom_ = CheckBox(
      QStringLiteral("天猫自定义销售属性自动转标准属性（默认不勾选，适用天猫宝贝有自定义属性时复制上传到C店情况）"),
      "tmallCustomToStandard", special);
  promoTables_ = CheckBox(QStringLiteral("去除促销表格（默认不勾选，有时会将本来需要的内容去掉，请注意）"),
                          "dropPromoTables", special);
  longSaleNames_ =
      CheckBox(QStringLiteral("自定义销售属性名超16字符之外的去掉（默认不勾选，适用天猫宝贝上传到淘宝的情况）"),
               "trimLongSaleNames", special);
  saleProperties_ = CheckBox(QStringLiteral("去除销售属性（默认不勾选，适用于天猫部分化妆品采集上传到C店的情况）"),
                             "dropSaleProperties", special);
  saleAliases_ = CheckBox(QStringLiteral("去除销售属性别名（默认不勾选，适用于天猫部分汽车用品采集上传到C店的情况）"),
                          "dropSaleAliases", special);
  auto* specialLayout = new QVBoxLayout(special);
  for (QCheckBox* box : {tmallCustom_, promoTables_, longSaleNames_, saleProperties_, saleAliases_}) {
    specialLayout->addWidget(box);
  }

  // "生成选项"
  auto* output = new QGroupBox(QStringLiteral("生成选项"), page);
  output->setAccessibleName(output->title());
  format4_ = Radio(QStringLiteral("生成淘宝助理4.X数据"), "format4", output);
  format5_ = Radio(QStringLiteral("生成淘宝助理5.X数据"), "format5", output);
  formats_ = new QButtonGroup(this);
  // As with the link group, these ids are cast to and from an enum, here app::FormatChoice.
  formats_->addButton(format4_, 4);
  formats_->addButton(format5_, 5);
  save_ = new QPushButton(QStringLiteral("保存配置"), output);
  save_->setObjectName(QStringLiteral("saveSettings"));
  save_->setAccessibleName(save_->text());
  save_->setMinimumWidth(96);
  auto* outputLayout = new QHBoxLayout(output);
  outputLayout->addWidget(format4_);
  outputLayout->addSpacing(16);
  outputLayout->addWidget(format5_);
  outputLayout->addStretch(1);
  outputLayout->addWidget(save_);

  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addWidget(pictures);
  pageLayout->addWidget(linksBox);
  pageLayout->addWidget(special);
  pageLayout->addWidget(output);
  pageLayout->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(page);

  connect(save_, &QPushButton::clicked, this, &SettingsTab::SaveSettings);
  // The engine reads these at the moment of use: every change counts at once, saved or not.
  for (QAbstractButton* b :
       std::initializer_list<QAbstractButton*>{leaveLinks_, removeLinks_, replaceLinks_, tmallCustom_, promoTables_,
                                               longSaleNames_, saleProperties_, saleAliases_}) {
    // Moving from one link button to another toggles both and so publishes twice; each publish
    // reads the whole page afresh. The picture, failure and format controls are not connected, so
    // changing them publishes nothing by itself.
    connect(b, &QAbstractButton::toggled, this, &SettingsTab::PublishLiveValues);
  }
  connect(replacementLink_, &QLineEdit::textChanged, this, &SettingsTab::PublishLiveValues);
}

// Reads the controls and leaves state_ alone, so it can be called at any moment, also for a live
// publish between saves.
app::SettingsPage SettingsTab::Page() const {
  app::SettingsPage page;
  page.downloadPictures = downloadPictures_->isChecked();
  // With nothing chosen the index is -1 and the text is empty.
  page.failureIndex = failure_->currentIndex();
  page.failureText = ToGbk(failure_->currentText());
  const int link = links_->checkedId();
  // A group without a checked button reports -1, which is mapped to None instead of being cast.
  page.linkHandling = link < 0 ? app::LinkHandling::None : static_cast<app::LinkHandling>(link);
  page.replacementLink = ToGbk(replacementLink_->text());
  page.tmallCustomToStandard = tmallCustom_->isChecked();
  page.dropPromoTables = promoTables_->isChecked();
  page.trimLongSaleNames = longSaleNames_->isChecked();
  page.dropSaleProperties = saleProperties_->isChecked();
  page.dropSaleAliases = saleAliases_->isChecked();
  const int format = formats_->checkedId();
  page.format = format < 0 ? app::FormatChoice::None : static_cast<app::FormatChoice>(format);
  return page;
}

void SettingsTab::ShowPage(const app::SettingsPage& page) {
  // The setters below emit the signals connected in the constructor. Without this flag the first
  // changed switch would publish a page mixing new values with old ones.
  showing_ = true;
  downloadPictures_->setChecked(page.downloadPictures);
  // An index outside the list, such as one equal to count(), selects nothing.
  failure_->setCurrentIndex(page.failureIndex >= 0 && page.failureIndex < failure_->count() ? page.failureIndex : -1);
  // For an id that no button has, button() returns null, so an unknown value clears the group just
  // as None does.
  QAbstractButton* link =
      page.linkHandling == app::LinkHandling::None ? nullptr : links_->button(static_cast<int>(page.linkHandling));
  SelectOnly(links_, link);
  replacementLink_->setText(FromGbk(page.replacementLink));
  tmallCustom_->setChecked(page.tmallCustomToStandard);
  promoTables_->setChecked(page.dropPromoTables);
  longSaleNames_->setChecked(page.trimLongSaleNames);
  saleProperties_->setChecked(page.dropSaleProperties);
  saleAliases_->setChecked(page.dropSaleAliases);
  QAbstractButton* format =
      page.format == app::FormatChoice::None ? nullptr : formats_->button(static_cast<int>(page.format));
  SelectOnly(formats_, format);
  // Has to come before the publish, which would otherwise return at once.
  showing_ = false;
  PublishLiveValues();
}

void SettingsTab::LoadSettings() {
  state_.page = Page();  // a value that selects nothing leaves the controls as they are
  app::LoadSettings(optionsFile_, state_);
  ShowPage(state_.page);
  // ShowPage has already published the live values; this hands over the whole state, mirrored
  // fields included.
  liveOptions_.Publish(state_);
}

void SettingsTab::SaveSettings() {
  state_.page = Page();
  const app::SaveOutcome outcome = app::SaveSettings(optionsFile_, state_);
  // Read after the save, so LiveOptions receives the mirrored fields as the save left them.
  liveOptions_.SetMirrored(state_.mirrored);
  // Shown whatever the outcome; the notice itself tells the user how the save went.
  if (dialogs_.showNotice) dialogs_.showNotice(this, outcome.notice);
}

void SettingsTab::PublishLiveValues() {
  if (showing_) return;
  // Built from all controls, not just the one that changed, so the published values belong
  // together.
  liveOptions_.SetValues(app::LiveValuesOf(Page()));
}

}  // namespace pelgrane::ui
