/*
 * Walks JSON text with a single cursor, checking the grammar as it goes and handing out keys and
 * skipped values as slices of that text. White space is skipped before each token, and the first
 * fault sets a flag that makes later reads fail as well. A caller opens a container, then
 * alternates NextKey or NextItem with one read or Skip of the value, because the cursor passes a
 * value only when it is consumed.
 */
#include "engine/util/JsonPull.h"

#include <charconv>

namespace {

// Bounds the recursion of SkipValue, so deeply nested text ends in a failure and not in a stack
// overflow. The outermost value has depth 0, so depth 64 is still accepted.
constexpr int kMaxDepth = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool JsonPull::Fail() {
    m_failed = true;
    return false;
}

void JsonPull::SkipSpace() {
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
        ++m_pos;
    }
}

bool JsonPull::AtEnd() {
    if (m_failed) return false;
    SkipSpace();
    return m_pos == m_text.size();
}

// Consumes white space but not the character it returns. 0 stands for a fault as well as the end
// of the text.
char JsonPull::Peek() {
    if (m_failed) return 0;
    SkipSpace();
    return m_pos < m_text.size() ? m_text[m_pos] : 0;
}

bool JsonPull::Expect(char c) {
    if (Peek() != c) return Fail();
    ++m_pos;
    return true;
}

bool JsonPull::BeginObject() {
    if (!Expect('{')) return false;
    m_first = true;
    return true;
}

bool JsonPull::BeginArray() {
    if (!Expect('[')) return false;
    m_first = true;
    return true;
}

// False means either '}' or a fault, which only Failed() tells apart. The key is a slice of the
// text and lives no longer than that text.
bool JsonPull::NextKey(std::string_view& key) {
    const char c = Peek();
    if (c == '}') {
        ++m_pos;
        m_first = false;  // the container was a value of the one around it
        return false;
    }
    // A trailing comma fails: in {"a":1,} the comma is taken here and PlainString then meets '}'
    // where it needs a quote.
    if (!m_first && !Expect(',')) return false;
    m_first = false;
    return PlainString(key) && Expect(':');
}

bool JsonPull::NextItem() {
    const char c = Peek();
    if (c == ']') {
        ++m_pos;
        // One flag serves all levels: in [[],1] the inner array closes before its first item, and
        // without this reset the outer array would not ask for its comma.
        m_first = false;
        return false;
    }
    if (!m_first && !Expect(',')) return false;
    m_first = false;
    // After an earlier fault with m_first still set, no Expect has run, so the flag has to be
    // tested here.
    return !m_failed;
}

bool JsonPull::PlainString(std::string_view& out) {
    if (!Expect('"')) return false;
    const size_t start = m_pos;
    while (m_pos < m_text.size()) {
        const auto c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == '"') {
            out = m_text.substr(start, m_pos - start);
            ++m_pos;
            return true;
        }
        // Refusing escapes is what lets the result be a plain slice with nothing to decode.
        if (c == '\\' || c < 0x20 || c > 0x7F) return Fail();
        ++m_pos;
    }
    return Fail();
}

bool JsonPull::NumberToken(std::string_view& out, bool& integral) {
    if (m_failed) return false;
    SkipSpace();
    const size_t start = m_pos;
    // Reads past the end give a NUL, which matches no test below, so the scan needs no bounds
    // checks of its own.
    const auto at = [&](size_t i) { return i < m_text.size() ? m_text[i] : '\0'; };
    size_t i = m_pos;
    if (at(i) == '-') ++i;
    // A leading zero ends the whole part: 012 gives the token 0, and the next separator or AtEnd
    // check stops at the 12.
    if (at(i) == '0') {
        ++i;
    } else if (IsDigit(at(i))) {
        while (IsDigit(at(i))) ++i;
    } else {
        return Fail();
    }
    integral = true;
    if (at(i) == '.') {
        integral = false;
        ++i;
        if (!IsDigit(at(i))) return Fail();
        while (IsDigit(at(i))) ++i;
    }
    if (at(i) == 'e' || at(i) == 'E') {
        integral = false;
        ++i;
        if (at(i) == '+' || at(i) == '-') ++i;
        if (!IsDigit(at(i))) return Fail();
        while (IsDigit(at(i))) ++i;
    }
    out = m_text.substr(start, i - start);
    m_pos = i;
    return true;
}

bool JsonPull::Int(int32_t& out) {
    if (m_failed) return false;
    std::string_view token;
    bool integral = false;
    // Judged by spelling, not value: 1.0 and 1e3 are refused although they are whole numbers.
    if (!NumberToken(token, integral) || !integral) return Fail();
    const auto result = std::from_chars(token.data(), token.data() + token.size(), out);
    // An out-of-range number such as 2147483648 sets ec, so it fails and is not clipped.
    if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return Fail();
    return true;
}

bool JsonPull::Float(float& out) {
    if (m_failed) return false;
    std::string_view token;
    bool integral = false;
    if (!NumberToken(token, integral)) return false;
    // Long integers would round differently through a double than directly.
    if (integral && token.size() > 15) return Fail();
    double value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return Fail();
    out = static_cast<float>(value);
    return true;
}

bool JsonPull::Bool(bool& out) {
    const char c = Peek();
    // substr is cut short at the end of the text, so a truncated word compares unequal without
    // reading past it.
    if (c == 't' && m_text.substr(m_pos, 4) == "true") {
        m_pos += 4;
        out = true;
        return true;
    }
    if (c == 'f' && m_text.substr(m_pos, 5) == "false") {
        m_pos += 5;
        out = false;
        return true;
    }
    return Fail();
}

bool JsonPull::String(std::string& out) {
    std::string_view text;
    if (!PlainString(text)) return false;
    out.assign(text);
    return true;
}

bool JsonPull::Skip(std::string_view* raw) {
    // Skipped before start is taken, so the slice has no leading white space. On failure raw is
    // left unwritten.
    SkipSpace();
    const size_t start = m_pos;
    if (!SkipValue(0)) return false;
    if (raw) *raw = m_text.substr(start, m_pos - start);
    return true;
}

bool JsonPull::SkipValue(int depth) {
    if (depth > kMaxDepth) return Fail();
    switch (Peek()) {
        case '{': {
            BeginObject();
            std::string_view key;
            while (NextKey(key)) {
                if (!SkipValue(depth + 1)) return false;
            }
            // NextKey's false ended the loop, and the flag now separates a proper '}' from a
            // fault.
            return !m_failed;
        }
        case '[': {
            BeginArray();
            while (NextItem()) {
                if (!SkipValue(depth + 1)) return false;
            }
            return !m_failed;
        }
        case '"': {
            std::string_view text;
            return PlainString(text);
        }
        case 't':
        case 'f': {
            bool value = false;
            return Bool(value);
        }
        case 'n':
            if (m_text.substr(m_pos, 4) != "null") return Fail();
            m_pos += 4;
            return true;
        // The end of the text, a fault and stray characters land here too, and NumberToken refuses
        // them.
        default: {
            std::string_view token;
            bool integral = false;
            return NumberToken(token, integral);
        }
    }
}
