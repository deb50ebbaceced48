/*
 * Checks the log's text and what its observers are told. A log starts with the introduction, each
 * append adds text and hands subscribers a LogEntry with the next sequence number, and a snapshot
 * pairs the text with the number it has reached. The tests compare the two routes, text and
 * entries, under many threads, for a late subscriber and after unsubscribing.
 */
#include "app/operation_log.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app_test_support.h"

namespace pelgrane::app {
namespace {

using testing::G;

TEST(OperationLog, StartsWithTheIntroduction) {
  OperationLog log;
  const std::string& intro = InitialLogText();
  EXPECT_EQ(log.Text(), intro);
  EXPECT_EQ(intro.rfind(G("1、Pelgrane能批量复制淘宝"), 0), 0u);
  EXPECT_NE(intro.find(G("\r\n\r\n2、操作步聚：")), std::string::npos);
  // The introduction ends in three line breaks, so the first appended line starts on a line of its
  // own.
  EXPECT_EQ(intro.substr(intro.size() - 6), "\r\n\r\n\r\n");
}

// Many threads append lines at once; the text and what observers see must both consist
// of whole lines, each exactly once, every thread's lines in its own order.
TEST(OperationLog, ConcurrentAppendsStayWholeAndReachObserversInOrder) {
  constexpr int kThreads = 8;
  constexpr int kLines = 400;
  OperationLog log;

  std::mutex seenMutex;
  std::string observed;
  std::uint64_t lastSequence = 0;
  bool inOrder = true;
  bool readDuringCallback = true;
  const SubscriptionId id = log.Subscribe([&](const LogEntry& entry) {
    // The log's lock is released before observers run, so reading here must not block
    // (sampled: the text grows large).
    if (entry.sequence % 64 == 0) readDuringCallback = readDuringCallback && !log.Text().empty();
    std::lock_guard lock(seenMutex);
    // Sequence numbers start at 1 and grow by one per append, so a skipped, repeated or swapped
    // entry makes this false for the rest of the run.
    inOrder = inOrder && entry.sequence == lastSequence + 1;
    lastSequence = entry.sequence;
    observed += entry.text;
  });

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) {
        // Long lines with Chinese text make a torn insertion visible.
        log.AppendLog(G("  线程：") + std::to_string(t) + " line " + std::to_string(i) + " " +
                      std::string(200, static_cast<char>('a' + t)) + "\r\n");
      }
    });
  }
  // All appends are over once the threads are joined; the captured locals are read without
  // seenMutex after this point.
  for (auto& thread : threads) thread.join();
  log.Unsubscribe(id);

  const std::string text = log.Text();
  ASSERT_EQ(text.rfind(InitialLogText(), 0), 0u);
  const std::string appended = text.substr(InitialLogText().size());
  // The observer's pieces, joined in the order they arrived, must give the same bytes as the log's
  // own text. This catches entries delivered in another order than they were stored.
  EXPECT_EQ(appended, observed);
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(readDuringCallback);
  EXPECT_EQ(lastSequence, static_cast<std::uint64_t>(kThreads * kLines));

  std::map<int, int> nextLine;
  std::size_t start = 0;
  int lines = 0;
  while (start < appended.size()) {
    const std::size_t end = appended.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = appended.substr(start, end - start);
    start = end + 2;
    int t = -1;
    int i = -1;
    // The GBK prefix is skipped by its byte length, then the thread and line numbers are read back
    // to rebuild the whole expected line in the next check.
    ASSERT_EQ(std::sscanf(line.c_str() + G("  线程：").size(), "%d line %d", &t, &i), 2) << line;
    EXPECT_EQ(line, G("  线程：") + std::to_string(t) + " line " + std::to_string(i) + " " +
                        std::string(200, static_cast<char>('a' + t)));
    // Threads may interleave freely, but each one's own numbers must run 0, 1, 2 and so on. A
    // missing entry in nextLine starts at 0.
    EXPECT_EQ(i, nextLine[t]++) << "thread " << t << " out of order";
    ++lines;
  }
  EXPECT_EQ(lines, kThreads * kLines);
}

TEST(OperationLog, SnapshotAndSequenceLetAViewJoinLate) {
  OperationLog log;
  log.AppendLog("early\r\n");
  std::vector<LogEntry> entries;
  log.Subscribe([&](const LogEntry& entry) { entries.push_back(entry); });
  // The snapshot is taken after subscribing, so no append can fall between the two. A view can
  // show the snapshot and then add only entries with a higher sequence: here the text holds entry
  // 1, and "late" arrives as entry 2.
  const LogSnapshot snapshot = log.Snapshot();
  log.AppendLog("late\r\n");
  EXPECT_EQ(snapshot.sequence, 1u);
  EXPECT_EQ(snapshot.text, InitialLogText() + "early\r\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].sequence, 2u);
  EXPECT_EQ(entries[0].text, "late\r\n");
}

TEST(OperationLog, UnsubscribedObserverHearsNothingMore) {
  OperationLog log;
  int calls = 0;
  const SubscriptionId id = log.Subscribe([&](const LogEntry&) { ++calls; });
  log.AppendLog("one\r\n");
  log.Unsubscribe(id);
  log.AppendLog("two\r\n");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace pelgrane::app
