/*
 * Turns values into text, singly or inside a composite text. FormatList scans the composite once
 * from left to right, copies literal characters and hands each item's argument and format to
 * FormatValue, which picks the formatter by the type held in the variant. Padding is added
 * afterwards, around the finished text. Any syntax error throws, so no partial result is returned.
 */
#include "platform/core/Format.h"

#include "platform/core/DateFormat.h"
#include "platform/core/NumberFormat.h"

namespace platform {
namespace {

// Both limits are tested after each digit, so a long run of digits is refused well before the
// number could overflow.
constexpr size_t kMaxIndex = 1'000'000;
constexpr int kMaxAlignment = 1'000'000;

[[noreturn]] void Malformed(std::string_view composite, size_t pos) {
    throw FormatError("malformed format text at " + std::to_string(pos) + ": \"" + std::string(composite) + "\"");
}

// Merges several lambdas into one visitor, with overload resolution choosing the lambda for the
// variant's current type.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Width as .NET counts it: characters, not UTF-8 bytes.
size_t TextWidth(std::string_view text) {
    size_t width = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a two-byte letter
    // adds 1.
    for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return width;
}

void SkipSpaces(std::string_view s, size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

}  // namespace

std::string FormatValue(const FormatArg& value, std::string_view format) {
    // The lambdas that capture nothing ignore the format: bool, char and both text types.
    return std::visit(Overloaded{
                          [&](int64_t v) { return NumberFormat::FormatSigned(v, format); },
                          [&](uint64_t v) { return NumberFormat::FormatUnsigned(v, format); },
                          [&](float v) { return NumberFormat::FormatFloat(v, format); },
                          [&](double v) { return NumberFormat::FormatDouble(v, format); },
                          [](bool v) { return std::string(v ? "True" : "False"); },
                          [](char v) { return std::string(1, v); },
                          [](std::string_view v) { return std::string(v); },
                          [](const std::string& v) { return v; },
                          [&](DateTime v) { return DateFormat::FormatDate(v, format); },
                          [&](TimeSpan v) { return DateFormat::FormatTimeSpan(v, format); },
                      },
                      value.value());
}

// "{index[,alignment][:format]}" items; "{{" and "}}" stand for braces.
std::string FormatList(std::string_view composite, std::span<const FormatArg> args) {
    std::string out;
    // A guess of 16 bytes per argument to save reallocations; longer results still grow as needed.
    out.reserve(composite.size() + 16 * args.size());
    size_t pos = 0;
    while (pos < composite.size()) {
        const char ch = composite[pos];
        if (ch == '}') {
            // A closing brace outside an item is valid only when doubled.
            if (pos + 1 >= composite.size() || composite[pos + 1] != '}') Malformed(composite, pos);
            out += '}';
            pos += 2;
            continue;
        }
        if (ch != '{') {
            out += ch;
            ++pos;
            continue;
        }
        // Must come before item parsing, which would reject the second brace as a missing index.
        if (pos + 1 < composite.size() && composite[pos + 1] == '{') {
            out += '{';
            pos += 2;
            continue;
        }
        ++pos;
        // The index has to follow the brace directly: "{ 0}" is malformed, while "{0 }" is
        // accepted because spaces are skipped after the digits.
        if (pos >= composite.size() || composite[pos] < '0' || composite[pos] > '9') Malformed(composite, pos);
        size_t index = 0;
        for (; pos < composite.size() && composite[pos] >= '0' && composite[pos] <= '9'; ++pos) {
            index = index * 10 + static_cast<size_t>(composite[pos] - '0');
            if (index >= kMaxIndex) Malformed(composite, pos);
        }
        SkipSpaces(composite, pos);
        int alignment = 0;
        if (pos < composite.size() && composite[pos] == ',') {
            ++pos;
            SkipSpaces(composite, pos);
            // A minus sign asks for left justification; it is noted here and applied once the
            // digits are read.
            const bool left = pos < composite.size() && composite[pos] == '-';
            if (left) ++pos;
            if (pos >= composite.size() || composite[pos] < '0' || composite[pos] > '9') Malformed(composite, pos);
            for (; pos < composite.size() && composite[pos] >= '0' && composite[pos] <= '9'; ++pos) {
                alignment = alignment * 10 + (composite[pos] - '0');
                if (alignment >= kMaxAlignment) Malformed(composite, pos);
            }
            if (left) alignment = -alignment;
            SkipSpaces(composite, pos);
        }
        std::string_view format;
        if (pos < composite.size() && composite[pos] == ':') {
            // The format runs up to the first closing brace, so it cannot contain braces itself.
            // "{0:}" gives an empty format, the same as "{0}".
            const size_t start = ++pos;
            while (pos < composite.size() && composite[pos] != '}') {
                if (composite[pos] == '{') Malformed(composite, pos);
                ++pos;
            }
            format = composite.substr(start, pos - start);
        }
        // Catches both an item cut off by the end of the text and stray characters after the index
        // or alignment.
        if (pos >= composite.size() || composite[pos] != '}') Malformed(composite, pos);
        ++pos;
        // Arguments that no item names are ignored; only an index past the end is an error.
        if (index >= args.size())
            throw FormatError("format item {" + std::to_string(index) + "} has no argument: \"" +
                              std::string(composite) + "\"");
        const std::string text = FormatValue(args[index], format);
        const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        // Alignment is a minimum width, so longer text is never cut. For "42", {0,5} puts three
        // spaces before it and {0,-5} puts three after it.
        const size_t padding = width > TextWidth(text) ? width - TextWidth(text) : 0;
        if (alignment > 0) out.append(padding, ' ');
        out += text;
        if (alignment < 0) out.append(padding, ' ');
    }
    return out;
}

}  // namespace platform
