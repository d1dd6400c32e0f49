#!/usr/bin/env python3
"""Renders a tmux pane capture (capture-pane -e -p: text with SGR colour
sequences) as a PNG of a terminal, one cell per column.

Usage: ansi_to_png.py CAPTURE.txt OUT.png [COLUMNS ROWS]
Needs python3-pil and a monospace CJK font (fonts-vlgothic, or
fonts-noto-cjk); set VEMRO_SHOT_FONT to use another font file.
"""
import os
import re
import sys
import unicodedata

from PIL import Image, ImageDraw, ImageFont

FONT_CANDIDATES = [
    os.environ.get("VEMRO_SHOT_FONT", ""),
    "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
]

# The eight terminal colours and their bright forms, as a dark terminal
# theme shows them.
PALETTE = [
    (0, 0, 0), (205, 49, 49), (13, 188, 121), (229, 229, 16),
    (36, 114, 200), (188, 63, 188), (17, 168, 205), (229, 229, 229),
    (102, 102, 102), (241, 76, 76), (35, 209, 139), (245, 245, 67),
    (59, 142, 234), (214, 112, 214), (41, 184, 219), (255, 255, 255),
]
DEFAULT_FG = PALETTE[7]
DEFAULT_BG = (0, 0, 0)
CELL_W, CELL_H, FONT_SIZE = 10, 20, 18

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def colour_256(n):
    if n < 16:
        return PALETTE[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[n // 36], steps[n // 6 % 6], steps[n % 6])
    level = 8 + 10 * (n - 232)
    return (level, level, level)


def apply_sgr(params, state):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=None, bg=None, reverse=False, bold=False, underline=False)
        elif c == 1:
            state["bold"] = True
        elif c == 4:
            state["underline"] = True
        elif c == 7:
            state["reverse"] = True
        elif c == 22:
            state["bold"] = False
        elif c == 24:
            state["underline"] = False
        elif c == 27:
            state["reverse"] = False
        elif 30 <= c <= 37:
            state["fg"] = PALETTE[c - 30]
        elif 90 <= c <= 97:
            state["fg"] = PALETTE[c - 90 + 8]
        elif c == 39:
            state["fg"] = None
        elif 40 <= c <= 47:
            state["bg"] = PALETTE[c - 40]
        elif 100 <= c <= 107:
            state["bg"] = PALETTE[c - 100 + 8]
        elif c == 49:
            state["bg"] = None
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if c == 38 else "bg"] = colour_256(codes[i + 2])
            i += 2
        i += 1


# Box pieces drawn as lines, so that they join up in a narrow cell whatever
# width the font gives them: which of left, right, up, down each one has.
BOX = {
    "─": "lr", "│": "ud", "┌": "rd", "┐": "ld", "└": "ru", "┘": "lu",
    "├": "udr", "┤": "udl", "┬": "lrd", "┴": "lru", "┼": "lrud",
}


def draw_box(draw, ch, left, top, width, fg):
    cx, cy = left + width * CELL_W // 2, top + CELL_H // 2
    right, bottom = left + width * CELL_W - 1, top + CELL_H - 1
    arms = BOX[ch]
    if "l" in arms:
        draw.line([left, cy, cx, cy], fill=fg, width=2)
    if "r" in arms:
        draw.line([cx, cy, right, cy], fill=fg, width=2)
    if "u" in arms:
        draw.line([cx, top, cx, cy], fill=fg, width=2)
    if "d" in arms:
        draw.line([cx, cy, cx, bottom], fill=fg, width=2)


def cells_of(lines):
    """Each line as a list of (character, width, state) cells."""
    state = dict(fg=None, bg=None, reverse=False, bold=False, underline=False)
    rows = []
    for line in lines:
        row, pos = [], 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                apply_sgr(m.group(1), state)
                pos = m.end()
                continue
            ch = line[pos]
            pos += 1
            if ch == "\x1b":  # another sequence: skip its introducer
                continue
            width = 2 if unicodedata.east_asian_width(ch) in "WF" else 1
            row.append((ch, width, dict(state)))
        rows.append(row)
    return rows


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    columns = int(sys.argv[3]) if len(sys.argv) > 3 else 80
    rows_wanted = int(sys.argv[4]) if len(sys.argv) > 4 else 25
    font_path = next((f for f in FONT_CANDIDATES if f and os.path.exists(f)), None)
    if not font_path:
        sys.exit("no CJK font found: apt-get install fonts-vlgothic (or set VEMRO_SHOT_FONT)")
    font = ImageFont.truetype(font_path, FONT_SIZE)
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")[:rows_wanted]
    image = Image.new("RGB", (columns * CELL_W, rows_wanted * CELL_H), DEFAULT_BG)
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(cells_of(lines)):
        x = 0
        for ch, width, st in row:
            if x >= columns:
                break
            fg = st["fg"] or DEFAULT_FG
            bg = st["bg"] or DEFAULT_BG
            if st["reverse"]:
                fg, bg = (st["bg"] or DEFAULT_BG), (st["fg"] or DEFAULT_FG)
            left, top = x * CELL_W, y * CELL_H
            draw.rectangle([left, top, left + width * CELL_W - 1, top + CELL_H - 1], fill=bg)
            if ch in BOX:
                draw_box(draw, ch, left, top, width, fg)
            elif ch != " ":
                draw.text((left, top + 1), ch, font=font, fill=fg)
            if st["underline"]:
                draw.line([left, top + CELL_H - 2, left + width * CELL_W - 1, top + CELL_H - 2], fill=fg)
            x += width
    image.save(sys.argv[2])


if __name__ == "__main__":
    main()
