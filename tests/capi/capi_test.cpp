/*
 * Holds the C interface to the behaviour of the command line tool, running both on the rows of one
 * shared table. For a row, the fixture makes a restyler, and the tests send the row's input
 * through it in one call, in stream pieces, into short and exact buffers, and as UTF-16, then
 * compare the results. A row whose restyler must not be made ends early, once its refusal is
 * checked. The tests after the suite need no table: they cover lone surrogates, the lists, missing
 * arguments and the states of a stream.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "capi/quillora.h"
#include "tests/capi/capicases.h"
#include "tests/cli/runprocess.h"
#include "tests/common/testsupport.h"

namespace quillora::testing {
namespace {

ProcessResult RunRestyle(const std::vector<std::string>& arguments, const TempFolder& folder,
                         const std::string& input) {
  return RunProcess(QUILLORA_RESTYLE_PATH, arguments, folder.path, input);
}

// Members are set up in the order they are declared, and destroyed in reverse, so the restyler is
// freed while the folder that held its template still exists. The row is a reference into the
// table that Cases() keeps for the whole run, so it outlives each test.
class CapiCaseTest : public ::testing::TestWithParam<std::string> {
 protected:
  const CapiCase& row = CaseNamed(GetParam());
  TempFolder folder;
  Restyler restyler;
  quillora_error error{};

  // The restyler of the row, where the row expects one to be made.
  bool Made() {
    // Two kinds of failure are told apart here. Bad UTF-8 belongs to the input, so a bad-utf8 row
    // must still yield a restyler and fails only when text goes through it; the other failing
    // statuses must come up right now, with a null restyler and a readable message.
    const quillora_status status = MakeRestyler(row, folder, restyler, error);
    const quillora_status expected = StatusNamed(row.status);
    if (expected != QUILLORA_OK && expected != QUILLORA_BAD_UTF8) {
      EXPECT_EQ(status, expected) << error.message;
      EXPECT_EQ(error.status, expected);
      EXPECT_EQ(restyler, nullptr);
      EXPECT_TRUE(ValidUtf8(error.message)) << error.message;
      if (row.message != "-") {
        EXPECT_NE(std::strstr(error.message, row.message.c_str()), nullptr) << error.message;
      }
      // False tells the caller to stop even if the checks above failed, so no test goes on to
      // restyle with a row that was meant to be refused.
      return false;
    }
    EXPECT_EQ(status, QUILLORA_OK) << error.message;
    // An unexpected failure is already recorded by the line above; the null check keeps the tests
    // from passing a missing restyler on.
    return restyler != nullptr;
  }
};

// One call gives what the command line writes for the same choice and input, or fails where it
// fails, at the same byte.
TEST_P(CapiCaseTest, OneCallIsTheCommandLine) {
  const ProcessResult cli = RunRestyle(CommandLineOf(row, folder), folder, row.input);
  if (!Made()) {
    EXPECT_NE(cli.exitCode, 0) << cli.output;
    return;
  }
  std::string out;
  const quillora_status status = RestyleWhole(restyler.get(), row.input, out, error);
  EXPECT_EQ(status, StatusNamed(row.status)) << error.message;
  EXPECT_EQ(error.status, status);
  // Output is compared before looking at the status, so a bad-utf8 row must also match in whatever
  // was written ahead of the bad byte.
  EXPECT_EQ(out, cli.output) << cli.error;
  if (status == QUILLORA_OK) {
    EXPECT_EQ(cli.exitCode, 0) << cli.error;
  } else {
    EXPECT_NE(cli.exitCode, 0);
    // The table keeps the offset as text, so the number is turned into decimal to compare, and the
    // same text is looked for in the tool's error line.
    EXPECT_EQ(std::to_string(error.offset), row.offset);
    EXPECT_NE(cli.error.find("at offset " + row.offset), std::string::npos) << cli.error;
  }
  // A dash in the message column means that no message is expected. With status ok the struct's
  // message must then be empty; with a failure the text is left unchecked. Any other value has to
  // occur somewhere in the message, which on success is a warning.
  if (row.message != "-") {
    EXPECT_NE(std::strstr(error.message, row.message.c_str()), nullptr) << error.message;
    // The command line warns of the same.
    if (status == QUILLORA_OK) {
      EXPECT_NE(cli.error.find(row.message), std::string::npos);
    }
  } else if (status == QUILLORA_OK) {
    EXPECT_STREQ(error.message, "");
  }
}

// A stream cut anywhere, inside characters too, gives the one call's outcome and error.
TEST_P(CapiCaseTest, StreamInRandomCutsIsOneCall) {
  if (!Made()) return;
  std::string whole;
  quillora_error wholeError{};
  const quillora_status wholeStatus = RestyleWhole(restyler.get(), row.input, whole, wholeError);
  // Seeding from the row's name gives rows their own cuts without depending on the order in which
  // tests run.
  std::mt19937 random(static_cast<std::uint32_t>(std::hash<std::string>{}(row.name)));
  for (int round = 0; round < 40; ++round) {
    std::vector<std::size_t> cuts;
    // The count stays below both the input's length plus one and 64: five bytes get 0 to 5 cuts, a
    // long text at most 63. An empty input skips the draw and goes through as a single empty
    // piece.
    const std::size_t count =
        row.input.empty() ? 0 : random() % std::min<std::size_t>(row.input.size() + 1, 64);
    // Offsets run from 0 to the size inclusive and may repeat, so empty pieces at the start,
    // middle and end are fed too.
    for (std::size_t k = 0; k < count; ++k) cuts.push_back(random() % (row.input.size() + 1));
    // RestyleInPieces subtracts the previous cut from the next in unsigned arithmetic, so cuts out
    // of order would wrap to a huge length.
    std::sort(cuts.begin(), cuts.end());
    std::string pieces;
    const quillora_status status = RestyleInPieces(restyler.get(), row.input, cuts, pieces, error);
    // A wrong status ends the test at once, since the later rounds would most likely repeat the
    // same report.
    ASSERT_EQ(status, wholeStatus) << "round " << round;
    EXPECT_EQ(pieces, whole) << "round " << round;
    EXPECT_EQ(error.offset, wholeError.offset);
    EXPECT_STREQ(error.message, wholeError.message);
  }
}

// Streams of one restyler, fed in turn a few bytes at a time with whole calls of it between
// their pieces, each write what one call on its own text writes: what the restyler's calls
// and streams share holds nothing of any one text.
TEST_P(CapiCaseTest, StreamsOfOneRestylerKeepTheirOwnState) {
  if (!Made() || row.status != "ok") return;
  // The three texts differ in length and in what stands at a given offset, so state leaking from
  // one stream into another would show up as wrong output.
  const std::vector<std::string> inputs = {row.input, "Zq9 " + row.input, row.input + row.input};
  std::vector<std::string> expected(inputs.size());
  std::vector<Stream> streams;
  // All the expected texts are made and all the streams opened before the first piece is fed, so
  // the streams are alive side by side.
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    ASSERT_EQ(RestyleWhole(restyler.get(), inputs[k], expected[k], error), QUILLORA_OK);
    quillora_stream* made = nullptr;
    ASSERT_EQ(quillora_stream_new(restyler.get(), &made, &error), QUILLORA_OK);
    streams.emplace_back(made);
  }
  std::vector<std::string> outs(inputs.size());
  // A few bytes a piece; a long text in some sixty pieces, each with its calls between.
  const std::size_t longest = std::ranges::max(inputs, {}, &std::string::size).size();
  // With a longest text of 6000 bytes the step is 100, giving 60 pieces; with 90 bytes the minimum
  // of 3 applies, giving 30. Steps count bytes, so they may split a character.
  const std::size_t step = std::max<std::size_t>(3, longest / 60);
  for (std::size_t from = 0; from < longest; from += step) {
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      // Shorter texts run out first. Skipping them also keeps the subtraction on the next line
      // from wrapping below zero.
      if (from >= inputs[k].size()) continue;
      const std::size_t count = std::min(step, inputs[k].size() - from);
      // The bound is asked anew for each piece, because feed refuses a buffer smaller than the
      // bound for the bytes it is given.
      std::string piece(quillora_stream_bound(streams[k].get(), count), '\0');
      std::size_t written = 0;
      ASSERT_EQ(quillora_stream_feed(streams[k].get(), inputs[k].data() + from, count, piece.data(),
                                     piece.size(), &written, &error),
                QUILLORA_OK)
          << error.message;
      // What feed wrote comes ahead of what still waits in the stream, so it has to be appended
      // before Take.
      outs[k].append(piece.data(), written);
      Take(streams[k].get(), outs[k]);
      // The whole call uses the text of the next stream, wrapping from the last to the first (k =
      // 2 gives 0), so it falls between the pieces of streams that hold other text.
      const std::size_t other = (k + 1) % inputs.size();
      std::string whole;
      ASSERT_EQ(RestyleWhole(restyler.get(), inputs[other], whole, error), QUILLORA_OK);
      EXPECT_EQ(whole, expected[other]) << "at " << from;
    }
  }
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    // Finishing takes no new input but may still write, hence a buffer of the bound for 0 bytes.
    std::string last(quillora_stream_bound(streams[k].get(), 0), '\0');
    std::size_t written = 0;
    ASSERT_EQ(quillora_stream_finish(streams[k].get(), last.data(), last.size(), &written, &error),
              QUILLORA_OK);
    outs[k].append(last.data(), written);
    Take(streams[k].get(), outs[k]);
    EXPECT_EQ(outs[k], expected[k]) << k;
  }
}

// A buffer one byte short says the exact size; that size is then enough; the allocating call
// gives the same bytes.
TEST_P(CapiCaseTest, BufferTooSmallSaysTheSize) {
  if (!Made()) return;
  std::string whole;
  const quillora_status wholeStatus = RestyleWhole(restyler.get(), row.input, whole, error);
  // The warning or the error, which every way of calling gives alike.
  const std::string message = error.message;
  // A value other than zero shows that the refused call really sets the count to 0.
  std::size_t written = 99;
  // A NULL buffer of size 0 works as a size query. It must answer too small for bad-utf8 rows as
  // well, so the size is reported ahead of the input's own error.
  EXPECT_EQ(quillora_restyle(restyler.get(), row.input.data(), row.input.size(), nullptr, 0,
                             &written, &error),
            QUILLORA_BUFFER_TOO_SMALL);
  EXPECT_EQ(error.needed, whole.size());
  EXPECT_EQ(written, 0u);
  if (!whole.empty()) {
    std::string shortBuffer(whole.size() - 1, '\0');
    EXPECT_EQ(quillora_restyle(restyler.get(), row.input.data(), row.input.size(),
                               shortBuffer.data(), shortBuffer.size(), &written, &error),
              QUILLORA_BUFFER_TOO_SMALL);
    EXPECT_EQ(error.needed, whole.size());
  }
  // No spare byte is given, so the call may not ask for room for a terminator.
  std::string exact(whole.size(), '\0');
  EXPECT_EQ(quillora_restyle(restyler.get(), row.input.data(), row.input.size(), exact.data(),
                             exact.size(), &written, &error),
            wholeStatus);
  EXPECT_EQ(exact.substr(0, written), whole);
  EXPECT_EQ(error.message, message);

  char* allocated = nullptr;
  EXPECT_EQ(quillora_restyle_alloc(restyler.get(), row.input.data(), row.input.size(), &allocated,
                                   &written, &error),
            wholeStatus);
  EXPECT_EQ(error.message, message);
  if (wholeStatus == QUILLORA_OK) {
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::string(allocated, written), whole);
    // The allocated text ends in a NUL that the count leaves out.
    EXPECT_EQ(allocated[written], '\0');
  } else {
    EXPECT_EQ(allocated, nullptr);
  }
  // Also reached with a null pointer, when the row's input was refused.
  quillora_free(allocated);
}

// UTF-16 in gives the UTF-8 outcome in UTF-16, by both calls.
TEST_P(CapiCaseTest, Utf16IsTheUtf8Outcome) {
  if (!Made() || row.status != "ok") return;
  std::string whole;
  ASSERT_EQ(RestyleWhole(restyler.get(), row.input, whole, error), QUILLORA_OK);
  const std::u16string in = Utf16Of(row.input);
  // char16_t and std::uint16_t are distinct types, so the units are copied rather than the pointer
  // being cast.
  std::vector<std::uint16_t> units(in.begin(), in.end());
  std::vector<std::uint16_t> out(quillora_restyle_utf16_bound(restyler.get(), units.size()));
  std::size_t written = 0;
  ASSERT_EQ(quillora_restyle_utf16(restyler.get(), units.data(), units.size(), out.data(),
                                   out.size(), &written, &error),
            QUILLORA_OK)
      << error.message;
  // The buffer has the size of the bound, which may exceed the result, so only the units counted
  // in written are compared.
  EXPECT_EQ(std::u16string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written)),
            Utf16Of(whole));
  std::uint16_t* allocated = nullptr;
  ASSERT_EQ(quillora_restyle_utf16_alloc(restyler.get(), units.data(), units.size(), &allocated,
                                         &written, &error),
            QUILLORA_OK);
  EXPECT_EQ(std::u16string(allocated, allocated + written), Utf16Of(whole));
  EXPECT_EQ(allocated[written], 0);
  quillora_free(allocated);
}

// Reading the names reads the table, so a malformed row throws before the row's tests can exist.
INSTANTIATE_TEST_SUITE_P(Table, CapiCaseTest, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return TestName(param.param);
                         });

// Every lone surrogate of UTF-16 input is refused at its unit.
TEST(CapiUtf16, LoneSurrogateIsRefusedAtItsUnit) {
  quillora_restyler* made = nullptr;
  quillora_error error{};
  ASSERT_EQ(quillora_restyler_new_style("bold", &made, &error), QUILLORA_OK);
  const Restyler restyler(made);
  // Offsets count 16-bit units. A low surrogate without a high one before it is refused where it
  // stands (1), and a high one at the end likewise (2). In the third case the first high surrogate
  // is followed by another high one, so it fails at 0 although the next two units pair up. In the
  // fourth, units 0 and 1 pair up, leaving unit 2 alone.
  const struct {
    std::vector<std::uint16_t> units;
    std::size_t offset;
  } cases[] = {
      {{u'a', 0xDC00, u'b'}, 1},
      {{u'a', u'b', 0xD800}, 2},
      {{0xD800, 0xD800, 0xDC00}, 0},
      {{0xD83D, 0xDE00, 0xDE00}, 2},
  };
  for (const auto& [units, offset] : cases) {
    std::vector<std::uint16_t> out(64);
    std::size_t written = 7;
    EXPECT_EQ(quillora_restyle_utf16(restyler.get(), units.data(), units.size(), out.data(),
                                     out.size(), &written, &error),
              QUILLORA_BAD_UTF16);
    EXPECT_EQ(error.offset, offset);
    // Good units ahead of the lone surrogate do not count as written.
    EXPECT_EQ(written, 0u);
  }
}

// The lists are what --styles and --list --built-in print.
TEST(CapiLists, AreWhatTheCommandLineLists) {
  const TempFolder folder;
  std::string styles;
  for (std::size_t k = 0; k < quillora_style_count(); ++k) {
    // The columns are joined by tabs in the order the tool prints them, so a change to either
    // side's layout fails here.
    styles += std::string(quillora_style_name(k)) + "\t" + quillora_style_sample(k) + "\t" +
              quillora_style_kind(k) + "\t" + quillora_style_aliases(k) + "\n";
  }
  EXPECT_EQ(styles, RunRestyle({"--styles"}, folder, "").output);
  // One past the last index gives NULL, so a caller can also walk a list until it ends.
  EXPECT_EQ(quillora_style_name(quillora_style_count()), nullptr);
  EXPECT_EQ(quillora_style_sample(quillora_style_count()), nullptr);
  EXPECT_EQ(quillora_style_kind(quillora_style_count()), nullptr);

  std::string alphabets;
  std::string samples;
  for (std::size_t k = 0; k < quillora_alphabet_count(); ++k) {
    // The C interface counts alphabets from 0 while the tool numbers them from 1.
    alphabets += std::to_string(k + 1) + "\t" + quillora_alphabet_letters(k) + "\t" +
                 quillora_alphabet_name(k) + "\n";
    samples += std::to_string(k + 1) + "\t" + quillora_alphabet_sample(k) + "\n";
  }
  EXPECT_EQ(alphabets, RunRestyle({"--list", "-b"}, folder, "").output);
  // The samples are the same text as the tool is given here, put through each alphabet, so the
  // text must match the one the library uses.
  EXPECT_EQ(samples, RunRestyle({"--all", "-b", "Quillora 2026"}, folder, "").output);
  EXPECT_EQ(quillora_alphabet_name(quillora_alphabet_count()), nullptr);
  EXPECT_EQ(quillora_alphabet_letters(quillora_alphabet_count()), nullptr);
}

// Calls without what they need are refused, and nothing is written through a NULL.
TEST(CapiArguments, MissingPiecesAreRefused) {
  quillora_error error{};
  quillora_restyler* made = nullptr;
  EXPECT_EQ(quillora_restyler_new_style(nullptr, &made, &error), QUILLORA_BAD_ARGUMENT);
  EXPECT_EQ(quillora_restyler_new_style("bold", nullptr, &error), QUILLORA_BAD_ARGUMENT);
  EXPECT_EQ(quillora_restyler_new_builtin(nullptr, 0, &made, &error), QUILLORA_BAD_ARGUMENT);
  EXPECT_EQ(quillora_restyler_new_builtin("1", 4, &made, &error), QUILLORA_BAD_ARGUMENT);
  EXPECT_EQ(quillora_restyler_new_template(nullptr, 1, 0, &made, &error), QUILLORA_BAD_ARGUMENT);
  // None of the refusals may leave something in the out pointer, or the caller would have an
  // object to free after a failure.
  EXPECT_EQ(made, nullptr);
  // No error struct is needed.
  ASSERT_EQ(quillora_restyler_new_style("bold", &made, nullptr), QUILLORA_OK);
  const Restyler restyler(made);
  std::size_t written = 0;
  char out[64];
  EXPECT_EQ(quillora_restyle(nullptr, "a", 1, out, sizeof out, &written, &error),
            QUILLORA_BAD_ARGUMENT);
  // NULL text is refused only together with a length: the call below passes NULL with length 0 and
  // must succeed, writing nothing.
  EXPECT_EQ(quillora_restyle(restyler.get(), nullptr, 1, out, sizeof out, &written, &error),
            QUILLORA_BAD_ARGUMENT);
  EXPECT_EQ(quillora_restyle(restyler.get(), "a", 1, out, sizeof out, nullptr, &error),
            QUILLORA_BAD_ARGUMENT);
  EXPECT_EQ(quillora_restyle(restyler.get(), nullptr, 0, out, sizeof out, &written, nullptr),
            QUILLORA_OK);
  EXPECT_EQ(written, 0u);
}

// A stream refuses a buffer under its bound without consuming, and takes nothing after its end.
TEST(CapiStream, BoundAndEndAreKept) {
  quillora_error error{};
  quillora_restyler* made = nullptr;
  ASSERT_EQ(quillora_restyler_new_style("bold", &made, &error), QUILLORA_OK);
  const Restyler restyler(made);
  quillora_stream* opened = nullptr;
  ASSERT_EQ(quillora_stream_new(restyler.get(), &opened, &error), QUILLORA_OK);
  const Stream stream(opened);
  std::string out(quillora_stream_bound(stream.get(), 2), '\0');
  std::size_t written = 0;
  // One byte under the bound is refused before any input is taken. The same two letters are fed
  // again below and must come out once, which would fail if this call had consumed them.
  EXPECT_EQ(
      quillora_stream_feed(stream.get(), "AB", 2, out.data(), out.size() - 1, &written, &error),
      QUILLORA_BUFFER_TOO_SMALL);
  EXPECT_EQ(error.needed, out.size());
  // An empty piece may point nowhere.
  ASSERT_EQ(
      quillora_stream_feed(stream.get(), nullptr, 0, out.data(), out.size(), &written, &error),
      QUILLORA_OK);
  EXPECT_EQ(written, 0u);
  ASSERT_EQ(quillora_stream_feed(stream.get(), "AB", 2, out.data(), out.size(), &written, &error),
            QUILLORA_OK);
  // The two letters give eight bytes, one four-byte character each.
  EXPECT_EQ(out.substr(0, written), "\xF0\x9D\x90\x80\xF0\x9D\x90\x81");
  ASSERT_EQ(quillora_stream_finish(stream.get(), out.data(), out.size(), &written, &error),
            QUILLORA_OK);
  // Finishing closes the stream: both another piece and a second finish count as misuse, not as
  // bad input.
  EXPECT_EQ(quillora_stream_feed(stream.get(), "A", 1, out.data(), out.size(), &written, &error),
            QUILLORA_BAD_ARGUMENT);
  EXPECT_EQ(quillora_stream_finish(stream.get(), out.data(), out.size(), &written, &error),
            QUILLORA_BAD_ARGUMENT);
}

// After bad UTF-8 a stream gives the same error, and nothing more, for every later call.
TEST(CapiStream, StaysFailedAtTheFirstBadByte) {
  quillora_error error{};
  quillora_restyler* made = nullptr;
  ASSERT_EQ(quillora_restyler_new_style("strike", &made, &error), QUILLORA_OK);
  const Restyler restyler(made);
  quillora_stream* opened = nullptr;
  ASSERT_EQ(quillora_stream_new(restyler.get(), &opened, &error), QUILLORA_OK);
  const Stream stream(opened);
  // Sized for 8 bytes, more than any call below passes, so one buffer serves them all and a
  // too-small answer cannot hide the status under test.
  std::string out(quillora_stream_bound(stream.get(), 8), '\0');
  std::size_t written = 0;
  ASSERT_EQ(quillora_stream_feed(stream.get(), "ab", 2, out.data(), out.size(), &written, &error),
            QUILLORA_OK);
  EXPECT_EQ(
      quillora_stream_feed(stream.get(), "c\xFF", 2, out.data(), out.size(), &written, &error),
      QUILLORA_BAD_UTF8);
  // The offset counts from the start of the stream, not of the piece: a, b and c take 0 to 2, so
  // the bad byte is at 3 although it is second in its piece.
  EXPECT_EQ(error.offset, 3u);
  // These bytes are well formed, so the error can only be the one the stream remembers.
  EXPECT_EQ(quillora_stream_feed(stream.get(), "de", 2, out.data(), out.size(), &written, &error),
            QUILLORA_BAD_UTF8);
  EXPECT_EQ(error.offset, 3u);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(quillora_stream_finish(stream.get(), out.data(), out.size(), &written, &error),
            QUILLORA_BAD_UTF8);
  EXPECT_EQ(error.offset, 3u);
  EXPECT_EQ(written, 0u);
}

}  // namespace
}  // namespace quillora::testing
