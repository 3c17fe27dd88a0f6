#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "styles/regionalindicators.h"
#include "styles/styles.h"
#include "tests/styles/restyleinpieces.h"
#include "tests/text/utf8reference.h"
#include "text/decompositions.h"

// What a letter set writes, a code point at a time, for the tests and the fuzzer to hold the
// restyler to.
namespace quillora::styles {

/// Per ASCII byte the outcome of a letter set of the registry, 0 for none.
inline std::array<char32_t, 128> FormsOf(const Style& style) {
  std::array<char32_t, 128> forms{};
  for (std::size_t k = 0; k < style.forms->size(); ++k) forms[0x20 + k] = (*style.forms)[k];
  return forms;
}

/// The same for a --style-text: its positions stand for A-Z, a-z, 0-9.
inline std::array<char32_t, 128> FormsOf(std::u16string_view styleText) {
  std::string characters;
  for (char c = 'A'; c <= 'Z'; ++c) characters += c;
  for (char c = 'a'; c <= 'z'; ++c) characters += c;
  for (char c = '0'; c <= '9'; ++c) characters += c;
  std::array<char32_t, 128> forms{};
  std::size_t position = 0;
  for (std::size_t k = 0; k < styleText.size(); ++k, ++position) {
    char32_t point = styleText[k];
    if (point >= 0xD800 && point < 0xDC00) {
      point = 0x10000 + ((point - 0xD800) << 10) + (styleText[++k] - 0xDC00);
    }
    forms[static_cast<unsigned char>(characters[position])] = point;
  }
  return forms;
}

/// A style text that makes regional indicators of the capitals, leaves the small letters and
/// makes bold digits, which may begin keycaps: the one shape of table no style of the registry
/// has.
inline constexpr std::u16string_view RegionalAndDigits =
    u"\U0001F1E6\U0001F1E7\U0001F1E8\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1EC\U0001F1ED"
    u"\U0001F1EE\U0001F1EF\U0001F1F0\U0001F1F1\U0001F1F2\U0001F1F3\U0001F1F4\U0001F1F5"
    u"\U0001F1F6\U0001F1F7\U0001F1F8\U0001F1F9\U0001F1FA\U0001F1FB\U0001F1FC\U0001F1FD"
    u"\U0001F1FE\U0001F1FF"
    u"abcdefghijklmnopqrstuvwxyz"
    u"\U0001D7CE\U0001D7CF\U0001D7D0\U0001D7D1\U0001D7D2\U0001D7D3\U0001D7D4\U0001D7D5"
    u"\U0001D7D6\U0001D7D7";

inline bool IsKeycapBase(char32_t point) {
  return point < 0x80 &&
         std::string_view("0123456789#*").find(static_cast<char>(point)) != std::string_view::npos;
}

// One code point at a time: each ASCII character with a form becomes it, and so does the base
// of a character whose canonical decomposition starts with one, its marks after it; a keycap's
// base stays; a regional indicator so made next to another one, made or found, gets an
// invisible separator between them; everything else stays. The first byte that is not UTF-8
// ends the outcome.
inline Outcome Modelled(const std::array<char32_t, 128>& forms, std::string_view input) {
  Outcome outcome;
  std::vector<char32_t> points;
  for (std::size_t at = 0; at < input.size();) {
    char32_t point = 0;
    const std::size_t length = quillora::testing::ReferenceSequence(input, at, point);
    if (length == 0) {
      outcome.failed = true;
      outcome.errorOffset = at;
      outcome.errorByte = static_cast<unsigned char>(input[at]);
      break;
    }
    points.push_back(point);
    at += length;
  }
  const auto pointAt = [&points](std::size_t k) { return k < points.size() ? points[k] : 0; };
  enum class Last { Other, Made, Found } last = Last::Other;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const char32_t point = points[k];
    const std::span<const char32_t> parts = text::CanonicalDecomposition(point);
    const char32_t base = parts.empty() ? point : parts[0];
    // A form that is its own character changes nothing, not even how it is composed.
    const char32_t form = base < 128 && forms[base] != base ? forms[base] : 0;
    const bool keycap =
        IsKeycapBase(point) &&
        (pointAt(k + 1) == 0x20E3 || (pointAt(k + 1) == 0xFE0F && pointAt(k + 2) == 0x20E3));
    if (form == 0 || keycap) {
      if (IsRegionalIndicator(point) && last == Last::Made) {
        quillora::testing::AppendUtf8(InvisibleSeparator, outcome.bytes);
      }
      quillora::testing::AppendUtf8(point, outcome.bytes);
      last = IsRegionalIndicator(point) ? Last::Found : Last::Other;
      continue;
    }
    if (IsRegionalIndicator(form) && last != Last::Other) {
      quillora::testing::AppendUtf8(InvisibleSeparator, outcome.bytes);
    }
    quillora::testing::AppendUtf8(form, outcome.bytes);
    for (std::size_t m = 1; m < parts.size(); ++m)
      quillora::testing::AppendUtf8(parts[m], outcome.bytes);
    last = IsRegionalIndicator(form) && parts.size() <= 1 ? Last::Made : Last::Other;
  }
  return outcome;
}

}  // namespace quillora::styles
