/*
 * Converts between integers and text, compares, scans and edits C strings, and formats text for
 * output. The number readers pick out the digits and leave the arithmetic to digitsValue and
 * signedValue, while strnumChk keeps its own range-checked sum. Much of the in-place editing reads
 * ahead of where it writes, so the text can shrink inside the caller's buffer without a copy.
 * numstr, toYN, getNumber, formstr and formstr_checksize return pointers into storage that belongs
 * to this module and that later calls overwrite, so a caller that keeps such a result must copy
 * it. Text sent to a file goes through the FileWrites functions, and their outcome is turned into
 * 0 or -1.
 */
#include "base/StringUtility.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/SystemUtility.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Room for a minus sign, ten digits and the terminator.
constexpr int NumstrSize = 12;
// Shared by all calls of numstr: a returned number is good only until the next one is written.
std::array<char, NumstrSize> numstrBuffer{};

// Eight characters hold "INVALID", the longest answer, with its terminator.
std::array<char, 8> toYNBuffer{};

// formstr alternates between two buffers, so that an argument taken from the previous result
// is still intact while the next text is written.
constexpr std::size_t FormstrInitialSize = 80;
std::array<std::vector<char>, 2> formstrBuffers;
// Index of the buffer that holds the latest formstr result; the next call writes into the other
// one.
int formstrActive = 0;

GuardedArray<char> formstr_buffer("formstr_buffer");
// Where formstr_checksize formats before copying into "formstr_buffer".
std::vector<char> checksizeText(256);
GuardedArray<char> getNumberWork("work");
GuardedArray<char> largestSubstringWork("work");

// Only the space counts: a tab is an ordinary character to the functions built on this, unlike in
// commandOfLine, which strips both.
bool isBlank(char c) {
    return c == ' ';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// The signed type fixes the order cmpcom gives to bytes above 127 whether or not plain char is
// signed: they sort below the ASCII letters.
signed char lowerByte(char c) {
    return static_cast<signed char>(lower(c));
}
int length(const char* s) {
    return static_cast<int>(std::strlen(s));
}

// Quoted text starts or ends at a double quote without a backslash just before it.
bool togglesQuote(const char* p, const char* start) {
    return *p == '"' && (p == start || p[-1] != '\\');
}

// Value of the digits first..last-1; unsigned arithmetic, so an oversized text wraps instead of
// overflowing.
unsigned digitsValue(const char* first, const char* last) {
    unsigned value = 0;
    for (const char* p = first; p < last; ++p)
        value = value * 10u + static_cast<unsigned>(*p - '0');
    return value;
}

// The negation is done in unsigned arithmetic, so a magnitude of 2147483648 becomes the most
// negative int without a signed overflow.
int signedValue(unsigned magnitude, bool negative) {
    return static_cast<int>(negative ? 0u - magnitude : magnitude);
}

} // namespace

// ===================================================================== numbers and text

const char* indexRange(int count) {
    // Counts from 2 up share this buffer, so a second call overwrites the text of the first; the
    // short answers are literals. A count of 5 gives "0 to 4".
    static char text[40];
    if (count <= 0)
        return "none";
    if (count == 1)
        return "0";
    std::snprintf(text, sizeof text, "0 to %d", count - 1);
    return text;
}

// Fills the buffer from its end towards the front, so the result usually starts somewhere inside
// the buffer and not at its beginning.
char* numstr(int integ) {
    char* end = numstrBuffer.data() + NumstrSize - 1;
    char* p = end;
    *p = '\0';
    // The magnitude as unsigned, so the most negative int has one too.
    unsigned magnitude = integ < 0 ? 0u - static_cast<unsigned>(integ) : integ;
    // The body runs before the test, so 0 still yields one digit.
    do {
        *--p = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (integ < 0)
        *--p = '-';
    return p;
}

// The width numstr would need, minus sign included: -120 has three digits and gives 4.
int intstrlen(int lbl) {
    unsigned magnitude = lbl < 0 ? 0u - static_cast<unsigned>(lbl) : lbl;
    int digits = 1;
    // limit runs through 9, 99, 999 and so on. Stopping at ten digits matters because the next
    // limit no longer fits an unsigned and wraps.
    for (unsigned limit = 9; magnitude > limit && digits < 10; limit = limit * 10u + 9u)
        ++digits;
    return digits + (lbl < 0 ? 1 : 0);
}

namespace {
bool onlyBlanksFrom(const char* p) {
    while (isBlank(*p))
        ++p;
    return *p == '\0';
}
} // namespace

// Returns 0 when the text is a number, 1 when a character does not belong to one and 2 when it is
// out of int range; value is written only on 0. Blanks may stand before and after the number but
// not within it: "12 " is taken, "1 2" gives 1. A text without digits, blank or a lone minus,
// counts as 0, which plainInteger rules out.
int strnumChk(const char* str, int* value) {
    const char* p = str;
    while (isBlank(*p))
        ++p;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // The magnitude of INT_MIN is one more than INT_MAX.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
    std::int64_t accumulator = 0;
    for (; *p; ++p) {
        if (isDigit(*p)) {
            accumulator = accumulator * 10 + (*p - '0');
            // Tested after each digit, so the accumulator stays far below the 64-bit limit however
            // long the text is. It also means that an oversized number gives 2 even if a letter
            // follows it.
            if (accumulator > limit)
                return 2;
        } else if (isBlank(*p) && onlyBlanksFrom(p)) {
            break;
        } else {
            return 1;
        }
    }
    *value = static_cast<int>(negative ? -accumulator : accumulator);
    return 0;
}

int plainInteger(const char* text, int* value) {
    // strnumChk accepts a text with no digit at all as 0, so at least one digit is demanded here
    // first.
    if (!std::strpbrk(text, "0123456789"))
        return 1;
    return strnumChk(text, value);
}

// Stricter about layout than strnumChk, since a blank anywhere is an error, but without a range
// check. An empty text gives 0.
int strnum(const char* str) {
    const char* p = str;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char* digits = p;
    for (; *p; ++p) {
        if (!isDigit(*p)) {
            Alert("strnum", 0, 100302, "String %s cannot be converted to a number", str);
            // The caller cannot tell this from a real 2147483647 by the value alone; strnumChk
            // reports failure apart from the number.
            return 2147483647;
        }
    }
    return signedValue(digitsValue(digits, p), negative);
}

// begin is the character before the number, not its first digit, and endint is set to the last
// character used, so the result can serve as begin of the next call. On "a-12b" with begin at 'a',
// the value is -12 and endint is at '2'.
int getNextNum(const char* begin, const char** endint) {
    const char* last = begin;
    if (*begin == '\0') { // nothing can follow a terminator
        *endint = begin;
        return 0;
    }
    const bool negative = begin[1] == '-';
    if (negative)
        ++last;
    // With no digit after begin this range is empty and the value is 0; endint then stays on
    // begin, or on the minus sign if there is one.
    const char* digits = last + 1;
    while (isDigit(last[1]))
        ++last;
    *endint = last;
    return signedValue(digitsValue(digits, last + 1), negative);
}

int getNextNum(char* begin, char** endint) {
    const char* end = nullptr;
    const int value = getNextNum(static_cast<const char*>(begin), &end);
    *endint = const_cast<char*>(end);
    return value;
}

// Reads backwards from end, which is itself not part of the number, and never looks before begin.
// On "x-12," with end at the comma, the value is -12 and beginint is at the minus sign. Without a
// digit just before end the value is 0 and beginint equals end.
int getPreviousNum(const char* end, const char* begin, const char** beginint) {
    const char* first = end;
    while (first > begin && isDigit(first[-1]))
        --first;
    if (first == end) {
        *beginint = end;
        return 0;
    }
    const unsigned magnitude = digitsValue(first, end);
    const bool negative = first > begin && first[-1] == '-';
    if (negative)
        --first;
    *beginint = first;
    return signedValue(magnitude, negative);
}

int getPreviousNum(char* end, char* begin, char** beginint) {
    const char* first = nullptr;
    const int value = getPreviousNum(static_cast<const char*>(end), begin, &first);
    *beginint = const_cast<char*>(first);
    return value;
}

// Gives the number with index lbl, counted from 0, as text inside the work array, so it lasts
// until the next call. Null means an empty or null string, a negative lbl or too few numbers. In
// "a1.5-3", index 0 is "1.5" and index 1 is "3": the minus sign was overwritten by the terminator
// of "1.5".
char* getNumber(const char* string, int lbl) {
    if (!string || !*string || lbl < 0)
        return nullptr;
    // Held aside: string may be a previous result, inside the work array being reserved.
    const std::string text(string);
    const int n = static_cast<int>(text.size());
    char* copy = getNumberWork.reserve(n + 1);
    std::memcpy(copy, text.c_str(), text.size() + 1);
    int found = 0;
    char* p = copy;
    while (*p) {
        if (!isDigit(*p) && *p != '.') {
            ++p;
            continue;
        }
        char* start = (p > copy && p[-1] == '-') ? p - 1 : p;
        int dots = *p == '.' ? 1 : 0;
        // A second dot ends the number, so "1.2.3" yields "1.2" and then "3".
        for (++p; isDigit(*p) || (*p == '.' && dots == 0); ++p)
            dots += *p == '.';
        // Ending the number in the copy also hides a "-" after it from the next number.
        if (*p)
            *p++ = '\0';
        if (found++ == lbl)
            return start;
    }
    return nullptr;
}

// Compares by length first, so "9" comes before "10". This orders numbers only when they are
// unsigned and have no leading zeros.
int strnumcmp(const char* s, const char* t) {
    const int ls = length(s);
    const int lt = length(t);
    if (ls != lt)
        return ls > lt ? 1 : -1;
    const int c = std::strcmp(s, t);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

int IntegerCheck(char c) {
    return isDigit(c) ? 1 : 0;
}

// ===================================================================== comparison and case

int cmpcom(const char* string, const char* str) {
    if (!*str)
        return 0;
    if (!*string)
        return 1;
    for (int i = 0;; ++i) {
        if (!str[i])
            return 0;
        if (!string[i])
            return 1;
        const signed char user = lowerByte(str[i]);
        const signed char full = lowerByte(string[i]);
        if (user != full)
            return user > full ? 1 : -1;
    }
}

// Tells whether substring occurs anywhere in string, ignoring case; an empty string contains
// nothing, not even an empty substring.
int subString(const char* string, const char* substring) {
    if (!*string)
        return 0;
    const int n = length(substring);
    for (const char* p = string; *p; ++p) {
        int i = 0;
        while (i < n && p[i] && lower(p[i]) == lower(substring[i]))
            ++i;
        if (i == n)
            return 1;
    }
    return n == 0 ? 1 : 0;
}

int lowercmp(const char* s, const char* t) {
    int i = 0;
    // Testing only s for its end is enough: a terminator in t differs from any other character and
    // stops the loop as well.
    while (s[i] && lower(s[i]) == lower(t[i]))
        ++i;
    if (lower(s[i]) == lower(t[i]))
        return 0;
    return s[i] - t[i];
}

// Compares the stretch begin to end, end included, with the whole of string; 0 means equal.
// Comparing n characters alone would let "ab" match "abc", so string must also end right after
// them.
int strpccmp(const char* begin, const char* end, const char* string) {
    const std::ptrdiff_t n = end - begin + 1;
    if (n <= 0)
        return *string ? 1 : 0;
    const auto len = static_cast<std::size_t>(n);
    return std::strncmp(begin, string, len) == 0 && string[len] == '\0' ? 0 : 1;
}

// The list must end with a null pointer. The match is exact, case included, and the first of two
// equal words wins; -1 stands for no match and for a null list.
int findWord(const char* word, const char* const* list) {
    if (!list)
        return -1;
    for (int i = 0; list[i]; ++i)
        if (std::strcmp(list[i], word) == 0)
            return i;
    return -1;
}

// Changes ASCII letters only and does not depend on the locale, so other bytes pass through as
// they are.
int lower(int c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}
int upper(int c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// str1 may be str2 itself, which makelowercase relies on: each character is read before its place
// is written.
void lowercase(char* str1, const char* str2) {
    while (*str2)
        *str1++ = static_cast<char>(lower(*str2++));
    *str1 = '\0';
}

void makelowercase(char* string) {
    lowercase(string, string);
}

// ===================================================================== counting and scanning

int charcnt(const char* string, char c) {
    int n = 0;
    for (; *string; ++string)
        n += *string == c;
    return n;
}

// end is the last character counted, not the one after it; a terminator met earlier stops the
// count.
int charcntpc(const char* string, const char* end, char c) {
    int n = 0;
    for (; string <= end && *string; ++string)
        n += *string == c;
    return n;
}

// Positive while more c1 than c2 have been seen: "((a)" with round brackets gives 1. Only the
// totals count, so ")(" gives 0 too.
int bracketcnt(const char* string, char c1, char c2) {
    return charcnt(string, c1) - charcnt(string, c2);
}

int bracketcntpc(const char* string, const char* end, char c1, char c2) {
    return charcntpc(string, end, c1) - charcntpc(string, end, c2);
}

// Occurrences do not overlap, since the search resumes after each match: "aa" is found twice in
// "aaaa", where overlappingCount finds it three times.
int substringcnt(const char* string, const char* s) {
    const std::size_t n = std::strlen(s);
    if (n == 0)
        return 0;
    int count = 0;
    for (const char* p = std::strstr(string, s); p; p = std::strstr(p + n, s))
        ++count;
    return count;
}

const char* findFirstAlpha(const char* line) {
    while (isBlank(*line))
        ++line;
    return line;
}

namespace {

// A tab is white space around a line's command as a blank is: editors indent with either.
constexpr std::string_view WhiteSpace = " \t";

std::string_view withoutLeadingWhiteSpace(std::string_view line) {
    const std::size_t first = line.find_first_not_of(WhiteSpace);
    return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

} // namespace

bool isPassedOverText(std::string_view line) {
    // Only a '#' in the very first column counts; commandOfLine asks before it strips the
    // indentation, so an indented '#' is not passed over.
    return line.empty() || line.front() == '#';
}

// The result is a view into the caller's text and lives no longer than that. A '%' starts a
// remark: "\tset x % note" gives "set x".
std::string_view commandOfLine(std::string_view line) {
    if (isPassedOverText(line))
        return {};
    std::string_view text = withoutLeadingWhiteSpace(line);
    text = text.substr(0, text.find('%'));
    // The end is trimmed after the '%' is cut off, so that the white space in front of the remark
    // goes too.
    const std::size_t last = text.find_last_not_of(WhiteSpace);
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// On a line of blanks only, this returns its first character, which is a blank; on an empty line
// it returns the terminator.
const char* findLastAlpha(const char* line) {
    if (!*line)
        return line;
    const char* p = line + std::strlen(line) - 1;
    while (p > line && isBlank(*p))
        --p;
    return p;
}

const char* findFirstChar(const char* line, char c) {
    while (*line && *line != c)
        ++line;
    return line;
}

const char* findFirstSpecialChar(const char* cl, const char* specialChars) {
    return std::strpbrk(cl, specialChars);
}

namespace {
// The first c0 at bracket depth 0; a character counts as escaped when esc stands just before it
// (escapes off when hasEscape is false).
const char* findAtDepthZero(const char* string, char c0, char c1, char c2, bool hasEscape,
                            char esc) {
    int depth = 0;
    for (const char* p = string; *p; ++p) {
        if (hasEscape && p > string && p[-1] == esc)
            continue;
        // The wanted character is tested before the brackets, so c0 may itself be a bracket. In
        // "f(a,b),c" the first comma is met at depth 1 and the second one is returned.
        if (*p == c0 && depth == 0)
            return p;
        if (*p == c1)
            ++depth;
        else if (*p == c2)
            --depth;
    }
    return nullptr;
}
} // namespace

const char* findCharOutsideBrackets(const char* string, char c0, char c1, char c2) {
    return findAtDepthZero(string, c0, c1, c2, false, '\0');
}

const char* findUnescapedCharOutsideBrackets(const char* string, char c0, char c1, char c2,
                                             char esc) {
    return findAtDepthZero(string, c0, c1, c2, true, esc);
}

int checkEscape(const char* string, const char* begin, char esc) {
    return string != begin && string[-1] == esc ? 1 : 0;
}

// Counts the whole run of esc characters before string, unlike checkEscape, which looks at one. An
// even run consists of escaped escapes and leaves c free, so two give 1 while a single one gives
// 0.
int checkForUnescapedChar(const char* string, const char* begin, char esc, char c) {
    if (*string != c)
        return 0;
    int escapes = 0;
    for (const char* p = string; p > begin && p[-1] == esc; --p)
        ++escapes;
    return escapes % 2 == 0 ? 1 : 0;
}

const char* findUnquotedChar(const char* line, char c) {
    if (!*line)
        return nullptr;
    // The first character is taken before any quoting is considered, which also keeps p[-1] below
    // inside the text.
    if (*line == c)
        return line;
    bool inside = *line == '"';
    for (const char* p = line + 1; *p; ++p) {
        if (togglesQuote(p, line)) {
            inside = !inside;
            continue;
        }
        // A character written between single quotes is not a match either.
        if (!inside && *p == c && !(p[-1] == '\'' && p[1] == '\''))
            return p;
    }
    return nullptr;
}

const char* findDoubleQuote(const char* line) {
    for (const char* p = line; *p; ++p)
        if (togglesQuote(p, line))
            return p;
    return nullptr;
}

// string starts just after the opening bracket, hence the depth of 1. Quotes are not considered
// here, unlike in findMatchingBracket.
const char* findClosingBracket(const char* string) {
    int depth = 1;
    for (const char* p = string; *p; ++p) {
        if (*p == '(')
            ++depth;
        else if (*p == ')' && --depth == 0)
            return p;
    }
    return nullptr;
}

// line starts just after the opening bracket and outside quoted text, because quoting is tracked
// from there. Each nested pair is skipped by a recursive call: in "a(b)c)" the inner call returns
// the first closing bracket, the search resumes at 'c' and the last one is the answer.
const char* findMatchingBracket(const char* line, char open, char close) {
    const char* p = line;
    for (;;) {
        const char* closing = findUnquotedChar(p, close);
        if (!closing) {
            Alert("findMatchingBracket", 0, 100302, "No closing bracket %c found", close);
            return nullptr;
        }
        const char* opening = findUnquotedChar(p, open);
        if (!opening || opening > closing)
            return closing;
        const char* inner = findMatchingBracket(opening + 1, open, close);
        // The inner call has already raised the Alert, so an unclosed bracket is reported once
        // however deep it lies.
        if (!inner)
            return nullptr;
        p = inner + 1;
    }
}

// Works inside line: on success the closing bracket is overwritten by a terminator and next points
// just behind it. On failure neither line nor next is changed.
char* findBracketContents(char* line, char open, char close, char** next) {
    char* start = std::strchr(line, open);
    // strchr finds the terminator when asked for '\0'; going on from there would read past the end
    // of the text.
    if (!start || open == '\0')
        return nullptr;
    int depth = 1;
    for (char* p = start + 1; *p; ++p) {
        if (*p == open)
            ++depth;
        else if (*p == close && --depth == 0) {
            *p = '\0';
            *next = p + 1;
            return start + 1;
        }
    }
    Alert("findBracketContents", 0, 100302, "Bracket mismatch");
    return nullptr;
}

// Picks the earlier of two search results, null meaning not found; both must point into the same
// text for the order to mean anything.
const char* firstPointer(const char* a, const char* b) {
    if (!a)
        return b;
    if (!b || a <= b)
        return a;
    return b;
}

// ===================================================================== editing in place

void removeLeadingBlanks(char* s) {
    const char* first = findFirstAlpha(static_cast<const char*>(s));
    if (first != s)
        std::memmove(s, first, std::strlen(first) + 1);
}

void removeLeadingChar(char* s, char a) {
    // Moving strlen(s) characters from the second one on takes the terminator along.
    if (*s && *s == a)
        std::memmove(s, s + 1, std::strlen(s));
}

// Drops blanks at both ends and shrinks each run between words to one: "  a   b " becomes "a b".
void unblankString(char* s) {
    const char* in = findFirstAlpha(static_cast<const char*>(s));
    char* out = s;
    while (*in) {
        if (isBlank(*in)) {
            while (isBlank(*in))
                ++in;
            // Blanks at the end of the text are followed by the terminator and so write nothing.
            if (*in)
                *out++ = ' ';
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}

void stripblanks(char* s) {
    removeChar(s, s, ' ');
}

namespace {
// Cuts the trailing characters that match, keeping the first character in every case.
template <class Pred> void cutTrailing(char* s, Pred trailing) {
    const std::size_t n = std::strlen(s);
    if (n == 0)
        return;
    char* p = s + n - 1;
    while (p > s && trailing(*p))
        --p;
    p[1] = '\0';
}
} // namespace

void removeTrailingBlanks(char* s) {
    cutTrailing(s, isBlank);
}

void removeTrailingLineFeeds(char* s) {
    cutTrailing(s, [](char c) { return c == ' ' || c == '\n'; });
}

void removeTrailingChar(char* s, char a) {
    // Removes one character at most and leaves a text of length 1 alone, whereas removeLastEOL may
    // empty the text.
    const std::size_t n = std::strlen(s);
    if (n > 1 && s[n - 1] == a)
        s[n - 1] = '\0';
}

void removeLastEOL(char* string) {
    const std::size_t n = std::strlen(string);
    if (n > 0 && string[n - 1] == '\n')
        string[n - 1] = '\0';
}

void removeEOL(char* string) {
    for (; *string; ++string)
        if (*string == '\n')
            *string = ' ';
}

void replaceChar(char* line, char a, char b) {
    // Compared against the text as given, so an earlier replacement cannot create quotes.
    char before = '\0';
    for (char* p = line; *p; ++p) {
        const char here = *p;
        if (here == a && (p == line || !(before == '\'' && p[1] == '\'')))
            *p = b;
        before = here;
    }
}

void removeCharBeforeChar(char* s, char a, char b) {
    // Reading runs ahead of writing, so p[1] is still the text as given.
    char* out = s;
    for (char* p = s; *p; ++p)
        if (!(*p == a && p[1] == b))
            *out++ = *p;
    *out = '\0';
}

void removeCharAfterChar(char* s, char a, char b) {
    if (!*s)
        return;
    // Holds the previous character as given, even if it was dropped. Removing 'a' after 'b' from
    // "baa" therefore gives "ba": the second 'a' follows an 'a', not the 'b'.
    char before = *s;
    char* out = s + 1;
    for (char* p = s + 1; *p; ++p) {
        const char here = *p;
        if (!(here == a && before == b))
            *out++ = here;
        before = here;
    }
    *out = '\0';
}

void removeBlanksAfterChar(char* s, char a) {
    bool inside = false;
    char* out = s;
    for (char* p = s; *p;) {
        if (togglesQuote(p, s))
            inside = !inside;
        // Blanks after a are kept inside double quotes, so quoted text survives unchanged.
        const bool skipAfter = !inside && *p == a;
        *out++ = *p++;
        if (skipAfter)
            while (isBlank(*p))
                ++p;
    }
    *out = '\0';
}

void removeBlanksBeforeChar(char* s, char a) {
    bool inside = false;
    char* out = s;
    for (char* p = s; *p; ++p) {
        if (togglesQuote(p, s))
            inside = !inside;
        if (!inside && isBlank(*p) && p[1] == a)
            continue;
        *out++ = *p;
    }
    *out = '\0';
}

// Takes out each stretch from opn to the next clse, both included; an opn that is never closed
// stays with what follows it. Nesting is not followed: "(a(b)c)" becomes "c)".
void removeDelimitedText(char* s, char opn, char clse) {
    for (;;) {
        char* from = std::strchr(s, opn);
        if (!from || opn == '\0')
            return;
        char* to = std::strchr(from + 1, clse);
        // Searching from the character after opn lets opn and clse be the same; the test for '\0'
        // stops the move below from starting behind the terminator.
        if (!to || clse == '\0')
            return;
        std::memmove(from, to + 1, std::strlen(to + 1) + 1);
    }
}

namespace {
// One pass from left to right writing r for every t; r is at most as long as t, so the output
// never overtakes the text still to be read.
void replaceInPlace(char* s, const char* t, const char* r) {
    const std::size_t nt = std::strlen(t);
    const std::size_t nr = std::strlen(r);
    // An empty t would match at every position without moving p, and the loop would never end.
    if (nt == 0)
        return;
    char* out = s;
    for (const char* p = s; *p;) {
        // Written text is not searched again: removing "ab" from "aabb" leaves "ab".
        if (std::strncmp(p, t, nt) == 0) {
            std::memmove(out, r, nr);
            out += nr;
            p += nt;
        } else {
            *out++ = *p++;
        }
    }
    *out = '\0';
}
} // namespace

void removeSubstring(char* s, const char* t) {
    replaceInPlace(s, t, "");
}

void replaceSubstringByShorter(char* s, const char* t, const char* r) {
    if (std::strlen(r) > std::strlen(t)) {
        Alert("replaceSubstringByShorter", 0, 112312,
              "Replacement \"%s\" is longer than the text \"%s\" it replaces", r, t);
        return;
    }
    replaceInPlace(s, t, r);
}

// Removes t as often as it stands at the end, so "abxx" without "x" gives "ab"; the text may end
// up empty.
void removeEndstring(char* s, const char* t) {
    const std::size_t nt = std::strlen(t);
    // An empty t would match for ever without shortening s.
    if (nt == 0)
        return;
    std::size_t n = std::strlen(s);
    while (n >= nt && std::strncmp(s + n - nt, t, nt) == 0) {
        n -= nt;
        s[n] = '\0';
    }
}

void shiftstring(char* s, int n) {
    const int len = length(s);
    // An n below 1 or beyond the length leaves the text as it is; n equal to the length empties
    // it.
    if (n >= 1 && n <= len)
        std::memmove(s, s + n, static_cast<std::size_t>(len - n) + 1);
}

void removeSubstring_obs(char* s, const char* t) {
    if (*t && std::strstr(s, t))
        std::printf("copying");
    removeSubstring(s, t);
}

// ===================================================================== copying

int STRLEN(const char* s) {
    return length(s);
}

int StringLength(const char* string) {
    return string ? length(string) : 0;
}

// Copies exactly count characters, which may overlap the target, and adds no terminator.
void charcopy(char* to, const char* from, int count) {
    if (count > 0)
        std::memmove(to, from, static_cast<std::size_t>(count));
}

// Writes up to count characters and then a terminator, so to needs room for count + 1.
void stringNcopy(char* to, const char* from, int count) {
    int i = 0;
    for (; i < count && from[i]; ++i)
        to[i] = from[i];
    to[i] = '\0';
}

// end is the last character copied; an end just before from gives an empty text.
void stringpccopy(char* to, const char* from, const char* end) {
    const std::ptrdiff_t n = end - from + 1;
    if (n > 0)
        std::memmove(to, from, static_cast<std::size_t>(n));
    to[std::max<std::ptrdiff_t>(n, 0)] = '\0';
}

// The copy comes from malloc and belongs to the caller, who releases it with free. Null is
// returned for a null s and when there is no memory.
char* stringdup(const char* s) {
    if (!s)
        return nullptr;
    const std::size_t n = std::strlen(s) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, s, n);
    return copy;
}

// output may be input, as stripblanks has it, since writing never gets ahead of reading.
void removeChar(char* output, const char* input, char a) {
    for (; *input; ++input)
        if (*input != a)
            *output++ = *input;
    *output = '\0';
}

void removeQuotesAndEscapes(char* output, const char* input, char quote, char esc) {
    for (; *input; ++input) {
        // The character after esc is copied whatever it is, so an escaped quote or escape
        // survives; an esc at the very end is dropped.
        if (*input == esc) {
            if (!*++input)
                break;
            *output++ = *input;
        } else if (*input != quote) {
            *output++ = *input;
        }
    }
    *output = '\0';
}

// ===================================================================== formatting

namespace {
// Formats into buffer, growing it when the text does not fit; returns the text's length.
int formatInto(std::vector<char>& buffer, const char* fmt, va_list ap) {
    va_list again;
    // The first vsnprintf uses up ap, so a second attempt needs its own copy of the arguments.
    va_copy(again, ap);
    int n = std::vsnprintf(buffer.data(), buffer.size(), fmt, ap);
    // n leaves out the terminator, so a length equal to the buffer's size was cut short already.
    if (n >= 0 && static_cast<std::size_t>(n) >= buffer.size()) {
        buffer.resize(static_cast<std::size_t>(n) + 1);
        n = std::vsnprintf(buffer.data(), buffer.size(), fmt, again);
    }
    va_end(again);
    if (n < 0) // an encoding error leaves no usable text
        buffer[0] = '\0';
    return n;
}

// The size the work array "formstr_buffer" is given for fmt: the format's length, 250 for a
// "%f" and 30 for any other conversion; string arguments are covered by the measured length.
std::size_t formatEstimate(const char* fmt) {
    std::size_t estimate = std::strlen(fmt);
    for (const char* p = std::strchr(fmt, '%'); p; p = std::strchr(p + 1, '%')) {
        if (p[1] == 'f')
            estimate += 250;
        else if (p[1] != 's')
            estimate += 30;
    }
    return estimate;
}
} // namespace

// A result survives one further call and is overwritten by the second, so at most two results can
// be used in one expression.
char* formstr(const char* fmt, ...) {
    std::vector<char>& buffer = formstrBuffers[1 - formstrActive];
    if (buffer.size() < FormstrInitialSize)
        buffer.resize(FormstrInitialSize);
    va_list ap;
    va_start(ap, fmt);
    formatInto(buffer, fmt, ap);
    va_end(ap);
    formstrActive = 1 - formstrActive;
    return buffer.data();
}

char* formstr_checksize(const char* fmt, ...) {
    // Formatted aside first: an argument may point into "formstr_buffer", which may move.
    va_list ap;
    va_start(ap, fmt);
    const int n = formatInto(checksizeText, fmt, ap);
    va_end(ap);
    const std::size_t len = n > 0 ? static_cast<std::size_t>(n) : 0;
    // The measured length wins when strings make the text longer than estimated. For "%s: %d" the
    // estimate is 6 + 30 = 36, so a short text reserves 46.
    const std::size_t need = std::max(formatEstimate(fmt), len) + 10;
    formstr_buffer.reserve(static_cast<int>(need));
    std::memcpy(formstr_buffer.X, checksizeText.data(), len);
    formstr_buffer.X[len] = '\0';
    return formstr_buffer.X;
}

// Writes a table cell of len characters and returns the place of the next cell. The filling blanks
// overwrite the terminator, so whoever writes the last cell must end the text. A longer text is
// not cut here, so t needs room for all of it.
char* vcat(int len, char* t, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsprintf(t, fmt, ap);
    va_end(ap);
    for (int i = std::max(n, 0); i < len; ++i)
        t[i] = ' ';
    return t + len;
}

// Counts of 2, 1 and 0 for A, B and C give "2 x [A] + [B]". names ends with a null pointer and
// count needs an entry for each name; the end of the text is returned so that more can be
// appended.
char* print_rep(char* txt, const int* count, const char* const* names) {
    char* p = txt;
    *p = '\0';
    for (int i = 0; names && names[i]; ++i) {
        if (count[i] == 0)
            continue;
        if (p != txt)
            p += std::sprintf(p, " + ");
        if (count[i] == 1)
            p += std::sprintf(p, "[%s]", names[i]);
        else
            p += std::sprintf(p, "%d x [%s]", count[i], names[i]);
    }
    if (p == txt)
        p += std::sprintf(p, "None");
    return p;
}

char* toYN(int i) {
    const char* answer = "INVALID";
    if (i == 1)
        answer = "Yes";
    else if (i == 0)
        answer = "No";
    else
        Alert("toYN", 0, 112312, "Input should be 1 or 0");
    std::strcpy(toYNBuffer.data(), answer);
    return toYNBuffer.data();
}

int YN(const char* answer) {
    const std::size_t n = std::strlen(answer);
    if (n == 3 && lowercmp(answer, "yes") == 0)
        return 1;
    if (n == 2 && lowercmp(answer, "no") == 0)
        return 0;
    // Any other answer is put to Alert, whose result of 1 counts as yes and anything else as no.
    return Alert("YN", 0, 332209, "Please answer Yes or No") == 1 ? 1 : 0;
}

namespace {
// Length of the longest line that ends in a newline.
std::size_t longestEndedLine(const char* s) {
    std::size_t longest = 0;
    for (const char* nl = std::strchr(s, '\n'); nl; nl = std::strchr(s, '\n')) {
        longest = std::max(longest, static_cast<std::size_t>(nl - s));
        s = nl + 1;
    }
    return longest;
}
} // namespace

// Fills each line that ends in a newline up to the longest such line: "a\nbcd\ne" becomes "a
// \nbcd\ne". The piece after the last newline is neither measured nor filled. t must be a separate
// buffer with room for the added blanks.
void pad(const char* s, char* t) {
    const std::size_t width = longestEndedLine(s);
    std::size_t column = 0;
    for (; *s; ++s) {
        if (*s == '\n') {
            for (; column < width; ++column)
                *t++ = ' ';
            column = 0;
        } else {
            ++column;
        }
        *t++ = *s;
    }
    *t = '\0';
}

// Joins two blocks of text side by side: "a\nb\n" and "1\n2\n" give "a1\nb2\n". The result is
// built in u and copied back, so both u and s need room for the joined text.
void Textcat(char* s, const char* t, char* u) {
    if (!t)
        return;
    char* out = u;
    for (const char* p = s; *p; ++p) {
        if (*p != '\n') {
            *out++ = *p;
            continue;
        }
        if (!*t)
            break;
        while (*t && *t != '\n')
            *out++ = *t++;
        if (*t == '\n')
            *out++ = *t++;
    }
    *out = '\0';
    std::strcpy(s, u);
}

// Indents each line by n blanks and breaks at the first blank reached after more than maxlen
// characters, so a long word is never split and lines can exceed maxlen. With n = 2 and maxlen =
// 3, "abcd ef" becomes "  abcd\n  ef".
void leftAdjust(char* s, const char* t, int n, int maxlen) {
    char* out = s;
    for (;;) {
        char* lineStart = out;
        for (int i = 0; i < n; ++i)
            *out++ = ' ';
        t = findFirstAlpha(t);
        // Nothing is left to print, so the indentation just written is taken back.
        if (!*t) {
            *lineStart = '\0';
            return;
        }
        for (int copied = 1;; ++copied) {
            const char c = *t++;
            *out++ = c;
            if (c == '\n')
                break;
            if (!*t) {
                *out = '\0';
                return;
            }
            if (copied > maxlen && isBlank(*t)) {
                *out++ = '\n';
                break;
            }
        }
    }
}

void IndentPrint(FILE* ofp, const char* line, int indentation) {
    std::fprintf(ofp, "%*s%s\n", std::max(indentation, 0), "", line);
}

void IndentFormatPrint(FILE* ofp, int indentation, const char* fmt, ...) {
    std::fprintf(ofp, "%*s", std::max(indentation, 0), "");
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(ofp, fmt, ap);
    va_end(ap);
}

// limit counts bytes of the input, and the result can be longer, as one byte may take four
// characters: a tab becomes \x09. A character of several bytes outside ASCII is shown byte by
// byte.
std::string escapedText(std::string_view text, std::size_t limit) {
    std::string shown;
    for (const char c : text.substr(0, limit)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            shown += '\\';
            shown += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            shown += hex;
        }
    }
    return shown;
}

// ===================================================================== files and diagnostics

int stringToFile(const char* string, const char* fn) {
    return writtenOrReported("stringToFile", fn, replaceWhole(fn, string)) ? 0 : -1;
}

int addStringToFile(const char* fn, const char* string) {
    // The newline is joined to the text first, so that both go out in a single append.
    return writtenOrReported("addStringToFile", fn, appendWhole(fn, std::string(string) + "\n"))
               ? 0
               : -1;
}

namespace {
// Occurrences of s in t, overlapping ones included.
int overlappingCount(const char* t, const char* s) {
    int count = 0;
    for (const char* p = std::strstr(t, s); p; p = std::strstr(p + 1, s))
        ++count;
    return count;
}
} // namespace

// Tries ever shorter beginnings of s, down to two characters, and returns how often the longest
// one found occurs in t, not its length. For s "abd" in "xabcab", "abd" fails, then "ab" is found
// and the result is 2.
int findLargestSubstring(const char* t, const char* s) {
    std::printf("\n\nSearching for %s\n", s);
    const int n = length(s);
    char* part = largestSubstringWork.reserve(n + 1);
    for (int len = n; len >= 2; --len) {
        std::memcpy(part, s, static_cast<std::size_t>(len));
        part[len] = '\0';
        const int count = overlappingCount(t, part);
        if (count > 0) {
            std::printf("ENCOUNTERED: %s\n", part);
            std::printf("Occurred %d times\n", count);
            return count;
        }
    }
    std::printf("FAILURE: failed looking for %s\n", s);
    return 0;
}
