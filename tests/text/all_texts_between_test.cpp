/*
 * Checks AllTextsBetween against a table of texts and marker pairs, comparing the whole list
 * found, order included.
 */
#include "text/all_texts_between.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/charset.h"

namespace pelgrane::text {
namespace {

using Texts = std::vector<std::string>;

// In the dot case the end marker "_50x50.jpg" also matches "_50x50Xjpg", which leaves "p". In the
// line feed case the first pair encloses a line break and is passed over, so only "c" is found.
TEST(AllTextsBetweenTest, MarkersBecomeALazyPattern) {
  const struct {
    const char* name;
    std::string text, start, end;
    Texts found;
  } cases[] = {
      {"in page order, letter case ignored", "<b>1</b><B>2</B>", "<b>", "</b>", {"1", "2"}},
      {"quantifier characters are literal", "a?b*c+=x;a?b*c+=y;", "a?b*c+=", ";", {"x", "y"}},
      // Nothing else is escaped: the "." of an end marker matches any character.
      {"dot matches any character", "<i>p_50x50Xjpg</i>", "<i>", "_50x50.jpg", {"p"}},
      {"no line feed inside", "<i>a\nb</i><i>c</i>", "<i>", "</i>", {"c"}},
      {"empty texts kept", "<i></i>", "<i>", "</i>", {""}},
      {"none", "plain", "<i>", "</i>", {}},
      {"Chinese text whole", Utf8ToGbk("<i>中文</i>"), "<i>", "</i>", {Utf8ToGbk("中文")}},
  };
  // EXPECT_EQ lets later rows run after a failure, and the name tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(AllTextsBetween(c.text, c.start, c.end), c.found) << c.name;
}

}  // namespace
}  // namespace pelgrane::text
