#pragma once

#include <cstddef>
#include <string>

#include "alphabets/templateformat.h"
#include "styles/streamrestyler.h"
#include "text/utf8codec.h"

namespace quillora::cli {

/// --make-template over a UTF-8 stream: its lines become the UTF-16LE template the window and
/// --template read, through the alphabets library's own writer. At a bad byte the lines before
/// it go out whole, the last one with its line end.
class TemplateMaker final : public styles::StreamRestyler {
 public:
  std::size_t MaxOutputBytes(std::size_t count) const override;
  std::size_t Restyle(const char* in, std::size_t count, char* out) override;
  std::size_t Finish(char* out) override;

 private:
  std::size_t Take(char* out);

  text::Utf8Decoder decoder;
  TemplateWriter writer;
  std::u16string units;
  std::string bytes;
};

}  // namespace quillora::cli
