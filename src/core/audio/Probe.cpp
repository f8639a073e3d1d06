// Placeholder until the probe is built: recognises nothing.
#include "audio/Probe.h"

namespace mivola::audio {
std::int64_t MemorySource::read(std::int64_t, std::span<std::uint8_t>) { return 0; }
std::unique_ptr<ByteSource> openFileSource(const std::string&, int*) { return nullptr; }
std::string ProbeError::message() const { return {}; }
std::string ProbeResult::syncMessage() const { return {}; }
ProbeResult READ_FILE(const std::string&, const std::string&) { return {}; }
ProbeResult probe(ByteSource&, const std::string&) { return {}; }
std::int32_t GET_BITRATE(int, int, int) { return 0; }
int pictureIndex(int) { return 0; }
}  // namespace mivola::audio
