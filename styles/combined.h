#pragma once

#include <memory>
#include <span>
#include <string>

#include "styles/streamrestyler.h"
#include "styles/styles.h"

// Several styles in one run: one letter set and any number of marks, with the outcome of
// piping the text through each in turn (the letter set first, then the marks in their order).
namespace quillora::styles {

/// Why `styles` cannot go together, as a sentence for the user (no program name, no full
/// stop), or empty where they can: at most one letter set, and upside-down only alone.
std::string CombinationError(std::span<const Style* const> styles);

/// The restyler of `styles` (non-empty, CombinationError empty), which writes what the styles
/// in turn would: one style's own restyler for one; else the letter set's own restyler, if
/// any, and its outcome through one pass of all the marks.
std::unique_ptr<StreamRestyler> MakeCombinedRestyler(std::span<const Style* const> styles);

/// The maker of what MakeCombinedRestyler makes, with every table built once for all it makes
/// (the letter set's as `tables` says).
StreamRestylerMaker CombinedRestylerMaker(std::span<const Style* const> styles,
                                          TableUse tables = TableUse::Shared);

}  // namespace quillora::styles
