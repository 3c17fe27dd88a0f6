#pragma once

#include <string_view>

#include "ui/toolkit/toolkit.h"

namespace quillora::toolkit {

/// The one span in which `after` differs from `before`, bounded by their longest common
/// prefix and then the longest common suffix of what is left; None when they are equal.
/// Never whole.
TextChange DifferingSpan(std::u16string_view before, std::u16string_view after);

}  // namespace quillora::toolkit
