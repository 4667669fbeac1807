/*
 * Turns track text into keys and back, and whole track files into key vectors and back.
 * parseTrackText goes line by line: each line is stripped, then taken either as a header that
 * opens a new track or as a key for the track opened last, and the first fault ends the parse.
 * formatTrackText writes the same form, drawing its keywords from the table the parser matches
 * against. The binary side leaves key checks and byte layout to sync/data, so both readers demand
 * strictly ascending rows.
 */
#include "sync/tracktext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct KeyTypeWord {
    const char* word;
    KeyType type;
};
const KeyTypeWord keyTypeWords[] = {
    {"step", KeyType::Step},
    {"linear", KeyType::Linear},
    {"smooth", KeyType::Smoothstep},
    {"ramp", KeyType::Quadratic},
};

const int ROWS_PER_PATTERN = 64;

// A carriage return counts as blank, so lines ending in CR LF parse like those ending in LF.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line without its comment and surrounding blanks ('#' inside quotes is kept).
std::string stripLine(const std::string& line) {
    size_t end = line.size();
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        // Quotes toggle with no escape: in track "a#b" # note, only the second # starts the
        // comment.
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) {
            end = i;
            break;
        }
    }
    size_t begin = 0;
    while (begin < end && isSpace(line[begin])) begin++;
    while (end > begin && isSpace(line[end - 1])) end--;
    return line.substr(begin, end - begin);
}

std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) i++;
        size_t start = i;
        while (i < s.size() && !isSpace(s[i])) i++;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Digits only, with an optional leading minus when allowed; the value must fit 32 bits.
bool parseInteger(const std::string& s, bool allowMinus, long long* out) {
    size_t i = 0;
    bool negative = false;
    if (allowMinus && i < s.size() && s[i] == '-') {
        negative = true;
        i++;
    }
    // Ten digits hold every 32-bit value and keep v far below the 64-bit limit. Leading zeros
    // count towards the ten, and a lone minus fails as empty.
    if (i == s.size() || s.size() - i > 10) return false;
    long long v = 0;
    for (; i < s.size(); i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    *out = negative ? -v : v;
    return *out >= INT32_MIN && *out <= INT32_MAX;
}

// "832" or "13:0" (pattern 13, row 0 of it); a row within a pattern is 0..63.
bool parseRow(const std::string& s, int32_t* row) {
    size_t colon = s.find(':');
    long long v;
    if (colon == std::string::npos) {
        if (!parseInteger(s, true, &v)) return false;
        *row = (int32_t)v;
        return true;
    }
    long long pattern, inPattern;
    // Neither side may have a minus, and a second colon fails as a non-digit.
    if (!parseInteger(s.substr(0, colon), false, &pattern) || !parseInteger(s.substr(colon + 1), false, &inPattern))
        return false;
    if (inPattern >= ROWS_PER_PATTERN) return false;
    // 13:32 gives 13 * 64 + 32 = 864; the 64-bit product lets the range check come after it.
    v = pattern * ROWS_PER_PATTERN + inPattern;
    if (v > INT32_MAX) return false;
    *row = (int32_t)v;
    return true;
}

// A plain decimal number (no hex, infinities or NaN) that fits a float.
bool parseValue(const std::string& s, float* value) {
    if (s.empty()) return false;
    // Screens the characters first, because strtof alone would take "0x10", "inf", "nan" and
    // leading blanks.
    for (char c : s)
        if (!strchr("0123456789.eE+-", c)) return false;
    const char* begin = s.c_str();
    char* end = nullptr;
    float v = strtof(begin, &end);  // rounds the decimal once, straight to float
    // Refuses leftovers, such as the second point of "1.2.3", and a magnitude like 1e99 that
    // strtof turns into infinity.
    if (end != begin + s.size() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

std::string rowText(int32_t row, bool plainRows) {
    char text[32];
    // Negative rows stay plain since parseRow refuses a minus in the pattern form; 864 becomes
    // "13:32".
    if (plainRows || row < 0)
        snprintf(text, sizeof text, "%d", (int)row);
    else
        snprintf(text, sizeof text, "%d:%d", (int)(row / ROWS_PER_PATTERN), (int)(row % ROWS_PER_PATTERN));
    return text;
}

}  // namespace

const char* keyTypeName(KeyType type) {
    for (const KeyTypeWord& w : keyTypeWords)
        if (w.type == type) return w.word;
    return "?";
}

bool parseTrackText(const std::string& text, const std::string& fileName, const char* const* names, int numNames,
                    std::vector<TextTrack>* tracks, std::string* error) {
    tracks->clear();
    int lineNumber = 0;
    size_t pos = 0;
    auto fail = [&](const std::string& message) {
        *error = fileName + ":" + std::to_string(lineNumber) + ": " + message;
        return false;
    };
    while (pos < text.size()) {
        size_t next = text.find('\n', pos);
        if (next == std::string::npos) next = text.size();
        std::string line = stripLine(text.substr(pos, next - pos));
        // Without a final newline next is text.size(), so pos passes the end and the loop stops.
        pos = next + 1;
        lineNumber++;
        if (line.empty()) continue;

        // The character after the word decides: "tracks" is no header and goes on to be read as a
        // key line.
        if (line.compare(0, 5, "track") == 0 && (line.size() == 5 || isSpace(line[5]) || line[5] == '"')) {
            std::string rest = stripLine(line.substr(5));
            // Demands at least one character between the quotes and no third quote: the first one
            // found after the opening must be the last character.
            if (rest.size() < 3 || rest.front() != '"' || rest.back() != '"' ||
                rest.find('"', 1) != rest.size() - 1)
                return fail("expected track \"name\"");
            std::string name = rest.substr(1, rest.size() - 2);
            if (names) {
                bool known = false;
                for (int i = 0; i < numNames && !known; i++) known = name == names[i];
                if (!known) return fail("unknown track name \"" + name + "\"");
            }
            for (const TextTrack& t : *tracks)
                if (t.name == name)
                    return fail("track \"" + name + "\" already defined at line " + std::to_string(t.line));
            tracks->push_back(TextTrack{name, lineNumber, {}});
            continue;
        }

        std::vector<std::string> words = splitWords(line);
        if (tracks->empty()) return fail("key before the first track header");
        if (words.size() != 3) return fail("expected <row> <value> <interpolation>, got \"" + line + "\"");
        TrackKey key;
        if (!parseRow(words[0], &key.row)) return fail("bad row \"" + words[0] + "\" (a row, or pattern:row with row 0..63)");
        if (!parseValue(words[1], &key.value)) return fail("bad value \"" + words[1] + "\"");
        bool knownType = false;
        for (const KeyTypeWord& w : keyTypeWords)
            if (words[2] == w.word) {
                key.type = w.type;
                knownType = true;
            }
        if (!knownType) return fail("unknown interpolation \"" + words[2] + "\" (step, linear, smooth or ramp)");
        std::vector<TrackKey>& keys = tracks->back().keys;
        // The search in syncFindKey and the division by the row span in syncTrackValue both rely
        // on this strict order.
        if (!keys.empty() && key.row <= keys.back().row)
            return fail("key at row " + std::to_string(key.row) + " (" + words[0] +
                        ") does not come after the previous key at row " + std::to_string(keys.back().row));
        keys.push_back(key);
    }
    return true;
}

std::string formatTrackValue(float value) {
    char text[64];
    // Raises the precision until the text reads back equal: 0.5 stops at one digit, and nine
    // significant digits are enough for any finite float.
    for (int digits = 1; digits <= 9; digits++) {
        snprintf(text, sizeof text, "%.*g", digits, (double)value);
        if (strtof(text, nullptr) == value) break;
    }
    return text;
}

std::string formatTrackText(const std::string& name, const TrackKey* keys, int count, bool plainRows) {
    std::string out = "track \"" + name + "\"\n";
    char line[128];
    for (int i = 0; i < count; i++) {
        // The widths are minimums, so a longer row or value shifts the line but is not cut; the
        // blank after each field still parts the words for splitWords.
        snprintf(line, sizeof line, "    %-9s %-13s %s\n", rowText(keys[i].row, plainRows).c_str(),
                 formatTrackValue(keys[i].value).c_str(), keyTypeName(keys[i].type));
        out += line;
    }
    return out;
}

std::vector<unsigned char> encodeTrackFile(const std::vector<TrackKey>& keys) {
    std::vector<unsigned char> bytes(4 + (size_t)SYNC_KEY_BYTES * keys.size());
    syncEncodeTrack(keys.data(), (int32_t)keys.size(), bytes.data());
    return bytes;
}

bool decodeTrackFile(const std::vector<unsigned char>& bytes, std::vector<TrackKey>* keys, std::string* fault) {
    char message[SYNC_FAULT_SIZE];
    keys->clear();
    if (bytes.size() < 4) {
        *fault = "cut short before the key count (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    int32_t count = (int32_t)((uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 |
                              (uint32_t)bytes[3] << 24);
    // The comma expression runs resize only after the count has passed against the size, so a bad
    // count allocates nothing. Whichever check fails has filled message.
    if (syncCheckKeyCount(count, (long long)bytes.size(), message) != 0 ||
        (keys->resize(count), syncDecodeKeys(bytes.data() + 4, count, keys->data(), message) != 0)) {
        // Drops the keys decoded before the fault.
        keys->clear();
        *fault = message;
        return false;
    }
    return true;
}

std::string trackNameFromPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string suffix = ".track";
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    // Cuts at the first underscore after the folders, so later ones stay in the name:
    // "data/sync_cam_x.track" gives "cam_x". Without an underscore the name is kept whole.
    size_t underscore = name.find('_');
    if (underscore != std::string::npos) name.erase(0, underscore + 1);
    return name;
}
