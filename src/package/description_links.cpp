#include "package/description_links.h"

#include <string>

#include "package/field_escape.h"
#include "text/regex_service.h"

namespace pelgrane::package {

std::string ProcessDescriptionLinks(std::string_view packageRows, bool removeLinks,
                                    std::string_view replacementLink) {
  if (removeLinks) {
    // Like the table removal, a tag or attribute never spans a field delimiter "|*|".
    static const text::CompiledRegex tags = text::RegexCompile(R"(<a((?:(?!\|\*\|).)+?)>|</a>)");
    return text::RegexReplaceAll(tags, packageRows, "");
  }
  static const text::CompiledRegex href =
      text::RegexCompile(R"re(href=""((?:(?!\|\*\|)[\s\S])*?)"")re");
  // The typed link goes inside a quoted description field: escape it like any content.
  const std::string replacement =
      "href=\"\"" + EscapeFieldContent(replacementLink, QuoteForm::Plain) + "\"\"";
  return text::RegexReplaceAll(href, packageRows, replacement);
}

}  // namespace pelgrane::package
