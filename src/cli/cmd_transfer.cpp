// export and import: a disk's tracks out into a folder other players read,
// and audio files, a folder or a playlist into a new disk. The work is the
// core's (core/transfer); this file parses the words, shows progress and
// words the results.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Args.h"
#include "CliUtil.h"
#include "DiskCommands.h"
#include "PlayTime.h"
#include "core/text/Cp932.h"
#include "core/transfer/DiskTransfer.h"
#include "core/util/Util.h"

namespace mivola::cli {

namespace {

using namespace mivola::transfer;
using Clock = std::chrono::steady_clock;

// Printed after "usage: mivola-disk export " when the arguments fail to parse; it lists the same
// switches that cmdExport passes to parseArgs.
const char* const kExportSynopsis = "DISK DIR [--playlist] [--id3v2] [--force] [--json]";
const char* const kImportSynopsis =
    "NEW.dsk SOURCE... [--title TEXT] [--force] [--json] [--skip-unrecognised] [--replace-unmappable] "
    "[--wait SECONDS]";

// The parser's problem goes on its own line above the usage line; with an empty problem, such as a
// wrong count of words, only the usage line is shown. The exit code is always kExitUsage.
int usage(const std::string& command, const std::string& synopsis, const std::string& problem) {
    std::string msg = problem.empty() ? "" : problem + "\n";
    return fail(kExitUsage, msg + "usage: mivola-disk " + command + " " + synopsis);
}

// A bar on standard error, only for a person watching: never when standard
// error is not a terminal, never with --json, and only once the work has
// taken half a second, so that quick runs stay quiet.
class ProgressBar {
public:
    // The wish is dropped when standard error is no terminal, and start_ is taken here, so the
    // half-second delay counts from the bar's construction just before the core call.
    explicit ProgressBar(bool wanted) : wanted_(wanted && ::isatty(STDERR_FILENO)), start_(Clock::now()) {}
    // Ends a drawn bar's line even when the command leaves early or by an exception.
    ~ProgressBar() { done(); }

    // The lambda captures this, so the bar must outlive the core call that uses it; both commands
    // keep it on the stack around that call.
    Progress callback() {
        if (!wanted_) return {};
        return [this](std::int64_t done, std::int64_t total) { show(done, total); };
    }

    // Resetting shown_ makes a second call, the explicit one followed by the destructor, print
    // nothing more.
    void done() {
        if (shown_) std::fputs("\n", stderr);
        shown_ = false;
    }

private:
    void show(std::int64_t done, std::int64_t total) {
        // The delay applies only before the first draw; once the bar is shown, every report
        // redraws it.
        if (!shown_ && Clock::now() - start_ < std::chrono::milliseconds(500)) return;
        shown_ = true;
        const int width = 30;
        // Integer scaling: 50 of 200 bytes gives 50*30/200 = 7 marks. A total of 0 gives a full
        // bar rather than a division by zero.
        const int filled = total > 0 ? static_cast<int>(done * width / total) : width;
        std::string bar(static_cast<std::size_t>(filled), '#');
        // Padding to 30 columns makes each redraw cover the previous one. It also cuts the bar at
        // 30 marks when done passes total.
        bar.resize(width, ' ');
        // \r returns to the start of the same line, so the bar redraws in place instead of
        // scrolling.
        std::fprintf(stderr, "\r[%s] %s of %s bytes", bar.c_str(), util::sizeText(done).c_str(),
                     util::sizeText(total).c_str());
        // Flushed so each redraw appears at once, whatever buffering standard error has.
        std::fflush(stderr);
    }

    bool wanted_;
    // True while a bar line is left open on standard error without its newline.
    bool shown_ = false;
    Clock::time_point start_;
};

// --- export ---------------------------------------------------------------------

int reportExportFailure(const std::string& diskPath, const std::string& folder, const ExportResult& r) {
    // Each status maps to one message and exit code. Ok returns kExitOk without a message,
    // although cmdExport calls this only for a result that is not ok.
    switch (r.status) {
        case ExportStatus::Ok:
            return kExitOk;
        case ExportStatus::DiskUnreadable:
            // A missing file and a system error are exit 1. Only a file that exists but will not
            // open as a disk gets the damaged-disk code.
            if (r.open == disk::OpenStatus::NotFound)
                return fail(kExitUsage, diskPath + ": no such disk file");
            if (r.error.failed()) return fail(kExitUsage, diskPath + ": " + r.error.text());
            return fail(kExitDamaged, diskPath + ": damaged disk file: it cannot be opened as a disk");
        case ExportStatus::Damaged:
            // The core's check names the broken rule by its invariant number, which is quoted
            // here.
            return fail(kExitDamaged, diskPath + ": damaged disk file: " + r.problem.what + " (invariant " +
                                          std::to_string(r.problem.invariant) + "); nothing was written");
        case ExportStatus::NoFolder:
            return fail(kExitUsage, folder + ": not a folder (" + r.error.description + ")");
        case ExportStatus::TargetsInTheWay: {
            std::string msg = folder + ": nothing was written; files are in the way";
            bool fixed = false;
            // Set when any blocked entry is not a regular file. --force cannot clear such an
            // entry, so the --force hint is then left out: blocked = [a.mp3 (regular), sub
            // (folder)] ends the first line with a bare ":".
            for (const auto& b : r.blocked) fixed = fixed || !b.regular;
            msg += fixed ? ":" : " (--force replaces them):";
            for (const auto& b : r.blocked) {
                msg +=
                    "\n  " + b.name +
                    (b.regular ? ": exists" : ": a folder, FIFO, device or socket, which is never replaced");
            }
            return fail(kExitUsage, msg);
        }
        case ExportStatus::IoError: {
            std::string msg = r.failedPath + ": " + r.error.text();
            // With r.replaced set, failedPath is already in place, so the message says it was
            // written rather than that it failed.
            if (r.replaced)
                msg =
                    r.failedPath + ": written, but it may not survive a power loss (" + r.error.text() + ")";
            // Both variants end with how many files were written whole before failedPath.
            msg += "; " + std::to_string(r.files.size()) + " file(s) before it were written whole";
            return fail(kExitUsage, msg);
        }
    }
    // Reached only for a status value none of the cases name; it returns the usage code with no
    // message.
    return kExitUsage;
}

}  // namespace

int cmdExport(const Words& words) {
    Args a;
    std::string err;
    // No option takes a value; exactly DISK and DIR must remain after the switches.
    if (!parseArgs(words, {}, {"--playlist", "--id3v2", "--force", "--json"}, a, err) ||
        a.positional.size() != 2) {
        return usage("export", kExportSynopsis, err);
    }
    const std::string& diskPath = a.positional[0];
    const std::string& folder = a.positional[1];
    const bool json = a.has("--json");
    ExportOptions o;
    o.playlist = a.has("--playlist");
    o.id3v2 = a.has("--id3v2");
    o.force = a.has("--force");
    // --json turns the bar off.
    ProgressBar bar(!json);
    o.progress = bar.callback();
    const ExportResult r = exportDisk(diskPath, folder, o);
    // The bar's line is closed before anything goes to standard output, so the first report line
    // does not follow the bar on the same terminal line.
    bar.done();
    // A failure writes nothing to standard output.
    if (!r.ok()) return reportExportFailure(diskPath, folder, r);
    if (json) {
        // The JSON is built by hand: every text goes through jsonString and every number through
        // std::to_string, so the field order is fixed.
        std::string out = "{\"disk\":" + jsonString(diskPath) + ",\"folder\":" + jsonString(folder) +
                          ",\"volumeTitle\":" + jsonString(r.volumeTitle) + ",\"files\":[";
        for (std::size_t i = 0; i < r.files.size(); ++i) {
            const auto& f = r.files[i];
            if (i) out += ',';
            out += std::string("{\"order\":") + std::to_string(f.order) +
                   ",\"name\":" + jsonString(f.name) + ",\"title\":" + jsonString(f.title) +
                   ",\"artist\":" + jsonString(f.artist) + ",\"seconds\":" + std::to_string(f.seconds) +
                   ",\"bytes\":" + std::to_string(f.bytes) + ",\"id3v2\":" + (f.tagged ? "true" : "false") +
                   "}";
        }
        // "playlist" is null when the core returned no playlist name, and the written name
        // otherwise.
        out +=
            "],\"playlist\":" + (r.playlistName.empty() ? std::string("null") : jsonString(r.playlistName)) +
            "}";
        std::printf("%s\n", out.c_str());
    } else {
        // Plain output has one line per written file, in the order of r.files, then the playlist
        // line if there is one.
        for (const auto& f : r.files)
            std::printf("wrote %s/%s (%lld bytes)\n", folder.c_str(), f.name.c_str(),
                        static_cast<long long>(f.bytes));
        if (!r.playlistName.empty()) std::printf("wrote %s/%s\n", folder.c_str(), r.playlistName.c_str());
    }
    return kExitOk;
}

// --- import ---------------------------------------------------------------------

namespace {

// One phrase for each refusal. Unreadable, Unrecognised, Unmappable and TooLong build on s.detail;
// NoPlayTime is s.detail alone.
std::string refusalText(const RefusedSource& s) {
    switch (s.why) {
        case Refusal::NotFound:
            return "no such file";
        case Refusal::NotLocal:
            return "not a local file";
        case Refusal::Unreadable:
            return "cannot be read (" + s.detail + ")";
        case Refusal::Unrecognised:
            return "not an audio file the program recognises" +
                   (s.detail.empty() ? "" : " (" + s.detail + ")");
        case Refusal::TooMany:
            return "one file too many: a disk holds at most 10 tracks";
        case Refusal::Unmappable:
            return "the " + s.field + " \"" + s.detail +
                   "\" holds characters that code page 932 cannot store (--replace-unmappable replaces them "
                   "with \"？\")";
        case Refusal::Changed:
            return "the file changed while it was being read";
        case Refusal::NoPlayTime:
            return s.detail;
        case Refusal::TooLong:
            return s.detail + " seconds do not fit a track's play time (at most 32767)";
    }
    // Fallback for a refusal value none of the cases name.
    return "refused";
}

// The play time as `add` measures it: GStreamer, else the file's header.
bool measure(const std::string& path, const audio::ProbeResult& probe, std::int64_t& seconds,
             std::string& why) {
    // Function-static, so the note about unavailable measuring prints at most once per process,
    // however many sources are measured.
    static bool toldUnavailable = false;
    const PlayTime t = playTime(path);
    // A measuring error refuses the source: the reason goes back through why and no seconds are
    // set.
    if (!t.error.empty()) {
        why = t.error;
        return false;
    }
    if (!t.unavailable.empty() && !toldUnavailable) {
        toldUnavailable = true;
        std::fprintf(stderr, "mivola-disk: %s; play times come from the files' headers\n",
                     t.unavailable.c_str());
    }
    // A measured duration is rounded to whole seconds. Without one, the header's figure is used
    // with a floor of 1, so a header giving 0 yields 1.
    seconds = t.ns ? util::roundedSeconds(*t.ns) : std::max<std::int64_t>(probe.entry.seconds(), 1);
    return true;
}

}  // namespace

int cmdImport(const Words& words) {
    Args a;
    std::string err;
    // --title and the wait option take values. At least the new disk and one source must remain.
    if (!parseArgs(words, {"--title", kWaitOptionName},
                   {"--force", "--json", "--skip-unrecognised", "--replace-unmappable"}, a, err) ||
        a.positional.size() < 2) {
        return usage("import", kImportSynopsis, err);
    }
    const std::string& diskPath = a.positional[0];
    // Sources keep their command-line order.
    const std::vector<std::string> sources(a.positional.begin() + 1, a.positional.end());
    ImportOptions o;
    if (const std::string* t = a.value("--title")) {
        // The title is checked against the 30-byte limit before any source is read. storable's
        // text in err becomes the message.
        if (!storable(*t, 30, "the volume title", err)) return fail(kExitUsage, err);
        o.volumeTitle = *t;
    }
    if (!parseWaitOption(a, o.lockWait, err)) return fail(kExitUsage, err);
    // A nonzero code from refuseNonRegular ends the command with that code before importDisk runs.
    if (int code = refuseNonRegular(diskPath)) return code;
    o.force = a.has("--force");
    o.skipUnrecognised = a.has("--skip-unrecognised");
    o.replaceUnmappable = a.has("--replace-unmappable");
    // Every source is measured by measure above.
    o.playTime = measure;
    const bool json = a.has("--json");
    ProgressBar bar(!json);
    o.progress = bar.callback();
    const ImportResult r = importDisk(diskPath, sources, o);
    bar.done();
    // Skipped sources are reported on standard error first, whatever the status turns out to be.
    for (const auto& s : r.skipped) {
        std::fprintf(stderr, "mivola-disk: %s: left out: %s\n", s.path.c_str(), refusalText(s).c_str());
    }
    switch (r.status) {
        case ImportStatus::Ok:
            break;
        case ImportStatus::NoSources:
            return fail(kExitUsage, diskPath + ": no audio files to import; nothing was written");
        case ImportStatus::Refused: {
            std::string msg = diskPath + ": nothing was written; refused:";
            for (const auto& s : r.refused)
                msg += "\n  " + (s.path.empty() ? std::string("a source") : s.path) + ": " + refusalText(s);
            return fail(kExitUsage, msg);
        }
        case ImportStatus::TargetExists:
            return fail(kExitUsage, diskPath + ": the file exists; --force replaces it");
        case ImportStatus::TargetNotRegular:
            // refuseNonRegular is asked again. When it returns nonzero, kExitUsage is returned
            // without the generic message; otherwise the generic message is printed.
            return refuseNonRegular(diskPath) ? kExitUsage
                                              : fail(kExitUsage, diskPath + ": is not a regular file");
        case ImportStatus::TooLarge:
            return fail(kExitUsage, "the disk would exceed the format's 2 GiB limit; nothing was written");
        case ImportStatus::Busy:
            return fail(kExitBusy, diskPath +
                                       ": another writer holds this disk's lock; nothing was written "
                                       "(try again, or wait longer with --wait SECONDS)");
        case ImportStatus::IoError:
            // With r.replaced set, the disk is already in place, so the message does not say that
            // nothing was written.
            if (r.replaced) {
                return fail(kExitUsage, diskPath +
                                            ": the disk is written, but it may not survive a power loss (" +
                                            r.error.text() + ")");
            }
            // An empty failedPath falls back to the disk's own path.
            return fail(kExitUsage, (r.failedPath.empty() ? diskPath : r.failedPath) + ": " + r.error.text() +
                                        "; nothing was written");
    }
    // Recorded only after success; main's finishOutput reads it to keep exit 0 when the report
    // below cannot be written.
    noteChangeMade();
    if (json) {
        std::string out = "{\"disk\":" + jsonString(diskPath) +
                          ",\"volumeTitle\":" + jsonString(r.volumeTitle) + ",\"tracks\":[";
        for (std::size_t i = 0; i < r.tracks.size(); ++i) {
            const auto& t = r.tracks[i];
            if (i) out += ',';
            // "order" is the 1-based row i + 1, counted here rather than taken from the core.
            out += std::string("{\"order\":") + std::to_string(i + 1) +
                   ",\"file\":" + jsonString(t.path) + ",\"title\":" + jsonString(t.title) +
                   ",\"artist\":" + jsonString(t.artist) + ",\"seconds\":" + std::to_string(t.seconds) +
                   ",\"bytes\":" + std::to_string(t.bytes) + ",\"type\":" + std::to_string(t.typeCode) + "}";
        }
        // Only the paths of skipped sources are listed; their reasons went to standard error
        // above.
        out += "],\"skipped\":[";
        for (std::size_t i = 0; i < r.skipped.size(); ++i) {
            if (i) out += ',';
            out += jsonString(r.skipped[i].path);
        }
        out += "]}";
        std::printf("%s\n", out.c_str());
    } else {
        std::printf("created %s (\"%s\", %zu tracks)\n", diskPath.c_str(), r.volumeTitle.c_str(),
                    r.tracks.size());
        for (std::size_t i = 0; i < r.tracks.size(); ++i) {
            const auto& t = r.tracks[i];
            // Rows are right-aligned in two columns, and the play time is shown by util::timeText.
            std::printf("  %2zu  %s  %s / %s  (%s)\n", i + 1, t.path.c_str(), t.title.c_str(),
                        t.artist.c_str(), util::timeText(t.seconds).c_str());
        }
    }
    return kExitOk;
}

}  // namespace mivola::cli
