/*
 * Fills an item's subtitle, description and mobile description, all in GBK, by cutting text
 * between fixed markers. FetchDescription drives the rest: it takes the subtitle from the page
 * already held in the context, gets the description by the Tmall or the Taobao route, and then
 * fetches the mobile document for either kind. Double quotes are doubled before
 * NormaliseDescriptionAddresses runs, because that step searches for the doubled form.
 */
#include "media/description.h"

#include "media/media_log_lines.h"
#include "text/charset.h"
#include "text/gbk_search.h"
#include "text/markers.h"
#include "text/regex_service.h"

namespace pelgrane::media {

namespace {

std::string DoubleQuotes(std::string_view text) { return text::ReplaceText(text, "\"", "\"\""); }

// The first <p> element of the page, without blanks around it and without tab characters.
std::string TmallSubtitle(std::string_view itemPage) {
  std::string subtitle = text::TrimBlanks(text::TextBetween(itemPage, "<p>", "</p>"));
  return text::TrimBlanks(text::ReplaceText(subtitle, "\t", ""));
}

std::string TaobaoSubtitle(std::string_view itemPage) {
  return text::TrimBlanks(text::TextBetween(itemPage, "subtitle\">", "</p>"));
}

std::string TmallDescription(const item::ItemContext& context) {
  // The page writes the address without its scheme ("//…").
  const std::string address = text::TrimBlanks(text::TextBetween(context.itemPage, "descUrl\":\"", "\""));
  const std::string document = context.ServiceGet("http:" + address);  // GBK as it comes
  return text::TextBetween(document, "var desc='", "';");
}

std::string TaobaoDescription(const item::ItemContext& context) {
  const std::string document = text::Utf8ToGbk(
      context.ServiceGet(TaobaoDescriptionAddress(context.Endpoints().mobileDetailHost, context.itemId)));
  return text::TextBetween(document, "tfsContent : '", "',");
}

}  // namespace

std::string TaobaoDescriptionAddress(std::string_view mobileDetailHost, std::string_view itemId) {
  return "http://" + std::string(mobileDetailHost) + "/cache/wdesc/5.0?id=" + std::string(itemId);
}

std::string MobileDescriptionAddress(std::string_view mobileDetailHost, std::string_view itemId) {
  return "http://" + std::string(mobileDetailHost) + "/cache/mdesc/5.0?id=" + std::string(itemId);
}

std::string WrapMobileDescription(std::string_view mobileDocument) {
  std::string fragments = text::TextBetween(mobileDocument, "pages\":[\"", "\"]");
  if (text::FindText(fragments, "img size") != text::npos) {
    static const text::CompiledRegex sizedPicture = text::RegexCompile("<img size=.*?>//");
    fragments = text::RegexReplaceAll(sizedPicture, fragments, "<img>http://");
  }
  // The fragments are neighbouring strings of one list, so a","b is joined to ab. This has to
  // precede DoubleQuotes, which would double the separator's quotes and leave nothing for this
  // search to match.
  fragments = text::ReplaceText(fragments, "\",\"", "");
  return "<wapDesc>" + DoubleQuotes(fragments) + "</wapDesc>";
}

void NormaliseDescriptionAddresses(std::string& description, std::string& wirelessDescription) {
  description = text::ReplaceText(description, "=\"\"//", "=\"\"http://");
  description = text::ReplaceText(description, "https://", "http://");
  description = text::ReplaceText(description, "\\", "");
  description = text::ReplaceText(description, "_.webp", "");
  wirelessDescription = text::ReplaceText(wirelessDescription, "<img>//", "<img>http://");
  wirelessDescription = text::ReplaceText(wirelessDescription, "https://", "http://");
}

void FetchDescription(item::ItemContext& context) {
  const int n = context.workerNumber, k = context.jobNumber, total = context.totalJobs;
  package::ItemRecord& record = context.record;
  context.Log(DescriptionStartMessage(n, k, total));

  std::string description;
  if (context.isTmall) {
    record.subtitle = TmallSubtitle(context.itemPage);
    description = TmallDescription(context);
  } else {
    record.subtitle = TaobaoSubtitle(context.itemPage);
    description = TaobaoDescription(context);
  }
  // The mobile text gets its quotes doubled inside WrapMobileDescription, so each text is doubled
  // exactly once.
  description = DoubleQuotes(description);

  const std::string mobileDocument = text::Utf8ToGbk(
      context.ServiceGet(MobileDescriptionAddress(context.Endpoints().mobileDetailHost, context.itemId)));
  std::string wireless = WrapMobileDescription(mobileDocument);
  context.Log(DescriptionDoneMessage(n, k, total));

  NormaliseDescriptionAddresses(description, wireless);
  record.description = std::move(description);
  record.wireless_desc = std::move(wireless);
}

}  // namespace pelgrane::media
