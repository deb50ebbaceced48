/*
 * Paints the banner and the header strip and draws the tile icons in code, with no image files.
 * The setters only store a picture, a text or a skin shift and ask for a repaint; paintEvent later
 * builds the colours and positions afresh from those fields. HeaderStrip measures and paints with
 * the same font helpers, so the rectangles it reports are the ones it draws its two lines into.
 */
#include "ui/banner.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pelgrane::ui {
namespace {

// Each view's picture has its own mark colour, shifted with the skin like everything else.
QColor MarkColour(BannerPicture picture) {
  switch (picture) {
    case BannerPicture::SingleItem:
      return QColor::fromHsl(200, 200, 150);
    case BannerPicture::List:
      return QColor::fromHsl(290, 160, 150);
    case BannerPicture::Shop:
      return QColor::fromHsl(150, 170, 140);
    case BannerPicture::Settings:
      return QColor::fromHsl(0, 0, 170);
    case BannerPicture::Help:
      return QColor::fromHsl(40, 200, 160);
  }
  // Reached only by a value that is none of the cases above. With no default label, a compiler
  // that checks enum switches can report a picture added without a colour.
  return Qt::white;
}

QString MarkText(BannerPicture picture) {
  switch (picture) {
    case BannerPicture::SingleItem:
      return QStringLiteral("单");
    case BannerPicture::List:
      return QStringLiteral("列");
    case BannerPicture::Shop:
      return QStringLiteral("店");
    case BannerPicture::Settings:
      return QStringLiteral("配");
    case BannerPicture::Help:
      return QStringLiteral("助");
  }
  return {};
}

}  // namespace

Banner::Banner(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("banner"));
  setFixedHeight(38);
  setAccessibleName(QStringLiteral("横幅"));
}

// Stores the picture first and leaves the repaint to SetText, so one update() covers both changes.
void Banner::Show(BannerPicture picture, const QString& text) {
  picture_ = picture;
  SetText(text);
}

void Banner::SetText(const QString& text) {
  text_ = text;
  // The text is painted, not held in a label, so a screen reader can learn of it only through this
  // description.
  setAccessibleDescription(text);
  update();
}

void Banner::SetSkin(const SkinShift& shift) {
  skin_ = shift;
  update();
}

void Banner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor light = ShiftColor(QColor::fromHsl(25, 90, 236), skin_);
  const QColor mid = ShiftColor(QColor::fromHsl(25, 110, 212), skin_);
  QLinearGradient background(0, 0, 0, height());
  background.setColorAt(0, light);
  background.setColorAt(1, mid);
  painter.fillRect(rect(), background);
  painter.setPen(SkinAccent(skin_));
  // With the fixed height of 38 this is y = 37, the last pixel row inside the widget; one lower
  // would be clipped away.
  painter.drawLine(0, height() - 1, width(), height() - 1);

  // x is where the next item starts. Without a picture the text begins at 12; with one, the tile
  // covers 12 to 38 and x moves on to 48, which leaves a gap of 10.
  int x = 12;
  if (picture_) {
    // Only the skin's saturation is passed on, with zeros for the rest of the shift, so the marks
    // keep the differing hues that tell the views apart.
    const QColor mark = ShiftColor(MarkColour(*picture_), SkinShift{0, skin_.saturation, 0});
    const QRectF tile(x, 6, 26, 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    painter.drawRoundedRect(tile, 6, 6);
    QFont glyphFont = font();
    glyphFont.setBold(true);
    glyphFont.setPixelSize(15);
    painter.setFont(glyphFont);
    painter.setPen(Qt::white);
    painter.drawText(tile, Qt::AlignCenter, MarkText(*picture_));
    x += 36;
  }
  QFont textFont = font();
  textFont.setPixelSize(13);
  painter.setFont(textFont);
  painter.setPen(SkinAccentDark(skin_));
  // The last 170 pixels stay free of text: in a banner 600 wide with a picture the text gets 600 -
  // 48 - 170 = 382. Longer text is cut at that edge, neither wrapped nor shortened with dots.
  painter.drawText(QRect(x, 0, width() - x - 170, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

const QString HeaderStrip::kSubtitle = QStringLiteral("淘宝天猫宝贝复制工具");

HeaderStrip::HeaderStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("headerStrip"));
  setFixedHeight(64);
}

void HeaderStrip::SetSkin(const SkinShift& shift) {
  skin_ = shift;
  update();
}

// Used for measuring in TitleRect and SubtitleRect and again for painting; a size changed only in
// one place would put the text out of its rectangle.
QFont HeaderStrip::TitleFont() const {
  QFont titleFont = font();
  titleFont.setBold(true);
  titleFont.setPixelSize(22);
  return titleFont;
}

QFont HeaderStrip::SubtitleFont() const {
  QFont subFont = font();
  subFont.setPixelSize(11);
  return subFont;
}

// The title over the subtitle, right-aligned, the pair centred in the strip: each line as tall
// as its font says, so neither runs into the other whatever the font's line height.
QRect HeaderStrip::TitleRect() const {
  const QFontMetrics title(TitleFont());
  const QFontMetrics sub(SubtitleFont());
  // Example: line heights of 29 and 14 in the strip of 64 give (64 - 29 - 14) / 2 = 10 pixels
  // above the title.
  const int top = (height() - title.height() - sub.height()) / 2;
  const int width = title.horizontalAdvance(QStringLiteral("Pelgrane"));
  return QRect(this->width() - 18 - width, top, width, title.height());
}

QRect HeaderStrip::SubtitleRect() const {
  const QFontMetrics sub(SubtitleFont());
  const int width = sub.horizontalAdvance(kSubtitle);
  // QRect::bottom() is the last row inside the rectangle, so a title from 10 with height 29 ends
  // at 38 and the subtitle starts at 39, directly below.
  return QRect(this->width() - 20 - width, TitleRect().bottom() + 1, width, sub.height());
}

void HeaderStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient background(0, 0, 0, height());
  background.setColorAt(0, SkinAccent(skin_).lighter(125));
  background.setColorAt(0.55, SkinAccent(skin_));
  background.setColorAt(1, SkinAccentDark(skin_));
  painter.fillRect(rect(), background);
  painter.setFont(TitleFont());
  painter.setPen(QColor(255, 255, 255, 235));
  painter.drawText(TitleRect(), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Pelgrane"));
  painter.setFont(SubtitleFont());
  painter.setPen(QColor(255, 255, 255, 190));
  painter.drawText(SubtitleRect(), Qt::AlignVCenter | Qt::AlignRight, kSubtitle);
}

QIcon HeaderIcon(const QString& glyph, const QColor& colour) {
  QPixmap pixmap(64, 64);
  // A new pixmap holds undefined pixels; without this fill the corners outside the rounded tile
  // would show them.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 235));
  painter.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
  QFont glyphFont;
  glyphFont.setBold(true);
  glyphFont.setPixelSize(32);
  painter.setFont(glyphFont);
  painter.setPen(colour);
  // The text rectangle starts 2 pixels above the tile's, which lifts the centred character a
  // little.
  painter.drawText(QRectF(4, 2, 56, 56), Qt::AlignCenter, glyph);
  return QIcon(pixmap);
}

}  // namespace pelgrane::ui
