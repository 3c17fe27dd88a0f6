#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/applyalphabet.h"
#include "text/utf8codec.h"
#include "text/utf8sequence.h"

// Restyling a UTF-8 stream piece by piece, with what a piece leaves open (a cut sequence, a
// high surrogate waiting for its partner) carried to the next.
namespace quillora::styles {

class StreamRestyler {
 public:
  virtual ~StreamRestyler() = default;

  /// Most bytes this restyler's Restyle or Finish writes for `count` input bytes: what callers
  /// allocate. Decode, map, encode writes at most five bytes a byte (a lone half of three bytes
  /// before a held one, a code unit in hex); restylers that may write more say so.
  virtual std::size_t MaxOutputBytes(std::size_t count) const { return 5 * count + 32; }

  /// Restyles the next `count` bytes into `out`; returns the bytes written. At the first byte
  /// that is not UTF-8 it writes the outcome of everything before it and stops for good.
  virtual std::size_t Restyle(const char* in, std::size_t count, char* out) = 0;
  /// Ends the input (a sequence still open is an error at its lead byte); returns the bytes
  /// written.
  virtual std::size_t Finish(char* out) = 0;

  bool Failed() const { return failed; }
  std::uint64_t ErrorOffset() const { return errorOffset; }
  unsigned char ErrorByte() const { return errorByte; }
  /// Lone surrogates written as U+FFFD so far.
  std::uint64_t LoneSurrogates() const { return loneSurrogates; }

 protected:
  void Fail(std::uint64_t offset, unsigned char byte) {
    failed = true;
    errorOffset = offset;
    errorByte = byte;
  }

  bool failed = false;
  std::uint64_t errorOffset = 0;
  unsigned char errorByte = 0;
  std::uint64_t loneSurrogates = 0;
};

/// Decode, map, encode: works for every alphabet, and writes code units in hex on request.
class Utf16StreamRestyler final : public StreamRestyler {
 public:
  Utf16StreamRestyler(const CompiledAlphabet& mapping, bool asCodeUnits);

  std::size_t Restyle(const char* in, std::size_t count, char* out) override;
  std::size_t Finish(char* out) override;

 private:
  std::size_t Encode(const char16_t* units, std::size_t count, char* out);
  std::size_t EndText(char* out);

  const CompiledAlphabet& compiled;
  text::Utf8Decoder decoder;
  text::TextEncoder encoder;
  std::vector<char16_t> units;
};

/// The ways AsciiStreamRestyler maps text whose ASCII bytes all stay ASCII bytes. All give the
/// same bytes; ChooseBytePass picks the fastest this processor can run.
enum class BytePass {
  Avx2,    // four 16-entry shuffles over 32 bytes a round
  Ssse3,   // the same over 16 bytes
  Scalar,  // one lookup per byte: the reference
};

/// Every pass, in the order ChooseBytePass prefers them.
inline constexpr std::array AllBytePasses = {BytePass::Avx2, BytePass::Ssse3, BytePass::Scalar};

/// The name benchmarks and test failures show, e.g. "byte map (AVX2)".
std::string_view BytePassName(BytePass pass);

/// Whether this build and processor run `pass`.
bool CanRun(BytePass pass);

/// The one choice of pass: the first of AllBytePasses that CanRun.
BytePass ChooseBytePass();

/// The restyler of a table over ASCII: every byte of valid UTF-8 other than ASCII is its own
/// outcome, so the text is checked and copied as bytes, and ASCII bytes are looked up in a table
/// of their UTF-8 outcomes. Serves alphabets of at most 63 units, which can change only U+0041
/// to U+007F (it writes exactly what Utf16StreamRestyler writes; UTF-16 comes in only where an
/// outcome is half of a surrogate pair), and the letter sets, whose outcomes are code points.
/// A letter set also restyles what is written with its letters: a character whose canonical
/// decomposition is a character it has and marks becomes that character's outcome followed by
/// the marks, and a keycap (0-9, # or * with U+20E3, U+FE0F between them or not) stays whole.
class AsciiStreamRestyler final : public StreamRestyler {
 public:
  /// `pass` (which must CanRun) maps the bytes where every ASCII outcome is ASCII.
  explicit AsciiStreamRestyler(const CompiledAlphabet& mapping, BytePass pass = ChooseBytePass());
  /// A letter set: per ASCII byte its outcome, 0 where it stays; no surrogates. A regional
  /// indicator among the outcomes next to another regional indicator, made or found, gets an
  /// invisible separator between them, so that the two make no flag.
  explicit AsciiStreamRestyler(std::span<const char32_t, 128> forms,
                               BytePass pass = ChooseBytePass());

  /// A letter set's tables of two bytes' outcomes (up to 1 MB), immutable: every restyler of
  /// the same forms may share one instead of building its own.
  struct PairTables;
  /// The pair tables of `forms`, for the constructor below.
  static std::shared_ptr<const PairTables> MakePairTables(std::span<const char32_t, 128> forms);
  /// The letter set `forms` with `pairs`, which MakePairTables made from the same forms.
  AsciiStreamRestyler(std::span<const char32_t, 128> forms, std::shared_ptr<const PairTables> pairs,
                      BytePass pass = ChooseBytePass());

  /// All that a restyler of one table keeps constant (up to 1 MB with its pair tables),
  /// immutable once made: any number of restylers, on any threads, may share one, so that making
  /// a restyler costs only its running state.
  struct Tables;
  /// The tables of the alphabet `mapping`, of at most 63 units.
  static std::shared_ptr<const Tables> MakeTables(const CompiledAlphabet& mapping,
                                                  BytePass pass = ChooseBytePass());
  /// The tables of the letter set `forms`; `pairs`, where given, MakePairTables made from the
  /// same forms.
  static std::shared_ptr<const Tables> MakeTables(
      std::span<const char32_t, 128> forms, BytePass pass = ChooseBytePass(),
      std::shared_ptr<const PairTables> pairs = nullptr);
  /// A restyler of `tables` (not null), which MakeTables made.
  explicit AsciiStreamRestyler(std::shared_ptr<const Tables> tables);

  std::size_t MaxOutputBytes(std::size_t count) const override;
  std::size_t Restyle(const char* in, std::size_t count, char* out) override;
  std::size_t Finish(char* out) override;

 private:
  std::size_t Translate(const unsigned char* in, std::size_t count, char* out);
  std::size_t TranslateBytes(const unsigned char* in, std::size_t count, char* out) const;
  std::size_t TranslateWithHalves(const unsigned char* in, std::size_t count, char* out);
  // The letter sets' text: ASCII two by two, the rest a character at a time.
  template <bool Regional, bool Keycaps>
  std::size_t TranslateLetters(const unsigned char* in, std::size_t count, char* out);
  // The letter sets whose outcomes are ASCII: runs of ASCII through the byte pass.
  std::size_t TranslateLetterBytes(const unsigned char* in, std::size_t count, char* out);
  // One whole, valid character of a letter set's text; returns its length.
  std::size_t Letter(const unsigned char* in, char*& at);
  std::size_t WriteHeldKeycap(char* out);
  std::size_t WriteHeldHigh(char* out);
  std::size_t Lone(char* out);

  // What is constant: shared by every restyler made from the same tables, on any thread.
  std::shared_ptr<const Tables> tables;
  // What the last character written was.
  enum class Last : unsigned char { Other, MadeRegional, FoundRegional };
  Last lastRegional = Last::Other;
  // A byte that may begin a keycap, not yet written, and whether U+FE0F came after it.
  unsigned char heldKeycap = 0;
  bool heldSelector = false;
  // A high surrogate outcome at the end of the last piece, waiting for the next byte.
  char16_t heldHigh = 0;
  // A sequence cut by the end of the last piece.
  text::Utf8Carry carry;
  std::uint64_t consumed = 0;
};

struct AsciiStreamRestyler::PairTables {
  // Two ASCII bytes' outcomes together, indexed by the pair as a 16-bit word without its top
  // bits: at most eight bytes, or fourteen with separators in the two states of the byte
  // before (made a regional indicator or not).
  std::vector<std::uint64_t> pairBytes;
  std::vector<unsigned char> pairLengths;
  struct RegionalPair {
    char bytes[16];
  };
  std::vector<RegionalPair> regionalPairs;
  std::vector<unsigned char> regionalPairLengths;
};

struct AsciiStreamRestyler::Tables {
  // `points`: per ASCII byte its outcome code point, a surrogate standing for half of a pair.
  // `pairs`: ASCII goes two bytes at a time where the outcomes allow it.
  // `shared`: the pair tables made already, else built here.
  void Build(const std::array<char32_t, 128>& points, bool pairs,
             std::shared_ptr<const PairTables> shared = nullptr);

  // Per byte the bytes of its outcome in the low bytes of a word as they lie in memory (at
  // most seven: a separator and a regional indicator), their count in the top byte, so that
  // one load and one store write them; a count of 0 marks an outcome that is half of a
  // surrogate pair.
  std::array<std::uint64_t, 256> entries{};
  // The same for a byte right after a regional indicator this restyler wrote.
  std::array<std::uint64_t, 256> afterRegional{};
  std::array<bool, 256> regional{};
  std::shared_ptr<const PairTables> pairTables;
  // The outcome unit of each ASCII byte whose outcome is a half.
  std::array<char16_t, 128> halves{};
  // Every ASCII byte becomes one ASCII byte, and only U+0040 to U+007F change: the byte passes
  // map the text byte for byte.
  bool bytesToBytes = false;
  BytePass bytePass = BytePass::Scalar;
  std::array<unsigned char, 256> bytes{};
  bool anyHalves = false;
  bool anyRegional = false;
  // ASCII goes two bytes at a time through the pairs, else byte by byte.
  bool twoByTwo = false;
  std::size_t mostPerByte = 4;
  // Built from a letter set: it restyles what decomposes into its letters and keeps keycaps.
  bool letters = false;
  // Per ASCII byte: the letter set changes it.
  std::array<bool, 128> styled{};
  // Per ASCII byte: it may begin a keycap, and the letter set changes it.
  std::array<bool, 128> keycapBase{};
  bool anyKeycaps = false;
};

/// Makes restylers of one kind, each with running state of its own: what is constant for them
/// was built when the maker was made and is shared read-only by all it makes, so that a maker
/// may be called from any number of threads at once.
using StreamRestylerMaker = std::function<std::unique_ptr<StreamRestyler>()>;

/// The fastest restyler that writes what `compiled` asks for.
std::unique_ptr<StreamRestyler> MakeStreamRestyler(const CompiledAlphabet& compiled,
                                                   std::size_t alphabetLength, bool codeUnits);

/// The maker of what MakeStreamRestyler makes; `compiled` must outlive it and its restylers.
StreamRestylerMaker StreamRestylerMakerFor(const CompiledAlphabet& compiled,
                                           std::size_t alphabetLength, bool codeUnits);

}  // namespace quillora::styles
