// The house rules, read from the sources: arrows point down between folders
// (app -> demo -> show -> engine, sync -> base -> the platform contract), no backend reaches
// into portable code, and portable code uses no system interface but the contract.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What each portable folder may include, besides itself.
const std::map<std::string, std::set<std::string>> allowed = {
    {"base", {}},
    {"engine", {"base"}},
    {"sync", {"base"}},
    {"show", {"engine", "sync", "base"}},
    {"demo", {"show", "engine", "sync", "base"}},
    {"app", {"demo", "show", "engine", "sync", "base"}},
};

// The platform headers portable code may include: the contract, the GL headers it
// supplies, and the audio library's calls.
const std::set<std::string> contractHeaders = {"platform/platform.h", "platform/platform_gl.h",
                                               "platform/audio/bass.h"};

// System headers that only a backend may include.
const std::regex systemOnly(R"(^\s*#\s*include\s*<(SDL[^>]*|windows\.h|unistd\.h|fcntl\.h|dirent\.h|pthread\.h|sys/[^>]*)>)");
const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");

struct Violation {
    std::string where;
    std::string line;
};

std::vector<fs::path> sources(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
    return files;
}

// Calls check(line) for every line of every source in folder; collects what it refuses.
template <typename Check>
std::vector<Violation> scan(const std::string& folder, Check check) {
    std::vector<Violation> found;
    for (const fs::path& file : sources(folder)) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); number++)
            if (!check(line)) found.push_back({file.generic_string() + ":" + std::to_string(number), line});
    }
    return found;
}

std::string describe(const std::vector<Violation>& found) {
    std::string text;
    for (const Violation& v : found) text += "\n  " + v.where + ": " + v.line;
    return text;
}

std::string topFolder(const std::string& include) { return include.substr(0, include.find('/')); }

}  // namespace

TEST(Layout, PortableIncludesPointDown) {
    for (const auto& [folder, below] : allowed) {
        auto found = scan(folder, [&, folder = folder, below = below](const std::string& line) {
            std::smatch m;
            if (!std::regex_search(line, m, quoted)) return true;
            std::string include = m[1];
            std::string top = topFolder(include);
            if (top == folder || below.count(top)) return true;
            return top == "platform" && contractHeaders.count(include) > 0;
        });
        EXPECT_TRUE(found.empty()) << folder << "/ includes past its layer:" << describe(found);
    }
}

TEST(Layout, PortableCodeUsesOnlyTheContract) {
    for (const auto& entry : allowed) {
        auto found = scan(entry.first, [](const std::string& line) {
            return !std::regex_search(line, systemOnly) && line.find("__attribute__") == std::string::npos &&
                   line.find("_WIN32") == std::string::npos;
        });
        EXPECT_TRUE(found.empty()) << entry.first << "/ reaches past the platform contract:" << describe(found);
    }
}

TEST(Layout, BackendsIncludeNoPortableCode) {
    auto found = scan("platform", [](const std::string& line) {
        std::smatch m;
        return !std::regex_search(line, m, quoted) || topFolder(m[1]) == "platform";
    });
    EXPECT_TRUE(found.empty()) << "platform/ includes portable code:" << describe(found);
}

TEST(Layout, EachSystemApiStaysInItsBackend) {
    const std::regex sdl(R"(^\s*#\s*include\s*<SDL)");
    auto found = scan("platform", [&](const std::string& line) { return !std::regex_search(line, sdl); });
    std::vector<Violation> outside;
    for (const Violation& v : found)
        if (v.where.rfind("platform/sdl2/", 0) != 0) outside.push_back(v);
    EXPECT_TRUE(outside.empty()) << "SDL outside platform/sdl2:" << describe(outside);
}
