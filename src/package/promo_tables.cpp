#include "package/promo_tables.h"

#include "text/regex_service.h"

namespace pelgrane::package {

std::string RemovePromoTables(std::string_view packageRows) {
  // A table never extends past the field it opens in: "|*|" is always a field delimiter in
  // rendered rows, and a match across it would swallow the following fields and rows.
  static const text::CompiledRegex table =
      text::RegexCompile(R"(<TABLE[\s>](?:(?!\|\*\|)[\s\S])*?</TABLE>)");
  return text::RegexReplaceAll(table, packageRows, "");
}

}  // namespace pelgrane::package
