/*
 * Finds the folder that holds data/ and decides whether a capture's output path is acceptable
 * before anything is written to it. Paths are split at the last slash or backslash, so both kinds
 * of separator work; small helpers cut off the folder part and join it to a name again. Results
 * come back as a return value, or as a status with a message. The disk is only queried here: no
 * file is opened, created or removed.
 */
#include "app/paths.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

// folder + separator + name, with the separator the folder already uses (a Windows path
// written with backslashes keeps them).
static std::string joinPath(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    char last = folder.back();
    // A root such as "/" already ends in its separator; adding another would give "//data".
    if (last == '/' || last == '\\') return folder + name;
    // A backslash is used only when the folder has backslashes and no forward slash: C:\show gives
    // C:\show\data, but C:\show/new gives C:\show/new/data.
    bool backslashes = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (backslashes ? "\\" : "/") + name;
}

// On success only `found` is written, on failure only `tried`, so the caller must read the one
// that matches the result.
int vornFindDataFolder(char* found, size_t foundSize, char* tried, size_t triedSize) {
    std::string candidates[3];
    int count = 0;
    char here[4096], exe[4096];
    candidates[count++] = platformAbsolutePath(".", here, sizeof here) ? here : ".";
    if (platformExecutableFolder(exe, sizeof exe)) {
        candidates[count++] = exe;
        candidates[count++] = joinPath(exe, "..");
    }
    std::string list;
    for (int i = 0; i < count; i++) {
        char canonical[4096];
        std::string folder = candidates[i];
        if (platformAbsolutePath(folder.c_str(), canonical, sizeof canonical)) folder = canonical;
        candidates[i] = folder;
        // Candidates can coincide, for example when the program is started from its own folder;
        // comparing the resolved forms keeps the message from naming a folder twice.
        bool listed = false;
        for (int j = 0; j < i; j++) listed = listed || candidates[j] == folder;
        if (!listed) list += (list.empty() ? "" : ", ") + folder;
        if (platformPathKind(joinPath(folder, "data").c_str()) == PLATFORM_PATH_FOLDER) {
            snprintf(found, foundSize, "%s", folder.c_str());
            return 1;
        }
    }
    snprintf(tried, triedSize, "%s", list.c_str());
    return 0;
}

// The search for the dot starts after the last separator, so a dot in a folder name does not
// count: "v1.mp4/show" gives 0. Only the last dot matters and case is ignored, so "show.old.MKV"
// gives 4.
int vornVideoExtension(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    const char* dot = strrchr(name, '.');
    // A name that is nothing but an extension, such as ".mp4", does not count as a video.
    if (!dot || dot == name) return 0;
    static const char* const known[] = {"mp4", "m4v", "mov", "mkv"};
    for (int e = 0; e < 4; e++) {
        const char* k = known[e];
        size_t n = strlen(k);
        if (strlen(dot + 1) != n) continue;
        size_t i = 0;
        while (i < n && tolower((unsigned char)dot[1 + i]) == k[i]) i++;
        // The order of `known` must match the VIDEO_EXTENSION_ enum, which starts at 1 because 0
        // means no match.
        if (i == n) return e + 1;
    }
    return 0;
}

// The folder part of a path ("." when it has none).
static std::string folderOf(const char* path) {
    const char* slash = nullptr;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') slash = p;
    if (!slash) return ".";
    // For "/show.mp4" the slash is itself the folder; cutting before it would leave nothing.
    if (slash == path) return "/";
    return std::string(path, (size_t)(slash - path));
}

int vornAbsoluteOutputPath(const char* path, char* out, size_t outSize) {
    // The folder is resolved, the name kept: a link named as the output stays the output.
    char folder[4096];
    if (!platformAbsolutePath(folderOf(path).c_str(), folder, sizeof folder)) return 0;
    const char* name = path + strlen(path);
    while (name > path && name[-1] != '/' && name[-1] != '\\') name--;
    std::string whole = joinPath(folder, name);
    // snprintf would silently cut a path that is too long. A length equal to outSize is refused
    // too, since the terminating zero needs a byte.
    if (whole.size() >= outSize) return 0;
    snprintf(out, outSize, "%s", whole.c_str());
    return 1;
}

// With both options set, --capture is the one checked. With neither, the result is all zeros,
// which means go ahead.
OutputCheck vornCheckOutput(const RunOptions* o, const char* dataFolder) {
    OutputCheck check = {};
    const char* option = o->capture ? "--capture" : "--frames";
    const char* path = o->capture ? o->capture : o->frames;
    if (!path) return check;
    // Each format must hold exactly one %s to take `detail`. The lambda changes `check` by
    // reference and returns a copy, so `exists` keeps whatever was found before the refusal.
    auto refuse = [&](const char* format, const char* detail) {
        char reason[4200];
        snprintf(reason, sizeof reason, format, detail);
        snprintf(check.message, sizeof check.message, "%s '%s': %s", option, path, reason);
        check.status = 2;
        return check;
    };
    if (!*path) return refuse("an empty name%s", "");
    if (path[0] == '-') return refuse("the name starts with '-'%s; write ./ before it if you mean that name", "");
    PlatformPathKind kind = platformPathKind(path);
    check.exists = kind != PLATFORM_PATH_NONE;
    // For --frames, an existing folder and a path that does not exist yet both pass; the checks
    // below apply to a video file only.
    if (!o->capture) {
        if (kind == PLATFORM_PATH_FILE || kind == PLATFORM_PATH_OTHER)
            return refuse("is a file%s; frames go into a folder", "");
        return check;
    }
    if (kind == PLATFORM_PATH_FOLDER) return refuse("is a folder%s; give a file name such as show.mp4", "");
    char outputFolder[4096], data[4096];
    // Both folders are made absolute before the comparison, so a relative output path still
    // matches the data folder. If either cannot be resolved this test is passed over, and a
    // missing output folder is caught further down.
    if (dataFolder && platformAbsolutePath(folderOf(path).c_str(), outputFolder, sizeof outputFolder) &&
        platformAbsolutePath((std::string(dataFolder) + "/data").c_str(), data, sizeof data) &&
        !strcmp(outputFolder, data))
        return refuse("is in the show's data folder %s, among its input files; write the video elsewhere", data);
    if (!vornVideoExtension(path))
        return refuse("has no video extension%s; use .mp4, .mkv, .mov or .m4v", "");
    // FFV1 and FLAC are at home in Matroska only.
    if (o->preset == CAPTURE_PRESET_ARCHIVE && vornVideoExtension(path) != VIDEO_EXTENSION_MKV)
        return refuse("--preset archive writes lossless FFV1 and FLAC%s, which need Matroska: name the video .mkv", "");
    if (platformPathKind(folderOf(path).c_str()) != PLATFORM_PATH_FOLDER)
        return refuse("the folder '%s' does not exist", folderOf(path).c_str());
    // The status stays 0 here, so a message alone is not a refusal; callers must go by the status.
    if (kind == PLATFORM_PATH_FILE)
        snprintf(check.message, sizeof check.message, "%s: '%s' exists and will be overwritten", option, path);
    return check;
}
