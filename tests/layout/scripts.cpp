// The scripts the README tells a reader to type run when typed: every scripts/NAME it mentions
// that is a program (starts with "#!") exists and has its run bit, in git's index when the
// tree is a git checkout (what a clone gets), on disk otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/commands.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Layout, ScriptsTheReadmeNamesAreExecutable) {
    std::string readme = readFile("README.md");
    ASSERT_FALSE(readme.empty()) << "the tests run from the repository's root";
    std::set<std::string> named;
    static const std::regex mention(R"(scripts/[A-Za-z0-9_.-]*[A-Za-z0-9_])");
    for (std::sregex_iterator m(readme.begin(), readme.end(), mention), end; m != end; ++m) named.insert(m->str());
    ASSERT_GT(named.size(), 5u) << "the README names no scripts";

    // path -> mode, as git's index has it ("100755"); empty outside a checkout.
    std::map<std::string, std::string> index;
    CommandResult listed = testRunCommand("git ls-files -s scripts 2>/dev/null");
    if (listed.status == 0) {
        static const std::regex line(R"((\d+) [0-9a-f]+ \d+\t(\S+))");
        for (std::sregex_iterator m(listed.output.begin(), listed.output.end(), line), end; m != end; ++m)
            index[(*m)[2]] = (*m)[1];
    }

    int programs = 0;
    for (const std::string& path : named) {
        std::string text = readFile(path);
        EXPECT_FALSE(text.empty()) << path << " is named in the README but missing";
        if (text.compare(0, 2, "#!") != 0) continue;  // a list or a data file the scripts read
        programs++;
        if (!index.empty()) {
            EXPECT_EQ(index[path], "100755") << path << " lacks its run bit in git (git update-index --chmod=+x)";
        } else {
            struct stat info {};
            EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
            EXPECT_TRUE(info.st_mode & S_IXUSR) << path << " lacks its run bit";
        }
    }
    EXPECT_GT(programs, 5);
}

}  // namespace
