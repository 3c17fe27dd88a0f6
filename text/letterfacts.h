#pragma once

#include <array>
#include <cstdint>

// What Unicode's data says of a character's letter, from the tables generated out of it.
namespace quillora::text {

/// The ASCII letter whose look-alike `point` is by its Unicode compatibility decomposition
/// (full-width, circled, parenthesized, mathematical, script ...), or 0 for none.
char CompatibilityLetter(char32_t point);

/// What a character is, as far as telling words apart needs: its general category's class, or
/// White_Space.
enum class CharKind : std::uint8_t { Other, Letter, Mark, Sign, Space };

CharKind KindOf(char32_t point);

/// The scripts `point` is written in (Script_Extensions), as a number: 0 for Common, Inherited
/// and unassigned code points, which go with any script.
std::uint16_t ScriptSetOf(char32_t point);

/// The number ScriptSetOf gives the letters of the Latin script alone.
std::uint16_t LatinScriptSet();

/// Whether characters of the script sets added so far could stand in one real word: whether
/// some script (Han with kana, Hangul or Bopomofo counting as one writing system) has them
/// all, sets 0 aside.
class ScriptMix {
 public:
  void Add(std::uint16_t set);
  bool Mixed() const { return mixed; }

 private:
  std::array<std::uint64_t, 3> common{};
  bool any = false;
  bool mixed = false;
};

/// Whether regional indicators `first` and `second` (U+1F1E6 to U+1F1FF) make a flag
/// Unicode recommends.
bool IsFlagPair(char32_t first, char32_t second);

}  // namespace quillora::text
