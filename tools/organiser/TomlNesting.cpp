#include "TomlNesting.h"

#include <vector>

namespace organiser {

namespace {

bool isBareKeyChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

class Scanner {
public:
    Scanner(QByteArrayView text, int limit) : text(text), limit(limit) {}

    int run()
    {
        while (!atEnd() && !tooDeep) {
            skipBlanks();
            if (atEnd())
                break;
            const char c = peek();
            if (c == '\n' || c == '\r') {
                next();
            } else if (c == '#') {
                skipComment();
            } else if (c == '[') {
                header();
            } else {
                // A key and its value, in the table the last header opened.
                const int depth = key(tableDepth);
                if (tooDeep)
                    break;
                skipBlanks();
                if (peek() == '=') {
                    next();
                    value(depth);
                }
                skipLine();
            }
        }
        return tooDeep ? tooDeepLine : 0;
    }

private:
    bool atEnd() const { return at >= text.size(); }
    char peek(qsizetype ahead = 0) const
    {
        return at + ahead < text.size() ? text[at + ahead] : '\0';
    }
    void next()
    {
        if (text[at] == '\n')
            ++line;
        ++at;
    }
    bool startsWith(const char* what) const
    {
        for (qsizetype i = 0; what[i]; ++i)
            if (peek(i) != what[i])
                return false;
        return true;
    }

    void reach(int depth)
    {
        if (depth > limit && !tooDeep) {
            tooDeep = true;
            tooDeepLine = line;
        }
    }

    void skipBlanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t'))
            next();
    }
    void skipComment()
    {
        while (!atEnd() && peek() != '\n')
            next();
    }
    // What is left of a line after its value: a comment, or text toml++ will refuse.
    void skipLine()
    {
        while (!atEnd() && peek() != '\n' && !tooDeep) {
            if (peek() == '"' || peek() == '\'')
                string();
            else
                next();
        }
    }

    // Any of the four kinds of string, from its opening quote to past its closing one.
    void string()
    {
        const char quote = peek();
        const bool basic = quote == '"';
        const bool multiLine = startsWith(basic ? "\"\"\"" : "'''");
        for (int i = 0; i < (multiLine ? 3 : 1); ++i)
            next();
        while (!atEnd()) {
            const char c = peek();
            if (basic && c == '\\') {
                next();
                if (!atEnd())
                    next();
                continue;
            }
            if (!multiLine && c == '\n')
                return; // unterminated: toml++ says so
            if (c == quote && (!multiLine || startsWith(basic ? "\"\"\"" : "'''"))) {
                next();
                if (multiLine) {
                    next();
                    next();
                    // Up to two more quotes belong to the string's text.
                    for (int extra = 0; extra < 2 && peek() == quote; ++extra)
                        next();
                }
                return;
            }
            next();
        }
    }

    // A dotted key from here: its parts each open a table below `depth`. Returns the depth of
    // the value it names.
    int key(int depth)
    {
        for (;;) {
            skipBlanks();
            const char c = peek();
            if (c == '"' || c == '\'') {
                string();
            } else if (isBareKeyChar(c)) {
                while (isBareKeyChar(peek()))
                    next();
            } else {
                return depth; // not a key: toml++ says what is wrong
            }
            reach(++depth);
            if (tooDeep)
                return depth;
            skipBlanks();
            if (peek() != '.')
                return depth;
            next();
        }
    }

    // `[a.b]` or `[[a.b]]`: the keys that follow live at its depth.
    void header()
    {
        next();
        if (peek() == '[')
            next();
        tableDepth = key(0);
        skipLine();
    }

    // A value whose key sits at `depth`: arrays and inline tables inside it go deeper.
    void value(int depth)
    {
        struct Open {
            bool table;
            int depth;      // of the array's items, or of the table's keys
            int valueDepth; // a table's: of the value its last key names
        };
        std::vector<Open> open;
        bool wantKey = false; // just inside `{` or after a `,` in one
        while (!atEnd() && !tooDeep) {
            if (wantKey) {
                while (!atEnd() &&
                       (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
                    next();
                wantKey = false;
                if (peek() != '}') {
                    open.back().valueDepth = key(open.back().depth);
                    continue;
                }
            }
            const int here = open.empty()        ? depth
                             : open.back().table ? open.back().valueDepth
                                                 : open.back().depth;
            const char c = peek();
            if (c == '"' || c == '\'') {
                string();
            } else if (c == '#') {
                skipComment();
            } else if (c == '\n' && open.empty()) {
                return;
            } else if (c == '[' || c == '{') {
                next();
                reach(here + 1);
                open.push_back({c == '{', here + 1, here + 1});
                wantKey = c == '{';
            } else if (c == ']' || c == '}') {
                next();
                if (!open.empty())
                    open.pop_back();
                if (open.empty())
                    return;
            } else if (c == ',') {
                next();
                wantKey = !open.empty() && open.back().table;
            } else {
                next();
            }
        }
    }

    QByteArrayView text;
    int limit;
    qsizetype at = 0;
    int line = 1;
    int tableDepth = 0;
    bool tooDeep = false;
    int tooDeepLine = 0;
};

} // namespace

int TomlNesting::lineTooDeep(QByteArrayView text, int limit)
{
    return Scanner(text, limit).run();
}

} // namespace organiser
