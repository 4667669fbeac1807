// Track compiler: reads the show's tracks as text and writes one binary track file per
// track, <base>_<name>.track. Every track of the show must appear exactly once.
// Usage: trackc [input.tracks] [base]     defaults: tools/tracks/show.tracks data/sync
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "show/registry.h"
#include "sync/tracktext.h"

// Turns the text form into binary files in two stages, so that nothing is written until the whole
// input has proved good. The text is read in full and parsed into a list of tracks, which is then
// checked against syncTrackNames; a parse error or a missing track ends the run before any output
// file is opened. Only then are each track's keys encoded and saved. The exit status is 2 for
// wrong usage and 1 for a failed read, check or write.
int main(int argc, char** argv) {
    if (argc > 3 || (argc > 1 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        fprintf(stderr, "usage: trackc [input.tracks] [base]\n"
                        "  writes <base>_<name>.track for every track (defaults: tools/tracks/show.tracks data/sync)\n");
        return 2;
    }
    std::string input = argc > 1 ? argv[1] : "tools/tracks/show.tracks";
    std::string base = argc > 2 ? argv[2] : "data/sync";

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        fprintf(stderr, "%s: cannot open\n", input.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::vector<TextTrack> tracks;
    std::string error;
    if (!parseTrackText(text.str(), input, syncTrackNames, SYNC_TRACK_COUNT, &tracks, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int missing = 0;
    // Goes through all the names before giving up, so one run reports every missing track.
    for (const char* name : syncTrackNames) {
        bool found = false;
        for (const TextTrack& t : tracks) found = found || t.name == name;
        if (!found) {
            fprintf(stderr, "%s: track \"%s\" is missing\n", input.c_str(), name);
            missing++;
        }
    }
    if (missing) return 1;

    for (const TextTrack& t : tracks) {
        std::string path = base + "_" + t.name + ".track";
        std::vector<unsigned char> bytes = encodeTrackFile(t.keys);
        FILE* f = fopen(path.c_str(), "wb");
        // The order matters: fwrite needs an open file, and fclose is checked too because buffered
        // bytes may reach the disk only then, so a full disk can first show there.
        if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
            fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
    }
    printf("trackc: %zu tracks from %s written to %s_*.track\n", tracks.size(), input.c_str(), base.c_str());
    return 0;
}
