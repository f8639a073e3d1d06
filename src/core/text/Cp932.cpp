/*
 * Converts text between UTF-8 and CP932 one code point at a time, with iconv descriptors kept per
 * thread. ASCII passes through unchanged, and anything that cannot be converted becomes '?'.
 * Fixed-width fields are written by encoding, cutting at a character boundary found with
 * isLeadByte, and zero-filling the rest. Fields are read up to the first zero byte and trimmed of
 * spaces. readFieldReadable guesses the encoding of a field: valid non-ASCII UTF-8 first, then
 * CP932, and otherwise each byte becomes the code point of the same value.
 */
#include "core/text/Cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace mivola::text {
namespace {

// iconv descriptors are costly to open; one per direction per thread.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // iconv_open reports failure as (iconv_t)-1. Because the converters are thread_local
        // statics, a throw here escapes from toCp932() or fromCp932(), and the next call on that
        // thread tries the construction again.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one unit of input; returns false when the input cannot be
    // represented (EILSEQ or an incomplete sequence).
    bool convert(const char* in, std::size_t inLen, std::string& out) {
        // Resets the conversion state, so a failed earlier call leaves nothing that would affect
        // this unit.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[16];
        char* inPtr = const_cast<char*>(in);
        char* outPtr = buf;
        std::size_t outLeft = sizeof buf;
        std::size_t r = iconv(cd_, &inPtr, &inLen, &outPtr, &outLeft);
        // A leftover inLen means iconv stopped on an incomplete sequence, so that unit is rejected
        // instead of being half converted.
        if (r == static_cast<std::size_t>(-1) || inLen != 0) {
            return false;
        }
        out.append(buf, static_cast<std::size_t>(outPtr - buf));
        return true;
    }

private:
    iconv_t cd_;
};

Converter& toCp932() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

Converter& fromCp932() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

// Length of the UTF-8 sequence that starts with b; 0 for a byte that cannot
// start one.
std::size_t utf8SeqLen(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 0;
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Splits UTF-8 into code-point slices; an invalid byte is a slice of its own.
template <typename F>
void forEachCodePoint(std::string_view s, F&& f) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t len = utf8SeqLen(static_cast<unsigned char>(s[i]));
        // For example, "\xE3\x81" at the end of s claims 3 bytes but has only 2. "\xE3" becomes a
        // slice of its own marked invalid, and then "\x81", which cannot start a sequence, becomes
        // another.
        bool ok = len != 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            ok = isContinuation(static_cast<unsigned char>(s[i + k]));
        }
        if (!ok) len = 1;
        f(s.substr(i, len), ok);
        i += len;
    }
}

}  // namespace

Bytes encode(std::string_view utf8) {
    Bytes out;
    out.reserve(utf8.size());
    std::string piece;
    forEachCodePoint(utf8, [&](std::string_view cp, bool valid) {
        // A valid one-byte slice is ASCII. An invalid one-byte slice falls through and becomes
        // '?'.
        if (cp.size() == 1 && valid) {  // ASCII is the same in CP932
            out.push_back(static_cast<std::uint8_t>(cp[0]));
            return;
        }
        piece.clear();
        if (valid && toCp932().convert(cp.data(), cp.size(), piece)) {
            out.insert(out.end(), piece.begin(), piece.end());
        } else {
            // An invalid byte and a character that CP932 lacks both become a single '?'.
            out.push_back('?');
        }
    });
    return out;
}

std::string decode(std::span<const std::uint8_t> cp932) {
    std::string out;
    out.reserve(cp932.size() * 2);
    std::size_t i = 0;
    while (i < cp932.size()) {
        std::uint8_t b = cp932[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // A lead byte starts a two-byte character. Any other byte at 0x80 or above is converted on
        // its own.
        std::size_t len = isLeadByte(b) ? 2 : 1;
        // A lead byte at the very end has no second byte: it becomes '?' and decoding stops.
        if (i + len > cp932.size()) {
            out.push_back('?');
            break;
        }
        if (!fromCp932().convert(reinterpret_cast<const char*>(&cp932[i]), len, out)) {
            out.push_back('?');
        }
        i += len;
    }
    return out;
}

bool fitsCp932(std::string_view utf8) {
    bool fits = true;
    std::string piece;
    forEachCodePoint(utf8, [&](std::string_view cp, bool valid) {
        // Once one slice fails, the remaining slices are skipped. ASCII slices are never sent
        // through iconv.
        if (!fits || (cp.size() == 1 && valid)) return;
        piece.clear();
        fits = valid && toCp932().convert(cp.data(), cp.size(), piece);
    });
    return fits;
}

std::string keepCp932(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    forEachCodePoint(utf8, [&](std::string_view cp, bool) {
        // Each slice is tested alone, so characters CP932 lacks and invalid bytes are dropped
        // rather than replaced.
        if (fitsCp932(cp)) out.append(cp);
    });
    return out;
}

// Each replacement '?' counts as one byte.
std::size_t byteLength(std::string_view utf8) { return encode(utf8).size(); }

Bytes cutBytes(std::span<const std::uint8_t> cp932, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < cp932.size()) {
        std::size_t step = isLeadByte(cp932[i]) ? 2 : 1;
        // A two-byte character that would cross maxBytes is dropped whole. For example, 'A'
        // followed by a two-byte character with maxBytes 2 keeps only 'A'.
        if (i + step > maxBytes) break;
        i += step;
    }
    // A lead byte as the last byte steps past the end: with size 3 and a large maxBytes, i reaches
    // 4 and is clamped back to 3.
    i = std::min(i, cp932.size());
    return Bytes(cp932.begin(), cp932.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string cutText(std::string_view utf8, std::size_t maxBytes) {
    Bytes all = encode(utf8);
    // Text that fits is returned as given, so characters that CP932 lacks survive. Only a text
    // that is cut passes through '?' replacement.
    if (all.size() <= maxBytes) return std::string(utf8);
    return decode(cutBytes(all, maxBytes));
}

void writeField(std::span<std::uint8_t> field, std::string_view utf8) {
    // Zeroing first leaves a shorter text padded with zero bytes, which readField stops at.
    std::fill(field.begin(), field.end(), 0);
    Bytes b = cutBytes(encode(utf8), field.size());
    std::copy(b.begin(), b.end(), field.begin());
}

std::string readField(std::span<const std::uint8_t> field) {
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return trimBlanks(decode(field.subspan(0, static_cast<std::size_t>(end - field.begin()))));
}

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = utf8SeqLen(b);
        if (len == 0 || i + len > s.size()) return false;
        // 0x7F >> len keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        char32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (!isContinuation(c)) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // No overlong forms, no surrogates, nothing beyond U+10FFFF.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by sequence length. For example, C0 80 decodes to 0, which is below
        // 0x80, so it is rejected as overlong.
        if (cp < kLeast[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += len;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | cp >> 6));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | cp >> 12));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | cp >> 18));
        out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isValidCp932(std::span<const std::uint8_t> bytes) {
    std::string ignored;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = isLeadByte(bytes[i]) ? 2 : 1;
        if (i + len > bytes.size()) return false;
        if (!fromCp932().convert(reinterpret_cast<const char*>(&bytes[i]), len, ignored)) return false;
        i += len;
    }
    return true;
}

namespace {

// Valid UTF-8 with at least one character beyond ASCII.
bool isWideUtf8(std::span<const std::uint8_t> bytes) {
    const std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return isValidUtf8(s) &&
           std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= 0x80; });
}

}  // namespace

std::string readFieldReadable(std::span<const std::uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    const auto bytes = field.subspan(0, static_cast<std::size_t>(end - field.begin()));
    // Pure ASCII fails isWideUtf8 and goes to the CP932 branch, where decode leaves ASCII as it
    // is.
    if (isWideUtf8(bytes)) return trimBlanks(std::string(bytes.begin(), bytes.end()));
    if (isValidCp932(bytes)) return trimBlanks(decode(bytes));
    std::string out;
    // Bytes that fit neither encoding are kept as the code points of the same values, so nothing
    // is lost.
    for (std::uint8_t b : bytes) appendUtf8(out, b);
    return trimBlanks(out);
}

std::string trimBlanks(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    // Only the space character is trimmed. A string of spaces alone gives an empty string.
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

std::string asciiUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        // Only ASCII letters change. Bytes of multi-byte UTF-8 sequences are left as they are.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return r;
}

namespace {
std::size_t offsetOfLastChars(std::string_view utf8, std::size_t n) {
    std::vector<std::size_t> starts;
    std::size_t pos = 0;
    forEachCodePoint(utf8, [&](std::string_view cp, bool) {
        starts.push_back(pos);
        pos += cp.size();
    });
    // Asking for at least as many characters as there are gives 0, so lastChars returns all of the
    // text and dropLastChars returns none. For example, "aé" with n 1 has starts {0,1} and gives
    // 1. Each invalid byte counts as one character.
    if (n >= starts.size()) return 0;
    return starts[starts.size() - n];
}
}  // namespace

std::string lastChars(std::string_view utf8, std::size_t n) {
    return std::string(utf8.substr(offsetOfLastChars(utf8, n)));
}

std::string dropLastChars(std::string_view utf8, std::size_t n) {
    return std::string(utf8.substr(0, offsetOfLastChars(utf8, n)));
}

}  // namespace mivola::text
