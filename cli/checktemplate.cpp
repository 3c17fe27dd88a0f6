#include "cli/checktemplate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "alphabets/builtinalphabets.h"
#include "alphabets/templatefile.h"
#include "alphabets/templateformat.h"
#include "cli/maketemplate.h"
#include "engine/alphabetpositions.h"
#include "text/utf16.h"
#include "text/utf8codec.h"

namespace quillora::cli {
namespace {

// A unit as the user can read it in a message: printable ASCII as itself, else U+XXXX.
std::string Shown(char16_t unit) {
  if (unit > 0x20 && unit < 0x7F) return std::string("'") + static_cast<char>(unit) + "'";
  return "U+" + text::utf16::HexCodePoint(unit);
}

// The code unit that position `position` searches for, as messages show it.
std::string ShownSearchUnit(std::size_t position) {
  const std::optional<char16_t> unit = SearchUnitAt(position);
  return unit ? Shown(*unit) : "nothing";
}

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Names the last unit that an alphabet of `length` positions covers. Position 1 is 'A' and
// position 33 is 'a', with six signs at 27 to 32 between them. So length 5 gives 'A' + 4, "A-E
// only", and length 40 gives 'a' + 7, "also a-h". The branches run upwards, each relying on the
// smaller lengths having returned already.
std::string Reach(std::size_t length) {
  if (length == 0) return "empty: restyles nothing";
  if (length < 26) return std::string("reaches A-") + static_cast<char>('A' + length - 1) + " only";
  if (length == 26) return "reaches A-Z only";
  if (length < 33) {
    return std::string("reaches A-Z, then the signs [\\]^_` up to ") + ShownSearchUnit(length);
  }
  if (length < 58) {
    return std::string("reaches A-Z, also a-") + static_cast<char>('a' + length - 33);
  }
  if (length == 58) return "reaches A-Z, also a-z";
  return "reaches A-Z, a-z and further (positions 59 and on stand for '{' and the code units "
         "after it)";
}

// The report lists this many of each kind per line and counts the rest, so that its size and
// the memory it takes do not grow with the line.
constexpr std::size_t Listed = 4;

// The first Listed items of a kind and how many there are in all.
template <typename Item>
class FirstFew {
 public:
  void Add(const Item& item) {
    if (count < Listed) items[count] = item;
    ++count;
  }
  std::size_t Count() const { return count; }
  std::size_t Kept() const { return std::min(count, Listed); }
  const Item& operator[](std::size_t k) const { return items[k]; }
  /// " and N more" when more were counted than kept, else nothing.
  std::string More() const {
    if (count <= Listed) return "";
    char text[32];
    std::snprintf(text, sizeof text, " and %zu more", count - Listed);
    return text;
  }

 private:
  std::array<Item, Listed> items{};
  std::size_t count = 0;
};

// Where the code unit that position `position` puts in is replaced again by a later position.
struct Chain {
  std::size_t position;
  char16_t unit;
  std::size_t laterPosition;
  // True when no later position matches the unit in its own case, so the chain exists only with
  // case ignored.
  bool onlyIgnoringCase;
};

// What the report says of one line's code units, gathered in one pass.
struct LineFacts {
  FirstFew<std::size_t> pairs;  // the position of each surrogate pair's high surrogate
  FirstFew<std::size_t> lone;   // the position of each lone surrogate
  FirstFew<Chain> chains;
};

LineFacts GatherFacts(std::u16string_view line) {
  LineFacts facts;
  const std::size_t length = line.size();
  for (std::size_t k = 0; k < length; ++k) {
    if (text::utf16::IsHighSurrogate(line[k]) && k + 1 < length &&
        text::utf16::IsLowSurrogate(line[k + 1])) {
      facts.pairs.Add(k + 1);
      ++k;
    } else if (text::utf16::IsSurrogate(line[k])) {
      facts.lone.Add(k + 1);
    }
  }
  // The engine's own rule says which later position reaches each replacement unit again.
  for (std::size_t i = 1; i <= length; ++i) {
    const char16_t unit = line[i - 1];
    if (const auto exact = NextPositionReaching(unit, i, length, false)) {
      facts.chains.Add({i, unit, *exact, false});
    } else if (const auto folded = NextPositionReaching(unit, i, length, true)) {
      facts.chains.Add({i, unit, *folded, true});
    }
  }
  return facts;
}

std::string DescribeLine(std::u16string_view line, std::size_t number,
                         std::unordered_map<std::u16string_view, std::size_t>& firstSeen,
                         bool& reachesSmallLetters) {
  std::string text = "line " + std::to_string(number) + ": " +
                     Plural(line.size(), "code unit", "code units") + "; " + Reach(line.size());
  if (line.size() >= 33) reachesSmallLetters = true;
  if (const auto [seen, first] = firstSeen.try_emplace(line, number); !first) {
    text += "; same as line " + std::to_string(seen->second);
  }

  const LineFacts facts = GatherFacts(line);
  const FirstFew<std::size_t>& pairs = facts.pairs;
  if (pairs.Count() > 0) {
    text += "; " + Plural(pairs.Count(), "character", "characters") + " above U+FFFF at positions";
    for (std::size_t k = 0; k < pairs.Kept(); ++k) {
      text += (k == 0 ? " " : ", ") + std::to_string(pairs[k]) + "-" + std::to_string(pairs[k] + 1);
    }
    text += pairs.More() +
            ": each takes two positions, comes out whole only where its two letters stand side "
            "by side in that order, and shifts every later letter by one";
  }
  const FirstFew<std::size_t>& lone = facts.lone;
  if (lone.Count() > 0) {
    text += "; " + Plural(lone.Count(), "lone surrogate", "lone surrogates") + " at position" +
            (lone.Count() == 1 ? "" : "s");
    for (std::size_t k = 0; k < lone.Kept(); ++k) {
      text += (k == 0 ? " " : ", ") + std::to_string(lone[k]);
    }
    text += lone.More();
  }

  const FirstFew<Chain>& chains = facts.chains;
  for (std::size_t k = 0; k < chains.Kept(); ++k) {
    const Chain& chain = chains[k];
    text += "; chaining: position " + std::to_string(chain.position) + " (" +
            ShownSearchUnit(chain.position) + ") puts in " + Shown(chain.unit) +
            ", which position " + std::to_string(chain.laterPosition) + " replaces again";
    if (chain.onlyIgnoringCase) text += " when case is ignored";
  }
  if (chains.Count() > Listed) {
    text += "; " + std::to_string(chains.Count() - Listed) + " more letters are replaced again";
  }
  return text + "\n";
}

bool LooksLikeUtf8(std::string_view head, bool whole) {
  if (head.find('\0') != std::string_view::npos) return false;
  text::Utf8Decoder decoder;
  decoder.Validate(head.data(), head.size());
  // A head cut off inside a sequence is no sign against UTF-8.
  if (whole) decoder.Finish();
  return !decoder.Failed();
}

// A file name as one word that cmd, PowerShell and sh all read back as it is.
std::string ShellWord(std::u16string_view name) {
  std::string word = text::EncodeUtf8(name);
  // A leading '-' would read as an option.
  if (word.starts_with("-")) word = "./" + word;
  const bool plain = !word.empty() && std::ranges::all_of(word, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._-/+,=@:").find(c) != std::string_view::npos;
  });
  if (plain) return word;
#ifdef _WIN32
  // No Windows file name holds a '"'; cmd and PowerShell both take the rest inside them.
  return '"' + word + '"';
#else
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

// The report goes out a line at a time, so that it is never held whole: a template of many
// lines can make a report larger than itself.
void DescribeTemplate(std::string_view head, std::uint64_t size, const TemplateResult& lines,
                      std::u16string_view shownName, const ReportWriter& write) {
  const std::string name = text::EncodeUtf8(shownName);
  const std::size_t count = lines.alphabets.size();
  std::string report = name + ": " + Plural(count, "alphabet", "alphabets");
  report += count == 0 ? "; the window's list will be empty and text stays unchanged\n"
                       : ", listed by the window in this order\n";

  const bool whole = head.size() == size;
  const auto startsWith = [&](std::string_view prefix) { return head.starts_with(prefix); };
  // Converted in place: the input is read whole before the new file takes its place.
  const std::string file = ShellWord(shownName);
  const std::string convert =
      "Convert it: quillora-restyle --make-template -o " + file + " " + file;
  const bool marked = startsWith("\xFF\xFE");
  const InputEncoding guessed = GuessEncoding(head);
  if (startsWith("\xFE\xFF")) {
    report +=
        "warning: it starts with FE FF, so it is UTF-16 big-endian; the window reads "
        "little-endian and gets every character with its bytes swapped. " +
        convert + "\n";
  } else if (startsWith("\xEF\xBB\xBF") || (!marked && size >= 2 && LooksLikeUtf8(head, whole))) {
    report +=
        "warning: it looks like UTF-8, as Notepad and most editors save text; the window reads "
        "UTF-16 little-endian and gets other characters. " +
        convert + " (or save it in Notepad with the encoding UTF-16 LE)\n";
  } else if (!marked && size >= 2 && guessed == InputEncoding::Utf16Be) {
    report +=
        "warning: it looks like UTF-16 big-endian; the window reads little-endian and "
        "gets every character with its bytes swapped. " +
        convert + "\n";
  } else if (!marked && size >= 2 && head.find('\0') == std::string_view::npos) {
    report +=
        "warning: it looks like text in an ANSI or OEM code page, which is neither UTF-8 nor "
        "UTF-16; the window gets other characters. Save it in Notepad with the encoding "
        "UTF-16 LE (or save it as UTF-8, then: " +
        convert.substr(std::string_view("Convert it: ").size()) + ")\n";
  }
  if (size >= 2 && !marked) {
    report +=
        "warning: it does not start with the bytes FF FE; the window drops its first two "
        "bytes, so the first character of the first alphabet is lost";
    report += guessed == InputEncoding::Utf16Le ? ". " + convert + "\n" : "\n";
  }
  if (size % 2 == 1) {
    report +=
        "warning: it ends in a single byte that belongs to no character; the window "
        "drops it\n";
  }
  if (lines.shortfall == ReadShortfall::OutOfMemory) {
    report +=
        "warning: not all of it could be read (out of memory); the window may fail the "
        "same way\n";
  } else if (lines.shortfall != ReadShortfall::None) {
    report += "warning: only its first " + Plural(count, "line was", "lines were") +
              " read, since " + DescribeShortfall(lines.shortfall) +
              "; the window stops at the same point and offers " +
              (count == 1 ? "that alphabet" : "those alphabets") + " only\n";
  }

  // Hashed, so that many long equal lines cost their length once each, not once per comparison.
  std::unordered_map<std::u16string_view, std::size_t> firstSeen;
  firstSeen.reserve(count);
  bool reachesSmallLetters = false;
  write(report);
  for (std::size_t k = 0; k < count; ++k) {
    write(DescribeLine(lines.alphabets[k], k + 1, firstSeen, reachesSmallLetters));
  }
  if (reachesSmallLetters) {
    write(
        "note: with ignore case, positions 1-26 replace the small letters too, so "
        "positions 33-58 only touch small letters that earlier positions put in\n");
  }
}

}  // namespace

TemplateCheck CheckTemplate(const std::filesystem::path& path, std::u16string_view shownName,
                            bool named, const ReportWriter& writeReport) {
  TemplateCheck check;
  const std::string name = text::EncodeUtf8(shownName);
  // One open: the head and the size come from the handle whose lines are then read.
  TemplateFile file = TemplateFile::Open(path);
  if (!file.IsOpen()) {
    if (named) {
      check.error = "cannot open " + name + ": " + file.Failure();
      check.exitCode = ExitCode::NoInput;
    } else {
      writeReport(name + " cannot be opened here (" + file.Failure() + "); the window offers its " +
                  std::to_string(BuiltInAlphabetCount) + " built-in alphabets\n");
    }
    return check;
  }
  const std::string head = file.ReadHead(EncodingHeadBytes);
  const std::uint64_t size = file.Size();
  const TemplateResult lines = ReadTemplate(std::move(file));
  DescribeTemplate(head, size, lines, shownName, writeReport);
  check.exitCode = lines.alphabets.empty() ? ExitCode::NoAlphabet : ExitCode::Success;
  return check;
}

}  // namespace quillora::cli
