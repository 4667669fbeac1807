// Track dumper: prints binary track files in the text form the track compiler reads.
// Usage: trackdump [--rows] file.track...     --rows writes plain rows instead of pattern:row
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sync/tracktext.h"

// Decodes the files one by one and prints their text to standard output, while complaints go to
// standard error and stay out of a redirected dump. A file that cannot be opened or decoded is
// skipped and the rest are still printed, but the exit status is then 1. Options are read before
// any file, so --rows counts for all of them wherever it stands.
int main(int argc, char** argv) {
    bool plainRows = false;
    std::vector<std::string> files;
    // Asking for help empties the list and zeroes argc, which ends this loop; the empty list then
    // leads to the usage text below.
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--rows")
            plainRows = true;
        else if (arg == "-h" || arg == "--help")
            files.clear(), argc = 0;
        else
            files.push_back(arg);
    }
    if (files.empty()) {
        fprintf(stderr, "usage: trackdump [--rows] file.track...\n");
        return 2;
    }
    int status = 0;
    for (size_t i = 0; i < files.size(); i++) {
        std::ifstream in(files[i], std::ios::binary);
        if (!in) {
            fprintf(stderr, "%s: cannot open\n", files[i].c_str());
            status = 1;
            continue;
        }
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<TrackKey> keys;
        std::string fault;
        if (!decodeTrackFile(bytes, &keys, &fault)) {
            fprintf(stderr, "%s: %s\n", files[i].c_str(), fault.c_str());
            status = 1;
            continue;
        }
        if (i > 0) printf("\n");
        // The name is taken from the path, as decoding yields only the keys.
        fputs(formatTrackText(trackNameFromPath(files[i]), keys.data(), (int)keys.size(), plainRows).c_str(), stdout);
    }
    return status;
}
