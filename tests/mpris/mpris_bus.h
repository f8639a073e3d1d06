#pragma once

namespace mivola::test {
// Why the tests cannot have a session bus of their own, or null when they run
// on one.
extern const char* privateBusMissing;
}  // namespace mivola::test
