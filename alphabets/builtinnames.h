#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "alphabets/builtinalphabets.h"

namespace quillora {

/// A short, stable, lower-case name for each built-in alphabet, in table order: scripts say
/// `-a circled` and mean the same alphabet wherever they run, whatever template.txt holds.
extern const std::array<std::string_view, BuiltInAlphabetCount> BuiltInNames;

/// The index of the built-in alphabet called `name`, if one is.
std::optional<std::size_t> BuiltInByName(std::u16string_view name);

}  // namespace quillora
