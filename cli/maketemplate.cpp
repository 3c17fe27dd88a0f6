#include "cli/maketemplate.h"

#include <cstring>

namespace quillora::cli {

std::size_t TemplateMaker::MaxOutputBytes(std::size_t count) const {
  // A unit takes two bytes and a line end four; the mark and a last line's end come on top.
  constexpr std::size_t LineEndBytes = 4;
  return LineEndBytes * (text::Utf8Decoder::MaxUnits(count) + 1) + TemplateMark.size();
}

std::size_t TemplateMaker::Take(char* out) {
  std::memcpy(out, bytes.data(), bytes.size());
  return bytes.size();
}

std::size_t TemplateMaker::Restyle(const char* in, std::size_t count, char* out) {
  if (failed) return 0;
  units.resize(text::Utf8Decoder::MaxUnits(count));
  units.resize(decoder.Decode(in, count, units.data()));
  bytes.clear();
  writer.Write(units, bytes);
  if (decoder.Failed()) {
    Fail(decoder.ErrorOffset(), decoder.ErrorByte());
    writer.Finish(bytes);
  }
  return Take(out);
}

std::size_t TemplateMaker::Finish(char* out) {
  if (failed) return 0;
  decoder.Finish();
  if (decoder.Failed()) Fail(decoder.ErrorOffset(), decoder.ErrorByte());
  bytes.clear();
  writer.Finish(bytes);
  return Take(out);
}

}  // namespace quillora::cli
