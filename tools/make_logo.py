#!/usr/bin/env python3
"""Draw the demo's logo: the wordmark BRUMVEL as an 800 x 248 RGBA PNG.

Heavy bevelled capitals with blue faces, black extruded sides, a thin white
outline and a soft dark drop shadow on a fully transparent background. Every
pixel outside the box x 32..751, y 61..196 stays fully transparent, because the
demo places the picture by its whole frame.

Needs Debian's python3-pil, python3-numpy and fonts-dejavu-core.
Usage: make_logo.py [OUT.png]   (defaults to assets/logo.png beside this folder)
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

WIDTH, HEIGHT = 800, 248
BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM = 32, 61, 751, 196  # inclusive
WORD = "BRUMVEL"
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_SIZE = 118
LETTER_SPACING = 6
EXTRUDE_STEPS = 9          # pixels of black side, towards the lower right
OUTLINE_RADIUS = 2         # white outline width in pixels
SHADOW_OFFSET = (7, 8)
SHADOW_BLUR = 5
SHADOW_OPACITY = 0.75
BEVEL_BLUR = 3.5
LIGHT = np.array([-0.55, -0.65, 0.52])  # from the upper left, towards the viewer

FACE_TOP = np.array([150, 205, 255], dtype=float)
FACE_BOTTOM = np.array([20, 70, 210], dtype=float)
SIDE_NEAR = np.array([40, 40, 60], dtype=float)
SIDE_FAR = np.array([0, 0, 0], dtype=float)


def text_mask():
    """Glyph coverage of the word, centred on the allowed box, as floats 0..1."""
    font = ImageFont.truetype(FONT_PATH, FONT_SIZE)
    widths = [font.getbbox(ch)[2] - font.getbbox(ch)[0] for ch in WORD]
    total = sum(widths) + LETTER_SPACING * (len(WORD) - 1)
    top, bottom = font.getbbox(WORD)[1], font.getbbox(WORD)[3]
    box_w = BOX_RIGHT - BOX_LEFT + 1 - EXTRUDE_STEPS - SHADOW_OFFSET[0] - 2 * SHADOW_BLUR
    box_h = BOX_BOTTOM - BOX_TOP + 1 - EXTRUDE_STEPS - SHADOW_OFFSET[1] - 2 * SHADOW_BLUR
    if total > box_w or bottom - top > box_h:
        raise SystemExit("word does not fit: %d x %d in %d x %d" % (total, bottom - top, box_w, box_h))
    image = Image.new("L", (WIDTH, HEIGHT), 0)
    draw = ImageDraw.Draw(image)
    x = BOX_LEFT + SHADOW_BLUR + OUTLINE_RADIUS + (box_w - total) // 2
    y = BOX_TOP + SHADOW_BLUR + OUTLINE_RADIUS + (box_h - (bottom - top)) // 2 - top
    for ch, width in zip(WORD, widths):
        draw.text((x - font.getbbox(ch)[0], y), ch, font=font, fill=255)
        x += width + LETTER_SPACING
    return np.asarray(image, dtype=float) / 255.0


def shifted(mask, dx, dy):
    out = np.zeros_like(mask)
    out[dy:, dx:] = mask[:HEIGHT - dy, :WIDTH - dx]
    return out


def blurred(mask, radius):
    image = Image.fromarray(np.uint8(np.clip(mask, 0, 1) * 255))
    return np.asarray(image.filter(ImageFilter.GaussianBlur(radius)), dtype=float) / 255.0


def dilated(mask, radius):
    image = Image.fromarray(np.uint8(np.clip(mask, 0, 1) * 255))
    return np.asarray(image.filter(ImageFilter.MaxFilter(2 * radius + 1)), dtype=float) / 255.0


def over(dst_rgb, dst_a, src_rgb, src_a):
    """Porter-Duff source-over with straight alpha."""
    out_a = src_a + dst_a * (1 - src_a)
    safe = np.where(out_a > 0, out_a, 1)[..., None]
    out_rgb = (src_rgb * src_a[..., None] + dst_rgb * (dst_a * (1 - src_a))[..., None]) / safe
    return out_rgb, out_a


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = argv[1] if len(argv) > 1 else os.path.join(here, "..", "assets", "logo.png")

    face = text_mask()
    rows = np.linspace(0, 1, HEIGHT)[:, None, None]

    # Extruded sides: the face stamped again one pixel further each step.
    side = np.zeros_like(face)
    side_depth = np.zeros_like(face)
    for step in range(EXTRUDE_STEPS, 0, -1):
        layer = shifted(face, step, step)
        side_depth = np.where(layer > side, step / EXTRUDE_STEPS, side_depth)
        side = np.maximum(side, layer)
    solid = np.maximum(face, side)

    # Bevel: light a height field made by blurring the face coverage.
    height = blurred(face, BEVEL_BLUR)
    gy, gx = np.gradient(height)
    normal = np.dstack([-gx * 6, -gy * 6, np.ones_like(height)])
    normal /= np.linalg.norm(normal, axis=2, keepdims=True)
    light = LIGHT / np.linalg.norm(LIGHT)
    shade = np.clip(normal @ light, 0, 1)
    face_rgb = FACE_BOTTOM + (FACE_TOP - FACE_BOTTOM) * (1 - rows) ** 1.5
    face_rgb = face_rgb * (0.45 + 0.9 * shade[..., None])
    # A thin specular streak across the upper third, like polished metal.
    streak = np.exp(-((rows[..., 0] - 0.40) / 0.05) ** 2) * 0.35
    face_rgb = face_rgb + 255 * streak[..., None]

    side_rgb = SIDE_NEAR + (SIDE_FAR - SIDE_NEAR) * side_depth[..., None]

    outline = np.clip(dilated(solid, OUTLINE_RADIUS) - solid, 0, 1)
    shadow = blurred(shifted(dilated(solid, OUTLINE_RADIUS), *SHADOW_OFFSET), SHADOW_BLUR) * SHADOW_OPACITY

    rgb = np.zeros((HEIGHT, WIDTH, 3))
    alpha = np.zeros((HEIGHT, WIDTH))
    rgb, alpha = over(rgb, alpha, np.zeros_like(rgb), shadow)
    rgb, alpha = over(rgb, alpha, np.full_like(rgb, 255), outline)
    rgb, alpha = over(rgb, alpha, side_rgb, side)
    rgb, alpha = over(rgb, alpha, face_rgb, face)

    keep = np.zeros((HEIGHT, WIDTH), dtype=bool)
    keep[BOX_TOP:BOX_BOTTOM + 1, BOX_LEFT:BOX_RIGHT + 1] = True
    alpha = np.where(keep, alpha, 0)
    rgba = np.dstack([np.clip(rgb, 0, 255), np.clip(alpha * 255, 0, 255)]).round().astype(np.uint8)
    rgba[rgba[..., 3] == 0] = 0
    Image.fromarray(rgba, "RGBA").save(out_path, optimize=True)


if __name__ == "__main__":
    main(sys.argv)
