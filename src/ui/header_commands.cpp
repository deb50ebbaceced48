/*
 * Maps a header command number from 1 to 6 to the fixed texts, banner picture, tab and collect
 * mode that go with it. It is a pure lookup without state. The values are given by position, so
 * their order has to follow the declaration of HeaderCommandInfo.
 */
#include "ui/header_commands.h"

namespace pelgrane::ui {

std::optional<HeaderCommandInfo> HeaderCommandFor(int number) {
  using collect::CollectMode;
  switch (number) {
    // Commands 1 to 3 open the same tab and differ in their texts, picture, collect mode and
    // address label.
    case 1:
      return HeaderCommandInfo{
          1,
          QStringLiteral("单个采集"),
          QStringLiteral("单个采集"),
          BannerPicture::SingleItem,
          QStringLiteral("【单个模式】 就是指定采集一个点宝贝 输入该宝贝地址即可进行采集 可以添加多个"),
          MainTab::Collect,
          CollectMode::SingleItem,
          QStringLiteral("宝贝地址："),
          false};
    case 2:
      return HeaderCommandInfo{
          2,
          QStringLiteral("列表采集"),
          QStringLiteral("列表采集"),
          BannerPicture::List,
          QStringLiteral("【列表模式】 就是仅仅采集某个店铺的一个分类 输入分类的网页地址即可进行采集"),
          MainTab::Collect,
          CollectMode::List,
          QStringLiteral("列表地址："),
          false};
    case 3:
      return HeaderCommandInfo{
          3,
          QStringLiteral("店铺采集"),
          QStringLiteral("店铺采集"),
          BannerPicture::Shop,
          QStringLiteral("【店铺模式】 就是采集整个店铺的所有宝贝 只需输入店铺的首页地址即可进行采集"),
          MainTab::Collect,
          CollectMode::Shop,
          QStringLiteral("店铺地址："),
          false};
    // Commands 4 and 5 open a tab but carry no collect mode and no address label.
    case 4:
      return HeaderCommandInfo{4,
                               QStringLiteral("下载配置"),
                               QStringLiteral("下载配置"),
                               BannerPicture::Settings,
                               QStringLiteral("可以对采集的一些信息进行设置"),
                               MainTab::Settings,
                               std::nullopt,
                               {},
                               false};
    case 5:
      return HeaderCommandInfo{5,
                               QStringLiteral("使用帮助"),
                               QStringLiteral("帮助"),
                               BannerPicture::Help,
                               {},
                               MainTab::Help,
                               std::nullopt,
                               {},
                               false};
    // The one command without picture, tab or mode, and the one whose last value is true.
    case 6:
      return HeaderCommandInfo{
          6,   QStringLiteral("退出系统"), QStringLiteral("退出"), std::nullopt, {}, std::nullopt, std::nullopt, {},
          true};
    // Other numbers, such as 0 or 7, give an empty optional, so callers test the result before
    // using it.
    default:
      return std::nullopt;
  }
}

}  // namespace pelgrane::ui
