/*
 * Feeds ConsoleInput scripted UTF-16 reads in place of a real console and checks the UTF-8 bytes
 * that come out. ScriptedConsole supplies the reader callback and counts the reads it hands over,
 * ReadAll drains the input in pieces of a chosen size, and the tests compare bytes, error and
 * count. The count shows whether the console was asked again after the end, which the bytes alone
 * would not reveal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/consoleinput.h"

namespace quillora::testing {
namespace {

using cli::ConsoleInput;

/// A console that hands over these reads in turn, then fails with EIO if asked again.
struct ScriptedConsole {
  std::vector<std::u16string> reads;
  std::size_t next = 0;

  // The callback captures `this`, so the console must outlive the ConsoleInput built on it and
  // must not be moved meanwhile.
  ConsoleInput::ReadUnits Reader() {
    return [this](char16_t* units, std::size_t capacity, std::size_t& got, int& error) {
      if (next == reads.size()) {
        error = EIO;
        return false;
      }
      const std::u16string& read = reads[next++];
      // Units beyond `capacity` are dropped, because `next` has already moved on; keep scripted
      // reads short.
      got = std::min(capacity, read.size());
      read.copy(units, got);
      return true;
    };
  }
};

/// Everything read through pieces of `chunk` bytes until the end or an error.
struct Outcome {
  std::string bytes;
  int error = 0;
};
Outcome ReadAll(ConsoleInput& input, std::size_t chunk) {
  Outcome outcome;
  std::string buffer(chunk, '\0');
  for (;;) {
    const cli::platform::IoResult read = input.Read(buffer.data(), chunk);
    // Bytes are kept before the error is looked at, so a result carrying both loses nothing.
    outcome.bytes.append(buffer, 0, read.bytes);
    if (read.error != 0) {
      outcome.error = read.error;
      return outcome;
    }
    if (read.bytes == 0) return outcome;
  }
}

TEST(ConsoleInputTest, TypedTextBecomesUtf8AndCtrlZEndsIt) {
  struct Case {
    const char* what;
    std::vector<std::u16string> reads;
    std::string bytes;
    std::size_t readsUsed;
  };
  const Case cases[] = {
      {"a typed line, line end kept",
       {u"Caf\u00e9 Hello\r\n", u"\x1A\r\n"},
       "Caf\xC3\xA9 Hello\r\n",
       2},
      {"several lines",
       {u"\u2460\r\n", u"\u4E2D\r\n", u"\x1A\r\n"},
       "\xE2\x91\xA0\r\n\xE4\xB8\xAD\r\n",
       3},
      {"a pair split between two reads",
       {u"a\xD835", u"\xDC00\r\n", u"\x1A\r\n"},
       "a\xF0\x9D\x90\x80\r\n",
       3},
      {"a pair in one read", {u"\xD835\xDC00\r\n", u"\x1A\r\n"}, "\xF0\x9D\x90\x80\r\n", 2},
      {"Ctrl+Z inside a line is text",
       {u"a\x1A"
        u"b\r\n",
        u"\x1A\r\n"},
       "a\x1A"
       "b\r\n",
       2},
      {"nothing after Ctrl+Z is read", {u"x\r\n", u"\x1A\r\n", u"never\r\n"}, "x\r\n", 2},
      {"a high surrogate with no partner before the end",
       {u"a\xD835", u"\x1A\r\n"},
       "a\xEF\xBF\xBD",
       2},
      {"a read of nothing ends it", {u"x", u""}, "x", 2},
  };
  for (const Case& test : cases) {
    // Pieces of 1 and 2 bytes cut a character apart: U+1D400 is F0 9D 90 80 and takes four calls
    // at size 1.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{65536}}) {
      SCOPED_TRACE(std::string(test.what) + ", read by " + std::to_string(chunk));
      ScriptedConsole console{test.reads};
      ConsoleInput input(console.Reader());
      const Outcome outcome = ReadAll(input, chunk);
      EXPECT_EQ(outcome.bytes, test.bytes);
      EXPECT_EQ(outcome.error, 0);
      EXPECT_EQ(console.next, test.readsUsed);
      // The end stays the end.
      char byte = 0;
      EXPECT_EQ(input.Read(&byte, 1).bytes, 0u);
      EXPECT_EQ(console.next, test.readsUsed);
    }
  }
}

TEST(ConsoleInputTest, AFailedReadIsReportedAfterWhatCameBefore) {
  ScriptedConsole console{{u"ok\r\n"}};
  ConsoleInput input(console.Reader());
  // The 4 bytes of "ok\r\n" do not fit one piece of 3, so EIO must not displace the byte still
  // owed.
  const Outcome outcome = ReadAll(input, 3);
  EXPECT_EQ(outcome.bytes, "ok\r\n");
  EXPECT_EQ(outcome.error, EIO);
}

}  // namespace
}  // namespace quillora::testing
