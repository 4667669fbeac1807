#!/usr/bin/python3
"""Makes the small JPEG fixtures of the texture and JPEG tests under tests/fixtures/.

Run from the repository root: /usr/bin/python3 tools/make_test_images.py
Every image is drawn here; nothing is taken from elsewhere. The output is deterministic.
"""
import io
import os

from PIL import Image

OUT = os.path.join("tests", "fixtures")

# Flat quadrants of the colour image, with edges on 16-pixel block boundaries so that
# the decoded colours stay close to these values away from the edges.
QUADRANTS = {
    (0, 0): (220, 30, 30),      # top left: red
    (1, 0): (30, 200, 40),      # top right: green
    (0, 1): (40, 50, 210),      # bottom left: blue
    (1, 1): (230, 220, 40),     # bottom right: yellow
}


def save(img, name, **kw):
    img.save(os.path.join(OUT, name), "JPEG", quality=92, **kw)


def colour_image(w, h):
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = QUADRANTS[(x * 2 // w, y * 2 // h)]
    return img


def mask_image(w, h):
    """Horizontal ramp from black to white, saved as a three-component image."""
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            v = x * 255 // (w - 1)
            px[x, y] = (v, v, v)
    return img


def grey_image(w, h):
    img = Image.new("L", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = (x * 4 + y * 2) % 256
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    save(colour_image(640, 480), "colour_640x480.jpg")
    save(mask_image(640, 480), "mask_640x480.jpg")
    save(mask_image(320, 240), "mask_320x240.jpg")
    save(grey_image(64, 64), "grey_64x64.jpg")
    save(Image.new("RGB", (1, 3), (200, 100, 50)), "thin_1x3.jpg")

    # Cut before the start of scan: the header is incomplete, so there is no image to decode.
    buf = io.BytesIO()
    colour_image(64, 48).save(buf, "JPEG", quality=92)
    data = buf.getvalue()
    sos = data.index(b"\xff\xda")
    with open(os.path.join(OUT, "truncated.jpg"), "wb") as f:
        f.write(data[: sos // 2])
    with open(os.path.join(OUT, "not_a_jpeg.jpg"), "wb") as f:
        f.write(b"This file is plain text, not a JPEG image.\n")


if __name__ == "__main__":
    main()
