/*
 * Adds GET routes to a test world that answer item, detail, property, lookup and archive requests
 * from fixture files. The fixture routes take a numeric id from the query, or from an encrypted
 * parameter for archives, and use it as the file name. Files are read when the request arrives,
 * and a missing one becomes a 404 or a fallback body, depending on the route. The handlers copy
 * the folder, host and secret they need, so they do not rely on the caller's strings.
 */
#include "world/world_sale_answers.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "world/gzip_body.h"

namespace pelgrane::world {

namespace {

std::optional<std::string> ReadFixture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Guards every id that becomes part of a file name: digits alone can hold no slash or dot, so a
// request cannot lead out of its fixture folder. An empty id is refused as well.
bool IsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Year, month and day without separators, zero-padded, so that month 3 and day 5 end the text with
// 0305.
std::string UtcDate(std::chrono::system_clock::time_point when) {
  const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(when)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

const char* kIsvError =
    "{\"error_response\":{\"code\":11,\"msg\":\"Insufficient isv permissions\","
    "\"sub_code\":\"isv.permission-api-package-limit\"}}";

}  // namespace

// Decrypts hex text with AES-128-CBC. The SHA-256 of secret, "|" and date gives 32 bytes: the
// first 16 are the key, the other 16 the IV. Empty or odd-length hex and a failed decryption give
// an empty string. A wrong key normally shows as bad padding in the final step.
std::string DecipherArchiveParameter(const std::string& hex, const std::string& secret, const std::string& keyDate) {
  if (hex.empty() || hex.size() % 2 != 0) return {};
  std::vector<unsigned char> cipher;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(hex.substr(i, 2).c_str(), "%2X", &value) != 1) return {};
    cipher.push_back(static_cast<unsigned char>(value));
  }
  const std::string material = secret + "|" + keyDate;
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(material.data()), material.size(), digest);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  // EVP may write up to one block more than its input, so the buffer is larger than the cipher
  // text.
  std::vector<unsigned char> plain(cipher.size() + 32);
  int written = 0;
  int finalWritten = 0;
  if (EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, digest, digest + 16) != 1 ||
      EVP_DecryptUpdate(context.get(), plain.data(), &written, cipher.data(), static_cast<int>(cipher.size())) != 1 ||
      EVP_DecryptFinal_ex(context.get(), plain.data() + written, &finalWritten) != 1) {
    return {};
  }
  return std::string(reinterpret_cast<const char*>(plain.data()), static_cast<std::size_t>(written + finalWritten));
}

void AddSaleAnswers(TestWorld& world, const std::string& saleFixtures, const std::string& archiveSecret) {
  const std::string root = saleFixtures + "/";
  const std::string stockHost = world.HttpsHost();

  world.Route("GET", SaleWorldPaths::itemPath, [root, stockHost](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    std::optional<std::string> page = IsDigits(id) ? ReadFixture(root + "item/" + id + ".htm") : std::nullopt;
    if (!page) {
      res.status = 404;
      return;
    }
    const std::string mark = "@STOCK_HOST@";
    // The search resumes where the last mark was replaced, so every mark in the page gets the
    // address of this world's HTTPS server.
    for (std::size_t at = page->find(mark); at != std::string::npos; at = page->find(mark, at)) {
      page->replace(at, mark.size(), stockHost);
    }
    res.set_content(*page, "text/html");
  });
  world.Route("GET", "/cache/wdetail/5.0/", [root](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    const auto body = IsDigits(id) ? ReadFixture(root + "wdetail/" + id + ".json") : std::nullopt;
    // An unknown id is answered with an empty JSON object, not with a 404.
    res.set_content(body.value_or("{}"), "application/json");
  });
  world.Route("GET", "/json/sib.htm", [root](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("itemId");
    const auto body = IsDigits(id) ? ReadFixture(root + "sib/" + id + ".txt") : std::nullopt;
    res.set_content(body.value_or("{}"), "text/plain");
  });

  world.Route("GET", "/apitools/ajax_props.do", [root](const httplib::Request& req, httplib::Response& res) {
    const std::string cid = req.get_param_value("cid");
    const auto body = IsDigits(cid) && req.get_param_value("act") == "props"
                          ? ReadFixture(root + "props/" + cid + ".json")
                          : std::nullopt;
    // The refusal travels in the body only; no error status is set.
    res.set_content(body.value_or(kIsvError), "text/html");
  });
  world.Route("GET", "/pkvw_api/down.php", [root, archiveSecret](const httplib::Request& req, httplib::Response& res) {
    // The key of the day; yesterday's too, for a request made just before midnight UTC.
    const auto now = std::chrono::system_clock::now();
    std::string name = DecipherArchiveParameter(req.get_param_value("un"), archiveSecret, UtcDate(now));
    if (name.empty())
      name = DecipherArchiveParameter(req.get_param_value("un"), archiveSecret, UtcDate(now - std::chrono::hours(24)));
    const std::string suffix = ".txt.zip";
    std::optional<std::string> archive;
    // The size check comes first so that the subtraction cannot wrap. "12345.txt.zip" has 13
    // characters; without the 8 of the suffix, "12345" is left and must be all digits.
    if (name.size() > suffix.size() && name.ends_with(suffix) &&
        IsDigits(name.substr(0, name.size() - suffix.size()))) {
      archive = ReadFixture(root + "archive/" + name);
    }
    if (!archive) {
      res.status = 404;
      res.set_content("no such archive", "text/plain");
      return;
    }
    res.set_content(*archive, "application/zip");
  });
  world.Route("GET", "/cat2.aspx", [root](const httplib::Request& req, httplib::Response& res) {
    const std::string cid = req.get_param_value("cid");
    const auto body = IsDigits(cid) ? ReadFixture(root + "lookup/" + cid + ".txt") : std::nullopt;
    if (!body) {
      res.status = 404;
      return;
    }
    // The fixture is stored as plain text and compressed for each answer.
    res.set_content(Gzip(*body), "application/x-gzip");
  });
  world.Route("GET", "/pkvw_api/mem.php",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
}

}  // namespace pelgrane::world
