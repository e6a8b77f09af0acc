#!/usr/bin/env python3
"""Writes every sprite and sound of the game under assets/, deterministically.

    python3 tools/assets/generate.py [--sheet /tmp/sheet.png]

--sheet also writes a contact sheet and a small match preview (not assets).
"""
import argparse
import json
import random
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the tree clean
sys.path.insert(0, str(Path(__file__).resolve().parent))

from raster import Canvas, hexc  # noqa: E402
from sounds import SOUNDS, SR, write_wav  # noqa: E402
from sprites import EXTRAS, SPRITES  # noqa: E402

ROOT = Path(__file__).resolve().parents[2] / "assets"


def build_sprites():
    made = {}
    for name, (maker, _) in SPRITES.items():
        made[name] = maker()
        path = ROOT / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(made[name].png())
    return made


def build_sounds():
    lengths = {}
    for i, (name, (maker, _)) in enumerate(SOUNDS.items()):
        samples = maker(random.Random(100 + i))
        path = ROOT / name
        path.parent.mkdir(parents=True, exist_ok=True)
        write_wav(path, samples)
        lengths[name] = round(len(samples) / SR, 3)
    return lengths


def write_index(made, lengths):
    sprites = []
    for name, (_, purpose) in SPRITES.items():
        entry = {"file": name, "width": made[name].w, "height": made[name].h, "purpose": purpose}
        entry.update(EXTRAS.get(name, {}))
        sprites.append(entry)
    sounds = [{"file": name, "seconds": lengths[name], "rate": SR, "purpose": purpose}
              for name, (_, purpose) in SOUNDS.items()]
    manifest = {"coordinates": "pixels from the top-left corner; up (smaller y) is the facing direction",
                "sprites": sprites, "sounds": sounds}
    (ROOT / "manifest.json").write_text(json.dumps(manifest, indent=1) + "\n")

    lines = ["# Assets", "",
             "Made by `tools/assets/generate.py` (python3, standard library only); "
             "run it again after changing it and commit both. Sprites are RGBA PNG drawn "
             "top-down with the facing direction up (towards the top of the image). "
             "Pixel coordinates count from the top-left corner. Sounds are 16-bit mono "
             f"WAV at {SR} Hz. `manifest.json` holds the same list for code.", "",
             "| file | size | what it is |", "|---|---|---|"]
    for e in sprites:
        extra = "".join(f" {k}: {v}." for k, v in EXTRAS.get(e["file"], {}).items())
        lines.append(f"| `{e['file']}` | {e['width']}x{e['height']} px | {e['purpose']}{extra} |")
    for e in sounds:
        lines.append(f"| `{e['file']}` | {e['seconds']} s | {e['purpose']} |")
    (ROOT / "README.md").write_text("\n".join(lines) + "\n")


def tinted(src, color):
    out = Canvas(src.w, src.h)
    out.px = [[p[0] * color[0], p[1] * color[1], p[2] * color[2], p[3]] for p in src.px]
    return out


def contact_sheet(made, path):
    cell, cols = 136, 8
    rows = (len(made) + cols - 1) // cols
    sheet = Canvas(cols * cell, rows * cell + 400)
    for y in range(sheet.h):
        for x in range(sheet.w):
            v = 0.42 if (x // 8 + y // 8) % 2 else 0.5
            sheet.px[y * sheet.w + x] = [v, v, v, 1.0]
    for i, c in enumerate(made.values()):
        r, k = divmod(i, cols)
        sheet.draw(c, k * cell + (cell - c.w) // 2, r * cell + (cell - c.h) // 2)
    oy = rows * cell
    g = made["sprites/ground.png"]
    for ty in range(4):
        for tx in range(cols * cell // g.w + 1):
            sheet.draw(g, tx * g.w, oy + ty * g.h)
    place = [("sprites/barrier_wall.png", 40, 40), ("sprites/barrier_crate.png", 220, 60),
             ("sprites/barrier_concrete.png", 600, 250), ("sprites/pickup_health.png", 420, 60),
             ("sprites/pickup_shield.png", 500, 60), ("sprites/pickup_zoom.png", 580, 60),
             ("sprites/smoke_big.png", 300, 230), ("sprites/smoke_small.png", 340, 250),
             ("sprites/explosion_2.png", 820, 200), ("sprites/shell.png", 200, 200),
             ("ui/joystick_base.png", 20, 260), ("ui/joystick_knob.png", 52, 292),
             ("ui/fire_button.png", 960, 280), ("ui/fire_ready.png", 960, 280),
             ("ui/signal_3.png", 1020, 20), ("ui/icon_menu.png", 940, 20)]
    for name, x, y in place:
        sheet.draw(made[name], x, oy + y)
    for k, col in enumerate(("#26ef76", "#ee3b32", "#3548a4", "#ddda27")):
        x, y = 160 + k * 150, oy + 130
        sheet.draw(tinted(made["sprites/tank_hull.png"], hexc(col)), x, y)
        sheet.draw(tinted(made["sprites/tank_turret.png"], hexc(col)), x, y)
    sheet.draw(made["sprites/shield_bubble.png"], 144, oy + 114)
    sheet.draw(made["sprites/heal_glow.png"], 294, oy + 114)
    sheet.draw(made["sprites/muzzle_flash.png"], 616, oy + 100)
    Path(path).write_bytes(sheet.png())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sheet", help="also write a contact sheet PNG here")
    args = ap.parse_args()
    made = build_sprites()
    write_index(made, build_sounds())
    if args.sheet:
        contact_sheet(made, args.sheet)


if __name__ == "__main__":
    main()
