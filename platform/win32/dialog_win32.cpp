// The setup dialog on Windows: dialog template 101 and banner bitmap 2001 from the program's
// own resources (resources/vorn.rc), run modally before any window exists. The lists and the
// initial choices come from the portable dialog model; "Run" writes the selected rows' item
// data and the check boxes back. Every failing control call is reported by its number.
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/win32_backend.h"

enum {
    DIALOG_TEMPLATE = 101,
    BANNER_BITMAP = 2001,
    ID_RUN = 1001,
    ID_EXIT = 1002,
    ID_FULLSCREEN = 1003,
    ID_LOOP = 1004,
    ID_MODES = 1005,
    ID_ASPECTS = 1006,
    ID_ANTIALIAS = 102,
    CLOSE_REQUEST_TIMER = 1,  // looks for Ctrl+C in the console ten times a second
};

static PlatformSetupDialog* shown;  // the dialog being run (one at a time, modal)

static void fail(int errorNumber) {
    if (shown->fail) shown->fail(errorNumber);
}

// The numbers reported for one list: not found, and per aspect row adding and item data.
struct ListErrors {
    int notFound;
    int add[3];
    int setData[3];
    int select;
};

static void fillList(HWND dialog, int id, const PlatformDialogItem* items, int count, int selectedData,
                     const ListErrors& errors, int perRow) {
    HWND list = GetDlgItem(dialog, id);
    if (!list) {
        fail(errors.notFound);
        return;
    }
    int selectedRow = -1;
    for (int row = 0; row < count; ++row) {
        int slot = perRow ? row : 0;
        LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)items[row].text);
        if (index == LB_ERR || index == LB_ERRSPACE) {
            fail(errors.add[slot]);
            continue;
        }
        if (SendMessageA(list, LB_SETITEMDATA, (WPARAM)index, (LPARAM)items[row].data) == LB_ERR)
            fail(errors.setData[slot]);
        if (selectedRow < 0 && items[row].data == selectedData) selectedRow = (int)index;
    }
    if (selectedRow < 0 && count > 0) selectedRow = 0;
    if (selectedRow >= 0 && SendMessageA(list, LB_SETCURSEL, (WPARAM)selectedRow, 0) == LB_ERR) fail(errors.select);
}

static void initialise(HWND dialog) {
    CheckDlgButton(dialog, ID_FULLSCREEN, shown->fullscreen ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, ID_LOOP, shown->loop ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, ID_ANTIALIAS, shown->antialias ? BST_CHECKED : BST_UNCHECKED);
    static const ListErrors modeErrors = {7251, {5127, 5127, 5127}, {1189, 1189, 1189}, 8812};
    static const ListErrors aspectErrors = {6109, {7989, 8661, 8491}, {7619, 6561, 9914}, 1231};
    fillList(dialog, ID_MODES, shown->modes, shown->modeCount, shown->modeNumber, modeErrors, 0);
    fillList(dialog, ID_ASPECTS, shown->aspects, shown->aspectCount < 3 ? shown->aspectCount : 3,
             shown->aspectChoice, aspectErrors, 1);
}

static void paintBanner(HWND dialog) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP banner = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(BANNER_BITMAP));
    if (!banner) {
        fail(1299);
    } else {
        HGDIOBJ previous = SelectObject(memory, banner);
        BITMAP info;
        if (!GetObjectA(banner, sizeof info, &info)) {
            fail(8162);
        } else if (!BitBlt(dc, 2, 2, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY)) {
            fail(1712);
        }
        SelectObject(memory, previous);
        DeleteObject(banner);
    }
    DeleteDC(memory);
    EndPaint(dialog, &paint);
}

// Reads the selected row's item data of a list into *data (-1 when it cannot be read),
// reporting by number what fails.
static void readSelection(HWND dialog, int id, int notFound, int noSelection, int noData, int* data) {
    *data = -1;
    HWND list = GetDlgItem(dialog, id);
    if (!list) {
        fail(notFound);
        return;
    }
    LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (row == LB_ERR) {
        fail(noSelection);
        return;
    }
    LRESULT value = SendMessageA(list, LB_GETITEMDATA, (WPARAM)row, 0);
    if (value == LB_ERR) {
        fail(noData);
        return;
    }
    *data = (int)value;
}

static void run(HWND dialog) {
    shown->fullscreen = IsDlgButtonChecked(dialog, ID_FULLSCREEN) == BST_CHECKED;
    shown->loop = IsDlgButtonChecked(dialog, ID_LOOP) == BST_CHECKED;
    shown->antialias = IsDlgButtonChecked(dialog, ID_ANTIALIAS) == BST_CHECKED;
    readSelection(dialog, ID_MODES, 9456, 7678, 3256, &shown->modeNumber);
    readSelection(dialog, ID_ASPECTS, 4589, 9822, 6123, &shown->aspectChoice);
    EndDialog(dialog, IDOK);
}

static INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        initialise(dialog);
        SetTimer(dialog, CLOSE_REQUEST_TIMER, 100, nullptr);
        return TRUE;
    case WM_TIMER:
        // Ctrl+C in the console is "Exit": taken here, it never reaches the show.
        if (wParam == CLOSE_REQUEST_TIMER && win32TakeCloseRequest()) EndDialog(dialog, 0);
        return TRUE;
    case WM_PAINT:
        paintBanner(dialog);
        return FALSE;
    case WM_COMMAND:
        // Enter arrives as "Run" (the default button); Escape's IDCANCEL does nothing: the
        // dialog is left only through "Run" or "Exit".
        if (LOWORD(wParam) == ID_RUN) run(dialog);
        else if (LOWORD(wParam) == ID_EXIT) EndDialog(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

PlatformDialogResult platformRunSetupDialog(PlatformSetupDialog* dialog) {
    shown = dialog;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(DIALOG_TEMPLATE), nullptr,
                                     dialogProcedure, 0);
    shown = nullptr;
    if (result == -1) {
        // No template in the executable: start with the choices the dialog would have preselected.
        platformMessageBox("The setup dialog could not be shown; starting with the default settings", "VORN",
                           PLATFORM_ICON_WARNING);
        return PLATFORM_DIALOG_RUN;
    }
    return result == IDOK ? PLATFORM_DIALOG_RUN : PLATFORM_DIALOG_EXIT;
}
