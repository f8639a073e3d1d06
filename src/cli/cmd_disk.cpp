// The disk commands of mivola-disk: every one goes through the same core
// operations as the program's windows, with the same checks in the same
// order, and reports their results in plain English.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Args.h"
#include "CliUtil.h"
#include "DiskCommands.h"
#include "PlayTime.h"
#include "core/audio/Probe.h"
#include "core/disk/DiskEdit.h"
#include "core/disk/DiskLock.h"
#include "core/disk/DiskRead.h"
#include "core/text/Cp932.h"
#include "core/util/Util.h"

namespace mivola::cli {

namespace {

using namespace mivola::disk;

// Keeps the many number-to-text joins in the messages below short.
std::string n2s(std::int64_t v) { return std::to_string(v); }

// A problem, when there is one, goes on its own line above the synopsis; an empty problem prints
// the synopsis alone, so a wrong word count shows no reason line.
int usage(const std::string& command, const std::string& synopsis, const std::string& problem = {}) {
    std::string msg = problem.empty() ? "" : problem + "\n";
    return fail(kExitUsage, msg + "usage: mivola-disk " + command + " " + synopsis);
}

// An I/O error shares exit code 1 with usage errors and shows the path followed by the system's
// error text.
int ioFailure(const std::string& what, const SysError& e) { return fail(kExitUsage, what + ": " + e.text()); }

int damaged(const std::string& path, const std::string& what) {
    return fail(kExitDamaged, path + ": damaged disk file: " + what);
}

// The first rule a disk breaks, as verify words it; nothing was written.
int damaged(const std::string& path, const Violation& v) {
    // The rule is named by its invariant number, as verify prints it; for example, "... (invariant
    // 3); nothing was written".
    return damaged(path, v.what + " (invariant " + std::to_string(v.invariant) + "); nothing was written");
}

// A rewrite that failed. When the new file already took the old one's place
// and only the flush of the folder failed, the change is there but the
// rename may be lost to a power cut: saying "failed" would be as wrong as
// saying "done".
int rewriteFailure(const std::string& path, bool replaced, const SysError& e) {
    // replaced is true once the rename has happened, so the message must not say that nothing
    // changed.
    if (replaced) {
        return fail(kExitUsage, path + ": the change is in place, but it may not survive a power loss (" +
                                    e.text() + ")");
    }
    return ioFailure(path, e);
}

// Another writer held the lock for the whole wait: nothing was written.
int busy(const std::string& path) {
    // Exit code 75 tells a script that trying again later can succeed.
    return fail(kExitBusy, path +
                               ": another writer is changing this disk; nothing was written "
                               "(try again, or wait longer with --wait SECONDS)");
}

// The file is not the one read under the lock: a writer that does not take
// the lock changed it in between. Nothing was written.
int changedOutside(const std::string& path, Difference d) {
    // Exit code 1, not 2: the file is reported as changed, not as damaged.
    return fail(kExitUsage, path + ": " + differenceText(d) + " since it was read; nothing was written");
}

// A folder is named as such instead of "no such disk file", and a path
// that cannot be looked at says why (only ENOENT is "no such disk file").
int refuseFolder(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a folder is refused as a folder too.
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(kExitUsage, path + ": is a folder, not a disk file");
        return kExitOk;
    }
    // A missing path passes, so that later steps can word it as "no such disk file" or create it.
    if (errno == ENOENT) return kExitOk;
    // Any other failure to look at the path, such as a parent folder without permission, stops the
    // command with the system's reason.
    return fail(kExitUsage, path + ": cannot look at the disk file: " + std::strerror(errno));
}

// --wait SECONDS: how long a changing command waits for another writer of
// the same disk; the core's own wait when not given.
const char* const kWaitOption = "--wait";

// The default is set first, so an absent --wait returns true with the core's wait.
bool parseWait(const Args& a, std::chrono::milliseconds& wait, std::string& error) {
    wait = kDefaultLockWait;
    const std::string* v = a.value(kWaitOption);
    if (!v) return true;
    char* end = nullptr;
    // errno is cleared so that a stale ERANGE from earlier code cannot refuse a good figure.
    errno = 0;
    const double s = std::strtod(v->c_str(), &end);
    // This refuses an empty value, trailing characters such as "5s", overflow, "inf" or "nan",
    // negatives and more than a day. strtod also takes forms such as "1e3", which gives 1000 s.
    if (v->empty() || *end != '\0' || errno == ERANGE || !std::isfinite(s) || s < 0 || s > 86400) {
        error = "--wait takes a number of seconds from 0 to 86400";
        return false;
    }
    // Seconds are rounded to whole milliseconds; for example, "1.5" gives 1500 ms, and "0.0004"
    // rounds to 0 ms.
    wait = std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(s * 1000)));
    return true;
}

std::string waitText(std::chrono::milliseconds wait) {
    char buf[32];
    // %g drops needless decimals: 30000 ms prints as "30 s", 1500 ms as "1.5 s".
    std::snprintf(buf, sizeof buf, "%g s", static_cast<double>(wait.count()) / 1000.0);
    return buf;
}

// Tests stop a writer here, inside the locked part, to kill it there: the
// marker file tells them it holds the lock.
void stopHereForTests() {
    const char* marker = std::getenv("MIVOLA_TEST_STOP_WHILE_LOCKED");
    // Without the variable, or with it empty, the command never stops here.
    if (!marker || !*marker) return;
    // The marker is written before the stop, so its appearance means the lock is already held; the
    // pid in it lets the test signal this process.
    int fd = ::open(marker, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::write(fd, pid.data(), pid.size()) < 0) { /* the test waits for the file alone */
        }
        ::close(fd);
    }
    ::raise(SIGSTOP);
}

// The disk's lock for the whole command: from reading the disk to the
// rename and the folder flush. Another writer holding it for longer than the
// wait is exit code 75; a lock that cannot be made at all (a read-only
// folder) is an I/O error, at once.
int lockDisk(const std::string& path, const Args& a, DiskLock& lock) {
    // The wait is parsed before anything is touched, so a bad --wait fails at once.
    std::chrono::milliseconds wait;
    std::string err;
    if (!parseWait(a, wait, err)) return fail(kExitUsage, err);
    // A folder is refused before any lock is tried for it.
    if (int code = refuseFolder(path)) return code;
    LockResult r = DiskLock::acquire(path, wait);
    switch (r.status) {
        case LockStatus::Ok:
            // The acquired lock is moved into the caller's DiskLock, and the test stop comes only
            // after that.
            lock = std::move(r.lock);
            stopHereForTests();
            return kExitOk;
        case LockStatus::Busy:
            return fail(kExitBusy,
                        path + ": another writer is changing this disk (its lock is still held after " +
                            waitText(wait) +
                            "); nothing was written; try again, or wait longer with --wait SECONDS");
        // An I/O error falls through to the shared message after the switch.
        case LockStatus::IoError:
            break;
    }
    return fail(kExitUsage, path + ": cannot lock the disk file: " + r.error.text());
}

// ORDER: a row number 1..10.
bool parseOrder(const std::string& word, int& order) {
    // Only one or two digits are taken, so "+3", " 3", "3x" and "100" are refused, "05" reads as
    // 5, and "0" fails the range check below.
    if (word.empty() || word.size() > 2) return false;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
    }
    order = std::atoi(word.c_str());
    return order >= 1 && order <= kMaxTracks;
}

// Opens a disk with all the checks of opening it in the program. On failure
// prints why and returns the exit code; 0 on success.
int openChecked(const std::string& path, OpenResult& r) {
    // The folder check comes first, so openDisk's NotFound is never reported for a folder.
    if (int code = refuseFolder(path)) return code;
    r = openDisk(path);
    // Tag warnings are printed whatever the status turns out to be, before any failure message.
    for (const auto& w : r.tagWarnings) {
        std::fprintf(stderr,
                     "mivola-disk: warning: %s: slot %d has byte %d instead of \"T\" where its ID3v1 tag "
                     "should begin; its tag is not read\n",
                     path.c_str(), w.slot, w.byteFound);
    }
    switch (r.status) {
        case OpenStatus::Ok:
            return kExitOk;
        case OpenStatus::NotFound:
            return fail(kExitUsage, path + ": no such disk file");
        case OpenStatus::BadMagic:
            return damaged(path, "the file does not begin with \"DSK\" (check 1)");
        case OpenStatus::NoDirectoryMarker:
            // The result holds the marker offset plus one; for example, Q=5001 is reported as
            // offset 5000.
            return damaged(path, "no directory marker \"D\" at offset " + n2s(r.markerOffsetPlusOne - 1) +
                                     " (check 2: Q=" + n2s(r.markerOffsetPlusOne) + ", byte found " +
                                     n2s(r.byteFound) + ")");
        case OpenStatus::TooManyTracks:
            return damaged(
                path, "the header counts " + n2s(r.header.trackCount()) + " tracks; a disk holds at most 10");
        case OpenStatus::NoFirstTrack:
            return damaged(path, "no directory entry has order number 1 (check 4)");
        case OpenStatus::FirstTrackCheck: {
            // firstSlot is 1-based, hence the minus one when indexing entries.
            const auto& e = r.entries[static_cast<std::size_t>(r.firstSlot - 1)];
            return damaged(path, "the first track (slot " + n2s(r.firstSlot) + ") begins with byte " +
                                     n2s(r.byteFound) + " but its entry's check byte is " +
                                     n2s(e.checkByte()) + " (check 5)");
        }
        case OpenStatus::FirstTrackRange: {
            const auto& e = r.entries[static_cast<std::size_t>(r.firstSlot - 1)];
            return damaged(path, "the first track (slot " + n2s(r.firstSlot) + ", position " +
                                     n2s(e.position()) + ", size " + n2s(e.size()) +
                                     ") lies outside the file of " + n2s(r.fileSize) + " bytes");
        }
        case OpenStatus::MissingOrder:
            // The parenthesis shows count+1 and count; for example, a header of three tracks
            // prints "(4---3)".
            return damaged(path, "no directory entry has order number " + n2s(r.missingOrder) + " (" +
                                     n2s(r.count() + 1) + "---" + n2s(r.count()) + ")");
        case OpenStatus::IoError:
            return ioFailure(path, r.error);
    }
    // Reached only for a status the switch does not list, which is treated as a usage error.
    return kExitUsage;
}

// Opens a disk that is about to be rewritten: the checks of opening, then
// every rule of the format, as verify checks them. A rewrite of a damaged
// disk would carry the damage forward or build on it.
int openForRewrite(const std::string& path, OpenResult& r) {
    // Order matters: openChecked gives the opening messages and warnings first, and only a disk
    // that opens is then read again by verifyDisk.
    if (int code = openChecked(path, r)) return code;
    auto v = verifyDisk(path);
    // verifyDisk reports whether it could read the file; a failed read is an I/O error, not
    // damage.
    if (!v.opened) return ioFailure(path, v.error);
    // Only the first rule broken is reported; verify lists them all.
    if (!v.violations.empty()) return damaged(path, v.violations.front());
    return kExitOk;
}

// Raw bytes as a JSON string: printable ASCII as itself, any other byte as
// the character of the same number (\u00XX), so that damage stays visible.
std::string jsonBytes(std::span<const std::uint8_t> bytes) {
    std::string s = "\"";
    for (auto b : bytes) {
        if (b == '"' || b == '\\') {
            s += '\\';
            s += static_cast<char>(b);
        } else if (b >= 0x20 && b < 0x7F) {
            s += static_cast<char>(b);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", b);
            s += buf;
        }
    }
    return s + "\"";
}

std::string tagJson(const Id3Tag& t) {
    // The genre is written as a number, not a string.
    return "{\"title\": " + jsonString(t.title()) + ", \"artist\": " + jsonString(t.artist()) +
           ", \"album\": " + jsonString(t.album()) + ", \"year\": " + jsonString(t.year()) +
           ", \"comment\": " + jsonString(t.comment()) + ", \"genre\": " + n2s(t.genre()) + "}";
}

void printJson(const std::string& path, const OpenResult& r) {
    std::string s = "{\n";
    s += "  \"path\": " + jsonString(path) + ",\n";
    s += "  \"file_size\": " + n2s(r.fileSize) + ",\n";
    // The magic is the header's first three raw bytes, shown as bytes so that a damaged magic
    // stays visible.
    s += "  \"magic\": " + jsonBytes(std::span(r.header.raw).first(3)) + ",\n";
    s += "  \"track_count\": " + n2s(r.count()) + ",\n";
    s += "  \"data_length\": " + n2s(r.header.dataLength()) + ",\n";
    s += "  \"volume_title\": " + jsonString(r.header.volumeTitle()) + ",\n";
    s += "  \"tracks\": [";
    for (int i = 0; i < r.count(); ++i) {
        const auto& e = r.entries[static_cast<std::size_t>(i)];
        const auto& tag = r.tags[static_cast<std::size_t>(i)];
        // Each track after the first is preceded by a comma; the line break before a track keeps
        // one track per line.
        s += i ? ",\n    {" : "\n    {";
        s += "\"slot\": " + n2s(i + 1);
        s += ", \"order\": " + n2s(e.orderNumber());
        // The marker is the entry's first raw byte.
        s += ", \"marker\": " + jsonBytes(std::span(e.raw).first(1));
        s += ", \"check_byte\": " + n2s(e.checkByte());
        s += ", \"type_code\": " + n2s(e.typeCode());
        s += ", \"size\": " + n2s(e.size());
        s += ", \"position\": " + n2s(e.position());
        s += ", \"seconds\": " + n2s(e.seconds());
        s += ", \"media\": [" + n2s(e.media(0)) + ", " + n2s(e.media(1)) + ", " + n2s(e.media(2)) + "]";
        s += ", \"title\": " + jsonString(e.title());
        s += ", \"artist\": " + jsonString(e.artist());
        s += ", \"source_name\": " + jsonString(e.sourceName());
        s += ", \"tag\": ";
        // A tag was read where its place began with "T" (else a warning).
        s += type::isTaggedMpeg(e.typeCode()) && tag.raw[0] == 'T' ? tagJson(tag) : std::string("null");
        s += "}";
    }
    // A disk with no tracks closes the list as "[]" on the same line.
    s += r.count() ? "\n  ]\n}\n" : "]\n}\n";
    std::fputs(s.c_str(), stdout);
}

void printTable(const std::string& path, const OpenResult& r) {
    std::printf("disk          %s\n", path.c_str());
    std::printf("volume title  %s\n", r.header.volumeTitle().c_str());
    std::printf("file size     %lld bytes\n", static_cast<long long>(r.fileSize));
    std::printf("data length   %d bytes\n", r.header.dataLength());
    std::printf("tracks        %d, total %s\n", r.count(), util::timeText(r.totalSeconds).c_str());
    // An empty disk prints the summary lines only, with no table heading.
    if (r.count() == 0) return;
    std::printf("\n%5s %4s %4s %10s %10s %6s  %s\n", "order", "slot", "type", "size", "position", "time",
                "title / artist / source");
    // Rows in play order, as the program's list shows them.
    for (int order = 1; order <= r.count(); ++order) {
        // The slot column shows where each entry sits in the directory, which can differ from its
        // play order.
        int slot = slotOfOrder(r.entries, order);
        const auto& e = r.entries[static_cast<std::size_t>(slot - 1)];
        std::printf("%5d %4d %4d %10d %10d %6s  %s / %s / %s\n", order, slot, e.typeCode(), e.size(),
                    e.position(), util::timeText(e.seconds()).c_str(), e.title().c_str(), e.artist().c_str(),
                    e.sourceName().c_str());
    }
}

// Words only the statuses it knows; the others give an empty text and are worded by save itself.
std::string saveProblem(const SaveResult& r) {
    switch (r.status) {
        case SaveStatus::BadMagic:
            return "the file does not begin with \"DSK\"";
        case SaveStatus::EmptyDisk:
            return "the disk has no tracks (INCLUDENUM = 0); the directory write-back needs at least one";
        case SaveStatus::CountMismatch:
            return "the header counts " + n2s(r.fileCount) + " tracks, not the ones just read";
        case SaveStatus::NoDirectoryMarker:
            return "no \"D\" at offset " + n2s(r.directoryOffset) +
                   ", 100 bytes per track before the end (byte " + n2s(r.byteFound) + ")";
        case SaveStatus::DirectoryMisplaced:
            return "the directory counted from the end starts at offset " + n2s(r.directoryOffset) +
                   ", not after the data area at " + n2s(r.expectedOffset);
        default:
            return {};
    }
}

// Writes the directory, the volume title and any tags back (saveDirectory),
// all in one rewrite.
int save(const std::string& path, const OpenResult& read, const DiskLock& lock, const DiskHeader& header,
         std::span<const TrackEntry> entries, std::span<const TrackTagWrite> tags = {}) {
    // The snapshot of the reading and the held lock go with the write; the Busy and ChangedOutside
    // results below come from them.
    auto r = saveDirectory({path, header, entries, tags, &read.snapshot, &lock});
    switch (r.status) {
        case SaveStatus::Ok:
            // The change is noted as soon as the save reports success, before anything is printed.
            noteChangeMade();
            return kExitOk;
        case SaveStatus::IoError:
            return rewriteFailure(path, r.replaced, r.error);
        case SaveStatus::EmptyDisk:
            return fail(kExitUsage, path + ": " + saveProblem(r));
        case SaveStatus::Busy:
            return busy(path);
        case SaveStatus::ChangedOutside:
            return changedOutside(path, r.changed);
        case SaveStatus::NoTag:
            return damaged(path, "slot " + n2s(r.tagSlot) + " has no whole \"TAG\" record at offset " +
                                     n2s(r.tagOffset) + " (byte " + n2s(r.byteFound) +
                                     "); nothing was written");
        case SaveStatus::Damaged:
            // problemInChange tells a rule broken by the new directory, on a file changed since it
            // was read, from a rule the disk already broke.
            if (r.problemInChange) {
                return damaged(path,
                               "the file changed since it was read; the new directory would break "
                               "a rule: " +
                                   r.problem.what + "; nothing was written");
            }
            return damaged(path, r.problem);
        default:
            // Statuses without their own case are reported as damage, in the words of saveProblem.
            return damaged(path, saveProblem(r));
    }
}

bool existsAny(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link still counts as existing and is not replaced
    // without --force.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool parseWaitOption(const Args& a, std::chrono::milliseconds& wait, std::string& error) {
    // The same --wait rules apply to the commands defined in other files.
    return parseWait(a, wait, error);
}

int cmdInfo(const Words& words) {
    Args a;
    std::string err;
    // Exactly one positional word is allowed; when only the count is wrong, err is empty and the
    // usage has no reason line.
    if (!parseArgs(words, {}, {"--json"}, a, err) || a.positional.size() != 1) {
        return usage("info", "DISK [--json]", err);
    }
    OpenResult r;
    if (int code = openChecked(a.positional[0], r)) return code;
    if (a.has("--json")) {
        printJson(a.positional[0], r);
    } else {
        printTable(a.positional[0], r);
    }
    return kExitOk;
}

int cmdVerify(const Words& words) {
    Args a;
    std::string err;
    // verify takes no options at all.
    if (!parseArgs(words, {}, {}, a, err) || a.positional.size() != 1) return usage("verify", "DISK", err);
    const std::string& path = a.positional[0];
    if (int code = refuseFolder(path)) return code;
    // The existence check comes first, so a missing file is reported as such rather than as a
    // failed read.
    if (!fileExists(path)) return fail(kExitUsage, path + ": no such disk file");
    // verify does not go through openChecked: a disk that fails the opening checks is still listed
    // rule by rule.
    auto r = verifyDisk(path);
    if (!r.opened) return ioFailure(path, r.error);
    if (r.consistent()) {
        std::puts("ok");
        return kExitOk;
    }
    // Every violation is printed, one line each, to standard output; the exit code is 3.
    for (const auto& v : r.violations) std::printf("invariant %d: %s\n", v.invariant, v.what.c_str());
    return kExitInconsistent;
}

int cmdCreate(const Words& words) {
    Args a;
    std::string err;
    if (!parseArgs(words, {"--title", kWaitOption}, {"--force"}, a, err) || a.positional.size() != 1) {
        return usage("create", "DISK [--title TEXT] [--force] [--wait SECONDS]", err);
    }
    const std::string& path = a.positional[0];
    std::string title = a.value("--title") ? *a.value("--title") : "";
    // The title is checked before the lock is taken, so a refusal costs no wait.
    if (!storable(title, kTitleBytes, "the volume title", err)) return fail(kExitUsage, err);
    // An existing folder, FIFO or device is refused before the lock; a missing path or a dangling
    // link passes.
    if (int code = refuseNonRegular(path)) return code;
    DiskLock lock;
    if (int code = lockDisk(path, a, lock)) return code;
    // The existence check runs under the lock, so two creates of the same path cannot both find it
    // absent.
    if (existsAny(path) && !a.has("--force")) {
        return fail(kExitUsage, path + ": the file exists; --force replaces it with an empty disk");
    }
    auto r = createDisk(path, title, nullptr, &lock);
    // A failure after the rename still reports that the change is in place.
    if (!r.ok) return rewriteFailure(path, r.replaced, r.error);
    noteChangeMade();
    std::printf("created %s\n", path.c_str());
    return kExitOk;
}

int cmdExtract(const Words& words) {
    Args a;
    std::string err;
    int order = 0;
    // extract never writes the disk and takes no lock, so it has no --wait.
    if (!parseArgs(words, {"-o"}, {"--force"}, a, err) || a.positional.size() != 2) {
        return usage("extract", "DISK ORDER [-o PATH] [--force]", err);
    }
    // A bad ORDER gets its own reason line, since parseArgs left err empty.
    if (!parseOrder(a.positional[1], order))
        return usage("extract", "DISK ORDER [-o PATH] [--force]", "bad ORDER");
    const std::string& path = a.positional[0];
    OpenResult r;
    if (int code = openChecked(path, r)) return code;
    int slot = slotOfOrder(r.entries, order);
    // A return of 0 means no entry has that order number.
    if (slot == 0) return fail(kExitUsage, path + ": no track has order number " + n2s(order));
    const auto& e = r.entries[static_cast<std::size_t>(slot - 1)];

    std::string target;
    if (a.value("-o")) {
        target = *a.value("-o");
    } else {
        // The stored name comes from the file: it must name a file in the
        // current folder and nothing else.
        target = e.sourceName();
        // This rejects an empty name, "." and "..", and any name with a slash, so the name cannot
        // climb out of the current folder or reach into another.
        if (target.empty() || target == "." || target == ".." || target.find('/') != std::string::npos) {
            return fail(kExitUsage, path + ": track " + n2s(order) + "'s source name \"" + target +
                                        "\" is no plain file name; give one with -o");
        }
    }
    if (int code = refuseNonRegular(target)) return code;
    if (existsAny(target) && !a.has("--force")) {
        return fail(kExitUsage, target + ": the file exists; --force replaces it");
    }
    // The track's header must match, and the output is flushed before the copy counts as done.
    auto c = copyTrackOut(path, e, target, HeaderCheck::Required, Durability::Flush);
    switch (c.status) {
        case CopyStatus::Ok:
            std::printf("wrote %s (%d bytes)\n", target.c_str(), e.size());
            return kExitOk;
        case CopyStatus::NotFound:
            return fail(kExitUsage, path + ": no such disk file");
        case CopyStatus::BadHeader:
            return damaged(path, "bad header");
        case CopyStatus::CheckMismatch:
            return damaged(path, "track " + n2s(order) + " begins with byte " + n2s(c.byteFound) +
                                     " but its entry's check byte is " + n2s(c.checkByte));
        case CopyStatus::OutOfRange:
            return damaged(path, "track " + n2s(order) + " lies outside the file");
        case CopyStatus::IoError:
            // A failure while reading is blamed on the disk; any later step is blamed on the
            // target file.
            return rewriteFailure(c.step == CopyStep::ReadSource ? path : target, c.replaced, c.error);
    }
    return kExitUsage;
}

int cmdDelete(const Words& words) {
    Args a;
    std::string err;
    int order = 0;
    // A bad ORDER gives usage without a reason line, because err is empty when parsing succeeded.
    if (!parseArgs(words, {kWaitOption}, {}, a, err) || a.positional.size() != 2 ||
        !parseOrder(a.positional[1], order)) {
        return usage("delete", "DISK ORDER [--wait SECONDS]", err);
    }
    const std::string& path = a.positional[0];
    DiskLock lock;
    // The lock comes before the reading, so the entries the delete builds on are those of a locked
    // file.
    if (int code = lockDisk(path, a, lock)) return code;
    OpenResult r;
    if (int code = openForRewrite(path, r)) return code;
    auto d = deleteTrack({path, r.header, r.entries, order, &r.snapshot, &lock});
    // The change is noted before the switch, for every status that ok() accepts.
    if (d.ok()) noteChangeMade();
    switch (d.status) {
        case DeleteStatus::Ok:
            // r.entries still holds the directory as read before the delete, so the slot's title
            // is that of the deleted track, and count()-1 tracks remain.
            std::printf("deleted track %d (slot %d, \"%s\"); %d left\n", order, d.slot,
                        r.entries[static_cast<std::size_t>(d.slot - 1)].title().c_str(), r.count() - 1);
            return kExitOk;
        case DeleteStatus::NoSuchTrack:
            return fail(kExitUsage, path + ": no track has order number " + n2s(order));
        case DeleteStatus::BadHeader:
            return damaged(path, "bad header");
        case DeleteStatus::CheckMismatch:
            return damaged(path, "the track begins with byte " + n2s(d.byteFound) + ", not its check byte");
        case DeleteStatus::BadBefore:
            return damaged(path, "the track's position leaves no room for the tracks before it (pre " +
                                     n2s(d.byteFound) + ")");
        case DeleteStatus::BadAfter:
            return damaged(path, "the track's size leaves no room for the tracks after it (aft " +
                                     n2s(d.byteFound) + ")");
        case DeleteStatus::Truncated:
            return damaged(path, "the file ends inside the data to keep");
        case DeleteStatus::Damaged:
            return damaged(path, d.problem);
        case DeleteStatus::Busy:
            return busy(path);
        case DeleteStatus::ChangedOutside:
            return changedOutside(path, d.changed);
        case DeleteStatus::IoError:
            return rewriteFailure(path, d.replaced, d.error);
    }
    return kExitUsage;
}

int cmdMove(const Words& words) {
    Args a;
    std::string err;
    int order = 0;
    if (!parseArgs(words, {kWaitOption}, {}, a, err) || a.positional.size() != 3 ||
        !parseOrder(a.positional[1], order) || (a.positional[2] != "up" && a.positional[2] != "down")) {
        return usage("move", "DISK ORDER up|down [--wait SECONDS]", err);
    }
    const std::string& path = a.positional[0];
    DiskLock lock;
    if (int code = lockDisk(path, a, lock)) return code;
    OpenResult r;
    if (int code = openForRewrite(path, r)) return code;
    auto dir = a.positional[2] == "up" ? MoveDirection::Up : MoveDirection::Down;
    // Orders above the count are refused here; parseOrder already bounds them by kMaxTracks only.
    if (order > r.count()) return fail(kExitUsage, path + ": no track has order number " + n2s(order));
    // moveTrack changes r.entries in place and returns false at an edge: "up" on order 1, or
    // "down" on the last order.
    if (!moveTrack(r.entries, order, dir)) {
        return fail(kExitUsage, path + ": track " + n2s(order) + " is already the " +
                                    (dir == MoveDirection::Up ? "first" : "last"));
    }
    if (int code = save(path, r, lock, r.header, r.entries)) return code;
    // For example, "3 up" prints "moved track 3 to 2".
    std::printf("moved track %d to %d\n", order, dir == MoveDirection::Up ? order - 1 : order + 1);
    return kExitOk;
}

int cmdMerge(const Words& words) {
    Args a;
    std::string err;
    if (!parseArgs(words, {kWaitOption}, {}, a, err) || a.positional.size() != 2)
        return usage("merge", "DISK ADDED_DISK [--wait SECONDS]", err);
    const std::string& path = a.positional[0];
    const std::string& addedPath = a.positional[1];
    DiskLock lock;
    // Only the base disk is locked; the added disk is only read.
    if (int code = lockDisk(path, a, lock)) return code;
    OpenResult r;
    if (int code = openForRewrite(path, r)) return code;
    if (int code = refuseFolder(addedPath)) return code;
    // checkMerge reads the added disk against the base's track count before anything is written;
    // mergeDisk runs only when that check passes.
    auto check = checkMerge(path, addedPath, r.count());
    MergeResult m;
    if (check.ok())
        m = mergeDisk({path, addedPath, r.header, r.entries, check.addedHeader, &r.snapshot, &lock});
    if (check.ok() && m.ok()) noteChangeMade();
    // The status and its details come from the check when it failed, and from the merge otherwise,
    // so one switch reports both.
    MergeStatus status = check.ok() ? m.status : check.status;
    const SysError& ioErr = check.ok() ? m.error : check.error;
    const Violation& problem = check.ok() ? m.problem : check.problem;
    switch (status) {
        case MergeStatus::Ok:
            std::printf("merged %d tracks of %s; %d tracks now\n", check.addedCount, addedPath.c_str(),
                        check.total);
            return kExitOk;
        case MergeStatus::AddedNotFound:
            return fail(kExitUsage, addedPath + ": no such disk file");
        case MergeStatus::BaseNotFound:
            return fail(kExitUsage, path + ": no such disk file");
        case MergeStatus::AddedBadMagic:
            return damaged(addedPath, "the file does not begin with \"DSK\"");
        case MergeStatus::AddedDamaged:
            return damaged(addedPath, problem);
        case MergeStatus::Damaged:
            return damaged(path, problem);
        case MergeStatus::AddedEmpty:
            return fail(kExitUsage, addedPath + ": the disk has no tracks to add");
        case MergeStatus::TooManyTracks:
            return fail(kExitUsage, "too many tracks: " + n2s(check.baseCount) + " + " +
                                        n2s(check.addedCount) + " = " + n2s(check.total) +
                                        "; a disk holds at most 10");
        case MergeStatus::AddedNoDirectory:
            return damaged(addedPath, "no directory marker \"D\" after the data area (byte found " +
                                          n2s(m.byteFound) + ")");
        case MergeStatus::AddedTruncated:
            return damaged(addedPath, "the file ends inside its directory or data");
        case MergeStatus::AddedTagMissing:
            return damaged(addedPath, "the track that would be slot " + n2s(m.failedSlot) +
                                          " has no \"T\" where its ID3v1 tag should begin (byte " +
                                          n2s(m.byteFound) + ")");
        case MergeStatus::AddedFirstByte:
            return damaged(addedPath, "its first data byte " + n2s(m.byteFound) +
                                          " is not the first track's check byte");
        case MergeStatus::BaseBadMagic:
            return damaged(path, "the file does not begin with \"DSK\"");
        case MergeStatus::NegativeDataLength:
            return damaged(path, "a header holds a negative data length");
        case MergeStatus::TooLarge:
            return fail(kExitUsage, "the merged disk would exceed the format's 2 GiB limit");
        case MergeStatus::Busy:
            return busy(path);
        case MergeStatus::ChangedOutside:
            return changedOutside(path, m.changed);
        case MergeStatus::IoError:
            return rewriteFailure(path, m.replaced, ioErr);
    }
    return kExitUsage;
}

int cmdSetTitle(const Words& words) {
    Args a;
    std::string err;
    if (!parseArgs(words, {kWaitOption}, {}, a, err) || a.positional.size() != 2)
        return usage("set-title", "DISK TEXT [--wait SECONDS]", err);
    const std::string& path = a.positional[0];
    // The title is checked before the lock, so a text that cannot be stored costs no wait.
    if (!storable(a.positional[1], kTitleBytes, "the volume title", err)) return fail(kExitUsage, err);
    DiskLock lock;
    if (int code = lockDisk(path, a, lock)) return code;
    OpenResult r;
    if (int code = openForRewrite(path, r)) return code;
    r.header.setVolumeTitle(a.positional[1]);
    if (int code = save(path, r, lock, r.header, r.entries)) return code;
    std::printf("volume title set\n");
    return kExitOk;
}

int cmdSetTrack(const Words& words) {
    Args a;
    std::string err;
    int order = 0;
    const std::string synopsis = "DISK ORDER [--title TEXT] [--artist TEXT] [--sync-tag] [--wait SECONDS]";
    if (!parseArgs(words, {"--title", "--artist", kWaitOption}, {"--sync-tag"}, a, err) ||
        a.positional.size() != 2 || !parseOrder(a.positional[1], order)) {
        return usage("set-track", synopsis, err);
    }
    // At least one change must be asked for; a bare "set-track DISK 3" prints the usage.
    if (!a.has("--title") && !a.has("--artist") && !a.has("--sync-tag")) {
        return usage("set-track", synopsis, "nothing to set");
    }
    for (const char* opt : {"--title", "--artist"}) {
        if (const std::string* v = a.value(opt)) {
            // opt + 2 skips the leading "--", so the message names "title" or "artist".
            if (!storable(*v, kTitleBytes, opt + 2, err)) return fail(kExitUsage, err);
        }
    }
    const std::string& path = a.positional[0];
    DiskLock lock;
    if (int code = lockDisk(path, a, lock)) return code;
    OpenResult r;
    if (int code = openForRewrite(path, r)) return code;
    int slot = slotOfOrder(r.entries, order);
    if (slot == 0) return fail(kExitUsage, path + ": no track has order number " + n2s(order));
    auto& e = r.entries[static_cast<std::size_t>(slot - 1)];
    auto& tag = r.tags[static_cast<std::size_t>(slot - 1)];
    // Only a track whose tag the disk keeps (and that was read) can take
    // the title into it; checked before anything is written.
    const bool syncTag = a.has("--sync-tag");
    // Only types 60 to 67, with a tag that was read, can take the title; this is checked before
    // the entry is changed.
    if (syncTag && (e.typeCode() < 60 || e.typeCode() > 67 || !tag.hasTagMark())) {
        return fail(kExitUsage, path + ": track " + n2s(order) + " has no ID3v1 tag to update (type " +
                                    n2s(e.typeCode()) + ")");
    }
    if (const std::string* v = a.value("--title")) e.setTitle(*v);
    if (const std::string* v = a.value("--artist")) e.setArtist(*v);
    // The entry and its tag reach the file in one rewrite, or neither does.
    std::vector<TrackTagWrite> tags;
    if (syncTag) {
        // This runs after the new title and artist are set on the entry, so the tag takes the new
        // texts.
        copyTitleToTag(e, tag);
        tags.push_back({slot, tag});
    }
    if (int code = save(path, r, lock, r.header, r.entries, tags)) return code;
    std::printf("track %d updated\n", order);
    return kExitOk;
}

namespace {

// Shared by every usage message of add.
const char* const kAddSynopsis =
    "DISK FILE [--title TEXT] [--artist TEXT] [--tag] [--seconds N] [--wait SECONDS]";

// The add command's words: the texts must be storable, --seconds a whole
// number from 1 (seconds stays 0 when it is not given).
int parseAdd(const Words& words, Args& a, std::int64_t& seconds) {
    std::string err;
    if (!parseArgs(words, {"--title", "--artist", "--seconds", kWaitOption}, {"--tag"}, a, err) ||
        a.positional.size() != 2) {
        return usage("add", kAddSynopsis, err);
    }
    for (const char* opt : {"--title", "--artist"}) {
        if (const std::string* v = a.value(opt)) {
            if (!storable(*v, kTitleBytes, opt + 2, err)) return fail(kExitUsage, err);
        }
    }
    if (const std::string* v = a.value("--seconds")) {
        char* end = nullptr;
        errno = 0;
        // Base 10 only; for example, "90" gives 90, while "1.5" leaves ".5" behind and is refused,
        // and "0" fails the lower bound.
        long long s = std::strtoll(v->c_str(), &end, 10);
        if (v->empty() || *end != '\0' || errno == ERANGE || s < 1) {
            return usage("add", kAddSynopsis, "--seconds takes a whole number of seconds, at least 1");
        }
        seconds = s;
    }
    return kExitOk;
}

// The file to add, probed as the program probes a single file; --tag only
// for MPEG audio without a tag.
int probeForAdd(const std::string& file, bool withTag, audio::ProbeResult& probe) {
    // The short display name is passed along with the path, as the program passes it for a single
    // file.
    probe = audio::probeFile(file, util::shortDisplayName(file));
    if (!probe.recognised()) {
        // The reason comes from the probe's error when there is one, else from its sync message;
        // when neither has text, the message has no parenthesis.
        std::string why = probe.error ? probe.error->message() : probe.syncMessage();
        return fail(kExitUsage, file + ": not an audio file the program recognises" +
                                    (why.empty() ? "" : " (" + why + ")"));
    }
    const int type = probe.entry.typeCode();
    // --tag is refused for any other type, before the disk is locked.
    if (withTag && !type::isUntaggedMpeg(type)) {
        return fail(kExitUsage,
                    file + ": --tag adds a tag to MPEG audio without one; this file has type " + n2s(type));
    }
    return kExitOk;
}

// Title and artist: as given, else the file's own ID3v1 tag, else the MIDI
// track name, else its ID3v2 tag where CP932 can hold the texts.
void titleAndArtist(const Args& a, const audio::ProbeResult& probe, std::string& title, std::string& artist) {
    // The tag takes precedence only for a tagged MPEG type whose tag mark was read.
    if (type::isTaggedMpeg(probe.entry.typeCode()) && probe.tag.hasTagMark()) {
        title = probe.tag.title();
        artist = probe.tag.artist();
    } else if (probe.midiName) {
        // The MIDI name is cut to the byte limit rather than refused, and the artist is left as it
        // was.
        title = text::cutText(*probe.midiName, kTitleBytes);
    } else {
        const auto v2 = id3v2Texts(a.positional[1]);
        // An ID3v2 text that storableText rejects becomes empty rather than being replaced.
        title = audio::storableText(v2.title).value_or("");
        artist = audio::storableText(v2.artist).value_or("");
    }
    // Options given on the command line override whatever was found in the file.
    if (const std::string* v = a.value("--title")) title = *v;
    if (const std::string* v = a.value("--artist")) artist = *v;
}

// The play time when --seconds did not give one: measured, else the
// probe's, and at least a second; it must fit a track's 16-bit field.
int playSeconds(const std::string& file, const audio::ProbeResult& probe, std::int64_t& seconds) {
    // 0 means --seconds was not given; parseAdd never stores 0.
    if (seconds == 0) {
        const PlayTime t = playTime(file);
        // A measurement that failed stops the add; only a module that could not be used falls
        // back.
        if (!t.error.empty()) {
            return fail(kExitUsage,
                        file + ": " + t.error + "; nothing was written (give --seconds N to add it anyway)");
        }
        if (!t.unavailable.empty()) {
            std::fprintf(stderr,
                         "mivola-disk: %s; the play time comes from the file's header (or give --seconds)\n",
                         t.unavailable.c_str());
        }
        // Without a measured figure, the probe's seconds are used, raised to 1, so a probe of 0
        // seconds gives 1.
        seconds = t.ns ? util::roundedSeconds(*t.ns) : std::max<std::int64_t>(probe.entry.seconds(), 1);
    }
    // 32767 is the largest value a signed 16-bit field holds.
    if (seconds > 32767) {
        return fail(kExitUsage,
                    file + ": " + n2s(seconds) + " seconds do not fit a track's play time (at most 32767)");
    }
    return kExitOk;
}

int reportAdd(const std::string& path, const std::string& file, std::int64_t seconds, const AddResult& res) {
    switch (res.status) {
        case AddStatus::Ok:
            // Only Ok notes a change.
            noteChangeMade();
            std::printf("added %s as track %d (%s, %lld seconds)\n", file.c_str(), res.slot,
                        util::timeText(seconds).c_str(), static_cast<long long>(seconds));
            return kExitOk;
        case AddStatus::DiskNotFound:
            return fail(kExitUsage, path + ": no such disk file");
        case AddStatus::SingleNotFound:
            return fail(kExitUsage, file + ": no such file");
        case AddStatus::DiskFull:
            return fail(kExitUsage, path + ": the disk is full (10 tracks)");
        case AddStatus::TagNotAllowed:
            return fail(kExitUsage, file + ": --tag needs MPEG audio without a tag");
        case AddStatus::SecondsOverflow:
            return fail(kExitUsage, file + ": the play time does not fit a track (at most 32767 seconds)");
        case AddStatus::BadMagic:
            return damaged(path, "the file does not begin with \"DSK\"");
        case AddStatus::CountMismatch:
            return damaged(path, "the header now counts " + n2s(res.fileCount) + " tracks");
        case AddStatus::SingleChanged:
            return fail(kExitUsage, file + ": the file changed while it was being added");
        case AddStatus::NegativeDataLength:
            return damaged(path, "the header holds a negative data length");
        case AddStatus::Damaged:
            return damaged(path, res.problem);
        case AddStatus::TooLarge:
            return fail(kExitUsage, "the disk would exceed the format's 2 GiB limit");
        case AddStatus::Busy:
            return busy(path);
        case AddStatus::ChangedOutside:
            return changedOutside(path, res.changed);
        case AddStatus::IoError:
            return rewriteFailure(path, res.replaced, res.error);
    }
    return kExitUsage;
}

}  // namespace

int cmdAdd(const Words& words) {
    Args a;
    std::int64_t seconds = 0;
    if (int code = parseAdd(words, a, seconds)) return code;
    const std::string& path = a.positional[0];
    const std::string& file = a.positional[1];

    std::chrono::milliseconds wait;
    std::string err;
    // --wait is checked now, so a bad figure is refused before the long probe and measurement.
    if (!parseWait(a, wait, err)) return fail(kExitUsage, err);
    // A first look, unlocked, so that a disk that cannot take the track is
    // refused before the file is probed and measured; the disk is read
    // again under the lock below, and only that reading is written back.
    OpenResult r;
    // This first reading is unlocked; r is overwritten by the reading under the lock below.
    if (int code = openForRewrite(path, r)) return code;
    if (r.count() >= kMaxTracks) return fail(kExitUsage, path + ": the disk is full (10 tracks)");
    // A missing audio file is refused before it is probed.
    if (!fileExists(file)) return fail(kExitUsage, file + ": no such file");

    const bool withTag = a.has("--tag");
    audio::ProbeResult probe;
    if (int code = probeForAdd(file, withTag, probe)) return code;
    AddInput in;
    titleAndArtist(a, probe, in.title, in.artist);
    if (int code = playSeconds(file, probe, seconds)) return code;

    // The measurement may take a while: the lock is taken only now, and
    // held from the reading the add builds on to the rename.
    DiskLock lock;
    if (int code = lockDisk(path, a, lock)) return code;
    // The disk is read and checked again under the lock, because another writer may have changed
    // it during the measurement.
    if (int code = openForRewrite(path, r)) return code;
    // The full check is repeated, since a track may have been added in the meantime.
    if (r.count() >= kMaxTracks) return fail(kExitUsage, path + ": the disk is full (10 tracks)");
    // The reading's snapshot and the held lock let addTrack notice a file changed since this
    // reading.
    in.expected = &r.snapshot;
    in.held = &lock;
    in.diskPath = path;
    in.singlePath = file;
    in.header = r.header;
    in.entries = r.entries;
    in.single = probe.entry;
    in.singleTag = probe.tag;
    in.seconds = seconds;
    // The tag is marked as provisional only when --tag was given.
    in.provisionalTag = withTag ? ProvisionalTag::Yes : ProvisionalTag::No;
    return reportAdd(path, file, seconds, addTrack(in));
}

}  // namespace mivola::cli
