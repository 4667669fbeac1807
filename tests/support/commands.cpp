/*
 * Runs shell commands through a pipe, keeping their standard output and exit status, and on top of
 * that puts GLSL texts through glslangValidator. Each text goes to a temporary file whose
 * extension tells the validator its stage, and the files are removed once the verdict is built.
 */
#include "tests/support/commands.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

CommandResult testRunCommand(const std::string& command) {
    CommandResult result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    int status = pclose(pipe);
    // Without a normal exit the status stays at -1, which no caller can take for success.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

GlslVerdict testValidateGlsl(const std::vector<GlslFile>& files, const std::string& flags) {
    static int serial = 0;
    ++serial;
    std::string command = "glslangValidator " + flags;
    if (files.size() > 1) command += " -l";
    std::vector<std::string> paths;
    for (const GlslFile& file : files) {
        // Named by process too: the tests of one program may run as processes of their own, at once.
        paths.push_back(testing::TempDir() + "vorn-glsl-" + std::to_string(getpid()) + "-" + std::to_string(serial) +
                        "-" + std::to_string(paths.size()) + "." + file.stage);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the validator starts.
        std::ofstream(paths.back(), std::ios::binary) << file.text;
        command += " '" + paths.back() + "'";
    }
    CommandResult run = testRunCommand(command + " 2>&1");
    GlslVerdict verdict{run.status == 0, run.output};
    // 127 is the shell's status for a command it cannot find.
    if (run.status == 127)
        verdict.output += "\nglslangValidator not found: apt-get install glslang-tools (scripts/test does)";
    for (const std::string& path : paths) std::filesystem::remove(path);
    return verdict;
}
