// GLSL 1.20 to GLSL ES 3.00 on tokens: the text is split into tokens (comments, spaces and
// preprocessor lines kept as they are), legacy names are replaced in place, and the
// declarations they need go in a header ended by #line, so that every line keeps its number.
// Macro bodies are translated as the code is (the preprocessor runs after the translation), and
// names that ES 3.00 keeps for itself get the prefix vorn_u_ everywhere they appear.
#include "engine/es3/translate.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

enum TokenKind { TOKEN_IDENT, TOKEN_NUMBER, TOKEN_PUNCT, TOKEN_SPACE, TOKEN_NEWLINE, TOKEN_COMMENT };

// Where a token stands: code, or which part of which directive.
enum Zone {
    ZONE_CODE,
    ZONE_MACRO_HEAD,  // #define's name and parameters
    ZONE_MACRO_BODY,  // #define's replacement text: translated as code
    ZONE_CONDITION,   // #if, #ifdef, #ifndef, #elif, #undef: names only
    ZONE_OTHER,       // '#' itself and every other directive: left alone
};

struct Token {
    TokenKind kind;
    std::string text;
    bool directive;      // part of a preprocessor line
    bool lookup;         // a texture lookup renamed from its legacy name
    std::string before;  // inserted before the text
    std::string after;   // inserted after it
    Zone zone;
    int macro;  // ZONE_MACRO_BODY: index of the '#' of its #define
};

const size_t NONE = (size_t)-1;
const int SLOTS = 8;  // texture units, texture coordinate sets and draw buffers the translator knows

const struct {
    const char* legacy;
    const char* es;
} kLookups[] = {
    {"texture2D", "texture"},
    {"texture3D", "texture"},
    {"textureCube", "texture"},
    {"texture2DLod", "textureLod"},
    {"texture3DLod", "textureLod"},
    {"textureCubeLod", "textureLod"},
    {"texture2DProj", "textureProj"},
    {"texture3DProj", "textureProj"},
    {"texture2DProjLod", "textureProjLod"},
    {"texture3DProjLod", "textureProjLod"},
    {"texture2DGrad", "textureGrad"},
    {"texture3DGrad", "textureGrad"},
    {"textureCubeGrad", "textureGrad"},
    {"texture2DGradARB", "textureGrad"},
    {"texture3DGradARB", "textureGrad"},
    {"textureCubeGradARB", "textureGrad"},
    {"texture2DProjGrad", "textureProjGrad"},
    {"texture3DProjGrad", "textureProjGrad"},
    {"texture2DProjGradARB", "textureProjGrad"},
    {"texture3DProjGradARB", "textureProjGrad"},
};

// Built-in matrices, uniforms named vorn_ + the name without gl_.
const struct {
    const char* legacy;
    const char* type;
} kMatrices[] = {
    {"gl_ModelViewMatrix", "mat4"},
    {"gl_ProjectionMatrix", "mat4"},
    {"gl_ModelViewProjectionMatrix", "mat4"},
    {"gl_ModelViewMatrixInverse", "mat4"},
    {"gl_ProjectionMatrixInverse", "mat4"},
    {"gl_ModelViewProjectionMatrixInverse", "mat4"},
    {"gl_NormalMatrix", "mat3"},
};
const int MATRIX_COUNT = (int)(sizeof kMatrices / sizeof kMatrices[0]);
const int MVP = 2;  // kMatrices index of gl_ModelViewProjectionMatrix

const char* const kSamplerTypes[] = {"sampler2D", "sampler3D", "samplerCube"};

// Names free in GLSL 1.20 that ES 3.00 keeps: its keywords and reserved words, and its built-in
// functions that 1.20 lacks (a user's function of that name would redefine the built-in, a
// variable would hide it from the lookups the translation writes). They get kUserPrefix.
const char* const kReserved[] = {
    "layout", "flat", "smooth", "uint", "uvec2", "uvec3", "uvec4", "coherent", "restrict", "readonly",
    "writeonly", "resource", "atomic_uint", "noperspective", "patch", "sample", "subroutine", "superp", "shared",
    "buffer", "precise", "dmat2", "dmat3", "dmat4", "dmat2x2", "dmat2x3", "dmat2x4", "dmat3x2", "dmat3x3",
    "dmat3x4", "dmat4x2", "dmat4x3", "dmat4x4", "samplerCubeShadow", "sampler2DArray", "sampler2DArrayShadow",
    "isampler2D", "isampler3D", "isamplerCube", "isampler2DArray", "usampler2D", "usampler3D", "usamplerCube",
    "usampler2DArray", "sampler1DArray", "sampler1DArrayShadow", "isampler1D", "isampler1DArray", "usampler1D",
    "usampler1DArray", "isampler2DRect", "usampler2DRect", "samplerBuffer", "isamplerBuffer", "usamplerBuffer",
    "sampler2DMS", "isampler2DMS", "usampler2DMS", "sampler2DMSArray", "isampler2DMSArray", "usampler2DMSArray",
    "image1D", "image2D", "image3D", "imageCube", "iimage1D", "iimage2D", "iimage3D", "iimageCube", "uimage1D",
    "uimage2D", "uimage3D", "uimageCube", "image1DArray", "image2DArray", "iimage1DArray", "iimage2DArray",
    "uimage1DArray", "uimage2DArray", "imageBuffer", "iimageBuffer", "uimageBuffer",
    // built-in functions
    "sinh", "cosh", "tanh", "asinh", "acosh", "atanh", "trunc", "round", "roundEven", "modf", "isnan", "isinf",
    "floatBitsToInt", "floatBitsToUint", "intBitsToFloat", "uintBitsToFloat", "packSnorm2x16", "unpackSnorm2x16",
    "packUnorm2x16", "unpackUnorm2x16", "packHalf2x16", "unpackHalf2x16", "determinant", "inverse", "textureSize",
    "texture", "textureProj", "textureLod", "textureOffset", "texelFetch", "texelFetchOffset", "textureProjOffset",
    "textureLodOffset", "textureProjLod", "textureProjLodOffset", "textureGrad", "textureGradOffset",
    "textureProjGrad", "textureProjGradOffset",
};
const char* const kUserPrefix = "vorn_u_";

bool isReserved(const std::string& name) {
    static const std::unordered_set<std::string> reserved(std::begin(kReserved), std::end(kReserved));
    return reserved.count(name) != 0;
}

const char* const kHeader =
    "#version 300 es\n"
    "precision highp float; precision highp int; precision highp sampler2D; precision highp sampler3D; "
    "precision highp samplerCube;\n";
const char* const kCommonHeader =
    "#define vorn_ARB_shader_texture_lod 1\n"
    "vec4 vorn_swizzle(vec4 t, mat3x4 s) { return t * s[0] + t.rrrr * s[1] + s[2]; }\n";
// The swizzle passed for a sampler that has none of its own (an element of a sampler array).
const char* const kNoSwizzle = "const mat3x4 vorn_NoSwizzle = mat3x4(vec4(1.0), vec4(0.0), vec4(0.0));\n";

// What one stage uses of the legacy built-ins, and its own declarations that matter.
struct Usage {
    bool vertexStage;
    bool position, normal, color;  // vertex inputs
    bool multiTexCoord[SLOTS];
    bool matrix[MATRIX_COUNT];
    bool textureMatrix[SLOTS];
    bool texCoord[SLOTS];
    bool frontColor;  // vertex: writes gl_FrontColor; fragment: reads gl_Color
    bool fragColor;
    bool fragData[SLOTS];
    bool hasMain;
    bool noSwizzle;  // passes vorn_NoSwizzle to a function's sampler parameter
    std::vector<std::string> samplers;       // sampler uniforms declared at global scope
    std::vector<std::string> samplerArrays;  // and arrays of them
};

bool isIdentStart(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }
bool isCode(const Token& t) { return t.kind != TOKEN_SPACE && t.kind != TOKEN_NEWLINE && t.kind != TOKEN_COMMENT; }
bool isPunct(const Token& t, char c) { return t.kind == TOKEN_PUNCT && t.text[0] == c; }

std::vector<Token> lex(const std::string& s) {
    std::vector<Token> tokens;
    tokens.reserve(s.size() / 2 + 1);
    size_t n = s.size(), i = 0;
    bool lineStart = true, inDirective = false;
    while (i < n) {
        size_t start = i;
        char c = s[i];
        TokenKind kind;
        if (c == '\n') {
            kind = TOKEN_NEWLINE;
            i++;
        } else if (c == '\\' && inDirective && (s.compare(i + 1, 1, "\n") == 0 || s.compare(i + 1, 2, "\r\n") == 0)) {
            kind = TOKEN_SPACE;  // a directive's line continuation
            i += s[i + 1] == '\r' ? 3 : 2;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            kind = TOKEN_SPACE;
            while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v')) i++;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            kind = TOKEN_COMMENT;
            while (i < n && s[i] != '\n') i++;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            kind = TOKEN_COMMENT;
            size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (isIdentStart(c)) {
            kind = TOKEN_IDENT;
            while (i < n && isIdentChar(s[i])) i++;
        } else if (std::isdigit((unsigned char)c) || (c == '.' && i + 1 < n && std::isdigit((unsigned char)s[i + 1]))) {
            kind = TOKEN_NUMBER;
            bool hex = c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X');
            i++;
            while (i < n && (isIdentChar(s[i]) || s[i] == '.' ||
                             (!hex && (s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
                i++;
        } else {
            kind = TOKEN_PUNCT;
            if (c == '#' && lineStart) inDirective = true;
            i++;
        }
        tokens.push_back({kind, s.substr(start, i - start), inDirective, false, "", "", ZONE_CODE, -1});
        if (kind == TOKEN_NEWLINE) {
            lineStart = true;
            inDirective = false;
        } else if (kind != TOKEN_SPACE && kind != TOKEN_COMMENT) {
            lineStart = false;
        }
    }
    return tokens;
}

// The next code token after i in the same kind of text (code or one directive), or NONE.
size_t nextCode(const std::vector<Token>& t, size_t i) {
    for (size_t j = i + 1; j < t.size(); j++) {
        if (t[j].kind == TOKEN_NEWLINE && t[i].directive) return NONE;
        if (!isCode(t[j])) continue;
        return t[j].directive == t[i].directive ? j : NONE;
    }
    return NONE;
}

// The ')' that closes the '(' at open in the same text (the code outside directives, or the
// one directive); NONE when missing.
size_t matchingParen(const std::vector<Token>& t, size_t open) {
    int depth = 0;
    for (size_t j = open; j < t.size(); j++) {
        if (t[open].directive && t[j].kind == TOKEN_NEWLINE) return NONE;
        if (t[j].directive != t[open].directive || t[j].kind != TOKEN_PUNCT) continue;
        if (t[j].text[0] == '(') depth++;
        if (t[j].text[0] == ')' && --depth == 0) return j;
    }
    return NONE;
}

// Removes a token from the output and from the code; the line breaks it held stay.
void blank(Token& t) {
    std::string breaks;
    for (char c : t.text)
        if (c == '\n') breaks += c;
    t.text = breaks;
    if (t.kind != TOKEN_NEWLINE) t.kind = TOKEN_SPACE;
}

// "name [ K ]" with K a single digit below SLOTS at i: K, with *end the ']'; -1 otherwise.
int literalIndex(const std::vector<Token>& t, size_t i, size_t* end) {
    size_t open = nextCode(t, i);
    if (open == NONE || !isPunct(t[open], '[')) return -1;
    size_t index = nextCode(t, open);
    if (index == NONE || t[index].kind != TOKEN_NUMBER || t[index].text.size() != 1) return -1;
    int k = t[index].text[0] - '0';
    size_t close = nextCode(t, index);
    if (k < 0 || k >= SLOTS || close == NONE || !isPunct(t[close], ']')) return -1;
    *end = close;
    return k;
}

// Replaces the tokens i..end by text.
void replaceSpan(std::vector<Token>& t, size_t i, size_t end, const std::string& text) {
    t[i].text = text;
    for (size_t j = i + 1; j <= end; j++) blank(t[j]);
}

// "uniform [precision] samplerXX a, b[2];" at i: adds the names, those of arrays to *arrays (a
// lookup through one never names the uniform alone).
void readSamplerUniform(const std::vector<Token>& t, size_t i, std::vector<std::string>* samplers,
                        std::vector<std::string>* arrays) {
    size_t j = nextCode(t, i);
    if (j != NONE && (t[j].text == "lowp" || t[j].text == "mediump" || t[j].text == "highp")) j = nextCode(t, j);
    if (j == NONE ||
        std::find(std::begin(kSamplerTypes), std::end(kSamplerTypes), t[j].text) == std::end(kSamplerTypes))
        return;
    for (j = nextCode(t, j); j != NONE && t[j].kind == TOKEN_IDENT; j = nextCode(t, j)) {
        size_t k = nextCode(t, j);
        if (k != NONE && isPunct(t[k], '[')) {
            arrays->push_back(t[j].text);
            while (k != NONE && !isPunct(t[k], ']')) k = nextCode(t, k);
            if (k != NONE) k = nextCode(t, k);
        } else {
            samplers->push_back(t[j].text);
        }
        if (k == NONE || !isPunct(t[k], ',')) return;
        j = k;
    }
}

std::string directiveName(const std::vector<Token>& t, size_t i);

// Sets each token's zone: code, or the part of its directive.
void classifyZones(std::vector<Token>& t) {
    for (size_t i = 0; i < t.size(); i++) {
        if (!t[i].directive) continue;
        // A directive runs from its '#' to its line's end.
        size_t end = i;
        while (end < t.size() && t[end].directive && !(t[end].kind == TOKEN_NEWLINE && end > i)) end++;
        std::string name = directiveName(t, i);
        for (size_t j = i; j < end; j++) t[j].zone = ZONE_OTHER;
        size_t j = nextCode(t, i);
        j = j == NONE ? NONE : nextCode(t, j);  // after the directive's name
        if (name == "define" && j != NONE && t[j].kind == TOKEN_IDENT) {
            t[j].zone = ZONE_MACRO_HEAD;
            size_t body = j + 1;
            if (body < end && isPunct(t[body], '(')) {  // parameters: '(' right after the name
                for (; body < end && !isPunct(t[body], ')'); body++) t[body].zone = ZONE_MACRO_HEAD;
                if (body < end) t[body++].zone = ZONE_MACRO_HEAD;
            }
            for (; body < end; body++) {
                t[body].zone = ZONE_MACRO_BODY;
                t[body].macro = (int)i;
            }
        } else if ((name == "if" || name == "ifdef" || name == "ifndef" || name == "elif" || name == "undef") &&
                   j != NONE) {
            for (; j < end; j++) t[j].zone = ZONE_CONDITION;
        }
        i = end;
    }
}

// The parameters of the function-like macro whose #define starts at the '#' at hash.
std::vector<std::string> macroParameters(const std::vector<Token>& t, size_t hash) {
    std::vector<std::string> names;
    size_t name = nextCode(t, hash);
    name = name == NONE ? NONE : nextCode(t, name);
    if (name == NONE || name + 1 >= t.size() || !isPunct(t[name + 1], '(')) return names;
    for (size_t j = name + 2; j < t.size() && t[j].zone == ZONE_MACRO_HEAD && !isPunct(t[j], ')'); j++)
        if (t[j].kind == TOKEN_IDENT) names.push_back(t[j].text);
    return names;
}

// Gives the user's names that ES 3.00 keeps for itself kUserPrefix, in the code and in the
// directives that name things; the other directives (#pragma, #error, ...) stay as they are.
void renameReserved(std::vector<Token>& t) {
    for (Token& tok : t)
        if (tok.kind == TOKEN_IDENT && tok.zone != ZONE_OTHER && isReserved(tok.text)) tok.text = kUserPrefix + tok.text;
}

// Renames the legacy names of one stage in place and records what the stage uses.
void renameBuiltins(std::vector<Token>& t, Usage* u) {
    int depth = 0;           // braces
    size_t previous = NONE;  // the last code token outside directives
    for (size_t i = 0; i < t.size(); i++) {
        Token& tok = t[i];
        if (tok.kind == TOKEN_PUNCT && !tok.directive) {
            if (tok.text[0] == '{') depth++;
            if (tok.text[0] == '}') depth--;
        }
        if (tok.kind != TOKEN_IDENT) {
            if (isCode(tok) && !tok.directive) previous = i;
            continue;
        }
        const std::string name = tok.text;
        if (name == "GL_ARB_shader_texture_lod") tok.text = "vorn_ARB_shader_texture_lod";
        if (tok.zone != ZONE_CODE && tok.zone != ZONE_MACRO_BODY) continue;
        for (const auto& lookup : kLookups)
            if (name == lookup.legacy) {
                tok.text = lookup.es;
                tok.lookup = true;
            }
        size_t end = NONE;
        int k;
        if (name == "varying") {
            tok.text = u->vertexStage ? "out" : "in";
        } else if (name == "attribute" && u->vertexStage) {
            tok.text = "in";
        } else if (name == "main" && !tok.directive && depth == 0 && previous != NONE &&
                   t[previous].text == "void" && nextCode(t, i) != NONE && isPunct(t[nextCode(t, i)], '(')) {
            tok.text = "vorn_main";
            u->hasMain = true;
        } else if (name == "uniform" && !tok.directive && depth == 0) {
            readSamplerUniform(t, i, &u->samplers, &u->samplerArrays);
        } else if (name == "gl_TexCoord" && (k = literalIndex(t, i, &end)) >= 0) {
            replaceSpan(t, i, end, "vorn_TexCoord" + std::to_string(k));
            u->texCoord[k] = true;
        } else if (name == "gl_TextureMatrix" && (k = literalIndex(t, i, &end)) >= 0) {
            replaceSpan(t, i, end, "vorn_TextureMatrix" + std::to_string(k));
            u->textureMatrix[k] = true;
        } else if (name == "gl_Color") {
            tok.text = u->vertexStage ? "vorn_Color" : "vorn_FrontColor";
            (u->vertexStage ? u->color : u->frontColor) = true;
        } else if (u->vertexStage) {
            if (name == "gl_Vertex") {
                tok.text = "vorn_Vertex";
                u->position = true;
            } else if (name == "gl_Normal") {
                tok.text = "vorn_Normal";
                u->normal = true;
            } else if (name == "gl_FrontColor") {
                tok.text = "vorn_FrontColor";
                u->frontColor = true;
            } else if (name.size() == 17 && name.compare(0, 16, "gl_MultiTexCoord") == 0 && name[16] >= '0' &&
                       name[16] < '0' + SLOTS) {
                tok.text = "vorn_" + name.substr(3);
                u->multiTexCoord[name[16] - '0'] = true;
            } else if (name == "ftransform") {
                size_t open = nextCode(t, i), close = open == NONE ? NONE : nextCode(t, open);
                if (close != NONE && isPunct(t[open], '(') && isPunct(t[close], ')')) {
                    replaceSpan(t, i, close, "(vorn_ModelViewProjectionMatrix * vorn_Vertex)");
                    u->matrix[MVP] = u->position = true;
                }
            }
        } else if (name == "gl_FragColor") {
            tok.text = "vorn_FragColor";
            u->fragColor = u->fragData[0] = u->fragData[1] = true;
        } else if (name == "gl_FragData" && (k = literalIndex(t, i, &end)) >= 0) {
            replaceSpan(t, i, end, "vorn_FragData" + std::to_string(k));
            u->fragData[k] = true;
        }
        for (int m = 0; m < MATRIX_COUNT; m++)
            if (name == kMatrices[m].legacy) {
                tok.text = "vorn_" + name.substr(3);
                u->matrix[m] = true;
            }
        if (!tok.directive) previous = i;
    }
}

bool isSamplerType(const std::string& name) {
    return std::find(std::begin(kSamplerTypes), std::end(kSamplerTypes), name) != std::end(kSamplerTypes);
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The sampler parameters in the parentheses that open at open (a function's parameter list).
std::vector<std::string> samplerParameters(const std::vector<Token>& t, size_t open, size_t close) {
    std::vector<std::string> names;
    for (size_t j = open; j < close; j++) {
        if (t[j].directive || t[j].kind != TOKEN_IDENT || !isSamplerType(t[j].text)) continue;
        size_t name = nextCode(t, j);
        if (name != NONE && name < close && t[name].kind == TOKEN_IDENT) names.push_back(t[name].text);
    }
    return names;
}

// The first and last code token of each argument (or parameter) between the parentheses at
// open and close, split at their outermost commas; NONE for an empty one.
struct Span {
    size_t first, last;
};

std::vector<Span> splitArguments(const std::vector<Token>& t, size_t open, size_t close) {
    std::vector<Span> spans;
    Span current{NONE, NONE};
    int depth = 0;
    for (size_t j = open + 1; j < close; j++) {
        if (!isCode(t[j]) || t[j].directive != t[open].directive) continue;
        if (t[j].kind == TOKEN_PUNCT) {
            char c = t[j].text[0];
            if (c == '(' || c == '[') depth++;
            if (c == ')' || c == ']') depth--;
            if (c == ',' && depth == 0) {
                spans.push_back(current);
                current = {NONE, NONE};
                continue;
            }
        }
        if (current.first == NONE) current.first = j;
        current.last = j;
    }
    if (current.first != NONE || !spans.empty()) spans.push_back(current);
    return spans;
}

// A function or function-like macro with sampler parameters: its name, its number of
// parameters and which are samplers.
struct SamplerFunction {
    std::string name;
    size_t parameters;
    std::vector<size_t> samplers;
    bool macro;
};

// The function or macro of those that the call at i (a name, then '(') calls, with its
// arguments in *arguments; null when none.
const SamplerFunction* calledFunction(const std::vector<Token>& t, size_t i,
                                      const std::vector<SamplerFunction>& functions, std::vector<Span>* arguments) {
    if (t[i].kind != TOKEN_IDENT) return nullptr;
    size_t open = nextCode(t, i);
    if (open == NONE || !isPunct(t[open], '(')) return nullptr;
    size_t close = matchingParen(t, open);
    if (close == NONE) return nullptr;
    *arguments = splitArguments(t, open, close);
    for (const SamplerFunction& f : functions)
        if (f.name == t[i].text && f.parameters == arguments->size()) return &f;
    return nullptr;
}

// Gives each sampler parameter of the stage's functions a swizzle parameter after it
// ("sampler2D s" becomes "sampler2D s, mat3x4 vorn_Swizzle_s", which hides a uniform's swizzle
// of the same name in the body as s hides the uniform). Returns the functions; adds the
// parameters' names to *names.
std::vector<SamplerFunction> addSwizzleParameters(std::vector<Token>& t, std::vector<std::string>* names) {
    std::vector<SamplerFunction> functions;
    int depth = 0;
    size_t previous = NONE;
    for (size_t i = 0; i < t.size(); i++) {
        if (!isCode(t[i]) || t[i].directive) continue;
        if (isPunct(t[i], '{')) depth++;
        if (isPunct(t[i], '}')) depth--;
        // A declaration at global scope: "type name ( ... )" and then '{' or ';'.
        if (t[i].kind == TOKEN_IDENT && depth == 0 && previous != NONE && t[previous].kind == TOKEN_IDENT) {
            size_t open = nextCode(t, i);
            size_t close = open != NONE && isPunct(t[open], '(') ? matchingParen(t, open) : NONE;
            size_t after = close == NONE ? NONE : nextCode(t, close);
            if (after != NONE && (isPunct(t[after], '{') || isPunct(t[after], ';'))) {
                std::vector<Span> parameters = splitArguments(t, open, close);
                SamplerFunction f{t[i].text, parameters.size(), {}, false};
                for (size_t k = 0; k < parameters.size(); k++) {
                    size_t type = NONE, name = NONE;
                    bool array = false;
                    for (size_t j = parameters[k].first; parameters[k].first != NONE && j <= parameters[k].last; j++) {
                        if (!isCode(t[j])) continue;
                        if (type == NONE && t[j].kind == TOKEN_IDENT && isSamplerType(t[j].text)) type = j;
                        else if (type != NONE && name == NONE && t[j].kind == TOKEN_IDENT) name = j;
                        else if (type != NONE && isPunct(t[j], '[')) array = true;
                    }
                    if (type == NONE || array) continue;  // arrays of samplers have no swizzle
                    if (name == NONE) {
                        t[type].after += ", mat3x4";
                    } else {
                        t[name].after += ", mat3x4 vorn_Swizzle_" + t[name].text;
                        names->push_back(t[name].text);
                    }
                    f.samplers.push_back(k);
                }
                if (!f.samplers.empty()) functions.push_back(f);
            }
        }
        previous = i;
    }
    return functions;
}

// Gives each parameter of a function-like macro that its body reads as a sampler (in a lookup,
// or as a sampler argument of such a function or macro) a swizzle parameter after it, as
// functions have: "#define READ(s, p) texture2D(s, p)" becomes "#define READ(s, vorn_Swizzle_s,
// p) ...". The preprocessor of ES 3.00 cannot paste names, so the swizzle is passed along.
// Adds the macros to *functions.
void addMacroSwizzleParameters(std::vector<Token>& t, std::vector<SamplerFunction>* functions) {
    for (size_t i = 0; i < t.size(); i++) {
        if (!(t[i].directive && isPunct(t[i], '#') && directiveName(t, i) == "define")) continue;
        size_t name = nextCode(t, nextCode(t, i));
        if (name == NONE || name + 1 >= t.size() || !isPunct(t[name + 1], '(')) continue;
        std::vector<size_t> parameters;
        size_t j = name + 2;
        for (; j < t.size() && t[j].zone == ZONE_MACRO_HEAD && !isPunct(t[j], ')'); j++)
            if (t[j].kind == TOKEN_IDENT) parameters.push_back(j);
        std::vector<bool> sampler(parameters.size(), false);
        auto mark = [&](size_t at) {
            for (size_t k = 0; k < parameters.size(); k++)
                if (t[at].kind == TOKEN_IDENT && t[at].text == t[parameters[k]].text) sampler[k] = true;
        };
        for (; j < t.size() && t[j].directive && t[j].kind != TOKEN_NEWLINE; j++) {
            if (t[j].zone != ZONE_MACRO_BODY) continue;
            std::vector<Span> arguments;
            if (t[j].lookup) {
                size_t open = nextCode(t, j), first = open == NONE ? NONE : nextCode(t, open);
                size_t after = first == NONE ? NONE : nextCode(t, first);
                if (after != NONE && isPunct(t[open], '(') && (isPunct(t[after], ',') || isPunct(t[after], ')')))
                    mark(first);
            } else if (const SamplerFunction* f = calledFunction(t, j, *functions, &arguments)) {
                for (size_t k : f->samplers)
                    if (arguments[k].first != NONE && arguments[k].first == arguments[k].last) mark(arguments[k].first);
            }
        }
        SamplerFunction f{t[name].text, parameters.size(), {}, true};
        for (size_t k = 0; k < parameters.size(); k++)
            if (sampler[k]) {
                t[parameters[k]].after += ", vorn_Swizzle_" + t[parameters[k]].text;
                f.samplers.push_back(k);
            }
        if (!f.samplers.empty()) functions->push_back(f);
    }
}

// Passes the swizzle after each sampler argument of a call of those functions: the sampler's
// own when the argument names a sampler (one of names, or a parameter of the macro the call is
// in), vorn_NoSwizzle for an element of a sampler array. A call whose argument there is
// anything else calls another function of that name, and is left alone.
void passSwizzles(std::vector<Token>& t, const std::vector<SamplerFunction>& functions,
                  const std::vector<std::string>& names, Usage* u) {
    int depth = 0;
    for (size_t i = 0; i < t.size(); i++) {
        if (isCode(t[i]) && !t[i].directive) {
            if (isPunct(t[i], '{')) depth++;
            if (isPunct(t[i], '}')) depth--;
        }
        if (t[i].zone != ZONE_MACRO_BODY && t[i].zone != ZONE_CODE) continue;
        std::vector<Span> arguments;
        const SamplerFunction* f = calledFunction(t, i, functions, &arguments);
        // A function's name at global scope is its declaration; a macro's is a call anywhere.
        if (!f || (!f->macro && t[i].zone == ZONE_CODE && depth == 0)) continue;
        bool samplers = true;
        for (size_t k : f->samplers) {
            const Span& a = arguments[k];
            if (a.first == NONE || t[a.first].kind != TOKEN_IDENT) {
                samplers = false;
            } else if (a.first == a.last) {
                samplers = samplers && (contains(names, t[a.first].text) ||
                                        (t[i].zone == ZONE_MACRO_BODY &&
                                         contains(macroParameters(t, (size_t)t[i].macro), t[a.first].text)));
            } else {
                size_t open = nextCode(t, a.first);
                samplers = samplers && contains(u->samplerArrays, t[a.first].text) && open != NONE && isPunct(t[open], '[');
            }
        }
        if (!samplers) continue;
        for (size_t k : f->samplers) {
            const Span& a = arguments[k];
            if (a.first == NONE) continue;
            if (a.first == a.last && t[a.first].kind == TOKEN_IDENT) {
                t[a.last].after += ", vorn_Swizzle_" + t[a.first].text;
            } else {
                t[a.last].after += ", vorn_NoSwizzle";
                u->noSwizzle = true;
            }
        }
    }
}

// Wraps in vorn_swizzle every lookup through a sampler that has a swizzle: a sampler uniform of
// the stage or a sampler parameter of the function it is in; in a macro body also a sampler
// parameter of any function (the body may be expanded there) and a parameter of the macro
// (given its swizzle by addMacroSwizzleParameters).
void wrapLookups(std::vector<Token>& t, const std::vector<std::string>& samplers,
                 const std::vector<std::string>& anyParameter) {
    int depth = 0;
    std::vector<std::string> parameters, current;
    for (size_t i = 0; i < t.size(); i++) {
        if (isCode(t[i]) && !t[i].directive) {
            if (isPunct(t[i], '{')) {
                if (depth++ == 0) current = parameters;
            } else if (isPunct(t[i], '}')) {
                if (--depth == 0) current.clear();
            } else if (isPunct(t[i], ';') && depth == 0) {
                parameters.clear();
            } else if (t[i].kind == TOKEN_IDENT && depth == 0) {
                size_t open = nextCode(t, i);
                size_t close = open != NONE && isPunct(t[open], '(') ? matchingParen(t, open) : NONE;
                if (close != NONE) parameters = samplerParameters(t, open, close);
            }
        }
        if (!t[i].lookup) continue;
        size_t open = nextCode(t, i);
        if (open == NONE || !isPunct(t[open], '(')) continue;
        size_t close = matchingParen(t, open);
        size_t first = nextCode(t, open);
        if (close == NONE || first == NONE || t[first].kind != TOKEN_IDENT) continue;
        size_t after = nextCode(t, first);
        if (after == NONE || !(isPunct(t[after], ',') || after == close)) continue;
        const std::string& sampler = t[first].text;
        bool known = contains(samplers, sampler) || contains(current, sampler);
        if (t[i].zone == ZONE_MACRO_BODY)
            known = contains(samplers, sampler) || contains(anyParameter, sampler) ||
                    contains(macroParameters(t, (size_t)t[i].macro), sampler);
        if (!known) continue;
        t[i].before = "vorn_swizzle(" + t[i].before;
        t[close].after += ", vorn_Swizzle_" + sampler + ")";
    }
}

// Blanks the directive that starts at the '#' at i, keeping its line breaks; returns its end.
size_t blankDirective(std::vector<Token>& t, size_t i) {
    for (; i < t.size() && t[i].directive; i++) {
        blank(t[i]);
        if (t[i].kind == TOKEN_NEWLINE) return i + 1;  // the next line may be a directive too
    }
    return i;
}

// The directive's name when the '#' at i starts one ("version", "extension", ...).
std::string directiveName(const std::vector<Token>& t, size_t i) {
    size_t j = nextCode(t, i);
    return j != NONE && t[j].kind == TOKEN_IDENT ? t[j].text : "";
}

// Drops the #version line that leads the text and every #extension line. Returns the number
// the first remaining line must have: 2 when the leading #version line went, else 1.
int dropDirectives(std::vector<Token>& t) {
    int firstLine = 1;
    bool leading = true;  // nothing but comments and blank lines so far
    for (size_t i = 0; i < t.size(); i++) {
        if (!isCode(t[i])) continue;
        bool starts = isPunct(t[i], '#') && t[i].directive;
        std::string name = starts ? directiveName(t, i) : "";
        if (name == "extension" || (name == "version" && leading)) {
            size_t end = blankDirective(t, i);
            if (name == "version" && i == 0 && t[end - 1].kind == TOKEN_NEWLINE) {
                t[end - 1].text.clear();  // the first line itself goes: #line numbers the next one
                firstLine = 2;
            }
            i = end - 1;
        }
        leading = false;
    }
    return firstLine;
}

std::string slot(const char* text, int k) { return text + std::to_string(k); }

std::string vertexHeader(const Usage& v, const Usage& f) {
    std::string h = kHeader;
    h += "invariant gl_Position;\n";
    h += kCommonHeader;
    if (v.position) h += "layout(location = 0) in vec4 vorn_Vertex;\n";
    if (v.normal) h += "layout(location = 1) in vec3 vorn_Normal;\n";
    if (v.color) h += "layout(location = 2) in vec4 vorn_Color;\n";
    for (int k = 0; k < SLOTS; k++)
        if (v.multiTexCoord[k])
            h += "layout(location = " + std::to_string(3 + k) + ") in vec4 " + slot("vorn_MultiTexCoord", k) + ";\n";
    for (int k = 0; k < SLOTS; k++)
        if (v.texCoord[k] || f.texCoord[k]) h += "out vec4 " + slot("vorn_TexCoord", k) + ";\n";
    if (v.frontColor || f.frontColor) h += "out vec4 vorn_FrontColor;\n";
    return h;
}

std::string fragmentHeader(const Usage& f) {
    std::string h = kHeader;
    h += kCommonHeader;
    h += "uniform int vorn_AlphaTest;\nuniform float vorn_AlphaRef;\n";
    for (int k = 0; k < SLOTS; k++)
        if (f.texCoord[k]) h += "in vec4 " + slot("vorn_TexCoord", k) + ";\n";
    if (f.frontColor) h += "in vec4 vorn_FrontColor;\n";
    if (f.fragColor) h += "vec4 vorn_FragColor;\n";
    for (int k = 0; k < SLOTS; k++)
        if (f.fragData[k])
            h += "layout(location = " + std::to_string(k) + ") out vec4 " + slot("vorn_FragData", k) + ";\n";
    return h;
}

// Declarations both stages make alike: matrices and the swizzles of the samplers.
std::string uniforms(const Usage& u) {
    std::string h;
    for (int m = 0; m < MATRIX_COUNT; m++)
        if (u.matrix[m])
            h += std::string("uniform ") + kMatrices[m].type + " vorn_" + (kMatrices[m].legacy + 3) + ";\n";
    for (int k = 0; k < SLOTS; k++)
        if (u.textureMatrix[k]) h += "uniform mat4 " + slot("vorn_TextureMatrix", k) + ";\n";
    for (const std::string& sampler : u.samplers) h += "uniform mat3x4 vorn_Swizzle_" + sampler + ";\n";
    if (u.noSwizzle) h += kNoSwizzle;
    return h;
}

std::string vertexMain(const Usage& v) {
    std::string m = "void main()\n{\n    vorn_main();\n";
    // The fixed pipeline clamps the vertex colours it interpolates.
    if (v.frontColor) m += "    vorn_FrontColor = clamp(vorn_FrontColor, 0.0, 1.0);\n";
    return m + "}\n";
}

std::string fragmentMain(const Usage& f) {
    std::string m = "void main()\n{\n    vorn_main();\n";
    // gl_FragColor goes to every draw buffer.
    if (f.fragColor) m += "    vorn_FragData0 = vorn_FragColor;\n    vorn_FragData1 = vorn_FragColor;\n";
    // The alpha test: vorn_AlphaTest's bits 0, 1 and 2 fail alpha below, equal to and above
    // the reference (0 always passes, 7 never), so the outcome's bit index picks the verdict.
    if (f.fragData[0])
        m += "    float vorn_alpha = vorn_FragData0.a;\n"
             "    int vorn_outcome = int(vorn_alpha >= vorn_AlphaRef) + int(vorn_alpha > vorn_AlphaRef);\n"
             "    if (((vorn_AlphaTest >> vorn_outcome) & 1) != 0) discard;\n";
    return m + "}\n";
}

std::string join(const std::vector<Token>& t) {
    std::string s;
    for (const Token& tok : t) s += tok.before + tok.text + tok.after;
    if (!s.empty() && s.back() != '\n') s += '\n';
    return s;
}

}  // namespace

TranslatedShaders es3TranslateShaders(const std::string& vertex, const std::string& fragment, bool swizzleLookups) {
    std::vector<Token> vt = lex(vertex), ft = lex(fragment);
    int vertexLine = dropDirectives(vt), fragmentLine = dropDirectives(ft);
    Usage v{}, f{};
    v.vertexStage = true;
    for (auto stage : {std::make_pair(&vt, &v), std::make_pair(&ft, &f)}) {
        classifyZones(*stage.first);
        renameReserved(*stage.first);
        renameBuiltins(*stage.first, stage.second);
    }
    if (swizzleLookups) {
        for (auto stage : {std::make_pair(&vt, &v), std::make_pair(&ft, &f)}) {
            std::vector<std::string> parameters;
            std::vector<SamplerFunction> functions = addSwizzleParameters(*stage.first, &parameters);
            addMacroSwizzleParameters(*stage.first, &functions);
            wrapLookups(*stage.first, stage.second->samplers, parameters);
            std::vector<std::string> names = stage.second->samplers;
            names.insert(names.end(), parameters.begin(), parameters.end());
            passSwizzles(*stage.first, functions, names, stage.second);
        }
    } else {
        v.samplers.clear();  // no swizzle uniforms either
        f.samplers.clear();
    }

    TranslatedShaders out;
    out.vertex = vertexHeader(v, f) + uniforms(v) + "#line " + std::to_string(vertexLine) + "\n" + join(vt);
    out.fragment = fragmentHeader(f) + uniforms(f) + "#line " + std::to_string(fragmentLine) + "\n" + join(ft);
    if (v.hasMain) out.vertex += vertexMain(v);
    if (f.hasMain) out.fragment += fragmentMain(f);
    return out;
}

std::string es3TranslatedName(const std::string& name) { return isReserved(name) ? kUserPrefix + name : name; }

std::string es3UserName(const std::string& translated) {
    size_t prefix = std::string(kUserPrefix).size();
    if (translated.compare(0, prefix, kUserPrefix) == 0 && isReserved(translated.substr(prefix)))
        return translated.substr(prefix);
    return translated;
}
