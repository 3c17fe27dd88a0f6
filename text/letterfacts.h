#pragma once

// What Unicode's data says of a character's letter, from the tables generated out of it.
namespace quillora::text {

/// The ASCII letter whose look-alike `point` is by its Unicode compatibility decomposition
/// (full-width, circled, parenthesized, mathematical, script ...), or 0 for none.
char CompatibilityLetter(char32_t point);

/// Whether `point` is a letter of the Latin script or an ideograph of the Han script.
bool IsRealLetter(char32_t point);

}  // namespace quillora::text
