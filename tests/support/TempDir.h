#pragma once
// The test kit's temporary folder: made fresh for a test (or a fuzz run),
// removed with everything in it at the end, whatever the test changed in it
// (its permissions included).
//
// Nothing here depends on the test framework, so the fuzz targets use it too.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace mivola::fixtures {

class TempDir {
public:
    // A new folder in the system's temporary folder, or in base.
    TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}
    explicit TempDir(const std::string& base) {
        std::string tmpl = base + "/mivola-test-XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr) {
            std::perror(("mkdtemp in " + base).c_str());
            std::abort();
        }
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Writes bytes as the file name in the folder; its path.
    std::string write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        std::string p = file(name);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    // Names in the folder, sorted: to show that no temporary file stayed behind.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Empties the folder and keeps it.
    void clear() const {
        std::error_code ec;
        for (const auto& name : names()) std::filesystem::remove_all(file(name), ec);
    }

private:
    std::string path_;
};

}  // namespace mivola::fixtures
