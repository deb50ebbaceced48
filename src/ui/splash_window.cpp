/*
 * Paints and lays out a fixed-size start-up window: a picture above a status line and a progress
 * bar. The picture is drawn once, in the constructor, and later calls only change the two child
 * widgets below it. Those children also hold the state, so the getters read back what is on
 * display.
 */
#include "ui/splash_window.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ui/skin_palette.h"

namespace pelgrane::ui {
namespace {

QPixmap SplashPicture() {
  QPixmap picture(460, 280);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const SkinShift skin;
  QLinearGradient background(0, 0, 460, 280);
  background.setColorAt(0, SkinAccent(skin).lighter(130));
  background.setColorAt(1, SkinAccentDark(skin));
  // A new QPixmap has undefined content, so the gradient has to cover the whole rectangle before
  // the text goes on.
  painter.fillRect(picture.rect(), background);
  QFont title;
  title.setBold(true);
  title.setPixelSize(44);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 70, 460, 70), Qt::AlignCenter, QStringLiteral("Pelgrane V3.58"));
  QFont line;
  line.setPixelSize(18);
  painter.setFont(line);
  painter.drawText(QRect(0, 150, 460, 40), Qt::AlignCenter, QStringLiteral("淘宝天猫宝贝复制 · 淘宝助理数据包"));
  return picture;
}

}  // namespace

SplashWindow::SplashWindow() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("splash"));
  setAccessibleName(QStringLiteral("Pelgrane V3.58"));
  // Of the 334 pixels, 280 go to the picture, 14 to the bar, 12 to the two gaps and 6 to the
  // bottom margin, which leaves 22 for the status line.
  setFixedSize(460, 334);
  auto* picture = new QLabel(this);
  picture->setPixmap(SplashPicture());
  picture->setFixedSize(460, 280);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("splashStatus"));
  status_->setAccessibleName(QStringLiteral("状态"));
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  // A fresh bar stands at -1, and Progress() would return that without this call.
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(14);
  progress_->setAccessibleName(QStringLiteral("进度"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 6);
  layout->setSpacing(6);
  layout->addWidget(picture);
  layout->addWidget(status_);
  layout->addWidget(progress_);
  status_->setContentsMargins(10, 0, 10, 0);
}

void SplashWindow::SetStatus(const QString& text) { status_->setText(text); }
// QProgressBar ignores a value outside 0..100, so 101 leaves the former one in place.
void SplashWindow::SetProgress(int value) { progress_->setValue(value); }
QString SplashWindow::Status() const { return status_->text(); }
int SplashWindow::Progress() const { return progress_->value(); }

}  // namespace pelgrane::ui
