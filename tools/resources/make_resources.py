#!/usr/bin/python3
"""Makes the program's resources under resources/: the setup dialog's banner, the program
icon and the Win32 resource script that binds them to the dialog template.

Run from the repository root: /usr/bin/python3 tools/resources/make_resources.py
Everything is drawn here with Debian's DejaVu fonts; the output is deterministic.

- banner.bmp: 320x100, 24 bits per pixel, uncompressed, white lettering on black (bitmap 2001)
- vorn.ico:   the program icon at 16, 32 and 48 pixels, 32-bit with alpha (icon 1)
- vorn.rc:    dialog template 101, bitmap 2001 and icon 1, for windres or rc.exe
"""
import os
import struct

from PIL import Image, ImageDraw, ImageFont

OUT = "resources"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BANNER_SIZE = (320, 100)


def tracked_text(draw, x, y, text, font, spacing, fill):
    """Draws text letter by letter with extra spacing; returns the end x."""
    for ch in text:
        draw.text((x, y), ch, font=font, fill=fill)
        x += draw.textlength(ch, font=font) + spacing
    return x - spacing


def text_width(draw, text, font, spacing):
    return sum(draw.textlength(ch, font=font) for ch in text) + spacing * (len(text) - 1)


def banner():
    """The name in wide white capitals over a thin rule and the subtitle, on black."""
    w, h = BANNER_SIZE
    scale = 4  # drawn large and reduced, for smooth edges
    img = Image.new("L", (w * scale, h * scale), 0)
    draw = ImageDraw.Draw(img)
    big = ImageFont.truetype(FONT_BOLD, 52 * scale)
    small = ImageFont.truetype(FONT, 10 * scale)
    title, title_spacing = "VORN", 14 * scale
    tw = text_width(draw, title, big, title_spacing)
    top = big.getbbox("V")[1]
    tracked_text(draw, (w * scale - tw) / 2, 12 * scale - top, title, big, title_spacing, 255)
    rule_y = 74 * scale
    draw.rectangle([40 * scale, rule_y, (w - 40) * scale - 1, rule_y + scale - 1], fill=255)
    sub, sub_spacing = "A REAL-TIME AUDIOVISUAL SHOW", 2 * scale
    sw = text_width(draw, sub, small, sub_spacing)
    tracked_text(draw, (w * scale - sw) / 2, 80 * scale, sub, small, sub_spacing, 200)
    grey = img.resize((w, h), Image.LANCZOS)
    return Image.merge("RGB", (grey, grey, grey))


def icon_image(size):
    """A white V in a black rounded square, with transparent corners."""
    scale = 8
    s = size * scale
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle([0, 0, s - 1, s - 1], radius=s // 5, fill=(0, 0, 0, 255))
    m = s * 0.2        # margin
    t = s * 0.17       # stroke width
    top, bottom = s * 0.22, s * 0.80
    left, right, mid = m, s - m, s / 2
    draw.polygon([(left, top), (left + t, top), (mid, bottom - t * 1.1), (right - t, top), (right, top),
                  (mid + t * 0.55, bottom), (mid - t * 0.55, bottom)], fill=(255, 255, 255, 255))
    return img.resize((size, size), Image.LANCZOS)


def ico_entry(img):
    """One icon image as a 32-bit DIB: header (double height), BGRA rows bottom-up, AND mask."""
    w, h = img.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    px = img.load()
    rows = []
    for y in range(h - 1, -1, -1):
        rows.append(b"".join(struct.pack("BBBB", px[x, y][2], px[x, y][1], px[x, y][0], px[x, y][3])
                             for x in range(w)))
    mask_stride = ((w + 31) // 32) * 4
    mask = []
    for y in range(h - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(w):
            if px[x, y][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask.append(bytes(bits))
    return header + b"".join(rows) + b"".join(mask)


def write_ico(path, images):
    entries = [ico_entry(img) for img in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for img, data in zip(images, entries):
        w, h = img.size
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(entries))


# Dialog template 101: ids, classes, texts, positions, sizes (dialog units) and styles, in
# template order.
CONTROLS = [
    ('""', 103, "Button", "BS_GROUPBOX", (2, 99, 136, 19), ""),
    ('""', 1005, "ListBox",
     "WS_VSCROLL | WS_TABSTOP | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT", (2, 64, 182, 37), "WS_EX_CLIENTEDGE"),
    ('""', 1006, "ListBox", "WS_TABSTOP | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT", (186, 64, 28, 37),
     "WS_EX_CLIENTEDGE"),
    ('"Fullscreen"', 1003, "Button", "BS_AUTOCHECKBOX | WS_TABSTOP", (6, 105, 46, 11), ""),
    ('"Loop"', 1004, "Button", "BS_AUTOCHECKBOX | WS_TABSTOP", (56, 105, 32, 11), ""),
    ('"Exit"', 1002, "Button", "BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP", (142, 103, 34, 15), ""),
    ('"Run"', 1001, "Button", "BS_DEFPUSHBUTTON | BS_FLAT", (180, 103, 34, 15), ""),
    ('"Anti-alias"', 102, "Button", "BS_AUTOCHECKBOX | WS_TABSTOP", (92, 105, 42, 11), ""),
]


def resource_script():
    lines = [
        "// The program's resources: the setup dialog (template 101), its banner (bitmap 2001)",
        "// and the program icon (icon 1). Made by tools/resources/make_resources.py.",
        "#include <windows.h>",
        "",
        '1 ICON "vorn.ico"',
        '2001 BITMAP "banner.bmp"',
        "",
        "101 DIALOGEX 6, 5, 216, 120",
        "STYLE WS_VISIBLE | WS_CAPTION | DS_SETFONT | DS_CENTER",
        "EXSTYLE WS_EX_TOPMOST | WS_EX_TOOLWINDOW",
        'CAPTION "VORN"',
        'FONT 8, "MS Sans Serif"',
        "BEGIN",
    ]
    for text, cid, cls, style, (x, y, w, h), ex in CONTROLS:
        line = f'    CONTROL {text}, {cid}, "{cls}", WS_CHILD | WS_VISIBLE | {style}, {x}, {y}, {w}, {h}'
        if ex:
            line += f", {ex}"
        lines.append(line)
    lines += ["END", ""]
    return "\n".join(lines)


def main():
    os.makedirs(OUT, exist_ok=True)
    banner().save(os.path.join(OUT, "banner.bmp"), "BMP")
    write_ico(os.path.join(OUT, "vorn.ico"), [icon_image(s) for s in (16, 32, 48)])
    with open(os.path.join(OUT, "vorn.rc"), "w") as f:
        f.write(resource_script())


if __name__ == "__main__":
    main()
