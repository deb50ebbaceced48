/*
 * Turns a result page into items by matching text patterns, without parsing the HTML. CutItemArea
 * first narrows the page, then Extract tries the compiled layouts on that piece and takes its
 * items from the first one that matches. Patterns and markers pass through Gbk so that they are in
 * the same encoding as the text they are matched against.
 */
#include "collect/list_templates.h"

#include "collect/collect_texts.h"
#include "text/gbk_search.h"
#include "text/markers.h"

namespace pelgrane::collect {

std::string CutItemArea(std::string_view pageText) {
  std::string_view area = pageText;
  // The end is cut first, so the sort bar is looked for only before the page links. With "排序" at
  // byte 100 and "到第" at byte 900, bytes 100 to 899 remain; a marker that is not found leaves its
  // side uncut.
  const std::size_t pageLinks = text::FindText(area, Gbk("到第"));
  if (pageLinks != text::npos) area = area.substr(0, pageLinks);
  const std::size_t sortBar = text::FindText(area, Gbk("排序"));
  if (sortBar != text::npos) area = area.substr(sortBar);
  return std::string(area);
}

ListTemplates::ListTemplates() {
  struct Source {
    std::string_view item;
    std::string_view price;
    // Capture groups count from 1. The two numbers are needed because the third layout has the
    // name before the id.
    int idGroup;
    int nameGroup;
    IdRule idRule;
  };
  // 普通, 旺铺, 店铺街, 新天猫 (two spellings), then the two older 普通 forms.
  static constexpr Source kSources[] = {
      {R"re(<a target="_blank" href="(.*?)" class="permalink" style="">\n(.*?)\n\s*</a>)re",
       R"re(&yen;</s><strong>(.*?)</strong>\n)re", 1, 2, IdRule::FromLinkQuery},
      {R"re(<a class="item-name" href=".*?id=(.*?)" target="_blank">(.*?)</a>)re",
       R"re(<span class="c-price">(.*?)</span>)re", 1, 2, IdRule::Whole},
      {R"re(<a title="(.*?)"  href=".*?id=(.*?)" target="_blank">)re", R"re(<strong>(.*?) 元</strong>)re", 2, 1,
       IdRule::Whole},
      {R"re(<a class="item-name"[\s\S]*?href=".*?id=(.*?)" target="_blank">(.*?)</a>)re",
       R"re(<span class="c-price">(.*?)</span>)re", 1, 2, IdRule::UpToAmpersand},
      {R"re(<a class=item-name[\s\S]*?href=".*?id=(.*?)" .*?>(.*?)</a>)re", R"re(<span class=c-price>(.*?)</span>)re",
       1, 2, IdRule::UpToAmpersand},
      {R"re(<a class="permalink" href="(.*?)" target="_blank">(.*?)</a>)re", R"re(<strong>(.*?) 元</strong>)re", 1, 2,
       IdRule::FromLinkQuery},
      {R"re(<a class=permalink href="(.*?)" target=_blank>(.*?)</a>)re", R"re(<strong>(.*?) 元</strong>)re", 1, 2,
       IdRule::FromLinkQuery},
  };
  // The table's order is both the order of trial and the number reported in templateOrder, so
  // moving an entry changes both.
  for (const Source& source : kSources) {
    templates_.push_back({text::RegexCompile(Gbk(source.item)), text::RegexCompile(Gbk(source.price)), source.idGroup,
                          source.nameGroup, source.idRule});
  }
}

ListedPage ListTemplates::Extract(std::string_view itemArea) const {
  ListedPage page;
  for (std::size_t order = 0; order < templates_.size(); ++order) {
    const Template& layout = templates_[order];
    const std::vector<text::RegexMatch> items = text::RegexFindAll(layout.item, itemArea);
    // Only the item pattern chooses the layout; one whose prices do not match is still used, with
    // empty prices.
    if (items.empty()) continue;
    const std::vector<text::RegexMatch> prices = text::RegexFindAll(layout.price, itemArea);
    page.templateOrder = static_cast<int>(order) + 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string idSource = items[i].Group(static_cast<std::size_t>(layout.idGroup));
      ListedItem item;
      switch (layout.idRule) {
        case IdRule::FromLinkQuery:
          item.id = text::TextBetween(idSource, "id=", "&");
          break;
        case IdRule::UpToAmpersand:
          // Without an "&", find gives npos and substr keeps the whole text: "123&x=1" and "123"
          // both give "123".
          item.id = idSource.substr(0, idSource.find('&'));
          break;
        case IdRule::Whole:
          item.id = idSource;
          break;
      }
      item.name = items[i].Group(static_cast<std::size_t>(layout.nameGroup));
      // With 3 items and 2 prices the third item keeps an empty price; surplus prices are ignored.
      if (i < prices.size()) item.price = prices[i].Group(1);
      page.items.push_back(std::move(item));
    }
    // Later layouts are not tried, so items of two layouts never mix in one page.
    break;
  }
  return page;
}

}  // namespace pelgrane::collect
