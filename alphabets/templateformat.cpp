/*
 * Encodes UTF-16 text, handed over in pieces of any size, as template file bytes. The writer's
 * flags carry its position from one Write to the next, and Finish follows the last piece.
 */
#include "alphabets/templateformat.h"

#include <utility>

namespace quillora {

namespace {

// The length is spelled out because a view made from the bare literal would stop at its first NUL.
constexpr std::string_view LineEnd{"\r\0\n\0", 4};

}  // namespace

void TemplateWriter::Write(std::u16string_view units, std::string& bytes) {
  if (!std::exchange(started, true)) bytes += TemplateMark;
  if (firstUnit && !units.empty()) {
    firstUnit = false;
    if (units.front() == 0xFEFF) units.remove_prefix(1);
  }
  bytes.reserve(bytes.size() + 2 * units.size() + LineEnd.size());
  for (const char16_t unit : units) {
    // The LF of a CR LF is part of the line end already written.
    if (std::exchange(afterCarriageReturn, false) && unit == u'\n') continue;
    if (unit == u'\n' || unit == u'\r' || unit == 0) {
      bytes += LineEnd;
      atLineStart = true;
      afterCarriageReturn = unit == u'\r';
      continue;
    }
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
    atLineStart = false;
  }
}

void TemplateWriter::Finish(std::string& bytes) {
  if (!std::exchange(started, true)) bytes += TemplateMark;
  // "A\n" already has its line end and gets no other; "A" gets one here.
  if (!atLineStart) bytes += LineEnd;
  atLineStart = true;
  afterCarriageReturn = false;
}

}  // namespace quillora
