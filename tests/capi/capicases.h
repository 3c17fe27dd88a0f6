/*
 * Turns the rows of a tab-separated table into the two things the tests compare: a restyler made
 * through the C interface and the arguments that ask the command line tool for the same. The table
 * is parsed once, on first use, and shared by reference from then on. Further helpers run a text
 * through a restyler in one call or as a stream, collecting output in the order it was made. UTF-8
 * is decoded and checked here without the library, so its results are judged independently, and
 * the owning pointers free restylers and streams through the C interface.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "capi/quillora.h"
#include "tests/common/testsupport.h"

// The table of cases in cases.tsv, which the C interface is held to, and the restylers its
// choices make.
namespace quillora::testing {

// One row, with members in column order, as ReadCases fills them by position. Input and message
// are already unescaped, while the choice is still escaped and is unescaped only after its kind is
// cut off.
struct CapiCase {
  std::string name;
  // A kind and a value around the first colon, so the value may hold colons itself. The colon is
  // needed even when the value is empty.
  std::string choice;
  // Searched for the letters i and p; other characters have no effect.
  std::string flags;
  std::string input;
  std::string status;
  std::string offset;
  std::string message;
};

/// The bytes a field of the table stands for: \n \r \t \\ and \xHH escaped.
inline std::string Unescape(std::string_view field) {
  std::string bytes;
  for (std::size_t k = 0; k < field.size(); ++k) {
    // A backslash with nothing after it stands for itself.
    if (field[k] != '\\' || k + 1 == field.size()) {
      bytes += field[k];
      continue;
    }
    const char next = field[++k];
    if (next == 'n') {
      bytes += '\n';
    } else if (next == 'r') {
      bytes += '\r';
    } else if (next == 't') {
      bytes += '\t';
    } else if (next == 'x' && k + 2 < field.size() + 1) {
      // Here k is on the x, so for \x41 the two digits after it give the single byte 0x41, and k
      // then moves to the last digit for the loop to step past. Text that is not hexadecimal makes
      // stoi throw.
      bytes += static_cast<char>(std::stoi(std::string(field.substr(k + 1, 2)), nullptr, 16));
      k += 2;
    } else {
      // Any other escaped character stands for itself, which is how a doubled backslash becomes
      // one.
      bytes += next;
    }
  }
  return bytes;
}

/// Every row of the table, in its order.
inline std::vector<CapiCase> ReadCases(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are on every platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::vector<CapiCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Adjacent tabs give an empty field rather than being merged, so columns keep their places. A
    // tab inside a field has to be written as an escape.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() != 7) throw std::runtime_error("a row without 7 fields: " + line);
    // "repeat:N:TEXT:TAIL" stands for TEXT N times over, then TAIL.
    if (fields[3].rfind("repeat:", 0) == 0) {
      // The count starts at 7, right after the prefix. In repeat:3:ab:c the colons found are at 8
      // and 11, so the piece is ab and the result is abababc. TEXT ends at the first colon after
      // it, so a colon within it must be escaped; TAIL may hold plain ones.
      const std::size_t colon = fields[3].find(':', 7);
      const std::size_t tail = fields[3].find(':', colon + 1);
      // Without a TAIL the length wraps to a very large number, which substr cuts down to the end
      // of the field.
      const std::string piece = Unescape(fields[3].substr(colon + 1, tail - colon - 1));
      std::string repeated;
      for (std::size_t k = std::stoul(fields[3].substr(7, colon - 7)); k > 0; --k) {
        repeated += piece;
      }
      if (tail != std::string::npos) repeated += Unescape(fields[3].substr(tail + 1));
      fields[3] = repeated;
      // The field is now plain bytes but is unescaped once more when the row is stored. Doubling
      // the backslashes makes that pass give back the same bytes; stepping by 2 skips the pair
      // just made.
      for (std::size_t at = 0; (at = fields[3].find('\\', at)) != std::string::npos; at += 2) {
        fields[3].insert(at, 1, '\\');
      }
    }
    cases.push_back({fields[0], fields[1], fields[2], Unescape(fields[3]), fields[4], fields[5],
                     Unescape(fields[6])});
  }
  return cases;
}

inline const std::vector<CapiCase>& Cases() {
  // Built on the first call and constant afterwards, so references to its rows stay valid for the
  // rest of the run.
  static const std::vector<CapiCase> cases = ReadCases(QUILLORA_CAPI_CASES);
  return cases;
}

inline const CapiCase& CaseNamed(const std::string& name) {
  for (const CapiCase& row : Cases()) {
    // The first match wins, so a second row of the same name could not be reached.
    if (row.name == name) return row;
  }
  throw std::runtime_error("no case " + name);
}

/// The names of the cases, for a suite's parameters.
inline std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const CapiCase& row : Cases()) names.push_back(row.name);
  return names;
}

/// A case's name as GoogleTest takes it.
inline std::string TestName(std::string name) {
  // GoogleTest wants names of letters, digits and underscores, and unique ones, so two cases must
  // not differ only in a dash against an underscore.
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

/// The status a word of the table stands for.
inline quillora_status StatusNamed(const std::string& word) {
  // Only statuses a row can expect have a word. A misspelt word throws below instead of passing
  // for some status.
  static const std::pair<const char*, quillora_status> Words[] = {
      {"ok", QUILLORA_OK},
      {"bad-utf8", QUILLORA_BAD_UTF8},
      {"unknown-style", QUILLORA_UNKNOWN_STYLE},
      {"bad-combination", QUILLORA_BAD_COMBINATION},
      {"unknown-alphabet", QUILLORA_UNKNOWN_ALPHABET},
      {"template-error", QUILLORA_TEMPLATE_ERROR},
      {"bad-argument", QUILLORA_BAD_ARGUMENT},
  };
  for (const auto& [name, status] : Words) {
    if (word == name) return status;
  }
  throw std::runtime_error("no status " + word);
}

/// Valid UTF-8 as UTF-16, decoded here apart from the library under test.
inline std::u16string Utf16Of(std::string_view bytes) {
  // Trusts its input: a sequence cut short would be read past its end, so callers pass only text
  // known to be valid.
  std::u16string units;
  for (std::size_t k = 0; k < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[k]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. E2 82 AC gives 2, then 0x82, then 0x20AC.
    auto point = static_cast<char32_t>(length == 1 ? lead : lead & (0x7Fu >> length));
    for (std::size_t j = 1; j < length; ++j) {
      point = (point << 6) | (static_cast<unsigned char>(bytes[k + j]) & 0x3Fu);
    }
    if (point > 0xFFFF) {
      // For U+1F600 the rest after subtracting 0x10000 is 0xF600; its upper bits, 0x3D, give
      // 0xD83D and its lower ten, 0x200, give 0xDE00.
      units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(point);
    }
    k += length;
  }
  return units;
}

/// Whether `bytes` is UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
inline bool ValidUtf8(std::string_view bytes) {
  for (std::size_t k = 0; k < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[k]);
    // Length 0 marks bytes that cannot start a character: continuation bytes, C0 and C1, which
    // could only begin overlong forms, and F5 upwards, which would pass U+10FFFF.
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    // Checking the length first keeps the loop below from reading past the end.
    if (length == 0 || k + length > bytes.size()) return false;
    // For a single byte this mask drops a bit (0x41 becomes 1), which does no harm because the
    // value is used only for longer sequences.
    char32_t point = lead & (0x7Fu >> length);
    for (std::size_t j = 1; j < length; ++j) {
      const auto next = static_cast<unsigned char>(bytes[k + j]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3Fu);
    }
    // Indexed by sequence length, holding the smallest value that needs that many bytes. E0 80 80
    // decodes to 0, below 0x800, and is refused as overlong; ED A0 80 gives 0xD800, a surrogate;
    // F4 90 80 80 gives 0x110000, too large.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length > 1 &&
        (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))) {
      return false;
    }
    k += length;
  }
  return true;
}

/// The template the table's template choices read, written into `folder` as t.txt from
/// template-lines.txt (UTF-8, one alphabet a line).
inline std::filesystem::path WriteCaseTemplate(const TempFolder& folder) {
  std::ifstream in(QUILLORA_CAPI_TEMPLATE_LINES, std::ios::binary);
  std::string bytes = Bom;
  for (std::string line; std::getline(in, line);) {
    const std::u16string units = Utf16Of(line);
    // getline drops the line feed, so each line gets its own CR LF, the last one included.
    bytes += Le(units) + Le(u"\r\n");
  }
  const std::filesystem::path path = folder / "t.txt";
  // MakeRestyler and CommandLineOf both come here for the same row; the second write puts the same
  // content at the same path.
  WriteBytes(path, bytes);
  return path;
}

// unique_ptr calls this only for a non-null pointer, so a restyler that was not made needs no
// special care.
struct RestylerFree {
  void operator()(quillora_restyler* restyler) const { quillora_restyler_free(restyler); }
};
using Restyler = std::unique_ptr<quillora_restyler, RestylerFree>;

struct StreamFree {
  void operator()(quillora_stream* stream) const { quillora_stream_free(stream); }
};
using Stream = std::unique_ptr<quillora_stream, StreamFree>;

/// The restyler a row's choice and flags make, with `folder` holding its template.
inline quillora_status MakeRestyler(const CapiCase& row, const TempFolder& folder, Restyler& made,
                                    quillora_error& error) {
  const std::size_t colon = row.choice.find(':');
  const std::string kind = row.choice.substr(0, colon);
  const std::string value = Unescape(row.choice.substr(colon + 1));
  unsigned flags = 0;
  if (row.flags.find('i') != std::string::npos) flags |= QUILLORA_IGNORE_CASE;
  if (row.flags.find('p') != std::string::npos) flags |= QUILLORA_PLAIN;
  quillora_restyler* restyler = nullptr;
  quillora_status status = QUILLORA_BAD_ARGUMENT;
  if (kind == "style") {
    // For a style, plain is a function of its own rather than a flag.
    status = (flags & QUILLORA_PLAIN) != 0
                 ? quillora_restyler_new_style_plain(value.c_str(), &restyler, &error)
                 : quillora_restyler_new_style(value.c_str(), &restyler, &error);
  } else if (kind == "style-text") {
    status = quillora_restyler_new_style_text(value.data(), value.size(), &restyler, &error);
  } else if (kind == "builtin") {
    // An empty value is passed as NULL, so a row can ask for a built-in choice without naming an
    // alphabet.
    status = quillora_restyler_new_builtin(value.empty() ? nullptr : value.c_str(), flags,
                                           &restyler, &error);
  } else if (kind == "alphabet") {
    status = quillora_restyler_new_alphabet(value.data(), value.size(), flags, &restyler, &error);
  } else if (kind == "template" || kind == "missing-template") {
    // No helper here writes none.txt, so in a fresh folder that path leads nowhere. The value must
    // still be a number, since it is parsed either way.
    const std::filesystem::path path =
        kind == "template" ? WriteCaseTemplate(folder) : folder / "none.txt";
    status =
        quillora_restyler_new_template(path.c_str(), std::stoul(value), flags, &restyler, &error);
  } else {
    throw std::runtime_error("no choice " + row.choice);
  }
  // Takes ownership whatever the status is, so a failed call leaves the caller with null, and an
  // object handed out by mistake is both noticed and freed.
  made.reset(restyler);
  return status;
}

/// The command line that makes the same choice as a row.
inline std::vector<std::string> CommandLineOf(const CapiCase& row, const TempFolder& folder) {
  const std::size_t colon = row.choice.find(':');
  const std::string kind = row.choice.substr(0, colon);
  const std::string value = Unescape(row.choice.substr(colon + 1));
  std::vector<std::string> arguments;
  if (kind == "style") {
    arguments = {"-s", value};
  } else if (kind == "style-text") {
    arguments = {"--style-text", value};
  } else if (kind == "builtin") {
    // A number picks by position and needs -b beside -a, while a name goes with -a alone and an
    // empty value with -b alone: 3 gives -b -a 3.
    const bool number =
        !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    if (number || value.empty()) arguments = {"-b"};
    if (!value.empty()) arguments.insert(arguments.end(), {"-a", value});
  } else if (kind == "alphabet") {
    arguments = {"-A", value};
  } else if (kind == "template" || kind == "missing-template") {
    const std::filesystem::path path =
        kind == "template" ? WriteCaseTemplate(folder) : folder / "none.txt";
    arguments = {"-t", path.string()};
    // Alphabet 0 of a template means that none is chosen, which the tool expresses by leaving -a
    // out.
    if (value != "0") arguments.insert(arguments.end(), {"-a", value});
  }
  if (row.flags.find('i') != std::string::npos) arguments.push_back("-i");
  if (row.flags.find('p') != std::string::npos) arguments.push_back("--plain");
  return arguments;
}

/// A whole text through one call into a buffer of the bound's size.
inline quillora_status RestyleWhole(const quillora_restyler* restyler, std::string_view input,
                                    std::string& out, quillora_error& error) {
  out.assign(quillora_restyle_bound(restyler, input.size()), '\0');
  std::size_t written = 0;
  const quillora_status status = quillora_restyle(restyler, input.data(), input.size(), out.data(),
                                                  out.size(), &written, &error);
  // Cut to what was written even after a failure, so the output ahead of a bad byte can be
  // compared.
  out.resize(written);
  return status;
}

/// Appends what waits in `stream`, taken in small pieces.
inline void Take(quillora_stream* stream, std::string& out) {
  char piece[4096];
  std::size_t written = 0;
  // Stops when nothing waits or when a take fails, so an error cannot keep it looping.
  while (quillora_stream_pending(stream) > 0 &&
         quillora_stream_take(stream, piece, sizeof piece, &written, nullptr) == QUILLORA_OK) {
    out.append(piece, written);
  }
}

/// The same text fed through a stream in pieces cut at `cuts` (ascending offsets).
inline quillora_status RestyleInPieces(const quillora_restyler* restyler, std::string_view input,
                                       const std::vector<std::size_t>& cuts, std::string& out,
                                       quillora_error& error) {
  out.clear();
  quillora_stream* made = nullptr;
  if (const quillora_status status = quillora_stream_new(restyler, &made, &error);
      status != QUILLORA_OK) {
    return status;
  }
  const Stream stream(made);
  std::size_t from = 0;
  std::vector<std::size_t> ends = cuts;
  // The end of the text is the last cut, so no cuts at all means a single piece. Cuts must ascend
  // and stay within the text, or the lengths below would wrap.
  ends.push_back(input.size());
  for (const std::size_t end : ends) {
    std::string piece(quillora_stream_bound(stream.get(), end - from), '\0');
    std::size_t written = 0;
    const quillora_status status =
        quillora_stream_feed(stream.get(), input.data() + from, end - from, piece.data(),
                             piece.size(), &written, &error);
    // Appended before the status is looked at, because a failing piece may have written output for
    // its good part.
    out.append(piece.data(), written);
    if (status != QUILLORA_OK) return status;
    // What waits may also come out with the next piece; taking it now or at the end is alike.
    if (end % 2 == 0) Take(stream.get(), out);
    from = end;
  }
  std::string last(quillora_stream_bound(stream.get(), 0), '\0');
  std::size_t written = 0;
  const quillora_status status =
      quillora_stream_finish(stream.get(), last.data(), last.size(), &written, &error);
  // What finish wrote precedes what still waits, so the two appends must keep this order.
  out.append(last.data(), written);
  Take(stream.get(), out);
  return status;
}

}  // namespace quillora::testing
