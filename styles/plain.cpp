#include "styles/plain.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "cpu/cpu.h"
#if QUILLORA_CPU_X86
#include <emmintrin.h>
#endif

#include "styles/clusterstyles.h"
#include "styles/regionalindicators.h"
#include "styles/styles.h"
#include "text/decompositions.h"
#include "text/letterfacts.h"
#include "text/utf16.h"

namespace quillora::styles {
namespace {

constexpr char16_t None = 0;
constexpr char16_t TwoLetters = 1;

// The letter that alphabet position `position` (from 1) replaces, or 0 for a sign.
char16_t LetterAt(std::size_t position) {
  if ((position >= 1 && position <= 26) || (position >= 33 && position <= 58)) {
    return static_cast<char16_t>(64 + position);
  }
  return None;
}

char16_t Folded(char16_t letter) {
  return letter >= u'a' ? static_cast<char16_t>(letter - 32) : letter;
}

// Marks that other programs put on every character for decoration, beside our mark styles'.
constexpr char32_t DecorationMarks[] = {U'\u0303', U'\u0304', U'\u031F', U'\u0320', U'\u0330',
                                        U'\u0334', U'\u033D', U'\u0347', U'\u034E', U'\u0353',
                                        U'\u036F', U'\u0488', U'\u20DD', U'\u20DE', U'\u20E3'};

// The decoration marks and those of the mark styles whose mark --plain drops, one bit each.
std::uint32_t RunMarkBit(char32_t point) {
  static const std::vector<char32_t> marks = [] {
    std::vector<char32_t> all(std::begin(DecorationMarks), std::end(DecorationMarks));
    for (const Style& style : Styles()) {
      if (style.readBack == ReadBack::DropMark) all.push_back(style.mark);
    }
    std::ranges::sort(all);
    return all;
  }();
  if (point < 0x300) return 0;
  const auto found = std::ranges::lower_bound(marks, point);
  if (found == marks.end() || *found != point) return 0;
  const auto index = static_cast<std::size_t>(found - marks.begin());
  return index < 32 ? std::uint32_t{1} << index : 0;
}

// What KindOf says of ASCII, without a call.
const std::array<text::CharKind, 128> AsciiKinds = [] {
  std::array<text::CharKind, 128> kinds{};
  for (char32_t point = 0; point < 0x80; ++point) kinds[point] = text::KindOf(point);
  return kinds;
}();

// Circled digits one to ten that no compatibility decomposition reads: U+2780 to U+2793.
int DingbatDigit(char32_t point) {
  return point >= 0x2780 && point <= 0x2793 ? static_cast<int>((point - 0x2780) % 10) + 1 : 0;
}

// Letters and digits that only a style writes, never a language: mathematical, parenthesized,
// circled letters and squared.
bool AlwaysStyled(char32_t point) {
  return (point >= 0x1D400 && point <= 0x1D7FF) || (point >= 0x2474 && point <= 0x24E9) ||
         (point >= 0x1F110 && point <= 0x1F189);
}

#if QUILLORA_CPU_X86
// The characters that begin in the 32 bytes at `read`, where all are ASCII and mathematical
// letters that `letters` gives, the sequence begun last read whole; false, with nothing moved,
// for any other. A line end among them moves `lineStart` and `lineOut` past it. Needs 35 bytes
// at `read` and 32 at `write`.
bool ReadBlock(const std::array<char, 128 + 1024>& letters, bool asciiStays,
               const unsigned char*& read, char*& write, const unsigned char*& lineStart,
               char*& lineOut) {
  // Locals, which the bytes written cannot alias.
  const unsigned char* const block = read;
  const char* const table = letters.data();
  const auto at = [block](std::size_t offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + offset));
  };
  const auto mask = [](__m128i bytes) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes)));
  };
  std::uint64_t beyondAscii = 0;
  std::uint64_t leads = 0;
  std::uint64_t whole = 0;
  std::uint64_t lineEnds = 0;
  std::uint64_t nuls = 0;
  // Each byte's place in the table, as if a character began there: ASCII by its value, a
  // lead by the two bytes after the 9D.
  alignas(16) std::uint16_t places[32];
  const __m128i zero = _mm_setzero_si128();
  const auto place = [](__m128i bytes, __m128i high, __m128i low) {
    const __m128i math =
        _mm_add_epi16(_mm_or_si128(_mm_slli_epi16(high, 6), low), _mm_set1_epi16(128));
    const __m128i lead = _mm_cmpgt_epi16(bytes, _mm_set1_epi16(0x7F));
    return _mm_or_si128(_mm_and_si128(lead, math), _mm_andnot_si128(lead, bytes));
  };
  for (std::size_t half = 0; half < 32; half += 16) {
    const __m128i first = at(half);
    const __m128i third = at(half + 2);
    const __m128i fourth = at(half + 3);
    beyondAscii |= mask(first) << half;
    lineEnds |= mask(_mm_cmpeq_epi8(first, _mm_set1_epi8('\n'))) << half;
    nuls |= mask(_mm_cmpeq_epi8(first, zero)) << half;
    // F0 9D 90 80 to F0 9D 9F BF: U+1D400 to U+1D7FF.
    leads |= mask(_mm_cmpeq_epi8(first, _mm_set1_epi8(static_cast<char>(0xF0)))) << half;
    const __m128i second = _mm_cmpeq_epi8(at(half + 1), _mm_set1_epi8(static_cast<char>(0x9D)));
    const __m128i thirdOk =
        _mm_cmpeq_epi8(_mm_and_si128(third, _mm_set1_epi8(static_cast<char>(0xF0))),
                       _mm_set1_epi8(static_cast<char>(0x90)));
    const __m128i fourthOk =
        _mm_cmpeq_epi8(_mm_and_si128(fourth, _mm_set1_epi8(static_cast<char>(0xC0))),
                       _mm_set1_epi8(static_cast<char>(0x80)));
    whole |= mask(_mm_and_si128(second, _mm_and_si128(thirdOk, fourthOk))) << half;
    const __m128i high = _mm_and_si128(third, _mm_set1_epi8(0x0F));
    const __m128i low = _mm_and_si128(fourth, _mm_set1_epi8(0x3F));
    _mm_store_si128(reinterpret_cast<__m128i*>(places + half),
                    place(_mm_unpacklo_epi8(first, zero), _mm_unpacklo_epi8(high, zero),
                          _mm_unpacklo_epi8(low, zero)));
    _mm_store_si128(reinterpret_cast<__m128i*>(places + half + 8),
                    place(_mm_unpackhi_epi8(first, zero), _mm_unpackhi_epi8(high, zero),
                          _mm_unpackhi_epi8(low, zero)));
  }
  std::uint64_t starts = 0;
  std::size_t bytes = 32;
  char* out = write;
  if (beyondAscii == 0 && nuls == 0 && asciiStays) {
    // NUL aside (the table leaves it to the converter), ASCII comes out as it is.
    starts = 0xFFFFFFFF;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), at(0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), at(16));
    out += 32;
  } else {
    if ((leads & ~whole) != 0) return false;
    // Every byte past ASCII but the leads is one of the three that follow a lead.
    if ((beyondAscii & ~leads) != ((leads << 1 | leads << 2 | leads << 3) & 0xFFFFFFFF)) {
      return false;
    }
    starts = (~beyondAscii & 0xFFFFFFFF) | leads;
    // A letter is ASCII past NUL: one less, its top bit stays clear, and NUL's is set.
    unsigned char missing = 0;
    for (std::uint64_t rest = starts; rest != 0; rest &= rest - 1) {
      const char letter = table[places[std::countr_zero(rest)]];
      *out++ = letter;
      missing |= static_cast<unsigned char>(letter - 1);
    }
    if ((missing & 0x80) != 0) return false;
    const int last = 63 - std::countl_zero(starts);
    bytes = static_cast<std::size_t>(last) + ((leads >> last & 1) != 0 ? 4 : 1);
  }
  if (lineEnds != 0) {
    const int last = 63 - std::countl_zero(lineEnds);
    lineStart = block + last + 1;
    lineOut = write + std::popcount(starts & ((std::uint64_t{2} << last) - 1));
  }
  read = block + bytes;
  write = out;
  return true;
}
#endif

}  // namespace

char PlainConverter::LoneLetter(char32_t point) {
  if (haveAlphabet) return '\0';
  if (named) {
    // The regional indicators and their separator depend on what stands beside them.
    if (IsRegionalIndicator(point) || point == InvisibleSeparator) return '\0';
    const auto form =
        std::ranges::lower_bound(namedForms, point, {}, &std::pair<char32_t, char>::first);
    if (form != namedForms.end() && form->first == point) {
      return point >= 0x80 || form->second == static_cast<char>(point) ? form->second : '\0';
    }
    return point < 0x80 ? static_cast<char>(point) : '\0';
  }
  // What DecideQuickly gives such a line at once.
  if (point < 0x80) return static_cast<char>(point);
  const Facts& facts = FactsOf(point);
  if (facts.kind == text::CharKind::Mark || facts.styled != 2 || facts.letters[1] != '\0') {
    return '\0';
  }
  return facts.letters[0];
}

void PlainConverter::Char::Become(std::string_view ascii) {
  count = static_cast<std::uint8_t>(ascii.size());
  for (std::size_t k = 0; k < ascii.size(); ++k) out[k] = static_cast<char16_t>(ascii[k]);
  changed = true;
}

namespace {

// The letters a line of ASCII and mathematical letters reads back as, letter for letter, as
// a converter over `made` decides them.
void ReadLineLetters(const std::shared_ptr<PlainTables>& made) {
  PlainConverter probe(made);
  for (char32_t point = 0; point < 0x80; ++point)
    made->lineLetters[point] = probe.LoneLetter(point);
  for (char32_t point = 0x1D400; point < 0x1D800; ++point) {
    made->lineLetters[128 + point - 0x1D400] = probe.LoneLetter(point);
  }
  made->anyLineLetter =
      std::ranges::any_of(made->lineLetters, [](char letter) { return letter != '\0'; });
  made->asciiStays = true;
  for (std::size_t point = 1; point < 0x80; ++point) {
    made->asciiStays = made->asciiStays && made->lineLetters[point] == static_cast<char>(point);
  }
}

}  // namespace

std::shared_ptr<const PlainTables> MakePlainTables(std::optional<std::u16string_view> alphabet,
                                                   const std::vector<std::u16string_view>& known) {
  auto made = std::make_shared<PlainTables>();
  PlainTables& t = *made;
  t.acrossAlphabets.assign(0x10000, None);
  if (alphabet) {
    t.haveAlphabet = true;
    t.ofAlphabet.assign(0x10000, None);
    for (std::size_t k = 0; k < alphabet->size(); ++k) {
      const char16_t letter = LetterAt(k + 1);
      if (letter == None) continue;
      char16_t& entry = t.ofAlphabet[(*alphabet)[k]];
      entry = entry == None || entry == letter ? letter : TwoLetters;
    }
  }
  for (std::size_t number = 0; number < known.size(); ++number) {
    const std::u16string_view other = known[number];
    // Past 64 alphabets, the last bit stands for all the rest.
    const std::uint64_t bit = std::uint64_t{1} << std::min<std::size_t>(number, 63);
    for (std::size_t k = 0; k < other.size(); ++k) {
      const char16_t letter = LetterAt(k + 1);
      const char16_t unit = other[k];
      if (letter == None) continue;
      if (unit < 0x80) {
        t.asciiAlphabets[unit] |= bit;
        continue;
      }
      t.unitAlphabets.emplace_back(unit, bit);
      t.unitLetters.push_back({unit, std::min<std::size_t>(number, 63), letter});
      char16_t& entry = t.acrossAlphabets[unit];
      if (entry == None) {
        entry = letter;
      } else if (entry != TwoLetters && Folded(entry) != Folded(letter)) {
        entry = TwoLetters;
      } else if (entry != TwoLetters) {
        // The same letter in both cases: the capital is given back.
        entry = std::min(entry, letter);
      }
    }
  }
  std::ranges::sort(t.unitAlphabets);
  std::size_t kept = 0;
  for (const auto& [unit, bit] : t.unitAlphabets) {
    if (kept > 0 && t.unitAlphabets[kept - 1].first == unit) {
      t.unitAlphabets[kept - 1].second |= bit;
    } else {
      t.unitAlphabets[kept++] = {unit, bit};
    }
  }
  t.unitAlphabets.resize(kept);
  std::ranges::sort(t.unitLetters, {}, &PlainTables::UnitLetter::unit);
  ReadLineLetters(made);
  return made;
}

std::shared_ptr<const PlainTables> MakePlainTables(std::span<const Style* const> styles) {
  auto made = std::make_shared<PlainTables>();
  PlainTables& t = *made;
  t.named = true;
  for (const Style* style : styles) {
    if (style->kind == StyleKind::Marks) t.namedMarks.push_back(style->mark);
    if (style->kind != StyleKind::Letters) continue;
    for (std::size_t k = 0; k < style->forms->size(); ++k) {
      const char character = static_cast<char>(0x20 + k);
      if (style->capitalsOnly && character >= 'a' && character <= 'z') continue;
      const char32_t form = (*style->forms)[k];
      if (form == 0) continue;
      t.namedForms.emplace_back(form, character);
      t.namedRegional = t.namedRegional || IsRegionalIndicator(form);
    }
  }
  // Where two styles write one character for two, the lower wins.
  std::ranges::sort(t.namedForms);
  ReadLineLetters(made);
  return made;
}

PlainConverter::PlainConverter(std::optional<std::u16string_view> alphabet,
                               const std::vector<std::u16string_view>& known)
    : PlainConverter(MakePlainTables(alphabet, known)) {}

PlainConverter::PlainConverter(std::span<const Style* const> styles)
    : PlainConverter(MakePlainTables(styles)) {}

PlainConverter::PlainConverter(std::shared_ptr<const PlainTables> made) : tables(std::move(made)) {}

void PlainConverter::Convert(std::u16string_view text, std::u16string& out) {
  if (!held.empty()) {
    // Only as much as ends the line that waited, or the most a line holds, is copied.
    const std::size_t waited = held.size();
    const std::size_t taken = std::min(text.size(), HeldUnits);
    held.append(text.substr(0, taken));
    const std::size_t at = DecideLines(held, out);
    if (taken == text.size()) {
      held.erase(0, at);
      return;
    }
    // Past the units that waited: the rest is read where it is.
    text = text.substr(at - waited);
    held.clear();
  }
  held.assign(text.substr(DecideLines(text, out)));
}

std::size_t PlainConverter::DecideLines(std::u16string_view text, std::u16string& out) {
  std::size_t at = 0;
  while (text.size() - at >= 1) {
    const std::u16string_view rest = text.substr(at);
    const std::u16string_view window = rest.substr(0, HeldUnits);
    std::size_t length = window.find(u'\n');
    if (length != std::u16string_view::npos) {
      ++length;
    } else if (rest.size() < HeldUnits) {
      break;
    } else {
      // A line longer than the bound: cut after its last white space within it.
      length = window.size();
      while (length > 0 && text::KindOf(window[length - 1]) != text::CharKind::Space) --length;
      if (length == 0) {
        length = window.size();
        if (text::utf16::IsHighSurrogate(window[length - 1])) --length;
      }
    }
    Decide(rest.substr(0, length), out);
    at += length;
  }
  return at;
}

void PlainConverter::Finish(std::u16string& out) {
  Convert({}, out);
  const std::u16string last = std::move(held);
  held.clear();
  if (!last.empty()) Decide(last, out);
}

bool PlainConverter::DecideQuickly(std::u16string_view piece, std::u16string& out) {
  // What a style's outcome is made of: ASCII, marks and the letters only a style writes. Such
  // a line leaves nothing for the word rules but the marks of runs to drop.
  char16_t beyondAscii = 0;
  // Written so that the compiler takes many units at a time.
  for (const char16_t unit : piece) beyondAscii |= unit & 0xFF80;
  if (beyondAscii == 0) {
    out.append(piece);
    return true;
  }
  // A style repeats its mark on every character: the last point's facts, without the cache.
  char32_t seen = 0xFFFFFFFF;
  const Facts* seenFacts = nullptr;
  const auto factsOf = [&](char32_t point) -> const Facts& {
    if (point != seen) {
      seenFacts = &FactsOf(point);
      seen = point;
    }
    return *seenFacts;
  };
  {
    // Most lines a letter style wrote hold no mark: each character comes out as it is read.
    const std::size_t start = out.size();
    out.resize(start + 2 * piece.size());
    char16_t* write = out.data() + start;
    std::size_t k = 0;
    for (; k < piece.size(); ++k) {
      const char16_t unit = piece[k];
      if (unit < 0x80) {
        *write++ = unit;
        continue;
      }
      char32_t point = unit;
      if (text::utf16::IsHighSurrogate(unit) && k + 1 < piece.size() &&
          text::utf16::IsLowSurrogate(piece[k + 1])) {
        point = text::utf16::CombineSurrogates(unit, piece[k + 1]);
      } else if (text::utf16::IsSurrogate(unit)) {
        break;
      }
      const Facts& facts = factsOf(point);
      if (facts.kind == text::CharKind::Mark || facts.styled != 2) break;
      write[0] = static_cast<char16_t>(facts.letters[0]);
      if (facts.letters[1] != '\0') write[1] = static_cast<char16_t>(facts.letters[1]);
      write += facts.letters[1] != '\0' ? 2 : 1;
      k += point > 0xFFFF ? 1 : 0;
    }
    if (k == piece.size()) {
      out.resize(static_cast<std::size_t>(write - out.data()));
      return true;
    }
    out.resize(start);
  }
  // The marks of each cluster, for the runs of one mark.
  std::vector<std::uint32_t>& marks = clusterMarks;
  marks.clear();
  std::uint32_t clusterMark = 0;
  for (std::size_t k = 0; k < piece.size(); ++k) {
    char32_t point = piece[k];
    if (point >= 0x80) {
      if (text::utf16::IsHighSurrogate(piece[k]) && k + 1 < piece.size() &&
          text::utf16::IsLowSurrogate(piece[k + 1])) {
        point = text::utf16::CombineSurrogates(piece[k], piece[k + 1]);
      } else if (text::utf16::IsSurrogate(piece[k])) {
        return false;
      }
      const Facts& facts = factsOf(point);
      if (facts.kind == text::CharKind::Mark) {
        clusterMark |= facts.runMark;
        k += point > 0xFFFF ? 1 : 0;
        continue;
      }
      if (facts.styled != 2) return false;
    }
    if (k > 0) {
      marks.push_back(clusterMark);
      clusterMark = 0;
    }
    k += point > 0xFFFF ? 1 : 0;
  }
  marks.push_back(clusterMark);

  const std::size_t start = out.size();
  out.resize(start + 2 * piece.size());
  char16_t* write = out.data() + start;
  std::size_t cluster = 0;
  bool wordChanged = false;
  bool markKept = false;
  for (std::size_t k = 0; k < piece.size(); ++k) {
    char32_t point = piece[k];
    if (point < 0x80) {
      if (k > 0) ++cluster;
      if (AsciiKinds[point] == text::CharKind::Space) {
        // A word that changed and keeps a mark comes out composed: the full way's work.
        if (wordChanged && markKept) break;
        wordChanged = false;
        markKept = false;
      }
      *write++ = piece[k];
      continue;
    }
    const std::size_t units = text::utf16::IsHighSurrogate(piece[k]) ? 2 : 1;
    if (units == 2) point = text::utf16::CombineSurrogates(piece[k], piece[k + 1]);
    const Facts& facts = factsOf(point);
    if (facts.kind == text::CharKind::Mark) {
      const std::uint32_t bit = facts.runMark;
      // A decoration of a run: the cluster before or after carries the same mark.
      if (bit != 0 && ((cluster > 0 && (marks[cluster - 1] & bit) != 0) ||
                       (cluster + 1 < marks.size() && (marks[cluster + 1] & bit) != 0))) {
        wordChanged = true;
      } else {
        markKept = true;
        write[0] = piece[k];
        if (units == 2) write[1] = piece[k + 1];
        write += units;
      }
    } else {
      if (k > 0) ++cluster;
      write[0] = static_cast<char16_t>(facts.letters[0]);
      if (facts.letters[1] != '\0') write[1] = static_cast<char16_t>(facts.letters[1]);
      write += facts.letters[1] != '\0' ? 2 : 1;
      wordChanged = true;
    }
    k += units - 1;
  }
  if (wordChanged && markKept) {
    out.resize(start);
    return false;
  }
  out.resize(static_cast<std::size_t>(write - out.data()));
  return true;
}

void PlainConverter::Decide(std::u16string_view piece, std::u16string& out) {
  if (!haveAlphabet && !named && DecideQuickly(piece, out)) return;
  chars.clear();
  bool anyRegional = false;
  bool anyRunMark = false;
  // Grapheme clusters, as far as marks go: a mark belongs to the character before it.
  std::uint32_t cluster = 0;
  for (std::size_t k = 0; k < piece.size();) {
    Char& c = chars.emplace_back();
    c.at = static_cast<std::uint32_t>(k);
    c.units = 1;
    c.point = piece[k];
    if (text::utf16::IsHighSurrogate(piece[k]) && k + 1 < piece.size() &&
        text::utf16::IsLowSurrogate(piece[k + 1])) {
      c.point = text::utf16::CombineSurrogates(piece[k], piece[k + 1]);
      c.units = 2;
    }
    c.count = c.units;
    c.out[0] = piece[k];
    c.out[1] = c.units == 2 ? piece[k + 1] : u'\0';
    const bool surrogate = c.units == 1 && text::utf16::IsSurrogate(piece[k]);
    if (surrogate) {
      c.kind = text::CharKind::Other;
    } else if (c.point < 0x80) {
      c.kind = AsciiKinds[c.point];
      c.scripts = c.kind == text::CharKind::Letter && c.point >= 'A' ? text::LatinScriptSet() : 0;
    } else {
      const Facts& facts = FactsOf(c.point);
      c.kind = facts.kind;
      c.scripts = facts.scripts;
      c.styled = facts.styled;
      c.letters[0] = facts.letters[0];
      c.letters[1] = facts.letters[1];
      c.runMark = facts.runMark;
    }
    if (haveAlphabet) {
      const char16_t first = ofAlphabet[c.out[0]];
      const char16_t second = c.units == 2 ? ofAlphabet[c.out[1]] : None;
      if (first != None || second != None) {
        // Unit by unit, as the alphabet replaced them.
        for (std::size_t u = 0; u < c.units; ++u) {
          char16_t letter = ofAlphabet[c.out[u]];
          if (letter == None) letter = acrossAlphabets[c.out[u]];
          if (letter == TwoLetters) {
            ++ambiguous;
          } else if (letter != None) {
            c.out[u] = letter;
          }
        }
        c.chosen = true;
        c.changed = true;
        c.styled = 0;
      }
    }
    anyRegional = anyRegional || IsRegionalIndicator(c.point);
    anyRunMark = anyRunMark || c.runMark != 0;
    if (k > 0 && c.kind != text::CharKind::Mark) ++cluster;
    c.cluster = cluster;
    k += c.units;
  }

  if (named) {
    for (std::size_t k = 0; k < chars.size(); ++k) {
      Char& c = chars[k];
      if (c.chosen) continue;
      const auto form =
          std::ranges::lower_bound(namedForms, c.point, {}, &std::pair<char32_t, char>::first);
      // The regional-indicator style never writes two side by side: those are flags.
      const bool flag = IsRegionalIndicator(c.point) &&
                        ((k > 0 && IsRegionalIndicator(chars[k - 1].point)) ||
                         (k + 1 < chars.size() && IsRegionalIndicator(chars[k + 1].point)));
      if (form != namedForms.end() && form->first == c.point && !flag) {
        c.Become(std::string_view(&form->second, 1));
      } else if (std::ranges::find(namedMarks, c.point) != namedMarks.end()) {
        c.Become({});
      } else if (namedRegional && c.point == InvisibleSeparator && k > 0 && k + 1 < chars.size() &&
                 IsRegionalIndicator(chars[k - 1].point) &&
                 IsRegionalIndicator(chars[k + 1].point)) {
        c.Become({});
      }
    }
  } else {
    // Most lines have neither.
    if (anyRegional) ReadRegionals();
    if (anyRunMark) DropMarkRuns();
  }

  // Words: runs of clusters between white space.
  words.clear();
  pending.clear();
  weakWords.clear();
  styledAlphabets = 0;
  styledLine = false;
  fullWidthLine = false;
  for (std::size_t k = 0; k < chars.size();) {
    if (chars[k].kind == text::CharKind::Space) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < chars.size() && !(chars[end].kind == text::CharKind::Space &&
                                   (end == k || chars[end].cluster != chars[end - 1].cluster))) {
      ++end;
    }
    words.emplace_back(k, end);
    if (!named) DecideWord(k, end);
    k = end;
  }
  // A stretch of one script made of an alphabet that styled another stretch of the line is
  // that alphabet's too.
  for (const auto& [first, end, alphabets] : pending) {
    if ((alphabets & styledAlphabets) != 0) ReadUnits(first, end, alphabets & styledAlphabets);
  }
  if (styledLine) {
    for (const auto& [first, end] : weakWords) {
      for (std::size_t m = first; m < end; ++m) {
        if (chars[m].styled == 1 && !chars[m].changed) ReadStyled(chars[m]);
      }
    }
  }
  bool previousChanged = false;
  std::size_t previousEnd = 0;
  for (std::size_t w = 0; w <= words.size(); ++w) {
    const std::size_t first = w < words.size() ? words[w].first : chars.size();
    const std::size_t end = w < words.size() ? words[w].second : chars.size();
    bool changed = false;
    bool markLeft = false;
    for (std::size_t m = first; m < end; ++m) {
      changed = changed || chars[m].changed;
      markLeft = markLeft || (!chars[m].changed && chars[m].kind == text::CharKind::Mark);
    }
    // Only a mark left as it was can compose; without one the word comes out as it stands.
    for (std::size_t m = first; m < end && changed && markLeft; ++m) chars[m].toCompose = true;
    // White space beside a word that changed, or any on a line the full-width style wrote.
    for (std::size_t m = previousEnd; m < first && !named; ++m) {
      Char& c = chars[m];
      if (c.changed) continue;
      if ((c.point == 0x3000 && fullWidthLine) ||
          (c.point >= 0x2000 && c.point <= 0x200A && (changed || previousChanged))) {
        c.Become(" ");
      }
    }
    previousEnd = end;
    previousChanged = changed;
  }
  Emit(piece, out);
}

void PlainConverter::ReadRegionals() {
  for (std::size_t k = 0; k < chars.size();) {
    if (!IsRegionalIndicator(chars[k].point) || chars[k].chosen) {
      ++k;
      continue;
    }
    std::size_t end = k + 1;
    while (end < chars.size() && IsRegionalIndicator(chars[end].point) && !chars[end].chosen) ++end;
    // Side by side, regional indicators are flags where they pair off into flags from the
    // first; any other run spells letters.
    bool flags = (end - k) % 2 == 0;
    for (std::size_t m = k; flags && m < end; m += 2) {
      flags = text::IsFlagPair(chars[m].point, chars[m + 1].point);
    }
    if (!flags) {
      for (std::size_t m = k; m < end; ++m) {
        const char letter = static_cast<char>('A' + (chars[m].point - 0x1F1E6));
        chars[m].Become(std::string_view(&letter, 1));
        chars[m].regionalLetter = true;
      }
    }
    k = end;
  }
  // The separator the letter sets write between the regional indicators they put side by side.
  for (std::size_t k = 1; k + 1 < chars.size(); ++k) {
    if (chars[k].point == InvisibleSeparator && !chars[k].chosen && chars[k - 1].regionalLetter &&
        chars[k + 1].regionalLetter) {
      chars[k].Become({});
    }
  }
}

void PlainConverter::DropMarkRuns() {
  std::vector<std::uint32_t>& marks = clusterMarks;
  marks.assign(chars.empty() ? 0 : chars.back().cluster + 1, 0);
  for (const Char& c : chars) {
    if (!c.chosen) marks[c.cluster] |= c.runMark;
  }
  for (Char& c : chars) {
    if (c.kind != text::CharKind::Mark || c.chosen) continue;
    const std::uint32_t bit = c.runMark;
    if (bit == 0) continue;
    // A decoration of a run: the cluster before or after carries the same mark.
    if ((c.cluster > 0 && (marks[c.cluster - 1] & bit) != 0) ||
        (c.cluster + 1 < marks.size() && (marks[c.cluster + 1] & bit) != 0)) {
      c.Become({});
    }
  }
}

const PlainConverter::Facts& PlainConverter::MissFacts(char32_t point) {
  if (++factsMisses > factsMask + 1 && factsMask + 1 < FullFacts) {
    fullFacts.resize(FullFacts);
    factsSlots = fullFacts.data();
    factsMask = FullFacts - 1;
  }
  return ReadFacts(factsSlots[point & factsMask], point);
}

const PlainConverter::Facts& PlainConverter::ReadFacts(Facts& facts, char32_t point) {
  facts = {};
  facts.point = point;
  facts.kind = text::KindOf(point);
  facts.scripts = text::ScriptSetOf(point);
  if (point < 0x80) return facts;
  if (facts.kind == text::CharKind::Mark) {
    facts.runMark = RunMarkBit(point);
    return facts;
  }
  char letter = StyleCharacter(point);
  if (letter == '\0') letter = text::CompatibilityLetter(point);
  if (letter != '\0' && !IsRegionalIndicator(point)) {
    facts.letters[0] = letter;
    facts.styled = AlwaysStyled(point) ? 2 : 1;
  } else if (const int digit = DingbatDigit(point); digit != 0) {
    facts.letters[0] = static_cast<char>(digit == 10 ? '1' : '0' + digit);
    facts.letters[1] = digit == 10 ? '0' : '\0';
    facts.styled = 1;
  }
  return facts;
}

void PlainConverter::ReadStyled(Char& c) {
  c.Become(std::string_view(c.letters, c.letters[1] == '\0' ? 1 : 2));
  // What it now is: a Latin letter or digit.
  if (c.kind == text::CharKind::Letter) c.scripts = text::LatinScriptSet();
  styledLine = true;
  // The full-width style writes every space as an ideographic one.
  fullWidthLine = fullWidthLine || (c.point >= 0xFF01 && c.point <= 0xFF5E);
}

void PlainConverter::DecideWord(std::size_t first, std::size_t end) {
  bool always = false;
  // Beyond ASCII and marks, something for the rules below to look at.
  bool beyondAscii = false;
  std::size_t styledLetters = 0;
  std::size_t otherLetters = 0;
  // Letters of a script other than Latin: a style writes only Latin's, so a mathematical
  // letter among them is the text's own (a variable in a sentence).
  std::size_t foreignLetters = 0;
  // Small capitals, superscripts and subscripts keep the letters they have no form for as they
  // are.
  std::size_t asciiLetters = 0;
  bool allSmall = true;
  bool styledHere = false;
  for (std::size_t k = first; k < end; ++k) {
    Char& c = chars[k];
    styledHere = styledHere || c.styled != 0;
    beyondAscii = beyondAscii || (c.point >= 0x80 && !c.changed && c.kind != text::CharKind::Mark);
    if (c.chosen || c.changed || c.kind == text::CharKind::Mark || c.point < 0x80) {
      if ((c.point | 0x20) >= 'a' && (c.point | 0x20) <= 'z') {
        ++asciiLetters;
      } else if (c.point < 0x80 && c.kind == text::CharKind::Letter) {
        ++otherLetters;
      }
      continue;
    }
    if (c.styled == 2) {
      always = true;
    } else if (c.styled == 1 && c.kind == text::CharKind::Letter) {
      ++styledLetters;
      // The ordinal indicators follow ASCII in real text (n\u00BA).
      allSmall = allSmall && c.letters[0] >= 'a' && c.letters[0] <= 'z' &&
                 c.scripts == text::LatinScriptSet() && c.point != 0xAA && c.point != 0xBA;
    } else if (c.kind == text::CharKind::Letter && c.scripts != text::LatinScriptSet()) {
      // An accented Latin letter stays among styled ones (the styles write only ASCII's
      // forms); a letter of another script or a plain digit makes the word real text.
      ++otherLetters;
      if (c.scripts != 0) ++foreignLetters;
    }
  }
  const bool inContext = otherLetters == 0 &&
                         (asciiLetters == 0 || (allSmall && styledLetters >= 2)) &&
                         (always || styledLetters > 0);
  // Signs alone, or a few small letters beside ASCII: styled only on a line a style wrote.
  if (!inContext && otherLetters == 0 && (asciiLetters == 0 || allSmall) && styledHere &&
      std::any_of(chars.begin() + static_cast<std::ptrdiff_t>(first),
                  chars.begin() + static_cast<std::ptrdiff_t>(end),
                  [](const Char& c) { return c.styled == 1; })) {
    weakWords.emplace_back(first, end);
  }
  // Whether a character beyond ASCII is left that an alphabet may have written.
  bool unitLeft = false;
  for (std::size_t k = first; k < end && (styledHere || !unitLeft); ++k) {
    Char& c = chars[k];
    if ((c.styled == 2 && foreignLetters == 0) || (c.styled == 1 && inContext)) ReadStyled(c);
    unitLeft = unitLeft || (c.kind != text::CharKind::Mark && IsUnit(c));
  }

  if (!beyondAscii || !unitLeft) return;

  // The alphabets' units, a stretch between signs at a time.
  const auto isUnit = [&](const Char& c) { return IsUnit(c); };
  const auto isLetter = [&](const Char& c) {
    return c.kind == text::CharKind::Letter && c.scripts != 0;
  };
  const auto isForeignLetter = [&](const Char& c) {
    return isLetter(c) && c.scripts != text::LatinScriptSet();
  };
  std::size_t k = first;
  while (k < end) {
    const auto apart = [&](const Char& c) {
      return c.regionalLetter ||
             ((c.kind == text::CharKind::Sign || c.kind == text::CharKind::Other) && !c.changed &&
              !isUnit(c));
    };
    if (apart(chars[k])) {
      ++k;
      continue;
    }
    std::size_t stop = k;
    while (stop < end && !apart(chars[stop])) ++stop;
    bool madeOfUnits = true;
    bool anyUnit = false;
    for (std::size_t m = k; m < stop && madeOfUnits; ++m) {
      const Char& c = chars[m];
      if (c.kind != text::CharKind::Mark) {
        const bool unit = isUnit(c);
        anyUnit = anyUnit || unit;
        madeOfUnits = unit || c.point < 0x80 || c.changed;
      }
    }
    if (!madeOfUnits || !anyUnit) {
      k = stop;
      continue;
    }
    text::ScriptMix mix;
    for (std::size_t m = k; m < stop; ++m) mix.Add(chars[m].scripts);
    bool styled = mix.Mixed();
    for (std::size_t m = k; m < stop && !styled; ++m) {
      const Char& c = chars[m];
      if (!isUnit(c) || c.scripts != 0 || c.kind != text::CharKind::Sign) continue;
      // A sign of an alphabet beside a letter: no real word puts it there.
      std::size_t before = m;
      while (before > k && chars[before - 1].kind == text::CharKind::Mark) --before;
      std::size_t after = m + 1;
      while (after < stop && chars[after].kind == text::CharKind::Mark) ++after;
      const bool letterBefore = before > k && isLetter(chars[before - 1]);
      const bool letterAfter = after < stop && isLetter(chars[after]);
      styled = (letterBefore && letterAfter) ||
               (letterBefore && isForeignLetter(chars[before - 1])) ||
               (letterAfter && isForeignLetter(chars[after]));
    }
    {
      std::uint64_t alphabets = ~std::uint64_t{0};
      // The alphabets that hold every character of the stretch beyond ASCII, the styles'
      // letters read back included.
      std::uint64_t holdingAll = ~std::uint64_t{0};
      bool anyStyled = false;
      for (std::size_t m = k; m < stop; ++m) {
        const Char& c = chars[m];
        if (c.point >= 'A' && c.point <= 'Z') {
          // An alphabet leaves capitals as they are only where it holds them.
          alphabets &= asciiAlphabets[c.point];
          holdingAll &= asciiAlphabets[c.point];
        }
        if (c.kind == text::CharKind::Mark || c.point < 0x80) continue;
        const std::uint64_t holding = AlphabetsOf(c);
        if (isUnit(c)) alphabets &= holding;
        holdingAll &= holding;
        anyStyled = anyStyled || c.styled != 0;
      }
      // Among letters a style wrote, an alphabet's sign that the same alphabet's letters
      // surround is that alphabet's too.
      styled = (styled && alphabets != 0) || (anyStyled && holdingAll != 0);
      if (styled) {
        styledAlphabets |= alphabets;
        ReadUnits(k, stop, alphabets);
      } else if (alphabets != 0) {
        pending.push_back({k, stop, alphabets});
      }
    }
    k = stop;
  }
}

bool PlainConverter::IsUnit(const Char& c) const {
  return !c.chosen && !c.changed && c.point >= 0x80 &&
         (acrossAlphabets[c.out[0]] != None || (c.units == 2 && acrossAlphabets[c.out[1]] != None));
}

std::uint64_t PlainConverter::AlphabetsOf(const Char& c) const {
  const char16_t units[2] = {
      c.units == 2 ? text::utf16::HighSurrogateOf(c.point) : static_cast<char16_t>(c.point),
      c.units == 2 ? text::utf16::LowSurrogateOf(c.point) : u'\0'};
  std::uint64_t alphabets = 0;
  for (std::size_t u = 0; u < c.units; ++u) {
    const auto found = std::ranges::lower_bound(unitAlphabets, units[u], {},
                                                &std::pair<char16_t, std::uint64_t>::first);
    if (found != unitAlphabets.end() && found->first == units[u]) alphabets |= found->second;
  }
  return alphabets;
}

char16_t PlainConverter::LetterIn(char16_t unit, std::uint64_t alphabets) const {
  // The letter the alphabets that may have written the stretch agree on, else the one all
  // the known alphabets agree on.
  char16_t agreed = None;
  auto entry = std::ranges::lower_bound(unitLetters, unit, {}, &UnitLetter::unit);
  for (; entry != unitLetters.end() && entry->unit == unit; ++entry) {
    if ((alphabets >> entry->alphabet & 1) == 0) continue;
    if (agreed == None) {
      agreed = entry->letter;
    } else if (Folded(agreed) != Folded(entry->letter)) {
      return acrossAlphabets[unit];
    } else {
      agreed = std::min(agreed, entry->letter);
    }
  }
  return agreed != None ? agreed : acrossAlphabets[unit];
}

void PlainConverter::ReadUnits(std::size_t first, std::size_t end, std::uint64_t alphabets) {
  for (std::size_t m = first; m < end; ++m) {
    Char& c = chars[m];
    if (!IsUnit(c)) continue;
    for (std::size_t u = 0; u < c.units; ++u) {
      const char16_t letter = LetterIn(c.out[u], alphabets);
      if (letter == TwoLetters) {
        ++ambiguous;
      } else if (letter != None) {
        c.out[u] = letter;
      }
    }
    c.changed = true;
  }
}

void PlainConverter::Emit(std::u16string_view piece, std::u16string& out) {
  // No character comes out longer than twice its units (a circled ten is two digits), and
  // composing only shortens.
  const std::size_t start = out.size();
  out.resize(start + 2 * piece.size());
  char16_t* const begin = out.data();
  char16_t* write = begin + start;
  std::size_t k = 0;
  while (k < chars.size()) {
    if (!chars[k].toCompose) {
      const Char& c = chars[k];
      const char16_t* from = c.changed ? c.out : piece.data() + c.at;
      const std::size_t count = c.changed ? c.count : c.units;
      write[0] = from[0];
      if (count == 2) write[1] = from[1];
      write += count;
      ++k;
      continue;
    }
    // A word that changed comes out composed: each mark joins the character before it where
    // Unicode composes the two, until one does not.
    composed.clear();
    for (; k < chars.size() && chars[k].toCompose; ++k) {
      const Char& c = chars[k];
      if (c.count == 0) continue;
      const bool mark = !c.changed && c.kind == text::CharKind::Mark;
      if (!c.changed) {
        composed.push_back({c.point, mark});
      } else {
        for (std::size_t u = 0; u < c.count; ++u) composed.push_back({c.out[u], false});
      }
    }
    std::size_t starter = composed.size();
    bool blocked = false;
    std::size_t kept = 0;
    for (std::size_t m = 0; m < composed.size(); ++m) {
      auto [point, mark] = composed[m];
      if (mark) {
        // A mark that is another one by its canonical decomposition, as U+0341 is U+0301.
        const std::span<const char32_t> single = text::CanonicalDecomposition(point);
        if (single.size() == 1) point = single[0];
        if (starter < kept && !blocked) {
          if (const char32_t joined = text::ComposePair(composed[starter].point, point);
              joined != 0) {
            composed[starter].point = joined;
            continue;
          }
          blocked = true;
        }
      } else {
        starter = kept;
        blocked = false;
      }
      composed[kept++] = {point, mark};
    }
    for (std::size_t m = 0; m < kept; ++m) {
      const char32_t point = composed[m].point;
      if (point > 0xFFFF) {
        *write++ = text::utf16::HighSurrogateOf(point);
        *write++ = text::utf16::LowSurrogateOf(point);
      } else {
        *write++ = static_cast<char16_t>(point);
      }
    }
  }
  out.resize(static_cast<std::size_t>(write - begin));
}

PlainStreamRestyler::PlainStreamRestyler(std::optional<std::u16string_view> alphabet,
                                         const std::vector<std::u16string_view>& known,
                                         bool asCodeUnits)
    : PlainStreamRestyler(MakePlainTables(alphabet, known), asCodeUnits) {}

PlainStreamRestyler::PlainStreamRestyler(std::span<const Style* const> styles, bool asCodeUnits)
    : PlainStreamRestyler(MakePlainTables(styles), asCodeUnits) {}

PlainStreamRestyler::PlainStreamRestyler(std::shared_ptr<const PlainTables> made, bool asCodeUnits)
    : converter(made),
      tables(*made),
      quick(!asCodeUnits && made->anyLineLetter),
      encoder(asCodeUnits) {}

std::size_t PlainStreamRestyler::MaxOutputBytes(std::size_t count) const {
  // The converter writes at most two units for each it takes (a circled ten is two digits),
  // and holds back less than a line's bound: the decoded units of this piece and those.
  return text::TextEncoder::MaxBytes(
      2 * (text::Utf8Decoder::MaxUnits(count) + PlainConverter::HeldUnits));
}

std::size_t PlainStreamRestyler::Write(bool atEnd, char* out) {
  std::size_t written = encoder.Encode(converted.data(), converted.size(), out);
  if (atEnd) written += encoder.EndText(out + written);
  loneSurrogates = encoder.LoneSurrogates();
  return written;
}

std::size_t PlainStreamRestyler::Restyle(const char* in, std::size_t count, char* out) {
  if (failed) return 0;
  if (!quick) return Convert(in, count, out);
  std::size_t at = 0;
  std::size_t written = 0;
  while (at < count && !failed) {
    if (atLineStart) {
      std::size_t wrote = 0;
      const std::size_t read = ReadLinesQuickly(reinterpret_cast<const unsigned char*>(in) + at,
                                                count - at, out + written, wrote);
      at += read;
      written += wrote;
      skipped += read;
      if (at == count) break;
    }
    // The line the bytes could not give, or the piece's last, goes the full way.
    const void* newline = std::memchr(in + at, '\n', count - at);
    const std::size_t end =
        newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - in) + 1
                           : count;
    written += Convert(in + at, end - at, out + written);
    // Ended by its line end, the decoder and the converter hold nothing.
    atLineStart = newline != nullptr;
    at = end;
  }
  return written;
}

std::size_t PlainStreamRestyler::Convert(const char* in, std::size_t count, char* out) {
  units.resize(text::Utf8Decoder::MaxUnits(count));
  units.resize(decoder.Decode(in, count, units.data()));
  converted.clear();
  converter.Convert(units, converted);
  if (!decoder.Failed()) return Write(false, out);
  Fail(skipped + decoder.ErrorOffset(), decoder.ErrorByte());
  converter.Finish(converted);
  return Write(true, out);
}

std::size_t PlainStreamRestyler::ReadLinesQuickly(const unsigned char* in, std::size_t count,
                                                  char* out, std::size_t& written) {
  const unsigned char* read = in;
  const unsigned char* const end = in + count;
  const unsigned char* lineStart = in;
  char* write = out;
  char* lineOut = out;
  // Byte by byte up to here, where 32 at a time did not serve.
  const unsigned char* singly = in;
  while (read < end) {
#if QUILLORA_CPU_X86
    if (read >= singly && end - read >= 35) {
      if (ReadBlock(tables.lineLetters, tables.asciiStays, read, write, lineStart, lineOut))
        continue;
      singly = read + 32;
    }
#endif
    const unsigned char byte = *read;
    if (byte < 0x80) {
      if (byte == '\n') {
        *write++ = '\n';
        lineStart = ++read;
        lineOut = write;
        continue;
      }
      const char letter = tables.lineLetters[byte];
      if (letter == '\0') break;
      *write++ = letter;
      ++read;
      continue;
    }
    // F0 9D 90 80 to F0 9D 9F BF: U+1D400 to U+1D7FF.
    if (end - read < 4 || read[1] != 0x9D || byte != 0xF0 || (read[2] & 0xF0) != 0x90 ||
        (read[3] & 0xC0) != 0x80) {
      break;
    }
    const char letter = tables.lineLetters[128 + ((read[2] & 0x0FU) << 6 | (read[3] & 0x3FU))];
    if (letter == '\0') break;
    *write++ = letter;
    read += 4;
  }
  written = static_cast<std::size_t>(lineOut - out);
  return static_cast<std::size_t>(lineStart - in);
}

std::size_t PlainStreamRestyler::Finish(char* out) {
  if (failed) return 0;
  decoder.Finish();
  if (decoder.Failed()) Fail(skipped + decoder.ErrorOffset(), decoder.ErrorByte());
  converted.clear();
  converter.Finish(converted);
  return Write(true, out);
}

std::unique_ptr<PlainStreamRestyler> MakePlainRestyler(
    std::optional<std::u16string_view> alphabet, const std::vector<std::u16string_view>& known,
    bool codeUnits) {
  return std::make_unique<PlainStreamRestyler>(alphabet, known, codeUnits);
}

StreamRestylerMaker PlainRestylerMaker(std::optional<std::u16string_view> alphabet,
                                       const std::vector<std::u16string_view>& known,
                                       bool codeUnits) {
  std::shared_ptr<const PlainTables> made = MakePlainTables(alphabet, known);
  return [made, codeUnits]() -> std::unique_ptr<StreamRestyler> {
    return std::make_unique<PlainStreamRestyler>(made, codeUnits);
  };
}

namespace {

// One restyler's outcome through the next.
class ChainedRestyler final : public StreamRestyler {
 public:
  ChainedRestyler(std::unique_ptr<StreamRestyler> firstStage,
                  std::unique_ptr<StreamRestyler> secondStage)
      : first(std::move(firstStage)), second(std::move(secondStage)) {}

  std::size_t MaxOutputBytes(std::size_t count) const override {
    return second->MaxOutputBytes(first->MaxOutputBytes(count));
  }

  std::size_t Restyle(const char* in, std::size_t count, char* out) override {
    if (failed) return 0;
    between.resize(first->MaxOutputBytes(count));
    const std::size_t written = first->Restyle(in, count, between.data());
    std::size_t result = second->Restyle(between.data(), written, out);
    if (first->Failed()) {
      Fail(first->ErrorOffset(), first->ErrorByte());
      result += second->Finish(out + result);
    }
    loneSurrogates = first->LoneSurrogates() + second->LoneSurrogates();
    return result;
  }

  std::size_t Finish(char* out) override {
    if (failed) return 0;
    between.resize(first->MaxOutputBytes(0));
    const std::size_t written = first->Finish(between.data());
    std::size_t result = second->Restyle(between.data(), written, out);
    if (first->Failed()) Fail(first->ErrorOffset(), first->ErrorByte());
    result += second->Finish(out + result);
    loneSurrogates = first->LoneSurrogates() + second->LoneSurrogates();
    return result;
  }

 private:
  std::unique_ptr<StreamRestyler> first;
  std::unique_ptr<StreamRestyler> second;
  std::vector<char> between;
};

}  // namespace

std::function<std::unique_ptr<StreamRestyler>(LineSpill* spill)> ReadBackRestylerMaker(
    std::span<const Style* const> styles) {
  std::vector<const Style*> rest;
  bool turned = false;
  for (const Style* style : styles) {
    if (style->kind == StyleKind::UpsideDown) {
      turned = true;
    } else {
      rest.push_back(style);
    }
  }
  std::shared_ptr<const PlainTables> made = rest.empty() ? nullptr : MakePlainTables(rest);
  return [made, turned](LineSpill* spill) -> std::unique_ptr<StreamRestyler> {
    std::unique_ptr<StreamRestyler> readBack;
    if (made) readBack = std::make_unique<PlainStreamRestyler>(made, false);
    if (!turned) return readBack;
    // Upside-down is its own inverse: turned again, the text is back.
    std::unique_ptr<StreamRestyler> turnedBack =
        spill != nullptr ? MakeUpsideDownRestyler(*spill) : MakeUpsideDownRestyler();
    if (!readBack) return turnedBack;
    return std::make_unique<ChainedRestyler>(std::move(turnedBack), std::move(readBack));
  };
}

std::unique_ptr<StreamRestyler> MakeReadBackRestyler(std::span<const Style* const> styles,
                                                     LineSpill* spill) {
  return ReadBackRestylerMaker(styles)(spill);
}

}  // namespace quillora::styles
