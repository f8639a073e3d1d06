// mivola-disk: scripts disk files with the same core the program uses.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "CliUtil.h"
#include "DiskCommands.h"
#include "ProbeCommands.h"

namespace {

// Written to standard output for --help or -h, and to standard error for an unknown command or a
// run with no command.
const char* kUsage =
    "usage: mivola-disk COMMAND [ARGS]\n"
    "\n"
    "  info DISK [--json]                      show the header and the directory\n"
    "  verify DISK                             check every rule of the format\n"
    "  create DISK [--title TEXT] [--force]    write a new empty disk\n"
    "  add DISK FILE [--title TEXT] [--artist TEXT] [--tag] [--seconds N]\n"
    "                                          add an audio file as the last track\n"
    "  extract DISK ORDER [-o PATH] [--force]  write a track's bytes to a file\n"
    "  delete DISK ORDER                       remove a track\n"
    "  move DISK ORDER up|down                 move a track one row\n"
    "  merge DISK ADDED_DISK                   append every track of another disk\n"
    "  set-title DISK TEXT                     set the volume title\n"
    "  set-track DISK ORDER [--title TEXT] [--artist TEXT] [--sync-tag]\n"
    "                                          set a track's title and artist\n"
    "  export DISK DIR [--playlist] [--id3v2] [--force] [--json]\n"
    "                                          write every track into a folder\n"
    "  import NEW.dsk SOURCE... [--title TEXT] [--force] [--json]\n"
    "         [--skip-unrecognised] [--replace-unmappable]\n"
    "                                          make a disk of audio files, a folder\n"
    "                                          or a playlist in one write\n"
    "  probe FILE... [--json]                  what the program makes of audio files\n"
    "  tag FILE [--title TEXT] ...             edit an audio file's ID3v1 tag\n"
    "\n"
    "ORDER is a track's row (1..n). Texts are UTF-8 and stored as code page 932;\n"
    "a text over its byte limit (30 bytes for titles) is refused.\n"
    "Commands that change a disk take --wait SECONDS: how long to wait while\n"
    "another writer holds the disk's lock (default 5).\n"
    "Exit codes: 0 done; 1 usage, missing file or I/O error; 2 damaged disk file;\n"
    "3 verify found inconsistencies; 75 another writer held the disk's lock for\n"
    "the whole wait (nothing was written; try again).\n"
    "\n"
    "  --help       show this help\n"
    "  --version    show the version\n";

using Command = int (*)(const std::vector<std::string>&);

// name is compared exactly with the first argument, and run receives the words after it.
struct Entry {
    const char* name;
    Command run;
};

// Searched in order by main. A new command needs an entry here and a line in kUsage.
const Entry kCommands[] = {
    {"info", mivola::cli::cmdInfo},          {"verify", mivola::cli::cmdVerify},
    {"create", mivola::cli::cmdCreate},      {"add", mivola::cli::cmdAdd},
    {"extract", mivola::cli::cmdExtract},    {"delete", mivola::cli::cmdDelete},
    {"move", mivola::cli::cmdMove},          {"merge", mivola::cli::cmdMerge},
    {"set-title", mivola::cli::cmdSetTitle}, {"set-track", mivola::cli::cmdSetTrack},
    {"probe", mivola::cli::cmdProbe},        {"tag", mivola::cli::cmdTag},
    {"export", mivola::cli::cmdExport},      {"import", mivola::cli::cmdImport},
};

// A report that did not reach its reader (a full disk, a closed pipe) is a
// failure of a command that only reports (info, verify, probe). A command
// whose change is in place still exits 0: the change is done, and a script
// that took the exit code for a failure would make it again.
int finishOutput(int code) {
    // Cleared so that an errno left over from earlier work is not reported as this write's cause.
    errno = 0;
    // ferror also catches a write error from an earlier printf whose return value was not checked,
    // even when this flush succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        int e = errno;
        const std::string why = e ? std::strerror(e) : "write error";
        // After a change, the message is printed but the command's own code is kept, so a
        // successful change still exits 0.
        if (mivola::cli::changeMade()) {
            mivola::cli::fail(code, "the change was made, but its report could not be written: " + why);
            return code;
        }
        mivola::cli::fail(mivola::cli::kExitUsage, "cannot write the output: " + why);
        // A report-only command that would exit 0 exits 1 instead, while a failing code is kept:
        // verify's 3 stays 3.
        return code == mivola::cli::kExitOk ? mivola::cli::kExitUsage : code;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is recognised only as the first word, and it exits 0.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        // MIVOLA_VERSION must be defined when the file is compiled.
        std::printf("mivola-disk %s\n", MIVOLA_VERSION);
        return 0;
    }
    if (argc >= 2) {
        for (const auto& c : kCommands) {
            if (std::strcmp(argv[1], c.name) != 0) continue;
            // Preset so that a throwing command still has a defined code.
            int code = mivola::cli::kExitUsage;
            try {
                // The program name and the command word are left out, so argv[2] becomes the
                // command's first word.
                code = c.run(std::vector<std::string>(argv + 2, argv + argc));
            } catch (const std::exception& e) {
                // Only the system can make the core throw (no memory, no
                // code page conversion); the disk files are as they were.
                return mivola::cli::fail(mivola::cli::kExitUsage, e.what());
            }
            // Output is flushed and checked only for a known command; the help and version paths
            // return without this check.
            return finishOutput(code);
        }
        // An unknown command falls through to the usage text on standard error with exit 1.
        std::fprintf(stderr, "mivola-disk: unknown command %s\n", argv[1]);
    }
    std::fputs(kUsage, stderr);
    return mivola::cli::kExitUsage;
}
