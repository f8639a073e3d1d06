/*
 * Formatting and naming helpers shared by the windows and the tool: play times as two-digit
 * minutes and seconds, byte counts with comma groups, names cut to the 23-byte source-name field
 * in CP932 bytes, extension classes by the last four characters, proposed disk names and rounded
 * seconds. Each function stands alone; extensionClass builds on upperExtension and
 * isDiskExtension.
 */
#include "core/util/Util.h"

#include <array>

#include "core/text/Cp932.h"

namespace mivola::util {

namespace {
// Two leading zeros followed by keeping the last two characters both pad and cut: 5 gives "05",
// 125 gives "25".
std::string lastTwo(std::int64_t v) {
    std::string s = "00" + std::to_string(v);
    return s.substr(s.size() - 2);
}
}  // namespace

std::string timeText(std::int64_t seconds) {
    // Division truncates toward zero and the remainder keeps the sign, as the
    // integer operators of the original do for a damaged negative value.
    return lastTwo(seconds / 60) + "：" + lastTwo(seconds % 60);
}

std::string sizeText(std::int64_t n) {
    if (n == 0) return {};
    bool neg = n < 0;
    // Negating in unsigned arithmetic keeps the smallest int64 value from overflowing.
    std::uint64_t magnitude = neg ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string digits = std::to_string(magnitude);
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // Walking the digits from the right, a comma goes in before each completed group of three:
        // 1234567 becomes 1,234,567.
        if (count != 0 && count % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return neg ? "-" + out : out;
}

std::string shortDisplayName(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    text::Bytes b = text::encode(name);
    if (b.size() <= 23) return std::string(name);
    // Only byte 17 is tested: whether it is itself the second half of a
    // character is not considered, which keeps names stable across versions.
    std::size_t headLen = text::isLeadByte(b[17]) ? 17 : 18;
    std::string head = text::decode(std::span(b).subspan(0, headLen));
    if (headLen == 17) head += ' ';
    // For a 30-byte name the result is 18 head bytes (or 17 and a space), "~" and the last 4: 23
    // bytes in all.
    return head + "~" + text::decode(std::span(b).subspan(b.size() - 4));
}

std::string upperExtension(std::string_view path) { return text::asciiUpper(text::lastChars(path, 4)); }

bool isDiskExtension(std::string_view e) {
    if (e == ".DSK") return true;
    return e.size() == 4 && e.substr(0, 3) == ".D_" && e[3] >= 'A' && e[3] <= 'Z';
}

ExtClass extensionClass(std::string_view path) {
    static constexpr std::array<std::string_view, 9> kAudio = {".MP3", ".MID", ".WAV", ".AIF", ".RMP",
                                                               ".RMI", ".MP2", ".MP1", ".MPG"};
    std::string e = upperExtension(path);
    for (auto a : kAudio) {
        if (e == a) return ExtClass::Audio;
    }
    return isDiskExtension(e) ? ExtClass::Disk : ExtClass::Invalid;
}

std::string proposeDiskName(std::string& typedName) {
    std::string t = upperExtension(typedName);
    std::string stem = text::dropLastChars(typedName, 4);
    if (t == ".DSK") return stem + ".dsk";
    if (t.size() >= 3 && t.compare(0, 3, ".D_") == 0) {
        if (t.size() == 4 && t[3] >= 'A' && t[3] <= 'Z') {
            // Only this case rewrites typedName: "song.D_B" becomes "song.d_b" and is returned,
            // while ".D_1" falls through to the stem with ".dsk".
            typedName = stem + ".d_" + static_cast<char>(t[3] - 'A' + 'a');
            return typedName;
        }
        return stem + ".dsk";
    }
    return typedName + ".dsk";
}

std::int64_t roundedSeconds(std::int64_t ns) {
    std::int64_t q = ns / 1000000000LL;
    const std::int64_t r = ns % 1000000000LL;
    // Halves go to even: 2.5e9 ns gives 2 and 3.5e9 gives 4. Anything that rounds below 1,
    // negative input included, yields 1.
    if (r > 500000000LL || (r == 500000000LL && q % 2 != 0)) ++q;
    return q < 1 ? 1 : q;
}

}  // namespace mivola::util
