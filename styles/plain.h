#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "styles/clusterstyles.h"
#include "styles/streamrestyler.h"
#include "styles/styles.h"
#include "text/letterfacts.h"
#include "text/utf8codec.h"

namespace quillora::styles {

/// What a way back knows before it reads anything: the chosen alphabet, the known ones, the
/// named styles, and the letters a line of ASCII and mathematical letters reads back as. Made
/// once and shared read-only by every converter and restyler made from it, on any thread.
struct PlainTables {
  // Per code unit: 0 for none, two letters' mark for two or more, else the letter.
  std::vector<char16_t> ofAlphabet;
  std::vector<char16_t> acrossAlphabets;
  bool haveAlphabet = false;
  // Named styles: what their forms read back as, sorted by code point, and their marks.
  bool named = false;
  std::vector<std::pair<char32_t, char>> namedForms;
  std::vector<char32_t> namedMarks;
  bool namedRegional = false;
  std::vector<std::pair<char16_t, std::uint64_t>> unitAlphabets;
  std::array<std::uint64_t, 128> asciiAlphabets{};
  struct UnitLetter {
    char16_t unit;
    std::size_t alphabet;
    char16_t letter;
  };
  std::vector<UnitLetter> unitLetters;
  // What a line of ASCII and letters reads back as, letter for letter: ASCII by its value,
  // then U+1D400 to U+1D7FF; '\0' for a character that needs the converter.
  std::array<char, 128 + 1024> lineLetters{};
  // Some character reads back letter for letter, and every ASCII one but NUL as itself.
  bool anyLineLetter = false;
  bool asciiStays = false;
};

/// The tables of the way back with `alphabet` (every unit of it) and the `known` alphabets.
std::shared_ptr<const PlainTables> MakePlainTables(std::optional<std::u16string_view> alphabet,
                                                   const std::vector<std::u16string_view>& known);
/// The tables of the way back of exactly `styles`; no style here turns over.
std::shared_ptr<const PlainTables> MakePlainTables(std::span<const Style* const> styles);

/// Turns restyled text back into plain letters, in pieces of any size, and leaves real text
/// of any script as it is.
///
/// With an alphabet, every code unit of it that replaces exactly one of its letters (positions
/// 1-26 capitals, 33-58 small letters) becomes that letter, unit by unit. The rest is decided a
/// word at a time (a word runs between white space; text is held up to a line end, at most
/// HeldUnits units, and a longer line is cut after its last white space within that bound, or
/// at it, each piece decided as it stands):
///  - the mathematical, circled, parenthesized and squared letters the styles write, and runs of
///    regional indicators that are no run of flags, always become their letters;
///  - the other characters the styles write (full-width forms, superscripts, small capitals,
///    letterlike symbols) and what a compatibility decomposition makes one ASCII letter become
///    it only in a word with no other letter or digit;
///  - the units of the known alphabets become the letter they replace (up to case) only in a
///    stretch of the word between signs that is made of them and ASCII and mixes scripts no
///    real word mixes, or puts one of their signs beside a letter of another script than Latin
///    or between two letters;
///  - a mark of the mark styles (and a few others written for decoration) goes where it is on
///    every cluster of a run of two or more; alone on one character it stays;
///  - a white space of U+2000 to U+200A or U+3000 between two words that changed becomes a space;
///  - a word that changed comes out composed (NFC's compositions); the rest stays byte for byte.
/// A unit that replaces two letters stays and is counted.
class PlainConverter {
 public:
  /// Most units held before a line without its end is decided.
  static constexpr std::size_t HeldUnits = 4096;

  PlainConverter(std::optional<std::u16string_view> alphabet,
                 const std::vector<std::u16string_view>& known);
  /// Reads back exactly `styles` (their forms, their marks) and touches nothing else; no style
  /// here turns over (upside-down reads itself back).
  explicit PlainConverter(std::span<const Style* const> styles);
  /// Over tables made once: the converter adds only what it holds of the text.
  explicit PlainConverter(std::shared_ptr<const PlainTables> made);
  // Its cache's slots may be its own.
  PlainConverter(const PlainConverter&) = delete;
  PlainConverter& operator=(const PlainConverter&) = delete;

  /// Appends the plain form of `text` to `out`; a line not yet ended waits for the next piece.
  void Convert(std::u16string_view text, std::u16string& out);
  /// Ends the text, appending whatever waited.
  void Finish(std::u16string& out);

  /// Units left as they were because they replace more than one letter.
  std::uint64_t Ambiguous() const { return ambiguous; }

  /// What `point` comes out as on a line of ASCII and characters that each come out as one
  /// ASCII character whatever stands beside them; '\0' where the line needs the word rules.
  char LoneLetter(char32_t point);

 private:
  struct Char {
    char32_t point;
    std::uint32_t at;
    std::uint8_t units;
    text::CharKind kind;
    std::uint16_t scripts;
    // What it comes out as: `count` units of `out`.
    std::uint8_t count;
    char16_t out[2];
    bool changed = false;
    // Decided by the chosen alphabet: no other rule looks at it.
    bool chosen = false;
    // A regional indicator read as a letter.
    bool regionalLetter = false;
    // 0: no style writes it; 1: only in a word without other letters; 2: always a style's.
    std::uint8_t styled = 0;
    char letters[2] = {};
    std::uint32_t cluster = 0;
    // Its bit among the marks that go where they decorate a run, 0 for none.
    std::uint32_t runMark = 0;
    bool toCompose = false;

    // Comes out as `ascii` instead.
    void Become(std::string_view ascii);
  };
  // Decides the lines of `text` that need nothing after them; how many units they hold.
  std::size_t DecideLines(std::u16string_view text, std::u16string& out);
  void Decide(std::u16string_view piece, std::u16string& out);
  // The same for a line of ASCII, marks and the letters only a style writes; false, with `out`
  // as it was, for any other.
  bool DecideQuickly(std::u16string_view piece, std::u16string& out);
  void DecideWord(std::size_t first, std::size_t end);
  void ReadStyled(Char& c);

  // What the data says of a code point, kept for those seen last.
  struct Facts {
    // No code point: nothing kept yet.
    char32_t point = 0xFFFFFFFF;
    text::CharKind kind = text::CharKind::Other;
    std::uint16_t scripts = 0;
    std::uint8_t styled = 0;
    char letters[2] = {};
    std::uint32_t runMark = 0;
  };
  // A few slots in place, and the full cache once they have missed as often as they are many:
  // a short text pays for no more than it asks. Growing leaves the first slots where they are,
  // so a fact read from them stays good.
  static constexpr std::size_t FirstFacts = 32;
  static constexpr std::size_t FullFacts = 4096;
  const Facts& FactsOf(char32_t point) {
    Facts& facts = factsSlots[point & factsMask];
    return facts.point == point ? facts : MissFacts(point);
  }
  const Facts& MissFacts(char32_t point);
  const Facts& ReadFacts(Facts& facts, char32_t point);
  std::array<Facts, FirstFacts> firstFacts{};
  std::vector<Facts> fullFacts;
  Facts* factsSlots = firstFacts.data();
  std::size_t factsMask = FirstFacts - 1;
  std::size_t factsMisses = 0;
  bool IsUnit(const Char& c) const;
  // One bit per known alphabet that holds the character (the last for the 64th on).
  std::uint64_t AlphabetsOf(const Char& c) const;
  // What `unit` replaces in those of `alphabets` that hold it.
  char16_t LetterIn(char16_t unit, std::uint64_t alphabets) const;
  void ReadUnits(std::size_t first, std::size_t end, std::uint64_t alphabets);
  void ReadRegionals();
  void DropMarkRuns();
  void Emit(std::u16string_view piece, std::u16string& out);

  std::shared_ptr<const PlainTables> tables;
  const std::vector<char16_t>& ofAlphabet = tables->ofAlphabet;
  const std::vector<char16_t>& acrossAlphabets = tables->acrossAlphabets;
  const bool haveAlphabet = tables->haveAlphabet;
  const bool named = tables->named;
  const std::vector<std::pair<char32_t, char>>& namedForms = tables->namedForms;
  const std::vector<char32_t>& namedMarks = tables->namedMarks;
  const bool namedRegional = tables->namedRegional;
  const std::vector<std::pair<char16_t, std::uint64_t>>& unitAlphabets = tables->unitAlphabets;
  const std::array<std::uint64_t, 128>& asciiAlphabets = tables->asciiAlphabets;
  using UnitLetter = PlainTables::UnitLetter;
  const std::vector<UnitLetter>& unitLetters = tables->unitLetters;
  std::u16string held;
  std::vector<Char> chars;
  std::vector<std::uint32_t> clusterMarks;
  struct Composing {
    char32_t point;
    bool mark;
  };
  std::vector<Composing> composed;
  std::vector<std::pair<std::size_t, std::size_t>> words;
  struct Stretch {
    std::size_t first;
    std::size_t end;
    std::uint64_t alphabets;
  };
  // Stretches made of one alphabet's units that nothing marked as styled, and the alphabets
  // of those that were.
  std::vector<Stretch> pending;
  std::uint64_t styledAlphabets = 0;
  // Words of a style's signs or of a few small letters, which go with a line a style wrote.
  std::vector<std::pair<std::size_t, std::size_t>> weakWords;
  bool styledLine = false;
  bool fullWidthLine = false;
  std::uint64_t ambiguous = 0;
};

/// --plain over a UTF-8 stream: decodes it, turns it back through a PlainConverter and writes
/// the outcome as UTF-8 or, on request, as code units. At a bad byte, what the converter held
/// back for the next piece goes out with the rest before it. Whole lines of ASCII and the
/// mathematical letters, which come out letter for letter, are read straight from the bytes.
class PlainStreamRestyler final : public StreamRestyler {
 public:
  PlainStreamRestyler(std::optional<std::u16string_view> alphabet,
                      const std::vector<std::u16string_view>& known, bool asCodeUnits);
  PlainStreamRestyler(std::span<const Style* const> styles, bool asCodeUnits);
  PlainStreamRestyler(std::shared_ptr<const PlainTables> tables, bool asCodeUnits);

  std::size_t MaxOutputBytes(std::size_t count) const override;
  std::size_t Restyle(const char* in, std::size_t count, char* out) override;
  std::size_t Finish(char* out) override;

  /// Units left as they were because they replace more than one letter.
  std::uint64_t Ambiguous() const { return converter.Ambiguous(); }

 private:
  std::size_t Write(bool atEnd, char* out);
  // Reads lines of `in` straight from the bytes while they come out letter for letter; how
  // many bytes, all whole lines, it read. Such a line comes out the same wherever the converter
  // would cut it, so a long one needs no bound.
  std::size_t ReadLinesQuickly(const unsigned char* in, std::size_t count, char* out,
                               std::size_t& written);
  // Through the converter's full way.
  std::size_t Convert(const char* in, std::size_t count, char* out);

  PlainConverter converter;
  const PlainTables& tables;
  // Code units go out through the encoder, unit by unit.
  const bool quick;
  // Where the last piece ended: at a line's end, with nothing held for the next piece.
  bool atLineStart = true;
  // Bytes read without the decoder, which counts only those it is given.
  std::uint64_t skipped = 0;
  text::Utf8Decoder decoder;
  text::TextEncoder encoder;
  std::u16string units;
  std::u16string converted;
};

/// The restyler --plain reads standard input with.
std::unique_ptr<PlainStreamRestyler> MakePlainRestyler(
    std::optional<std::u16string_view> alphabet, const std::vector<std::u16string_view>& known,
    bool codeUnits);
/// Makes such restylers over tables made once, here.
StreamRestylerMaker PlainRestylerMaker(std::optional<std::u16string_view> alphabet,
                                       const std::vector<std::u16string_view>& known,
                                       bool codeUnits);

/// A restyler that reads back exactly `styles`, each of them (upside-down by turning again, a
/// long line kept in `spill` where one is given); nothing else is touched.
std::unique_ptr<StreamRestyler> MakeReadBackRestyler(std::span<const Style* const> styles,
                                                     LineSpill* spill = nullptr);
/// Makes such restylers over tables made once, here; each may be given a spill of its own.
std::function<std::unique_ptr<StreamRestyler>(LineSpill* spill)> ReadBackRestylerMaker(
    std::span<const Style* const> styles);

}  // namespace quillora::styles
