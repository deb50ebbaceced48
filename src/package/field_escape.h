#pragma once
// Writing one field into a rendered row, and turning rendered rows into file text.
//
// Rendered rows carry "|*|" where the file has a field-delimiting double quote, so the
// description clean-up can run over them before the file is written. Contents are escaped
// so that they can never produce that placeholder or break their field, using the byte
// 0x1A, which ordinary text never holds and which is never a GBK trail byte:
//   - a content byte 0x1A is written 0x1A "e";
//   - a "|" followed by "*" in the content is written 0x1A "p", wherever it stands (also as
//     the second byte of a double-byte character).
// Turning rows into file text then works on bytes alone: it never pairs bytes into
// characters, so a cut-off character — from the page, or left by the clean-up removing a
// tag after it — cannot hide the "|" of a placeholder. Ordinary content passes unchanged,
// and ordinary rows keep their exact form.
#include <string>
#include <string_view>

namespace pelgrane::package {

// Stands for a field-delimiting double quote in rendered rows until the file is written.
inline constexpr std::string_view quotePlaceholder = "|*|";

// How the double quotes inside a content arrive.
enum class QuoteForm {
  Plain,       // as the characters themselves: each one is doubled
  PreDoubled,  // already doubled upstream: a run of odd length gets one more quote
};

// `content` in the form it takes inside a quoted field of a rendered row. For text that
// is put into rendered rows afterwards (a replacement link typed by the user, say).
std::string EscapeFieldContent(std::string_view content, QuoteForm form);

// Appends `content` as one field. A quoted field is wrapped in placeholders. A field that
// is normally unquoted gets quoted when its content holds a double quote, a comma, CR or
// LF, since it would not stay one field otherwise.
void AppendField(std::string& row, std::string_view content, bool quoted, QuoteForm form);

// Rendered rows → file text: placeholders become double quotes, content escapes are undone.
std::string ResolvePlaceholders(std::string_view rows);
// The same, appended to `out`.
void AppendResolvedPlaceholders(std::string& out, std::string_view rows);

}  // namespace pelgrane::package
