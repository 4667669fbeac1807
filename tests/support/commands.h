// Test helpers: running command-line tools and checking shaders with the reference GLSL front end.
#pragma once
#include <string>
#include <vector>

struct CommandResult {
    int status;          // the exit status, -1 when the command could not run or ended by a signal
    std::string output;  // what it wrote to standard output
};
CommandResult testRunCommand(const std::string& command);

struct GlslFile {
    std::string text;
    std::string stage;  // "vert" or "frag"
};
struct GlslVerdict {
    bool passed;
    std::string output;  // the validator's words
};
// Runs glslangValidator (Debian's glslang-tools) on the texts, after flags; two or more are
// linked as well (-l), matching the interface between the stages.
GlslVerdict testValidateGlsl(const std::vector<GlslFile>& files, const std::string& flags = "");
