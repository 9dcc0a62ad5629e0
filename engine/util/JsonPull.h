#pragma once
// A reader that walks JSON text token by token, without building a tree, for
// the engine's own large documents (stage lists, deal documents). It accepts
// a strict subset of JSON: strings without escapes or bytes above 0x7F, and
// integers of 32 bits where an integer is asked for. Anything else, and any
// malformed text, makes it fail; once failed, every call answers false, so a
// caller checks Failed() at the end and falls back to a full JSON parser,
// which reads the rest of JSON and names faults precisely.

#include <cstdint>
#include <string>
#include <string_view>

class JsonPull {
public:
    explicit JsonPull(std::string_view text) : m_text(text) {}

    bool Failed() const { return m_failed; }
    // True when no fault was met and only white space is left.
    bool AtEnd();

    // '{' then NextKey until it answers false (at '}' or a fault).
    bool BeginObject();
    bool NextKey(std::string_view& key);
    // '[' then NextItem until it answers false (at ']' or a fault).
    bool BeginArray();
    bool NextItem();

    bool Int(int32_t& out);
    bool Float(float& out);
    bool Bool(bool& out);
    bool String(std::string& out);
    // The next value's first character is one of "{[\"tfn-0123456789"; 0 at the end.
    char Peek();
    // Skips one value of any kind and answers its text.
    bool Skip(std::string_view* raw = nullptr);

private:
    bool Fail();
    void SkipSpace();
    bool Expect(char c);
    bool PlainString(std::string_view& out);
    bool NumberToken(std::string_view& out, bool& integral);
    bool SkipValue(int depth);

    std::string_view m_text;
    size_t m_pos = 0;
    bool m_first = false;  // inside a container, before its first member
    bool m_failed = false;
};
