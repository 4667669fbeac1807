// The setup dialog on SDL2: a small fixed-size window with its own GL context, drawn with
// Dear ImGui (Debian's libimgui and its SDL2 and OpenGL2 backends). The banner on top, the
// mode list, the aspect list, the three check boxes, "Exit" and the default button "Run", laid
// out after dialog template 101 at 1.5 x 1.625 pixels per dialog unit, widened so the toolkit's
// font fits. The banner and the icon are the program's own resources, built into it.
// Keyboard: Tab and Shift+Tab move between the controls in template order (Run is no tab stop),
// the arrows, Home, End, Page Up and Page Down move the selection of a list, Space toggles a check
// box or presses Exit, Enter presses Exit when it has the focus and Run otherwise; Escape does
// nothing. Closing the window, Ctrl+C and SIGTERM are "Exit".
// Window, context and toolkit are torn down completely before the dialog returns.
// Not implemented: the numbered errors of list and control operations, which cannot fail here.
// Raised: 7678 and 9822 (Run with no row selected), 1299 (banner unreadable), 1712 (banner
// texture refused).
#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/sdl2/sdl2_backend.h"

extern const unsigned char vornBannerBmp[];
extern const unsigned long vornBannerBmpSize;
extern const unsigned char vornIconIco[];
extern const unsigned long vornIconIcoSize;

// The controls that take the keyboard focus, in tab order.
enum DialogFocus { FOCUS_MODES, FOCUS_ASPECTS, FOCUS_FULLSCREEN, FOCUS_LOOP, FOCUS_EXIT, FOCUS_ANTIALIAS, FOCUS_COUNT };

struct DialogState {
    PlatformSetupDialog* dialog;
    int modeRow;  // selected rows, -1 for none
    int aspectRow;
    bool fullscreen, loop, antialias;
    int focus;
    bool scrollModes, scrollAspects;  // bring the selected row into view on the next frame
    int result;                       // -1 while the dialog runs
    // The mouse as the window's own events report it: position, and buttons down or pressed
    // since the last frame (a click within one frame still counts).
    bool mouseInside;
    float mouseX, mouseY;
    bool mouseDown[3], mousePressed[3];
};

static Sdl2DialogFrameHook frameHook = nullptr;

void sdl2SetDialogFrameHook(Sdl2DialogFrameHook hook) { frameHook = hook; }

// Layout in pixels of the client area.
static const float listTop = 104, listHeight = 60;
static const float modeListX = 3, modeListWidth = 309, aspectListX = 315, aspectListWidth = 42;
static const float bottomRowY = 167, bottomRowHeight = 25;
static const float buttonWidth = 46;

static int rowWithData(const PlatformDialogItem* items, int count, int data) {
    for (int k = 0; k < count; k++)
        if (items[k].data == data) return k;
    return -1;
}

static void moveRow(int* row, int count, int delta, bool* scroll) {
    if (count <= 0) return;
    int next = *row < 0 ? (delta > 0 ? 0 : count - 1) : *row + delta;
    if (next < 0) next = 0;
    if (next >= count) next = count - 1;
    *row = next;
    *scroll = true;
}

static void onKey(DialogState* s, const SDL_Keysym& key) {
    int rows = 0, *row = nullptr;
    bool* scroll = nullptr;
    if (s->focus == FOCUS_MODES) {
        rows = s->dialog->modeCount;
        row = &s->modeRow;
        scroll = &s->scrollModes;
    } else if (s->focus == FOCUS_ASPECTS) {
        rows = s->dialog->aspectCount;
        row = &s->aspectRow;
        scroll = &s->scrollAspects;
    }
    const int page = 3;
    switch (key.sym) {
    case SDLK_TAB: s->focus = (s->focus + ((key.mod & KMOD_SHIFT) ? FOCUS_COUNT - 1 : 1)) % FOCUS_COUNT; break;
    case SDLK_UP:
    case SDLK_LEFT:
        if (row) moveRow(row, rows, -1, scroll);
        break;
    case SDLK_DOWN:
    case SDLK_RIGHT:
        if (row) moveRow(row, rows, 1, scroll);
        break;
    case SDLK_PAGEUP:
        if (row) moveRow(row, rows, -page, scroll);
        break;
    case SDLK_PAGEDOWN:
        if (row) moveRow(row, rows, page, scroll);
        break;
    case SDLK_HOME:
        if (row) moveRow(row, rows, -rows, scroll);
        break;
    case SDLK_END:
        if (row) moveRow(row, rows, rows, scroll);
        break;
    case SDLK_SPACE:
        if (s->focus == FOCUS_FULLSCREEN) s->fullscreen = !s->fullscreen;
        if (s->focus == FOCUS_LOOP) s->loop = !s->loop;
        if (s->focus == FOCUS_ANTIALIAS) s->antialias = !s->antialias;
        if (s->focus == FOCUS_EXIT) s->result = PLATFORM_DIALOG_EXIT;
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: s->result = s->focus == FOCUS_EXIT ? PLATFORM_DIALOG_EXIT : PLATFORM_DIALOG_RUN; break;
    default: break;  // Escape included: the dialog is left only through Run or Exit
    }
}

// A thin frame around the control that has the keyboard focus.
static void markFocus(const DialogState* s, int control) {
    if (s->focus != control) return;
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x - 2, a.y - 2), ImVec2(b.x + 2, b.y + 2),
                                        IM_COL32(235, 235, 235, 255), 0, 0, 1);
}

static void takeFocusOnClick(DialogState* s, int control) {
    if (ImGui::IsItemActivated()) s->focus = control;
}

static void drawList(DialogState* s, const char* id, const PlatformDialogItem* items, int count, int* row, bool* scroll,
                     int control, float x, float width) {
    ImGui::SetCursorPos(ImVec2(x, listTop));
    if (ImGui::BeginListBox(id, ImVec2(width, listHeight))) {
        for (int k = 0; k < count; k++) {
            ImGui::PushID(k);
            if (ImGui::Selectable(items[k].text, *row == k)) *row = k;
            takeFocusOnClick(s, control);
            if (*scroll && *row == k) ImGui::SetScrollHereY(0.5f);
            ImGui::PopID();
        }
        *scroll = false;
        ImGui::EndListBox();
    }
    ImGui::SetCursorPos(ImVec2(x, listTop));
    ImGui::Dummy(ImVec2(width, listHeight));  // the whole list box as one item, for the focus frame
    markFocus(s, control);
}

static void drawCheckBox(DialogState* s, const char* text, bool* value, int control) {
    ImGui::Checkbox(text, value);
    takeFocusOnClick(s, control);
    markFocus(s, control);
}

static void drawDialog(DialogState* s, GLuint banner, int bannerWidth, int bannerHeight) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("VORN", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus);
    if (banner) {
        ImGui::SetCursorPos(ImVec2(SDL2_DIALOG_BANNER_X, SDL2_DIALOG_BANNER_Y));
        ImGui::Image((ImTextureID)(intptr_t)banner, ImVec2((float)bannerWidth, (float)bannerHeight));
    }
    PlatformSetupDialog* d = s->dialog;
    drawList(s, "##modes", d->modes, d->modeCount, &s->modeRow, &s->scrollModes, FOCUS_MODES, modeListX, modeListWidth);
    drawList(s, "##aspects", d->aspects, d->aspectCount, &s->aspectRow, &s->scrollAspects, FOCUS_ASPECTS, aspectListX,
             aspectListWidth);

    // The group box around the three check boxes.
    const float groupX = 3, groupWidth = 252;
    ImVec2 origin = ImGui::GetWindowPos();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(origin.x + groupX, origin.y + bottomRowY),
                                        ImVec2(origin.x + groupX + groupWidth, origin.y + bottomRowY + bottomRowHeight),
                                        ImGui::GetColorU32(ImGuiCol_Border));
    const float checkY = bottomRowY + 5;
    ImGui::SetCursorPos(ImVec2(groupX + 6, checkY));
    drawCheckBox(s, "Fullscreen", &s->fullscreen, FOCUS_FULLSCREEN);
    ImGui::SameLine(0, 8);
    drawCheckBox(s, "Loop", &s->loop, FOCUS_LOOP);
    ImGui::SameLine(0, 8);
    drawCheckBox(s, "Anti-alias", &s->antialias, FOCUS_ANTIALIAS);

    const float runX = io.DisplaySize.x - 3 - buttonWidth, exitX = runX - 4 - buttonWidth;
    ImGui::SetCursorPos(ImVec2(exitX, bottomRowY));
    if (ImGui::Button("Exit", ImVec2(buttonWidth, bottomRowHeight - 1))) s->result = PLATFORM_DIALOG_EXIT;
    takeFocusOnClick(s, FOCUS_EXIT);
    markFocus(s, FOCUS_EXIT);
    // Run is the default button: Enter presses it.
    ImGui::SetCursorPos(ImVec2(runX, bottomRowY));
    ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetColorU32(ImGuiCol_ButtonHovered));
    if (ImGui::Button("Run", ImVec2(buttonWidth, bottomRowHeight - 1))) s->result = PLATFORM_DIALOG_RUN;
    ImGui::PopStyleColor();
    ImGui::End();
}

// The banner as a GL texture (nearest filtering: drawn at its own size). 0 when it cannot be made.
static GLuint bannerTexture(PlatformSetupDialog* dialog, int* width, int* height) {
    SDL_Surface* bmp = SDL_LoadBMP_RW(SDL_RWFromConstMem(vornBannerBmp, (int)vornBannerBmpSize), 1);
    SDL_Surface* rgba = bmp ? SDL_ConvertSurfaceFormat(bmp, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (bmp) SDL_FreeSurface(bmp);
    if (!rgba) {
        if (dialog->fail) dialog->fail(1299);
        return 0;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    *width = rgba->w;
    *height = rgba->h;
    SDL_FreeSurface(rgba);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        if (dialog->fail) dialog->fail(1712);
        return 0;
    }
    return texture;
}

static unsigned readU16(const unsigned char* p) { return p[0] | (unsigned)p[1] << 8; }
static uint32_t readU32(const unsigned char* p) { return readU16(p) | (uint32_t)readU16(p + 2) << 16; }

// The window icon from the program's icon file: its 32-bit image closest to 32 pixels.
static SDL_Surface* iconSurface() {
    const unsigned char* ico = vornIconIco;
    const unsigned long size = vornIconIcoSize;
    if (size < 6 || readU16(ico + 2) != 1) return nullptr;
    int count = (int)readU16(ico + 4), best = -1, bestSide = 0;
    for (int k = 0; k < count && 6 + 16 * (unsigned long)(k + 1) <= size; k++) {
        const unsigned char* e = ico + 6 + 16 * k;
        int side = e[0] ? e[0] : 256;
        if (readU16(e + 6) != 32) continue;
        if (best < 0 || (side <= 32 && side > bestSide) || (bestSide > 32 && side < bestSide)) {
            best = k;
            bestSide = side;
        }
    }
    if (best < 0) return nullptr;
    const unsigned char* e = ico + 6 + 16 * best;
    uint32_t bytes = readU32(e + 8), offset = readU32(e + 12);
    int side = bestSide;
    unsigned long pixelBytes = (unsigned long)side * side * 4;
    if (offset > size || bytes > size - offset || bytes < 40 + pixelBytes) return nullptr;
    const unsigned char* dib = ico + offset;
    if (readU32(dib) != 40 || (int)readU32(dib + 4) != side || (int)readU32(dib + 8) != 2 * side ||
        readU16(dib + 14) != 32 || readU32(dib + 16) != 0)
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_BGRA32);
    if (!surface) return nullptr;
    for (int y = 0; y < side; y++)  // rows are stored bottom-up
        SDL_memcpy((unsigned char*)surface->pixels + y * surface->pitch, dib + 40 + (side - 1 - y) * side * 4,
                   side * 4);
    return surface;
}

// Takes the events waiting; keys drive the controls, the rest goes to the toolkit.
static void takeEvents(DialogState* s, SDL_Window* window) {
    SDL_Event e;
    while (s->result < 0 && SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
                                   e.window.windowID == SDL_GetWindowID(window)))
            s->result = PLATFORM_DIALOG_EXIT;
        else if (e.type == SDL_KEYDOWN)
            onKey(s, e.key.keysym);
        else if (e.type == SDL_MOUSEMOTION) {
            s->mouseInside = true;
            s->mouseX = (float)e.motion.x;
            s->mouseY = (float)e.motion.y;
        } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            s->mouseInside = true;
            s->mouseX = (float)e.button.x;
            s->mouseY = (float)e.button.y;
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            s->mouseDown[b] = e.type == SDL_MOUSEBUTTONDOWN;
            if (s->mouseDown[b]) s->mousePressed[b] = true;
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE)
            s->mouseInside = false;
        else if (e.type == SDL_MOUSEWHEEL || e.type == SDL_WINDOWEVENT)
            ImGui_ImplSDL2_ProcessEvent(&e);
    }
    if (sdl2TakeTerminationRequest()) s->result = PLATFORM_DIALOG_EXIT;
}

PlatformDialogResult platformRunSetupDialog(PlatformSetupDialog* dialog) {
    if (!platformInit()) return PLATFORM_DIALOG_EXIT;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow("VORN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SDL2_DIALOG_WIDTH, SDL2_DIALOG_HEIGHT,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_UTILITY);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        // Without a dialog the run goes on with the choices it was given.
        char text[256];
        snprintf(text, sizeof text, "The setup dialog could not open (%s); starting with the run options.",
                 SDL_GetError());
        platformMessageBox(text, "VORN", PLATFORM_ICON_WARNING);
        if (window) SDL_DestroyWindow(window);
        return PLATFORM_DIALOG_RUN;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);
    SDL_Surface* icon = iconSurface();
    if (icon) SDL_SetWindowIcon(window, icon);
    SDL_RaiseWindow(window);  // the keyboard goes to the dialog at once

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the program writes no files
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(0, 0);
    style.WindowBorderSize = 0;
    style.FramePadding = ImVec2(3, 1);
    style.ItemInnerSpacing = ImVec2(4, 4);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.06f, 0.06f, 0.07f, 1);
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL2_Init();

    DialogState s = {};
    s.dialog = dialog;
    s.modeRow = rowWithData(dialog->modes, dialog->modeCount, dialog->modeNumber);
    s.aspectRow = rowWithData(dialog->aspects, dialog->aspectCount, dialog->aspectChoice);
    s.fullscreen = dialog->fullscreen != 0;
    s.loop = dialog->loop != 0;
    s.antialias = dialog->antialias != 0;
    s.focus = FOCUS_MODES;
    s.scrollModes = s.scrollAspects = true;
    s.result = -1;
    int bannerWidth = 0, bannerHeight = 0;
    GLuint banner = bannerTexture(dialog, &bannerWidth, &bannerHeight);

    for (int frame = 0; s.result < 0; frame++) {
        takeEvents(&s, window);
        if (s.result >= 0) break;
        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // The mouse from the dialog's own events rather than the toolkit's reading of SDL's global
        // state, which needs a window manager to give the window the mouse focus first.
        io.MousePos = s.mouseInside ? ImVec2(s.mouseX, s.mouseY) : ImVec2(-FLT_MAX, -FLT_MAX);
        for (int b = 0; b < 3; b++) {
            io.MouseDown[b] = s.mouseDown[b] || s.mousePressed[b];
            s.mousePressed[b] = false;
        }
        ImGui::NewFrame();
        drawDialog(&s, banner, bannerWidth, bannerHeight);
        ImGui::Render();
        glViewport(0, 0, (int)io.DisplaySize.x, (int)io.DisplaySize.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        if (frameHook) frameHook(frame);
        SDL_GL_SwapWindow(window);
        SDL_WaitEventTimeout(nullptr, 50);  // idle until input, at most 20 frames a second
    }

    if (s.result == PLATFORM_DIALOG_RUN) {
        if (s.modeRow < 0 && dialog->fail) dialog->fail(7678);
        dialog->modeNumber = s.modeRow >= 0 ? dialog->modes[s.modeRow].data : -1;
        if (s.aspectRow < 0 && dialog->fail) dialog->fail(9822);
        dialog->aspectChoice = s.aspectRow >= 0 ? dialog->aspects[s.aspectRow].data : -1;
        dialog->fullscreen = s.fullscreen;
        dialog->loop = s.loop;
        dialog->antialias = s.antialias;
    }

    if (banner) glDeleteTextures(1, &banner);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    if (icon) SDL_FreeSurface(icon);
    // Nothing of the dialog's window reaches the show's message queue.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    SDL_FlushEvent(SDL_QUIT);
    return (PlatformDialogResult)s.result;
}
