#include "package/field_escape.h"

#include "text/gbk_search.h"

namespace pelgrane::package {
namespace {

constexpr char kEscape = '\x1A';

bool IsTrail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// Bytes of the character at `pos`: a lead byte pairs only with a real trail byte, so a
// cut-off character never hides the ASCII byte after it. Encoding and decoding share
// this walk, which keeps them in step even on broken GBK.
std::size_t CharLength(std::string_view text, std::size_t pos) {
    if (text::IsGbkLead(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() &&
        IsTrail(static_cast<unsigned char>(text[pos + 1]))) {
        return 2;
    }
    return 1;
}

bool NeedsQuotes(std::string_view content) {
    return content.find_first_of("\",\r\n") != std::string_view::npos;
}

// A double quote is never a GBK trail byte, so quotes can be handled byte by byte.
std::string EscapeQuotes(std::string_view content, QuoteForm form) {
    std::string out;
    out.reserve(content.size() + 8);
    std::size_t i = 0;
    while (i < content.size()) {
        if (content[i] != '"') {
            out += content[i++];
            continue;
        }
        std::size_t run = 0;
        while (i < content.size() && content[i] == '"') {
            ++run;
            ++i;
        }
        std::size_t written = form == QuoteForm::Plain ? run * 2 : run + run % 2;
        out.append(written, '"');
    }
    return out;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendProtected(std::string& row, std::string_view content) {
    std::size_t i = 0;
    while (i < content.size()) {
        const char byte = content[i];
        const std::size_t length = CharLength(content, i);
        if (byte == kEscape) {
            row += kEscape;
            row += 'e';
        } else if (byte == '|' && i + 1 < content.size() && content[i + 1] == '*') {
            row += kEscape;
            row += 'p';
        } else if (length == 1 && i + 1 == content.size() &&
                   text::IsGbkLead(static_cast<unsigned char>(byte))) {
            const auto value = static_cast<unsigned char>(byte);
            row += kEscape;
            row += 'x';
            row += kHexDigits[value >> 4];
            row += kHexDigits[value & 0x0F];
        } else {
            row.append(content.substr(i, length));
        }
        i += length;
    }
}

// Undoes the escape at rows[i] (a 0x1A); returns the bytes it took, 0 if it is none.
std::size_t AppendUnescaped(std::string& out, std::string_view rows, std::size_t i) {
    if (i + 1 >= rows.size()) return 0;
    switch (rows[i + 1]) {
        case 'e':
            out += kEscape;
            return 2;
        case 'p':
            out += '|';
            return 2;
        case 'x': {
            if (i + 3 >= rows.size()) return 0;
            const int high = HexValue(rows[i + 2]);
            const int low = HexValue(rows[i + 3]);
            if (high < 0 || low < 0) return 0;
            out += static_cast<char>(high * 16 + low);
            return 4;
        }
        default:
            return 0;
    }
}

}  // namespace

std::string EscapeFieldContent(std::string_view content, QuoteForm form) {
    std::string out;
    if (content.find('"') == std::string_view::npos) {
        AppendProtected(out, content);
    } else {
        AppendProtected(out, EscapeQuotes(content, form));
    }
    return out;
}

void AppendField(std::string& row, std::string_view content, bool quoted, QuoteForm form) {
    if (!quoted && NeedsQuotes(content)) {
        quoted = true;
        form = QuoteForm::Plain;
    }
    if (!quoted) {
        AppendProtected(row, content);
        return;
    }
    row += quotePlaceholder;
    row += EscapeFieldContent(content, form);
    row += quotePlaceholder;
}

std::string ResolvePlaceholders(std::string_view rows) {
    std::string out;
    out.reserve(rows.size());
    std::size_t i = 0;
    while (i < rows.size()) {
        if (rows[i] == kEscape) {
            if (const std::size_t taken = AppendUnescaped(out, rows, i)) {
                i += taken;
                continue;
            }
        }
        if (rows.substr(i, quotePlaceholder.size()) == quotePlaceholder) {
            out += '"';
            i += quotePlaceholder.size();
            continue;
        }
        const std::size_t length = CharLength(rows, i);
        out.append(rows.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace pelgrane::package
