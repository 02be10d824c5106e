/*
 * Turns JSON text into a tree of CJson values by recursive descent and looks members up in it.
 * ParseJson resets the result and hands the text to a reader, whose Value picks the form from the
 * first character and calls itself through Array and Object for nested values. The reader's
 * methods share one position that moves forward, and a false from a nested call ends the whole
 * read.
 */
#include "tests/support/json.h"

#include <cstdlib>
#include <utility>

namespace {

// Value, Array and Object fill a value that must arrive freshly made, since they set its kind and
// append to its lists without clearing them.
class CJsonReader {
public:
    explicit CJsonReader(const std::string &document) : text(document) {}

    bool Document(CJson &value)
    {
        if (!Value(value))
            return false;
        SkipSpace();
        // Text left after the value makes the document fail: "{} x" stops at the x.
        return at == text.size();
    }

private:
    void SkipSpace()
    {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
            ++at;
    }

    // Moves past the word only on a full match, so a failed try leaves the position for the next
    // one.
    bool Literal(const char *word)
    {
        const std::string expected(word);
        if (text.compare(at, expected.size(), expected) != 0)
            return false;
        at += expected.size();
        return true;
    }

    // Escapes are kept as they stand but for the plain ones: the tests compare
    // titles and names without any \u.
    bool StringBody(std::string &out)
    {
        ++at; // the opening quote
        while (at < text.size() && text[at] != '"') {
            char c = text[at++];
            if (c == '\\') {
                if (at >= text.size())
                    return false;
                c = text[at++];
                switch (c) {
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'u':
                    out += "\\u";
                    continue;
                default:
                    break;
                }
            }
            out += c;
        }
        if (at >= text.size())
            return false;
        ++at; // the closing quote
        return true;
    }

    bool Value(CJson &value)
    {
        SkipSpace();
        if (at >= text.size())
            return false;
        const char c = text[at];
        if (c == '{')
            return Object(value);
        if (c == '[')
            return Array(value);
        if (c == '"') {
            value.kind = CJson::EKind::String;
            return StringBody(value.text);
        }
        if (Literal("true") || Literal("false")) {
            value.kind = CJson::EKind::Bool;
            value.boolean = c == 't';
            return true;
        }
        // The kind is already Null in a fresh value, so nothing is set.
        if (Literal("null"))
            return true;
        const char *start = text.c_str() + at;
        char *end = nullptr;
        value.number = std::strtod(start, &end);
        // No number here means no JSON form fits. This also rejects the "]" after the comma in
        // "[1,]".
        if (end == start)
            return false;
        value.kind = CJson::EKind::Number;
        at += static_cast<size_t>(end - start);
        return true;
    }

    bool Array(CJson &value)
    {
        value.kind = CJson::EKind::Array;
        ++at;
        SkipSpace();
        if (at < text.size() && text[at] == ']') {
            ++at;
            return true;
        }
        while (true) {
            value.items.emplace_back();
            if (!Value(value.items.back()))
                return false;
            SkipSpace();
            if (at >= text.size())
                return false;
            // The position moves past the character before it is compared, hence at - 1 in the
            // comma test.
            if (text[at++] == ']')
                return true;
            if (text[at - 1] != ',')
                return false;
        }
    }

    bool Object(CJson &value)
    {
        value.kind = CJson::EKind::Object;
        ++at;
        SkipSpace();
        if (at < text.size() && text[at] == '}') {
            ++at;
            return true;
        }
        while (true) {
            SkipSpace();
            std::string key;
            // StringBody skips one character unseen, so the quote must be checked before it runs.
            if (at >= text.size() || text[at] != '"' || !StringBody(key))
                return false;
            SkipSpace();
            if (at >= text.size() || text[at++] != ':')
                return false;
            // Key and value are appended together, which keeps keys[i] naming items[i].
            value.keys.push_back(std::move(key));
            value.items.emplace_back();
            if (!Value(value.items.back()))
                return false;
            SkipSpace();
            if (at >= text.size())
                return false;
            if (text[at++] == '}')
                return true;
            if (text[at - 1] != ',')
                return false;
        }
    }

    // A reference, so the document must outlive the reader.
    const std::string &text;
    size_t at = 0;
};

} // namespace

// The pointer leads into items and holds only while this value lives unchanged. Of duplicate keys
// the first wins.
const CJson *CJson::Find(const std::string &key) const
{
    if (kind != EKind::Object)
        return nullptr;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return &items[i];
    return nullptr;
}

std::string CJson::String(const std::string &key) const
{
    const CJson *member = Find(key);
    return member != nullptr && member->kind == EKind::String ? member->text : "";
}

double CJson::Number(const std::string &key, double fallback) const
{
    const CJson *member = Find(key);
    return member != nullptr && member->kind == EKind::Number ? member->number : fallback;
}

bool ParseJson(const std::string &document, CJson &value)
{
    value = CJson{};
    return CJsonReader(document).Document(value);
}
