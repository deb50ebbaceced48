// The status an item's failure is judged by, read from the raw response headers: after
// redirects the headers hold one block per answer, and the item's own answer is the last one.
#include <gtest/gtest.h>

#include "item/item_failure.h"

namespace pelgrane::item {
namespace {

TEST(StatusOfHeaders, TheLastStatusLineIsTheAnswers) {
  const struct {
    const char* headers;
    int status;
  } cases[] = {
      {"HTTP/1.1 302 Found\r\nLocation: /gone\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n", 404},
      {"HTTP/1.1 301 Moved\r\n\r\nHTTP/1.1 302 Found\r\n\r\nHTTP/2 410\r\n\r\n", 410},
      {"HTTP/1.1 200 OK\r\nX-Upstream: HTTP/1.1 500 Error\r\n\r\n", 200},  // not at a line start
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusOfHeaders(c.headers), c.status) << c.headers;
  // An item that was moved to a page that is gone is a removed item.
  AnswerFacts answer;
  answer.host = "item.test";
  answer.status = StatusOfHeaders(cases[0].headers);
  const ItemFailure failure = RetrievalFailure(true, answer);
  EXPECT_EQ(failure.reason, FailureReason::ItemNotFound);
  EXPECT_EQ(failure.status, 404);
}

}  // namespace
}  // namespace pelgrane::item
