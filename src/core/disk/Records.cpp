/*
 * Defines the records' text accessors, which pass a field of raw to text::readField and
 * text::writeField, and sets the header's volume title from raw bytes.
 */
#include "core/disk/Records.h"

#include <algorithm>

#include "core/text/Cp932.h"

namespace mivola::disk {

template <std::size_t N>
std::string RawRecord<N>::text(std::size_t off, std::size_t len) const {
    return text::readField(std::span(raw).subspan(off, len));
}

template <std::size_t N>
void RawRecord<N>::setText(std::size_t off, std::size_t len, std::string_view utf8) {
    text::writeField(std::span(raw).subspan(off, len), utf8);
}

// Instantiated here for the three record sizes, since these members are defined only in this file.
template class RawRecord<kHeaderSize>;
template class RawRecord<kEntrySize>;
template class RawRecord<kTagSize>;

void DiskHeader::setVolumeTitleBytes(std::span<const std::uint8_t> field30) {
    auto dst = std::span(raw).subspan(kVolumeTitleOffset, 30);
    std::fill(dst.begin(), dst.end(), 0);
    // A shorter field leaves the rest zero; a longer one is cut at 30 bytes.
    std::copy_n(field30.begin(), std::min<std::size_t>(30, field30.size()), dst.begin());
}

}  // namespace mivola::disk
