#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "styles/styles.h"
#include "tests/styles/restyleinpieces.h"

namespace quillora::styles {

/// What piping the text through each style's own restyler in turn gives: the letter set first,
/// then the marks in their order; a stage gets what the one before wrote, and where that one
/// stopped at a bad byte, the run stops there.
inline Outcome Piped(const std::vector<const Style*>& styles, std::string_view input) {
  std::vector<const Style*> order;
  for (const Style* style : styles) {
    if (style->kind != StyleKind::Marks) order.push_back(style);
  }
  for (const Style* style : styles) {
    if (style->kind == StyleKind::Marks) order.push_back(style);
  }
  Outcome first;
  std::string text(input);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const auto restyler = MakeStyleRestyler(*order[k]);
    const Outcome stage = Feed(*restyler, text);
    if (k == 0) first = stage;
    text = stage.bytes;
  }
  first.bytes = text;
  return first;
}

}  // namespace quillora::styles
