/*
 * Implements the program's general routines: parsing and formatting integers and reals, trimming,
 * case and replacement on text, mapping full-width forms to ASCII, splitting path strings, thin
 * wrappers over file-system calls, temporary files, memory hints and whole-file reading. Integer
 * parsing goes through ParseInt64, which StrToInt, StrToInt64, TryStrToInt and StrToIntDef share.
 * Real formatting renders a value as a Decimal (digits plus point position) with ToDecimal, rounds
 * it with RoundDecimal and reads places back with DigitAt; FormatFloat picks a mask section from
 * SplitSections and FormatSection renders it. Failures raise EConvertError, EFOpenError,
 * EReadError or EFCreateError.
 */
#include "platform/core/SysUtils.h"

#include "platform/core/Exceptions.h"
#include "platform/core/MemoryPages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace fs = std::filesystem;

long long RoundHalfEven(long double value)
{
    // llrintl follows the current floating-point rounding mode, which is round to nearest, ties to
    // even by default: 2.5 gives 2 and 3.5 gives 4.
    return std::llrintl(value);
}

int RoundInt(long double value)
{
    long long r = std::llrintl(value);
    // Clamps instead of wrapping: 3e9 gives INT_MAX.
    if (r > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

namespace {

// Accepts surrounding blanks, one sign, then "$" or "0x"/"0X" for hexadecimal, then digits only;
// `result` is left untouched on false. The sign comes before the prefix, so "-$10" gives -16,
// while "$-10" and "" fail.
bool ParseInt64(std::string_view text, long long &result)
{
    text = TrimView(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    unsigned long long value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Refuses a digit that would overflow 64 unsigned bits, since value * base + digit must
        // stay at most the maximum.
        if (value > (std::numeric_limits<unsigned long long>::max() - static_cast<unsigned>(digit)) / static_cast<unsigned>(base))
            return false;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    if (base == 10) {
        // A negative number may reach 2^63: "-9223372036854775808" passes, and 0ULL - value wraps
        // to exactly LLONG_MIN.
        if (value > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + (negative ? 1ULL : 0ULL))
            return false;
        result = negative ? static_cast<long long>(0ULL - value) : static_cast<long long>(value);
    } else {
        // Hexadecimal texts are bit patterns: "$FFFFFFFF" is -1 as a 32-bit integer.
        if (value > 0xFFFFFFFFULL)
            result = static_cast<long long>(value);
        else
            result = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        // The sign applies after the 32-bit reinterpretation, so "-$FFFFFFFF" gives 1, and
        // "$100000000", being over 32 bits, stays 4294967296.
        if (negative)
            result = -result;
    }
    return true;
}

// The decimal digits of a value rounded to `significant` digits, with the
// position of the decimal point: value = 0.d1d2d3... x 10^point.
struct Decimal {
    std::string digits;  // no leading zeros; empty for zero
    // 123.45 is digits "12345" with point 3; 0.05 is "5" with point -1.
    int point = 0;
    bool negative = false;
};

// Lets printf's %Le with significant-1 decimals do the rounding to `significant` digits, then
// keeps the digits before 'e'; the point is exponent + 1 because d.ddd x 10^e equals 0.dddd x
// 10^(e+1). With 3 digits, 1234.5 prints "1.23e+03", giving "123" and point 4.
Decimal ToDecimal(long double value, int significant)
{
    Decimal d;
    // Negative zero yields negative false, so it never prints a minus sign.
    d.negative = std::signbit(value) && value != 0;
    value = std::fabs(value);
    if (value == 0)
        return d;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", significant - 1, value);
    // buffer: d.ddddde[+-]xx
    const char *e = std::strchr(buffer, 'e');
    int exponent = std::atoi(e + 1);
    for (const char *p = buffer; p < e; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    d.point = exponent + 1;
    // Trailing zeros from the fixed-width printf go, so 1.5 at 18 digits is just "15".
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Rounds half up at `decimals` places after the point.
void RoundDecimal(Decimal &d, int decimals)
{
    // `keep` counts the digits before the cut. Digits "12345", point 3, one decimal: keep 4, the
    // dropped '5' rounds up, giving "1235", i.e. 123.5.
    int keep = d.point + decimals;
    // A negative keep means even the first digit lies beyond the next place, so the value rounds
    // to zero. keep 0 still looks at digit 0: 0.6 with no decimals becomes "1", point 1.
    if (keep < 0 || d.digits.empty()) {
        d.digits.clear();
        return;
    }
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        // Carries through nines: 1.995 at two decimals keeps "199", which becomes "200" and then
        // "2", i.e. 2. When every digit is 9 (0.999), a '1' is put in front and the point moves
        // right, giving 1.
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // Keeps the rule that empty digits always mean zero with point 0.
    if (d.digits.empty())
        d.point = 0;
}

// Position 0 is the units, 1 the tens, -1 the tenths; with "12345" and point 3, position 0 is '3'
// and -1 is '4'. Places outside the digits read as '0', which pads both sides.
char DigitAt(const Decimal &d, int position) // position 0 = first digit left of the point
{
    int index = d.point - 1 - position;
    if (index < 0 || index >= static_cast<int>(d.digits.size()))
        return '0';
    return d.digits[static_cast<size_t>(index)];
}

// Splits on ';' outside single or double quotes; the quote characters stay in the section for
// FormatSection to strip. There is always at least one section, and "0;" gives an empty second
// one.
std::vector<std::string> SplitSections(std::string_view format)
{
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back().push_back(c);
    }
    return sections;
}

std::string FormatSection(const std::string &section, long double value)
{
    // Read the mask: literals before and after the digit places, digit places,
    // the decimal point, thousands separators and the exponent.
    std::string prefix, suffix;
    // intZeros counts integer places from the first '0' onward, so "#0" gives 1 and "0#" gives 2.
    // decZeros is the index of the last '0' after the point: "0.0#0" gives 3, so all three
    // decimals always show.
    int intZeros = 0, intPlaces = 0, decZeros = 0, decPlaces = 0;
    bool thousands = false, seenDigit = false, seenPoint = false;
    bool scientific = false, expPlus = false;
    int expDigits = 0;
    char expChar = 'E';
    size_t i = 0;
    while (i < section.size()) {
        char c = section[i];
        if (c == '"' || c == '\'') {
            // A literal runs to the matching quote, or to the end when unmatched, and goes to the
            // prefix before any digit place, to the suffix after.
            size_t end = section.find(c, i + 1);
            if (end == std::string::npos)
                end = section.size();
            (seenDigit ? suffix : prefix) += section.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // 'E' or 'e' is an exponent only when followed by '+' or '-', after a digit place, and
        // only once; the zeros after it set the minimum exponent digits, as in "0.00E+00".
        if ((c == 'E' || c == 'e') && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-') && seenDigit && !scientific) {
            scientific = true;
            expChar = c;
            expPlus = section[i + 1] == '+';
            i += 2;
            while (i < section.size() && section[i] == '0') {
                ++expDigits;
                ++i;
            }
            continue;
        }
        // Once a literal has followed the digit places, later '0', '#', '.' and ',' are literal
        // text too.
        if ((c == '0' || c == '#') && !scientific && suffix.empty()) {
            seenDigit = true;
            if (seenPoint) {
                ++decPlaces;
                if (c == '0')
                    decZeros = decPlaces;
            } else {
                ++intPlaces;
                if (c == '0' || intZeros > 0)
                    ++intZeros;
            }
        } else if (c == '.' && !seenPoint && !scientific && suffix.empty()) {
            seenPoint = true;
            seenDigit = true;
        } else if (c == ',' && !seenPoint && !scientific && suffix.empty()) {
            // A comma anywhere before the point only turns grouping on; its position is not kept.
            thousands = true;
        } else {
            (seenDigit ? suffix : prefix).push_back(c);
        }
        ++i;
    }
    // A section without digit places prints its literals and ignores the value.
    if (!seenDigit)
        return prefix + suffix;

    std::string body;
    if (scientific) {
        int places = std::max(intPlaces, 1);
        Decimal d = ToDecimal(value, 18);
        // The exponent is chosen so that `places` integer digits remain: 12345 with "0.00E+00"
        // gets exponent 4, point 1, rounds to "123" and prints "1.23E+04".
        int exponent = d.digits.empty() ? 0 : d.point - places;
        d.point -= exponent;
        RoundDecimal(d, decPlaces);
        // Rounding may carry into one more integer digit: 9.996 rounds to 10.00, so the exponent
        // rises, giving "1.00E+01".
        if (!d.digits.empty() && d.point > places) {
            ++exponent;
            d.point -= 1;
        }
        for (int p = places - 1; p >= 0; --p)
            if (p < intZeros || DigitAt(d, p) != '0' || d.point > p)
                body.push_back(DigitAt(d, p));
        std::string decimals;
        for (int k = 0; k < decPlaces; ++k)
            decimals.push_back(DigitAt(d, -1 - k));
        while (static_cast<int>(decimals.size()) > decZeros && decimals.back() == '0')
            decimals.pop_back();
        if (!decimals.empty())
            body += "." + decimals;
        body.push_back(expChar);
        if (exponent < 0)
            body.push_back('-');
        else if (expPlus)
            body.push_back('+');
        // Pads the exponent with zeros up to the count of '0' after "E+" or "E-".
        std::string digits = std::to_string(std::abs(exponent));
        while (static_cast<int>(digits.size()) < expDigits)
            digits.insert(digits.begin(), '0');
        body += digits;
        return prefix + body + suffix;
    }

    Decimal d = ToDecimal(value, 18);
    RoundDecimal(d, decPlaces);
    // The integer part is as wide as the number's own integer digits or the '0' places, whichever
    // is more: 0.5 with "#.##" gives ".5", with "0.00" gives "0.50".
    int intDigits = std::max(d.point, intZeros);
    std::string integer;
    for (int p = intDigits - 1; p >= 0; --p) {
        integer.push_back(DigitAt(d, p));
        // A comma goes after every place whose position is a nonzero multiple of three: 1234567
        // gives "1,234,567".
        if (thousands && p > 0 && p % 3 == 0)
            integer.push_back(',');
    }
    std::string decimals;
    for (int k = 0; k < decPlaces; ++k)
        decimals.push_back(DigitAt(d, -1 - k));
    // Drops trailing zeros past the last '0' place: 1.5 with "0.0#" gives "1.5".
    while (static_cast<int>(decimals.size()) > decZeros && decimals.back() == '0')
        decimals.pop_back();
    body = integer;
    if (!decimals.empty())
        body += "." + decimals;
    return prefix + body + suffix;
}

} // namespace

bool TryStrToInt(std::string_view text, int &value)
{
    long long v;
    // ParseInt64 yields 64 bits, so the int range is checked here; "$FFFFFFFF" gives -1, which
    // fits.
    if (!ParseInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view text)
{
    int value;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

long long StrToInt64(std::string_view text)
{
    long long value;
    if (!ParseInt64(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

int StrToIntDef(std::string_view text, int def)
{
    int value;
    return TryStrToInt(text, value) ? value : def;
}

std::string IntToStr(long long value)
{
    return std::to_string(value);
}

std::string IntToHex(unsigned long long value, int digits)
{
    char buffer[32];
    // `digits` is a minimum width, zero-padded and uppercase; longer values are not cut:
    // IntToHex(255, 4) gives "00FF".
    std::snprintf(buffer, sizeof buffer, "%0*llX", digits, value);
    return buffer;
}

bool TryStrToFloat(std::string_view text, long double &value)
{
    text = TrimView(text);
    if (text.empty())
        return false;
    // Only plain decimal notation: sign, digits, ".", digits, exponent.
    size_t i = 0;
    // The grammar is checked by hand so that what strtold takes beyond it (hexadecimal, "inf",
    // "nan") is refused. "1." and ".5" pass because digits on either side of the point count; "."
    // alone fails.
    if (text[i] == '+' || text[i] == '-')
        ++i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; ++digits; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; ++digits; }
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) { ++i; ++expDigits; }
        if (expDigits == 0)
            return false;
    }
    if (i != text.size())
        return false;
    std::string copy(text);
    // strtold follows the C locale, which the program never changes.
    char *end = nullptr;
    errno = 0;
    long double v = std::strtold(copy.c_str(), &end);
    // An exponent too large for long double makes strtold return infinity, which is refused here.
    if (end != copy.c_str() + copy.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

long double StrToFloat(std::string_view text)
{
    long double value;
    if (!TryStrToFloat(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

std::string FloatToStr(long double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Fifteen significant digits; the display is plain when the decimal exponent lies in -5..14.
    // 1234.5 gives "1234.5", 0.00012 gives "0.00012", 1E20 gives "1E20".
    Decimal d = ToDecimal(value, 15);
    if (d.digits.empty())
        return "0";
    std::string out = d.negative ? "-" : "";
    int exponent = d.point - 1;
    if (exponent >= -5 && exponent <= 14) {
        if (d.point <= 0) {
            out += "0." + std::string(static_cast<size_t>(-d.point), '0') + d.digits;
        } else if (d.point >= static_cast<int>(d.digits.size())) {
            // Whole numbers with zeros after their digits: 1E14 is digits "1" with point 15,
            // giving a 1 and fourteen zeros.
            out += d.digits + std::string(static_cast<size_t>(d.point) - d.digits.size(), '0');
        } else {
            out += d.digits.substr(0, static_cast<size_t>(d.point)) + "." + d.digits.substr(static_cast<size_t>(d.point));
        }
        return out;
    }
    out += d.digits.substr(0, 1);
    if (d.digits.size() > 1)
        out += "." + d.digits.substr(1);
    out += "E" + std::to_string(exponent);
    return out;
}

std::string FormatFloat(std::string_view format, long double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (format.empty())
        return FloatToStr(value);
    std::vector<std::string> sections = SplitSections(format);
    // The zero section is used only for an exact zero and a non-empty third section; the negative
    // section gets the absolute value and no sign is added to it.
    if (value == 0 && sections.size() >= 3 && !sections[2].empty())
        return FormatSection(sections[2], 0);
    if (value < 0 && sections.size() >= 2 && !sections[1].empty())
        return FormatSection(sections[1], -value);
    std::string text = FormatSection(sections[0], std::fabs(value));
    if (value < 0) {
        // No minus sign when the value rounds to zero.
        bool anyNonZero = std::any_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
        if (anyNonZero)
            text.insert(text.begin(), '-');
    }
    return text;
}

std::string_view TrimView(std::string_view text)
{
    // Every byte up to 0x20 counts as a blank, so tabs, line ends and other control bytes go;
    // bytes of UTF-8 sequences (0x80 and up) stay.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

std::string Trim(std::string_view text)
{
    return std::string(TrimView(text));
}

std::string TrimLeft(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    return std::string(text);
}

std::string TrimRight(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return std::string(text);
}

std::string UpperCase(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LowerCase(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool SameText(std::string_view a, std::string_view b)
{
    // Compares lower-cased copies, so only ASCII letters match across case.
    return LowerCase(a) == LowerCase(b);
}

std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // An empty `from` would match at every position without advancing, so the text is returned
    // unchanged.
    if (from.empty())
        return std::string(text);
    std::string out;
    size_t pos = 0;
    while (true) {
        // Matches are found left to right without overlap and the inserted text is never searched
        // again: "aaa" with "aa" to "b" gives "ba".
        size_t found = text.find(from, pos);
        if (found == std::string_view::npos)
            break;
        out.append(text.substr(pos, found - pos));
        out.append(to);
        pos = found + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

namespace {

// The ASCII character a full-width or look-alike form stands for, or 0.
char HalfWidthOf(char32_t c)
{
    // The full-width block maps onto ASCII 0x21 to 0x7E by a fixed offset: U+FF21 gives 0x41, 'A'.
    if (c >= 0xFF01 && c <= 0xFF5E)
        return static_cast<char>(c - 0xFF01 + 0x21);
    switch (c) {
    case 0x3000: return ' ';
    case 0xFFE5: return '\\';
    case 0x2212:
    case 0x30FC: return '-';
    default: return 0;
    }
}

} // namespace

std::string HalfWidthForms(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Every form replaced is a three-byte sequence.
        const auto lead = static_cast<unsigned char>(text[i]);
        // A lead byte 1110xxxx with two 10xxxxxx continuation bytes carries 4 + 6 + 6 bits: EF BC
        // 91 decodes to U+FF11, which gives '1'. Any other byte, including the rest of UTF-8, is
        // copied as it is.
        if ((lead & 0xF0) == 0xE0 && i + 2 < text.size() && (text[i + 1] & 0xC0) == 0x80
            && (text[i + 2] & 0xC0) == 0x80) {
            const char32_t c = (static_cast<char32_t>(lead & 0x0F) << 12)
                             | (static_cast<char32_t>(static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6)
                             | (static_cast<unsigned char>(text[i + 2]) & 0x3F);
            if (char ascii = HalfWidthOf(c)) {
                out += ascii;
                i += 3;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

bool FileExists(const std::string &path)
{
    std::error_code ec;
    // Follows symbolic links and counts only regular files; any error gives false.
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string &path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool ForceDirectories(const std::string &path)
{
    std::error_code ec;
    if (path.empty())
        return false;
    // Creates any missing parents; success is judged by the folder existing afterwards, so one
    // that already exists gives true.
    fs::create_directories(path, ec);
    return DirectoryExists(path);
}

bool CreateDir(const std::string &path)
{
    std::error_code ec;
    // False when the folder already exists as well as on failure.
    return fs::create_directory(path, ec);
}

bool RemoveDir(const std::string &path)
{
    // Trailing slashes are stripped before rmdir, which removes only an empty folder.
    return ::rmdir(ExcludeTrailingPathDelimiter(path).c_str()) == 0;
}

bool DeleteFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string &from, const std::string &to)
{
    // Like the Windows move: refuses to replace an existing target.
    std::string target = ExcludeTrailingPathDelimiter(to);
    struct stat st;
    // lstat sees the target itself, so even a dangling symbolic link there blocks the rename.
    if (::lstat(target.c_str(), &st) == 0)
        return false;
    return ::rename(ExcludeTrailingPathDelimiter(from).c_str(), target.c_str()) == 0;
}

std::string GetCurrentDir()
{
    std::error_code ec;
    // Gives an empty string when the current folder cannot be read.
    return fs::current_path(ec).string();
}

bool SetCurrentDir(const std::string &path)
{
    return ::chdir(path.c_str()) == 0;
}

std::string ExtractFilePath(std::string_view path)
{
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileDir(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string();
    // Keeps the root: "/a" gives "/", "a/b/" gives "a/b".
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string ExtractFileName(std::string_view path)
{
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view path)
{
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // The dot must follow the last slash: "dir.d/file" has no extension, "a.tar.gz" gives ".gz".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string();
    return std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext)
{
    std::string current = ExtractFileExt(path);
    // Replaces the extension or appends one: ("a/b.txt", ".md") gives "a/b.md".
    return std::string(path.substr(0, path.size() - current.size())) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string out(path);
    if (out.empty() || out.back() != '/')
        out.push_back('/');
    return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path)
{
    std::string out(path);
    // Keeps a lone root: "///" gives "/".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

std::string ExpandFileName(std::string_view path)
{
    std::error_code ec;
    // Resolves against the current folder and removes "." and ".." as text, without following
    // links: "a/../b" becomes "<current>/b".
    fs::path absolute = fs::absolute(fs::path(std::string(path)), ec);
    return absolute.lexically_normal().string();
}

std::string ApplicationDir()
{
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running executable; without it the current folder
    // stands in.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return IncludeTrailingPathDelimiter(GetCurrentDir());
    return IncludeTrailingPathDelimiter(exe.parent_path().string());
}

std::string GetTempPath()
{
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return IncludeTrailingPathDelimiter(tmp && *tmp ? tmp : "/tmp");
}

std::string GetTempFileName(const std::string &dir, const std::string &prefix)
{
    std::string pattern = IncludeTrailingPathDelimiter(dir) + prefix + "XXXXXX.tmp";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemps rewrites the six X in the writable copy, keeps the 4-byte ".tmp" suffix and creates
    // the file exclusively; the empty file is closed and left for the caller.
    int fd = ::mkstemps(buffer.data(), 4);
    if (fd < 0) {
        const int err = errno;
        throw EFCreateError("フォルダ \"" + dir + "\" に一時ファイルを作成できません。" + std::strerror(err), err);
    }
    ::close(fd);
    return std::string(buffer.data());
}

void ReleaseReadPages(const char *begin, std::size_t size)
{
    const std::uintptr_t page = 4096, first = reinterpret_cast<std::uintptr_t>(begin);
    // Rounds the start up and the end down to 4096-byte pages so only whole pages inside the range
    // are released: begin 0x1010 with size 0x3000 gives 0x2000..0x4000. The bytes there must not
    // be needed again, since private anonymous pages read back as zeros.
    const std::uintptr_t from = (first + page - 1) & ~(page - 1), to = (first + size) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
}

void ReturnFreeMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

std::string CannotOpenFileText(const std::string &path, int err)
{
    // The system's reason from strerror follows the program's message; CannotReadFileText has no
    // errno and adds none.
    return "ファイル \"" + path + "\" を開けません。" + std::strerror(err);
}

std::string CannotCreateFileText(const std::string &path, int err)
{
    return "ファイル \"" + path + "\" を作成できません。" + std::strerror(err);
}

std::string CannotWriteFileText(const std::string &path, int err)
{
    return "ファイル \"" + path + "\" に書き込みできません。" + std::strerror(err);
}

std::string CannotReadFileText(const std::string &path) { return "ファイル \"" + path + "\" を読み込めません。"; }

std::string ReadFileBytes(const std::string &path, TFileDigest *digest)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        const int err = errno;
        throw EFOpenError(CannotOpenFileText(path, err), err);
    }
    std::string bytes;
    std::optional<TDigestBuilder> builder;
    if (digest)
        builder.emplace();
    // The digest takes each piece just read, while it is still in the cache.
    auto took = [&](const char *piece, size_t n) {
        if (builder)
            builder->Add(std::string_view(piece, n));
    };
    // The size is only a hint (the file may change while it is read): the
    // bytes are read straight into room of that size, then whatever follows.
    struct stat info {};
    // Only a non-empty regular file is presized; pipes and files reporting size 0 are read wholly
    // by the loop below.
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(static_cast<size_t>(info.st_size));
        // A large file's room is asked in large pages: first touching tens of
        // megabytes page by page costs more than reading them.
        if (bytes.capacity() >= (size_t{4} << 20)) {
            const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
            const std::uintptr_t page = 4096, from = (begin + page - 1) & ~(page - 1),
                                 to = (begin + bytes.capacity()) & ~(page - 1);
            if (to > from)
                ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
        }
        bytes.resize(static_cast<size_t>(info.st_size));
        // Reads in 1 MiB pieces so that the digest sees each piece right after it is read.
        constexpr size_t kPiece = size_t{1} << 20;
        size_t got = 0;
        while (got < bytes.size()) {
            const size_t n = std::fread(bytes.data() + got, 1, std::min(kPiece, bytes.size() - got), file);
            if (n == 0)
                break;
            took(bytes.data() + got, n);
            got += n;
        }
        // Shrinks to what was read when the file became shorter after fstat.
        bytes.resize(got);
    }
    char buffer[65536];
    size_t n;
    // Picks up bytes added after fstat, or the whole file when it was not presized.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, n);
        took(buffer, n);
    }
    // The error state is taken before fclose, and the file is closed before throwing.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw EReadError(CannotReadFileText(path));
    // The digest is stored only when the read succeeded.
    if (digest)
        *digest = builder->Result();
    return bytes;
}
