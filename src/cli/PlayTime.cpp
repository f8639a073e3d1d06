#include "PlayTime.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "core/audio/WaveLayout.h"
#include "core/io/ByteSource.h"

namespace mivola::cli {

namespace {

using Entry = int (*)(const char*, std::int64_t*);

const char* const kModule = "mivola-playtime.so";

// The folder of the running tool; the module is looked for relative to it,
// never on a search path, so no other library of that name is picked up.
std::string ownFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Entry load(std::string& why) {
    static Entry entry = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const std::string folder = ownFolder();
        // Beside the tool in the build folder; in the library folder once
        // installed (MIVOLA_PLAYTIME_DIR is relative to the tool's folder).
        for (const std::string& candidate :
             {folder + "/" + kModule, folder + "/" MIVOLA_PLAYTIME_DIR "/" + kModule}) {
            if (::access(candidate.c_str(), F_OK) != 0) continue;
            void* lib = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (lib == nullptr) {
                const char* e = ::dlerror();
                failure = e != nullptr ? e : candidate + ": cannot be loaded";
                break;
            }
            entry = reinterpret_cast<Entry>(::dlsym(lib, "mivola_play_time_ns"));
            if (entry == nullptr) failure = candidate + ": no play-time entry";
            break;
        }
        if (entry == nullptr && failure.empty()) failure = std::string(kModule) + " not found beside " + folder;
    }
    why = failure;
    return entry;
}

}  // namespace

PlayTime playTime(const std::string& file) {
    PlayTime out;
    // A PCM WAVE file's header tells its play time exactly, as GStreamer
    // would: no need to start GStreamer, which on a large file takes longer
    // than the copy.
    {
        io::FileSource src;
        if (src.open(file) == 0) {
            if (const auto wave = audio::findWaveLayout(src)) {
                if (const auto ns = audio::pcmDurationNs(*wave)) {
                    out.ns = *ns;
                    return out;
                }
            }
        }
    }
    const Entry entry = load(out.unavailable);
    if (entry == nullptr) return out;
    std::int64_t ns = 0;
    if (entry(file.c_str(), &ns) != 0) out.ns = ns;
    return out;
}

}  // namespace mivola::cli
