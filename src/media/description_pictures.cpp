#include "media/description_pictures.h"

#include <system_error>

#include "app/whole_file.h"
#include "media/media_log_lines.h"
#include "media/picture_folder.h"
#include "media/picture_type.h"
#include "text/gbk_search.h"
#include "text/line_regex.h"
#include "text/md5_hex.h"

namespace pelgrane::media {

namespace {

constexpr std::size_t kLongestRecognisedName = 20;
constexpr std::string_view kScheme = "http://";  // 16 digits, ".", a three-letter type

enum class Pass { Picture, MobilePicture, Background };

struct PassRule {
  Pass pass;
  const char* pattern;     // group 1: the address without "http://"
  const char* terminator;  // what follows group 1 in the pattern: where an address of the pass ends
  bool fileUrl;            // the local reference is a file:/// address (description) or a path
};

// The description's quotes are doubled by then, hence src="" and background="".
constexpr PassRule kPasses[] = {
    {Pass::Picture, "<IMG .*?src=\"\"http://(.*?)\".*?>", "\"", true},
    {Pass::MobilePicture, "\\<img\\>http://(.*?)\\<\\/img\\>", "</img>", false},
    {Pass::Background, "background=\"\"http://(.*?)\"\"", "\"\"", true},
};

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// `needle` at `pos` of `text`, ASCII letters folded; double-byte characters compared whole.
bool MatchesAt(std::string_view text, std::size_t pos, std::string_view needle) {
  if (needle.empty() || needle.size() > text.size() - pos) return false;
  for (std::size_t j = 0; j < needle.size();) {
    const std::size_t length = text::GbkCharLength(needle, j);
    if (length == 1) {
      if (Fold(static_cast<unsigned char>(text[pos + j])) != Fold(static_cast<unsigned char>(needle[j]))) {
        return false;
      }
    } else if (text.compare(pos + j, length, needle, j, length) != 0) {
      return false;
    }
    j += length;
  }
  return true;
}

// Bytes that occur inside an address: a scheme right after one of them begins the tail of a
// longer address ("…?u=http://…"), not an address of its own.
bool IsAddressByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~%/?&=+#@").find(static_cast<char>(c)) != std::string_view::npos;
}

// Whether the character just before `at` is a single byte that occurs inside addresses.
// `boundary` (at or before `at`) starts a character; the byte before `at` is the second byte
// of a pair when an odd run of lead bytes stands before it. Right at `boundary` (the start of
// the text, or the end of an address just rewritten) nothing is taken to come before.
bool FollowsAddressCharacter(std::string_view text, std::size_t boundary, std::size_t at) {
  if (at <= boundary || !IsAddressByte(static_cast<unsigned char>(text[at - 1]))) return false;
  std::size_t leads = 0;
  for (std::size_t i = at - 1; i > boundary && text::IsGbkLead(static_cast<unsigned char>(text[i - 1])); --i) ++leads;
  return leads % 2 == 0;
}

struct PassContext {
  item::ItemContext& context;
  const PicturePlace& folder;
  int policy;
};

// The text written where the picture's remote address stood.
std::string LocalReference(const PicturePlace& folder, const std::string& name, bool fileUrl) {
  const std::string path = folder.reference + "/" + name;
  if (!fileUrl) return path;
  // An absolute path already begins with "/", which is the third slash of "file:///".
  return "file://" + (path.starts_with("/") ? path : "/" + path);
}

// A picture counts as obtained only once its file is written: the description must not point
// at a file that is not there. A failed write is logged and then handled like a failed
// download. (Without a picture folder nothing is written.)
bool StorePicture(const item::ItemContext& context, const PicturePlace& folder, const DescriptionPicture& picture,
                  int i, int m) {
  if (IsFailedPicture(picture.bytes)) return false;
  if (context.pictureFolder.empty() || app::WriteWholeFile(folder.disk / picture.name, picture.bytes)) return true;
  context.Log(PictureFailureMessage(context.workerNumber, context.jobNumber, context.totalJobs,
                                    PictureKind::Description, PictureFailure::WriteFailed, i, m));
  return false;
}

void RunPass(const PassContext& pass, const PassRule& rule, std::string& target) {
  item::ItemContext& context = pass.context;
  const int n = context.workerNumber, k = context.jobNumber, total = context.totalJobs;
  text::RegexPattern pattern;
  pattern.Create(rule.pattern);
  const int m = pattern.Execute(target);
  if (pattern.CutShort()) {
    context.Log(PictureSearchCutShortMessage(n, k, total, PictureKind::Description, m));
  }
  if (m == 0) return;
  if (!context.pictureFolder.empty()) {
    std::error_code ignored;  // a folder that cannot be made shows as failed writes below
    std::filesystem::create_directories(pass.folder.disk, ignored);
  }

  std::vector<AddressRewrite> rewrites;
  for (int i = 1; i <= m; ++i) {
    const std::string address = pattern.GroupText(i, 1);
    const std::string remote = std::string(kScheme) + address;
    context.Log(DescriptionPictureMessage(n, k, total, i, m));
    DescriptionPicture picture = FetchDescriptionPicture(context, address);
    if (!StorePicture(context, pass.folder, picture, i, m)) {
      if (pass.policy == 2) {
        rewrites.push_back({remote, ""});
        context.Log(DescriptionPictureDeletedMessage(n, k, total, i, m));
        continue;
      }
      if (pass.policy != 3) continue;  // 1 (and anything else): the remote address stays
      context.Log(DescriptionPictureRetryMessage(n, k, total, i, m));
      picture = FetchDescriptionPicture(context, address);
      if (!StorePicture(context, pass.folder, picture, i, m)) {
        rewrites.push_back({remote, ""});
        if (rule.pass == Pass::Background) context.Log(DescriptionPictureRetryFailedMessage(n, k, total, i, m));
        continue;
      }
    }
    rewrites.push_back({remote, LocalReference(pass.folder, picture.name, rule.fileUrl)});
  }
  target = RewriteAddresses(target, rewrites, rule.terminator);
}

}  // namespace

DescriptionPicture FetchDescriptionPicture(const item::ItemContext& context, std::string_view address) {
  const std::string url = "http://" + text::ReplaceText(address, "amp;", "");
  const std::string digits = text::Md5Hex(address, true);
  DescriptionPicture picture;
  picture.bytes = context.ComGet(url);
  picture.name = digits + "." + PictureType(picture.bytes);
  if (picture.name.size() > kLongestRecognisedName) {
    picture.bytes = context.PictureGet(url);
    picture.name = digits + "." + PictureType(picture.bytes);
  }
  return picture;
}

std::string RewriteAddresses(std::string_view text, const std::vector<AddressRewrite>& rewrites,
                             std::string_view terminator) {
  if (rewrites.empty()) return std::string(text);
  // Picture addresses all begin with the scheme: then only the places where one begins are
  // compared with the list, which keeps the pass linear in the text, and the text between
  // them is copied whole.
  bool allSchemed = true;
  for (const AddressRewrite& rewrite : rewrites) allSchemed = allSchemed && MatchesAt(rewrite.address, 0, kScheme);
  std::string out;
  out.reserve(text.size());
  std::size_t boundary = 0;  // a character start of the walk at or before `pos`
  for (std::size_t pos = 0; pos < text.size();) {
    if (allSchemed) {
      // Jump to the next place the scheme begins, walking on from `pos` as the loop would.
      const std::size_t next = text::FindTextFrom(text, kScheme, pos, true);
      if (next == text::npos) {
        out.append(text, pos);
        break;
      }
      out.append(text, pos, next - pos);
      if (next > pos) boundary = pos;
      pos = next;
    }
    const AddressRewrite* fitting = nullptr;
    if (!FollowsAddressCharacter(text, boundary, pos)) {
      for (const AddressRewrite& rewrite : rewrites) {
        if (MatchesAt(text, pos, rewrite.address) &&
            (terminator.empty() || MatchesAt(text, pos + rewrite.address.size(), terminator))) {
          fitting = &rewrite;
          break;
        }
      }
    }
    if (fitting != nullptr) {
      out += fitting->replacement;
      pos += fitting->address.size();
      boundary = pos;
      continue;
    }
    const std::size_t length = text::GbkCharLength(text, pos);
    out.append(text, pos, length);
    boundary = pos;
    pos += length;
  }
  return out;
}

void LocaliseDescriptionPictures(item::ItemContext& context) {
  const app::MirroredSettings settings =
      context.options != nullptr ? context.options->Mirrored() : app::MirroredSettings{};
  if (!settings.downloadDescriptionPictures) return;
  const PicturePlace folder = ItemPictureFolder(context.pictureFolder, context.record.title);
  const PassContext pass{context, folder, settings.pictureFailurePolicy};
  for (const PassRule& rule : kPasses) {
    RunPass(pass, rule, rule.pass == Pass::MobilePicture ? context.record.wireless_desc : context.record.description);
  }
}

}  // namespace pelgrane::media
