#pragma once

// Internal to the engine (and its tests, benchmarks and fuzz target): the composed mapping and
// the named passes that run it over a block of text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillora::detail {

/// The ways of running a composed mapping over a block of text. All give the same outcome;
/// ChoosePass picks the fastest this processor can run.
enum class Pass {
  Copy,                // the mapping changes nothing
  FullTable,           // one lookup per unit in a table over all 65,536 units
  WindowedTable,       // per unit: a range test, and a lookup for the units in range
  WindowedTableSse2,   // as WindowedTable, with blocks of 8 units outside the range copied whole
  ShuffleWindowAvx2,   // byte shuffles for a window of up to 128 units, lookups for the rest
  ShuffleWindowSsse3,  // 16-byte shuffles, for windows that hold every unit the mapping changes
};

/// Every pass, in the order ChoosePass prefers them after Copy.
inline constexpr std::array AllPasses = {Pass::ShuffleWindowAvx2,  Pass::FullTable,
                                         Pass::ShuffleWindowSsse3, Pass::WindowedTableSse2,
                                         Pass::WindowedTable,      Pass::Copy};

/// The composed mapping of every step of one alphabet and flag.
struct UnitMapping {
  using Run = void (*)(const UnitMapping&, const char16_t*, std::size_t, char16_t*);

  // Units in [lo, lo + span) are looked up in `table`; every other unit maps to itself.
  char16_t lo = 0;
  std::size_t span = 0;
  std::vector<char16_t> table;
  // The units u with (u | windowFold) in [windowLo, windowLo + windowUnits) again, as 16-entry
  // byte tables for vector shuffles (windowTables of them): low bytes first, then high bytes,
  // each table XORed with the next. A fold of 0x20 lets both cases of a letter share an entry.
  // With `windowOfDeltas` an entry holds the mapped unit XOR the unit, and entry 0 (the unit
  // below the table) is 0, so units outside the window need no mask.
  bool windowOfDeltas = false;
  char16_t windowLo = 0;
  char16_t windowFold = 0;
  std::size_t windowUnits = 0;
  std::size_t windowTables = 0;
  std::array<std::uint8_t, 256> windowBytes{};
  // For a table over every unit whose units 0..127 have at most 32 outcomes: the outcome's
  // number for each of those units, and the outcomes' low bytes then high bytes. 0 otherwise.
  std::size_t windowClasses = 0;
  std::array<std::uint8_t, 128> classOf{};
  std::array<std::uint8_t, 64> classUnits{};
  // The chosen pass, and the code that runs it for this mapping's shape.
  Pass pass = Pass::Copy;
  Run run = nullptr;
};

/// Composes every step of `alphabet` into one per-unit mapping, run by ChoosePass's pass.
UnitMapping ComposeMapping(std::u16string_view alphabet, bool ignoreCase);

/// The unit that `unit` becomes.
inline char16_t MapUnit(const UnitMapping& mapping, char16_t unit) {
  const std::size_t offset = static_cast<char16_t>(unit - mapping.lo);
  return offset < mapping.span ? mapping.table[offset] : unit;
}

/// The name benchmarks and test failures show, e.g. "shuffle window (AVX2)".
std::string_view PassName(Pass pass);

/// Whether `pass` gives the mapping's outcome for `mapping` on this processor.
bool CanRun(Pass pass, const UnitMapping& mapping);

/// The one choice of pass: the fastest that CanRun.
Pass ChoosePass(const UnitMapping& mapping);

/// Every pass that CanRun `mapping`, fastest first.
std::vector<Pass> UsablePasses(const UnitMapping& mapping);

/// `mapping` run by `pass` instead of its own; `pass` must CanRun it.
UnitMapping WithPass(UnitMapping mapping, Pass pass);

/// Maps `count` units from `in` to `out` (which may be `in`) with the mapping's pass.
inline void RunPass(const UnitMapping& mapping, const char16_t* in, std::size_t count,
                    char16_t* out) {
  mapping.run(mapping, in, count, out);
}

}  // namespace quillora::detail
