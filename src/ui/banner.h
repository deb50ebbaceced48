#pragma once
// The banner under the header toolbar: a background picture for the current view with a
// one-line text over it. The pictures are painted (a gradient and a mark per view).
#include <QWidget>
#include <optional>

#include "ui/header_commands.h"
#include "ui/skin_palette.h"

namespace pelgrane::ui {

class Banner : public QWidget {
  Q_OBJECT
 public:
  explicit Banner(QWidget* parent = nullptr);

  void Show(BannerPicture picture, const QString& text);
  void SetText(const QString& text);
  void SetSkin(const SkinShift& shift);
  QString Text() const { return text_; }
  std::optional<BannerPicture> Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<BannerPicture> picture_;
  QString text_;
  SkinShift skin_;
};

// The header strip's background, painted in the skin's accent colours, with the program's
// name and subtitle at its right end.
class HeaderStrip : public QWidget {
  Q_OBJECT
 public:
  explicit HeaderStrip(QWidget* parent = nullptr);
  void SetSkin(const SkinShift& shift);
  // Where the name and the subtitle are painted.
  QRect TitleRect() const;
  QRect SubtitleRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static const QString kSubtitle;
  QFont TitleFont() const;
  QFont SubtitleFont() const;

  SkinShift skin_;
};

// A header toolbar icon: a rounded tile with one character.
QIcon HeaderIcon(const QString& glyph, const QColor& colour);

}  // namespace pelgrane::ui
