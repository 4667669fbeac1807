/*
 * Checks the OBJ loader by feeding it small texts and comparing the mesh arrays and reports that
 * come out. Text usually goes through a temporary file and a report capture into vornLoadOBJ; one
 * test calls objParse directly on guarded memory, and the last puts vornPrefetchOBJ in front of
 * the load. A GL context is set up before a mesh is loaded, because a mesh that will be drawn gets
 * a display list. Bad input is expected to leave one report and a mesh that holds just the
 * triangles read before it.
 */
#include "engine/obj.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/state.h"
#include "tests/support/gl_context.h"

namespace {

// The process id keeps test programs running side by side off each other's files. Within one
// process the same name gives the same path, so a later write replaces the earlier file.
std::string tempPath(const std::string& name) {
    return "/tmp/vorn_obj_test_" + std::to_string(getpid()) + "_" + name + ".obj";
}

// Binary mode and an explicit size put the bytes on disk unchanged, including the zero bytes of
// the UTF-16 texts and the carriage returns. The caller removes the file.
std::string writeFile(const std::string& name, const std::string& text) {
    std::string path = tempPath(name);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}

// What one load left behind. The report texts are copies, so they can be read after the capture
// that collected them is gone; the mesh is passed on without being freed here.
struct Loaded {
    Mesh* mesh;
    std::vector<std::string> reports;
};

// Runs one text through the whole path: context, file, capture, load, clean-up. The file can be
// deleted before returning because the mesh has been built by then.
Loaded load(const std::string& name, const std::string& text, int swapAxes = 0) {
    testInitGL(64, 36);
    std::string path = writeFile(name, text);
    // Has to exist before the load starts, or reports raised while parsing would not be collected.
    ReportCapture capture;
    Loaded out;
    out.mesh = vornLoadOBJ(path.c_str(), swapAxes, 0);
    for (const auto& r : capture.reports) out.reports.push_back(r.text);
    unlink(path.c_str());
    return out;
}

// A mesh without triangles gives an empty vector, which is what the cases with an empty index list
// compare against.
std::vector<int> indicesOf(const Mesh* m) { return std::vector<int>(m->indices, m->indices + 3 * m->numTriangles); }

const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Vertices come from face corners, not from "v" lines, and are numbered in the order the corners
// first appear: "f 3 1 2" makes 0, 1, 2, and "f 2 3 1" then reads 2, 0, 1. A last line without a
// newline is not read, so its face is lost and the mesh has no vertices at all, without a report.
TEST(LoadOBJ, FacesVerticesAndTextureCoordinates) {
    struct Case {
        const char* name;
        std::string text;
        // Counts the vertices made, not the positions in the text: the octal case has nine "v"
        // lines but uses three of them.
        int vertices;
        std::vector<int> indices;
        bool texCoords;
    } cases[] = {
        {"last line without newline", std::string(kTriangle) + "f 1 2 3", 0, {}, false},
        {"last line with newline", std::string(kTriangle) + "f 1 2 3\n", 3, {0, 1, 2}, false},
        {"quad becomes a fan", std::string(kTriangle) + "v 1 1 0\nf 1 2 4 3\n", 4, {0, 1, 2, 0, 2, 3}, false},
        {"vertices numbered by first use", std::string(kTriangle) + "f 3 1 2\nf 2 3 1\n", 3, {0, 1, 2, 2, 0, 1}, false},
        // Read as "f %i %i %i" with texture coordinate 1 before the first "vt", pairs after it.
        {"face before the first vt",
         std::string(kTriangle) + "f 1 2 3\nvt 0.5 0.25\nf 1/1 2/1 3/1\n", 3, {0, 1, 2, 0, 1, 2}, true},
        {"other lines skipped, carriage returns kept",
         "# comment\r\no thing\r\ng group\r\ns 1\r\nusemtl m\r\n\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\n"
         "vn 0 0 1\r\nvt 0 0\r\nvt 1 0\r\nf 1/1 2/2 3/1\r\nf\r\nx 1 2 3\r\n",
         3, {0, 1, 2}, true},
        // %i: leading 0 is octal, 0x hexadecimal, a sign is allowed.
        {"octal and hexadecimal indices", "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 0 0\nv 6 0 0\nv 7 0 0\nv 8 0 0\n"
                                         "f 011 0x3 +07\n", 3, {0, 1, 2}, false},
        {"empty last line", std::string(kTriangle) + "f 1 2 3\n\n", 3, {0, 1, 2}, false},
        {"only a newline", "\n", 0, {}, false},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF" + std::string(kTriangle) + "f 1 2 3\n", 3, {0, 1, 2}, false},
        {"UTF-16 without a byte order mark", std::string("v\0 \0\x31\0\n\0f\0 \0\x31\0\n\0", 16), 0, {}, false},
    };
    // The loop reuses one file name, which works because load deletes the file before the next
    // case writes it.
    for (const Case& c : cases) {
        Loaded l = load("table", c.text);
        ASSERT_NE(l.mesh, nullptr) << c.name;
        EXPECT_TRUE(l.reports.empty()) << c.name << ": " << (l.reports.empty() ? "" : l.reports[0]);
        EXPECT_EQ(l.mesh->numVertices, c.vertices) << c.name;
        EXPECT_EQ(indicesOf(l.mesh), c.indices) << c.name;
        EXPECT_EQ(l.mesh->texCoords != nullptr, c.texCoords) << c.name;
        // Seam data exists only when one position is used with two different texture coordinates,
        // and no text in the table does that.
        EXPECT_EQ(l.mesh->seamPairs, nullptr) << c.name;
        EXPECT_EQ(l.mesh->smoothIndices, nullptr) << c.name;
    }

    // Which positions the octal and hexadecimal corners picked: 9, 3 and 7.
    Loaded l = load("radix", cases[6].text);
    // Each position's x is one less than its number, so 8 means position 9, which is octal 011.
    // The text is picked by its place in the table, so a row inserted before it would change what
    // is tested here.
    EXPECT_EQ(l.mesh->positions[0], 8.0f);
    EXPECT_EQ(l.mesh->positions[3], 2.0f);
    EXPECT_EQ(l.mesh->positions[6], 6.0f);

    // The texture coordinates of the face read before any "vt" are replaced when the pair form
    // uses the same vertices.
    l = load("late vt", cases[4].text);
    EXPECT_EQ(l.mesh->texCoords[0], 0.5f);
    EXPECT_EQ(l.mesh->texCoords[1], 0.25f);
    // A "vt" line gives two numbers but three are stored per vertex; the third stays 0.
    EXPECT_EQ(l.mesh->texCoords[2], 0.0f);
}

TEST(LoadOBJ, TextureSeamsMakeSeamPairsAndSharedSmoothingIndices) {
    std::string text;
    // The x of each position is its own number, so a stored x tells which position a vertex was
    // made from. The next loop does the same for texture coordinates: number 7 has s = 0.7.
    for (int i = 1; i <= 5; i++) text += "v " + std::to_string(i) + " 0 0\n";
    for (int i = 1; i <= 7; i++) text += "vt 0." + std::to_string(i) + " 0.5\n";
    text += "f 5/2 1/1 2/1\nf 5/7 3/1 4/1\nf 5/2 3/1 1/1\n";
    Loaded l = load("seam", text);
    ASSERT_TRUE(l.reports.empty());
    const Mesh* m = l.mesh;
    // (5,2) -> 0, (1,1) -> 1, (2,1) -> 2, (5,7) -> 3, (3,1) -> 4, (4,1) -> 5.
    EXPECT_EQ(m->numVertices, 6);
    EXPECT_EQ(indicesOf(m), (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 4, 1}));
    // Position 5 is used three times but makes one pair: the third use, 5/2, matches vertex 0
    // again, and only 5/7 needed a new vertex.
    ASSERT_EQ(m->numSeamPairs, 1);
    ASSERT_NE(m->seamPairs, nullptr);
    // A pair holds the duplicate first and then the first vertex made for that position. Swapping
    // them would copy normals the wrong way.
    EXPECT_EQ(m->seamPairs[0], 3);
    EXPECT_EQ(m->seamPairs[1], 0);
    ASSERT_NE(m->smoothIndices, nullptr);
    // Differs from the drawing indices only in the fourth entry, where duplicate 3 is replaced by
    // vertex 0. Faces on both sides of the seam therefore add their normals to the same vertex.
    EXPECT_EQ(std::vector<int>(m->smoothIndices, m->smoothIndices + 9), (std::vector<int>{0, 1, 2, 0, 4, 5, 0, 4, 1}));
    EXPECT_EQ(m->positions[3 * 3], 5.0f);  // both vertices sit on position 5
    EXPECT_EQ(m->positions[0], 5.0f);
    EXPECT_EQ(m->texCoords[3 * 3], 0.7f);
    EXPECT_EQ(m->texCoords[0], 0.2f);
    // The split copy gets the normal accumulated over all faces around position 5.
    for (int c = 0; c < 3; c++) EXPECT_EQ(m->normals[3 * 3 + c], m->normals[c]);
}

// The face forms written by modelling tools read exactly as the plain forms they reduce to:
// normal indices are dropped, negative indices count back from the last one read, and a
// polygon is the fan of triangles around its first corner.
TEST(LoadOBJ, FaceFormsReadAsTheirPlainEquivalents) {
    // Five positions are read before the faces, so -5 means 1 and -1 means 5. One more "v" line in
    // between moves -1 to 6, as the case with two faces shows.
    const std::string five = std::string(kTriangle) + "v 1 1 0\nv 2 1 0\nvn 0 0 1\n";
    // Holds three texture coordinates, so in a pair -1 means 3 and -3 means 1.
    const std::string twoVt = "vt 0 0\nvt 1 0\nvt 0 1\n";
    // Two texts that have to give the same mesh: the form under test and its plain spelling.
    struct Case {
        const char* name;
        std::string text, same;
    } cases[] = {
        {"position//normal", five + "f 1//1 2//1 3//1\n", five + "f 1 2 3\n"},
        {"position/texture/normal", five + twoVt + "f 1/1/1 2/2/1 3/3/1\n", five + twoVt + "f 1/1 2/2 3/3\n"},
        {"position//normal after a vt", five + twoVt + "f 1//1 2//1 3//1\n", five + twoVt + "f 1/1 2/1 3/1\n"},
        {"plain after a vt", five + twoVt + "f 3 2 1\n", five + twoVt + "f 3/1 2/1 1/1\n"},
        {"negative positions", five + "f -5 -4 -3\n", five + "f 1 2 3\n"},
        {"negative pairs", five + twoVt + "f -1/-1 -2/-2 -3/-3\n", five + twoVt + "f 5/3 4/2 3/1\n"},
        {"negative counts only what was read", five + "f -1 -2 -3\nv 9 9 9\nf -1 -2 -3\n", five + "f 5 4 3\nv 9 9 9\nf 6 5 4\n"},
        {"pentagon", five + twoVt + "f 1/1/1 2/2/1 3/3/1 4/1/1 5/2/1\n",
         five + twoVt + "f 1/1 2/2 3/3\nf 1/1 3/3 4/1\nf 1/1 4/1 5/2\n"},
        {"trailing text after the corners", five + "f 1 2 3 4 # quad\r\n", five + "f 1 2 3\nf 1 3 4\n"},
    };
    for (const Case& c : cases) {
        Loaded a = load("form", c.text);
        Loaded b = load("plain", c.same);
        // The message after the assertion is evaluated only when it fails, so the first report is
        // not touched while the list is empty.
        ASSERT_TRUE(a.reports.empty()) << c.name << ": " << a.reports[0];
        ASSERT_TRUE(b.reports.empty()) << c.name;
        // Two empty meshes would compare equal, so a form that both texts failed to read would
        // pass without this check.
        ASSERT_GT(b.mesh->numTriangles, 0) << c.name;
        EXPECT_EQ(indicesOf(a.mesh), indicesOf(b.mesh)) << c.name;
        ASSERT_EQ(a.mesh->numVertices, b.mesh->numVertices) << c.name;
        // Positions and texture coordinates both take three floats per vertex, so one length
        // serves both comparisons.
        int n = 3 * a.mesh->numVertices;
        EXPECT_EQ(std::vector<float>(a.mesh->positions, a.mesh->positions + n),
                  std::vector<float>(b.mesh->positions, b.mesh->positions + n)) << c.name;
        // Has to come before the contents are compared, since either array may be null.
        ASSERT_EQ(a.mesh->texCoords != nullptr, b.mesh->texCoords != nullptr) << c.name;
        if (a.mesh->texCoords) {
            EXPECT_EQ(std::vector<float>(a.mesh->texCoords, a.mesh->texCoords + n),
                      std::vector<float>(b.mesh->texCoords, b.mesh->texCoords + n)) << c.name;
        }
        EXPECT_EQ(a.mesh->numSeamPairs, b.mesh->numSeamPairs) << c.name;
    }
}

// Files as they come: an empty last line, a lone newline, the face forms of modelling tools,
// and text saved as UTF-16.
TEST(LoadOBJ, FixtureFiles) {
    testInitGL(64, 36);
    struct Case {
        const char* path;
        int triangles;
        bool reported;
    } cases[] = {
        {"tests/fixtures/obj/empty_last_line.obj", 1, false},
        {"tests/fixtures/obj/only_newline.obj", 0, false},
        {"tests/fixtures/obj/face_forms.obj", 5, false},  // a quad, three triangles
        {"tests/fixtures/obj/utf16.obj", 0, true},
    };
    for (const Case& c : cases) {
        // Made anew for each file, so a report from one case cannot count for the next.
        ReportCapture capture;
        Mesh* m = vornLoadOBJ(c.path, 0, 0);
        // Holds for the refused UTF-16 file as well: it gives an empty mesh, not null.
        ASSERT_NE(m, nullptr) << c.path;
        EXPECT_EQ(m->numTriangles, c.triangles) << c.path;
        EXPECT_EQ(!capture.reports.empty(), c.reported) << c.path << ": " << capture.last();
    }
}

// The parser reads nothing past the end of its buffer: each text sits right before a page that
// cannot be read, so a read of one byte too many ends the test program.
TEST(ParseOBJ, ReadsNothingPastTheEndOfTheData) {
    long page = sysconf(_SC_PAGESIZE);
    // Two adjoining pages; the second loses its access rights below and becomes the guard.
    char* region = (char*)mmap(nullptr, 2 * (size_t)page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    ASSERT_EQ(mprotect(region + page, (size_t)page, PROT_NONE), 0);
    // An unfinished last line counts for nothing, so "f 1 2 3 4/" gives no triangle. With a
    // newline added the line is read, and its first three corners still make one.
    struct Case {
        std::string text;
        int triangles;
    } cases[] = {
        {"\n", 0},
        {std::string(kTriangle) + "f 1 2 3\n\n", 1},
        {std::string(kTriangle) + "f 1 2 3\n", 1},
        {std::string(kTriangle) + "f 1 2 3 4/", 0},
        {std::string(kTriangle) + "f 1 2 3 4/\n", 1},
        {std::string(kTriangle) + "vt\nf 1/\n", 0},
        {"v\n", 0},
        {"\xFF\xFE", 0},
        {"\xEF\xBB", 0},
        {std::string("v\0 \0\x31\0\n\0", 10), 0},
        {"#\n\n\n", 0},
        {"", 0},
    };
    // Collects whatever the damaged texts report. The test looks only at the triangle counts and
    // at whether the guard page is touched.
    ReportCapture capture;
    for (const Case& c : cases) {
        // Puts the last byte of the text directly before the guard page: with 4096-byte pages a
        // one-byte text starts at offset 4095. An empty text starts on the guard page itself, so
        // the parser may not read even one byte.
        char* data = region + page - c.text.size();
        memcpy(data, c.text.data(), c.text.size());
        // The text has no terminating zero, so the length passed here is the only thing that tells
        // the parser where to stop.
        ObjModel m = objParse(data, (int)c.text.size(), "guarded.obj", 0);
        EXPECT_EQ(m.numTriangles, c.triangles) << c.text;
        objFreeModel(&m);
    }
    munmap(region, 2 * (size_t)page);
}

TEST(LoadOBJ, NumbersScanLikeTheCLibrary) {
    // Positions in many notations, read back exactly as sscanf "%f" reads them.
    std::vector<std::string> numbers = {"0", "-0", "1", "-1.5", ".25", "-.5", "+2.5E+2", "1e-3", "3.", "1e", "7e+",
                                        "0x1.8p1", "inf", "-nan", "1e39", "1e-40", "123456789012345678901234",
                                        "0.000000000000000000000000001", "1.00000005960464477",
                                        "1.00000005960464478", "16777217", "0.1", "340282356779733661637539395458142568448"};
    const char* formats[] = {"%.6f", "%.9g", "%.17g", "%e", "%.3e", "%g", "%.12f"};
    // A fixed start value and unsigned arithmetic that wraps at 32 bits give the same numbers on
    // each run, so a failure can be repeated.
    uint32_t state = 7;
    for (int i = 0; i < 3000; i++) {
        state = state * 69069 + 1;
        // The upper 24 bits divided by 2 to the 24th give a value from 0 up to, but not including,
        // 1.
        double mantissa = (state >> 8) / 16777216.0;
        state = state * 69069 + 1;
        // The top byte modulo 90 is 0 to 89, so the exponent runs from -45 to 44. That reaches
        // past both ends of the float range, into infinity and into values too small for a normal
        // float.
        int exponent = (int)(state >> 24) % 90 - 45;
        double value = mantissa * std::pow(10.0, exponent) * ((state & 1) ? -1 : 1);
        // The longest text comes from "%.12f" with exponent 44: a sign, up to 44 digits, the point
        // and 12 decimals make 58 characters, which fit with the terminator.
        char buffer[64];
        snprintf(buffer, sizeof buffer, formats[i % 7], value);
        numbers.push_back(buffer);
    }
    while (numbers.size() % 3) numbers.push_back("2");
    std::vector<std::string> lines;
    int count = (int)numbers.size() / 3;
    for (int i = 0; i < count; i++)
        lines.push_back("v " + numbers[3 * i] + " " + numbers[3 * i + 1] + "\t" + numbers[3 * i + 2]);
    // These five lines break off inside an exponent, a hexadecimal prefix or a bare sign and
    // point. The expected values are not written down; sscanf decides them below.
    lines.push_back("v 1ex 2 3");
    lines.push_back("v 1.5e+5e 2 3");
    lines.push_back("v 0x 2 3");
    lines.push_back("v 0x1p 2 3");
    lines.push_back("v -.e1 2 3");
    count = (int)lines.size();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // Face i uses position i for its three corners, so vertex i - 1 holds exactly the numbers of
    // line i and the vertex count equals the line count.
    for (int i = 1; i <= count; i++) text += "f " + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + "\n";
    Loaded l = load("numbers", text);
    ASSERT_EQ(l.mesh->numVertices, count);
    for (int i = 0; i < count; i++) {
        // sscanf stops at the first number it cannot read and leaves the rest untouched, so
        // starting from zero matches a loader that keeps missing numbers at 0.
        float expected[3] = {0, 0, 0};
        sscanf(lines[i].c_str(), "v %f %f %f", &expected[0], &expected[1], &expected[2]);
        for (int c = 0; c < 3; c++) {
            float got = l.mesh->positions[3 * i + c];
            // Comparing the bits tells -0 from 0, which == would not. NaN is handled separately,
            // because its bits may differ and it is not equal even to itself.
            uint32_t a, b;
            memcpy(&a, &expected[c], 4);
            memcpy(&b, &got, 4);
            if (std::isnan(expected[c])) EXPECT_TRUE(std::isnan(got)) << lines[i];
            else EXPECT_EQ(a, b) << lines[i] << " [" << c << "] read " << got << " expected " << expected[c];
        }
    }

    // Missing numbers stay 0; swapAxes stores (x, y, z) as (-x, z, y).
    l = load("short", "v 1 2\nv 4 x 6\nv 1 2 3\nvt\nvt 0.5\nf 1/1 2/2 3/1\n", 1);
    // After the swap, "v 1 2" is (1, 2, 0) and becomes (-1, 0, 2). "v 4 x 6" stops at the x, so
    // the 6 is not taken for z and (4, 0, 0) becomes (-4, 0, 0).
    const float expected[] = {-1, 0, 2, -4, 0, 0, -1, 3, 2};
    for (int i = 0; i < 9; i++) EXPECT_EQ(l.mesh->positions[i], expected[i]) << i;
    EXPECT_EQ(l.mesh->texCoords[0], 0.0f);
    EXPECT_EQ(l.mesh->texCoords[3], 0.5f);
    EXPECT_EQ(l.mesh->texCoords[4], 0.0f);
}

TEST(LoadOBJ, BadInputIsReportedWithFileAndLineAndReadsNothingOutside) {
    std::string seventeen = kTriangle;
    // Position 1 is paired with 17 different texture coordinates while the other two corners
    // repeat the same pairs. Sixteen pairs fit on one position, so the seventeenth face fails and
    // 16 triangles remain.
    for (int i = 0; i < 17; i++) seventeen += "vt 0 " + std::to_string(i) + "\n";
    for (int i = 1; i <= 17; i++) seventeen += "f 1/" + std::to_string(i) + " 2/1 3/1\n";
    // Indices are checked against what has been read so far: "f 1 2 4" fails although a fourth
    // position follows. Reading stops at the bad line, so a good face after the overlong line adds
    // nothing.
    struct Case {
        const char* name;
        std::string text;
        std::string report;  // %s is the file's path
        // A polygon keeps the triangles finished before its bad corner: "f 1 2 3 9" leaves one.
        int triangles;       // triangles kept from before the bad line
    } cases[] = {
        {"index 0", std::string(kTriangle) + "f 1 2 3\nf 0 1 2\n", "face index out of range in %s line 5", 1},
        {"negative index before the first position", std::string(kTriangle) + "f -4 1 2\n",
         "face index out of range in %s line 4", 0},
        {"negative texture index with none read", std::string(kTriangle) + "f 1/-1 2/-1 3/-1\n",
         "face index out of range in %s line 4", 0},
        {"index beyond the positions", std::string(kTriangle) + "f 1 2 4\nv 0 0 1\n",
         "face index out of range in %s line 4", 0},
        {"texture index beyond those read", std::string(kTriangle) + "vt 0 0\nf 1/1 2/2 3/1\n",
         "face index out of range in %s line 5", 0},
        {"too few numbers", std::string(kTriangle) + "f 1 2\n", "cannot read the face in %s line 4", 0},
        {"normal index missing", std::string(kTriangle) + "vt 0 0\nf 1/1 2/1 3/1\nf 1/1/ 2/1/1 3/1/1\n",
         "cannot read the face in %s line 6", 1},
        {"normal index missing after //", std::string(kTriangle) + "f 1// 2// 3//\n", "cannot read the face in %s line 4", 0},
        {"polygon corner out of range", std::string(kTriangle) + "f 1 2 3 9\n", "face index out of range in %s line 4", 1},
        {"not numbers", std::string(kTriangle) + "f a b c\n", "cannot read the face in %s line 4", 0},
        {"line of 999 characters", std::string(kTriangle) + "f 1 2 3\n#" + std::string(998, 'x') + "\nf 1 2 3\n",
         "OBJ line too long!", 1},
        {"last line of 999 characters", std::string(kTriangle) + "f 1 2 3\n#" + std::string(998, 'x'),
         "OBJ line too long!", 1},
        {"seventeen texture coordinates on one position", seventeen, "ERREUR: vornLoadOBJ out of hash!", 16},
        {"UTF-16 with a byte order mark", std::string("\xFF\xFEv\0 \0\x31\0\n\0", 10),
         "%s is UTF-16 text; save it as ASCII or UTF-8", 0},
    };
    for (const Case& c : cases) {
        // Must use the same name as the load below, since the expected report contains this path.
        std::string path = tempPath("bad");
        std::string report = c.report;
        size_t at = report.find("%s");
        // Only texts with a placeholder get the common prefix; the others are already complete and
        // are compared as they stand.
        if (at != std::string::npos) report = "ERREUR: vornLoadOBJ " + report.replace(at, 2, path);
        Loaded l = load("bad", c.text);
        ASSERT_EQ(l.reports.size(), 1u) << c.name;
        EXPECT_EQ(l.reports[0], report) << c.name;
        ASSERT_NE(l.mesh, nullptr) << c.name;
        EXPECT_EQ(l.mesh->numTriangles, c.triangles) << c.name;
    }

    // A line of 998 characters still fits.
    Loaded l = load("long", std::string(kTriangle) + "#" + std::string(997, 'x') + "\nf 1 2 3\n");
    EXPECT_TRUE(l.reports.empty());
    // Shows that the line after the longest accepted one is still read.
    EXPECT_EQ(l.mesh->numTriangles, 1);

    // A missing file is reported by the file reader; the loader builds an empty mesh.
    testInitGL(64, 36);
    ReportCapture capture;
    Mesh* m = vornLoadOBJ("tests/fixtures/obj/missing.obj", 0, 0);
    EXPECT_TRUE(capture.contains("error opening file: tests/fixtures/obj/missing.obj"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numTriangles, 0);
}

TEST(LoadOBJ, CapacitiesAreReportedAndNeverExceeded) {
    std::string v, vt, f;
    v.reserve(9000000);
    for (int i = 0; i <= VORN_OBJ_POSITIONS; i++) v += "v 0 0 0\n";
    Loaded l = load("positions", v + "f 1 2 3\n");
    ASSERT_EQ(l.reports.size(), 1u);
    EXPECT_NE(l.reports[0].find("too many positions"), std::string::npos);
    EXPECT_NE(l.reports[0].find("line 1000001"), std::string::npos);
    EXPECT_EQ(l.mesh->numTriangles, 0);

    for (int i = 0; i <= VORN_OBJ_TEXCOORDS; i++) vt += "vt 0 0\n";
    l = load("texcoords", std::string(kTriangle) + vt);
    ASSERT_EQ(l.reports.size(), 1u);
    EXPECT_NE(l.reports[0].find("too many texture coordinates"), std::string::npos);

    for (int i = 0; i <= VORN_OBJ_TRIANGLES; i++) f += "f 1 2 3\n";
    l = load("faces", std::string(kTriangle) + f);
    ASSERT_EQ(l.reports.size(), 1u);
    EXPECT_NE(l.reports[0].find("too many faces"), std::string::npos);
    // The faces that fit are kept in full; only the extra one is refused.
    EXPECT_EQ(l.mesh->numTriangles, VORN_OBJ_TRIANGLES);

    // 62,500 positions with 16 texture coordinates each give 1,000,000 vertices: the vertex
    // that fills the buffer is reported and nothing after it is welded.
    std::string many;
    many.reserve(20000000);
    for (int i = 0; i < 62500; i++) many += "v 0 0 0\n";
    for (int i = 0; i < 16; i++) many += "vt 0 0\n";
    char line[96];
    int corner = 0;
    // With the texture coordinate in the outer loop, each pair of position and coordinate appears
    // exactly once. A position gets 16 coordinates, just within its limit, so it is the vertex
    // buffer that fills up first.
    for (int t = 1; t <= 16; t++) {
        for (int p = 1; p <= 62500; p++, corner++) {
            if (corner % 3 == 0) many += "f";
            snprintf(line, sizeof line, " %d/%d", p, t);
            many += line;
            if (corner % 3 == 2) many += "\n";
        }
    }
    // The 1,000,000 corners make 333,333 whole faces and leave one corner over. These two corners
    // complete that face, and a further face follows to show that reading has stopped.
    many += " 1/1 1/1\nf 1/1 1/1 1/1\n";
    l = load("vertices", many);
    ASSERT_EQ(l.reports.size(), 1u);
    EXPECT_EQ(l.reports[0], "ERREUR: vornLoadOBJ out of vertexbuffer");
    EXPECT_EQ(l.mesh->numVertices, VORN_OBJ_VERTICES);
    // The face whose first corner filled the buffer is not kept, so only the whole faces before it
    // count.
    EXPECT_EQ(l.mesh->numTriangles, 333333);
}

}  // namespace

// A load queued on the start-up job thread gives the mesh a direct load gives, built the same way
// (display list, one loading step), and a bad file's report shows once, at the load.
TEST(LoadOBJ, PrefetchedLoadMatchesADirectLoadAndReportsAtTheLoad) {
    testInitGL(64, 36);
    // Position 3 is used with texture coordinates 3 and 5, so the mesh contains a seam and the
    // comparison also covers split vertices.
    std::string path = writeFile("prefetch", std::string(kTriangle) +
                                                 "v 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\nvt 0.5 0.5\n"
                                                 "f 1/1 2/2 3/3\nf 2/2 4/4 3/3\nf 3/5 1/1 4/4\n");
    // Bytes, so that equal NaNs compare equal too.
    auto array = [](const float* p, int n) { return std::string((const char*)p, sizeof(float) * (size_t)n); };
    for (int swapAxes : {0, 1}) {
        // Read again in each round, because the loads of the round before have already raised the
        // counter.
        int steps = appState.loadingSteps;
        Mesh* direct = vornLoadOBJ(path.c_str(), swapAxes, VORN_MESH_TANGENTS);
        // A queued mesh is handed out only to a load with the same path, axis setting and flags,
        // so the two calls have to agree.
        vornPrefetchOBJ(path.c_str(), swapAxes, VORN_MESH_TANGENTS);
        Mesh* ahead = vornLoadOBJ(path.c_str(), swapAxes, VORN_MESH_TANGENTS);
        // A model that is only read takes the queued mesh as it is, with its step but no list.
        vornPrefetchOBJ(path.c_str(), swapAxes, VORN_MESH_TANGENTS);
        Mesh* undrawn = vornLoadOBJUndrawn(path.c_str(), swapAxes, VORN_MESH_TANGENTS);
        ASSERT_TRUE(direct && ahead && undrawn);
        // The three loads count one step each; the two prefetches add none.
        EXPECT_EQ(appState.loadingSteps, steps + 3);
        EXPECT_NE(ahead->displayList, 0u);
        EXPECT_EQ(undrawn->displayList, 0u);
        // Both queued models have been taken, so nothing is left over for the next round.
        EXPECT_EQ(vornModelsAhead(), 0);
        for (const Mesh* m : {ahead, undrawn}) {
            ASSERT_EQ(m->numVertices, direct->numVertices);
            EXPECT_EQ(indicesOf(m), indicesOf(direct));
            int n = 3 * direct->numVertices;
            EXPECT_EQ(array(m->positions, n), array(direct->positions, n));
            EXPECT_EQ(array(m->normals, n), array(direct->normals, n));
            // Tangents take four floats per vertex, not three.
            EXPECT_EQ(array(m->tangents, 4 * direct->numVertices), array(direct->tangents, 4 * direct->numVertices));
        }
        vornFreeMesh(direct);
        vornFreeMesh(ahead);
        vornFreeMesh(undrawn);
    }
    unlink(path.c_str());

    // Settings that differ from the queued ones load afresh; the queued load waits for its own.
    const char* utf16 = "tests/fixtures/obj/utf16.obj";
    // Queued without axis swapping, while the next load asks for it and so cannot take this one.
    vornPrefetchOBJ(utf16, 0, 0);
    {
        ReportCapture capture;
        Mesh* m = vornLoadOBJ(utf16, 1, 0);
        ASSERT_NE(m, nullptr);
        // One report, from the fresh load alone. A second would mean that the queued load had
        // shown its own too early.
        EXPECT_EQ(capture.reports.size(), 1u);
    }
    ReportCapture capture;
    Mesh* m = vornLoadOBJ(utf16, 0, 0);
    ASSERT_NE(m, nullptr);
    // The matching load now delivers the report kept since the prefetch, once.
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_NE(capture.reports[0].text.find("utf16.obj is UTF-16 text"), std::string::npos) << capture.last();
}
