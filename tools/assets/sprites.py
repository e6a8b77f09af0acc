"""The game's sprites. Each maker returns a Canvas; the table at the end names them."""
import math
import random

from raster import (Canvas, Noise, box, circle, clamp, grow, hexc, minus, mix,
                    polygon, ring, rotated, segment, union)

INK = hexc("#1d2126")
STEEL_HI, STEEL = hexc("#f6f7f8"), hexc("#dadde0")
STEEL_MID, STEEL_LO = hexc("#a7adb3"), hexc("#6c737a")
TRACK, TRACK_HI = hexc("#3a3f44"), hexc("#5d646b")
WOOD_HI, WOOD, WOOD_LO = hexc("#d9a663"), hexc("#b27a3c"), hexc("#744a22")
STONE_HI, STONE, STONE_LO = hexc("#cfccc3"), hexc("#a9a69d"), hexc("#6f6c65")
BRICK, MORTAR = hexc("#a9563b"), hexc("#5f564e")
RED, BLUE, AMBER = hexc("#e5483f"), hexc("#3d8ee8"), hexc("#f2b53a")
GREEN, ORANGE, YELLOW = hexc("#4cc763"), hexc("#f07a2a"), hexc("#ffe27a")
WHITE = hexc("#ffffff")
UI_DARK, UI_RIM, UNLIT = hexc("#262c33"), hexc("#5b6672"), hexc("#454c54")


def outlined(c, sdf, color, width=1.2, ink=INK):
    c.fill(grow(sdf, width), ink)
    c.fill(sdf, color)


def vgrad(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, (y - y0) / (y1 - y0))


def inside(shape, other):
    """`other` clipped to `shape`, one pixel in from its edge."""
    return lambda x, y: max(other(x, y), shape(x, y) + 1)


# --- tank --------------------------------------------------------------------

def tank_hull():
    c = Canvas(64, 64)
    for cx in (14, 50):
        tr = box(cx, 32, 7, 28, 3)
        outlined(c, tr, TRACK)
        for y in range(6, 60, 4):
            c.fill(inside(tr, box(cx, y + 1, 6, 0.8)), TRACK_HI)
    body = box(32, 32, 15, 26, 4)
    outlined(c, body, vgrad(STEEL, STEEL_MID, 6, 58))
    c.fill(polygon([(18, 7), (46, 7), (42, 16), (22, 16)]), STEEL_HI)
    c.fill(box(32, 31.5, 11, 13, 3), STEEL_HI, 0.6)
    c.fill(box(32, 16.5, 9, 0.6), STEEL_MID)
    for x in (19.5, 44.5):
        c.fill(box(x, 32, 0.6, 14), STEEL_MID)
    for y in (49, 52, 55):
        c.fill(box(32, y, 9, 0.8, 0.5), STEEL_LO)
    for x in (21, 43):
        outlined(c, circle(x, 9.5, 1.8), AMBER, 0.8)
    for x in (25, 39):
        c.fill(box(x, 58.5, 2, 1.5, 0.5), INK)
    return c


def tank_turret():
    c = Canvas(64, 64)
    barrel = box(32, 12, 3.5, 11, 0.8)
    outlined(c, barrel, lambda x, y: mix(STEEL_HI, STEEL_MID, abs(x - 32) / 3.5))
    c.fill(box(32, 3.5, 3.5, 1.2), STEEL_LO)
    body = grow(polygon([(24, 23), (40, 23), (45, 28), (45, 39), (40, 44), (24, 44), (19, 39), (19, 28)]), 1.5)
    outlined(c, body, lambda x, y: mix(STEEL_HI, STEEL_MID, math.hypot(x - 28, y - 28) / 20), 1.4)
    c.fill(polygon([(25, 25), (39, 25), (36, 29), (28, 29)]), WHITE, 0.7)
    outlined(c, box(32, 22, 5, 2.5, 1), STEEL)
    outlined(c, circle(37.5, 37, 4.2), STEEL_MID, 1)
    c.fill(circle(36.8, 36.3, 2.6), STEEL_HI)
    c.fill(box(25, 36, 2, 1.3, 0.5), STEEL_LO)
    return c


def shell():
    c = Canvas(32, 32)
    c.paint(lambda x, y: AMBER[:3] + (0.55 * math.exp(-((x - 16) ** 2 + (y - 16) ** 2) / 30),))
    body = union(box(16, 19, 3, 5, 1), polygon([(13, 15), (19, 15), (16, 8)]))
    outlined(c, body, lambda x, y: mix(YELLOW, hexc("#c98a2c"), (y - 8) / 16), 1)
    c.fill(box(16, 23.5, 3, 0.6), hexc("#8a5a1c"))
    return c


def muzzle_flash():
    c = Canvas(32, 32)

    def star(scale):
        pts = []
        for i in range(16):
            a = math.pi * 2 * i / 16
            r = (13 if i == 0 else 7 if i in (1, 15) else 4 if i % 2 == 0 else 2.2) * scale
            if i in (6, 7, 8, 9, 10):
                r *= 0.5
            pts.append((16 + math.sin(a) * r * 1.5, 22 - math.cos(a) * r * 1.4))
        return polygon(pts)
    c.fill(star(1.15), ORANGE, 0.9)
    c.fill(star(0.8), YELLOW)
    c.fill(star(0.42), WHITE)
    return c


def shield_bubble():
    c = Canvas(96, 96)
    tint = hexc("#5fb8ff")

    def f(x, y):
        d = math.hypot(x - 48, y - 48) / 44
        return tint[:3] + (0.10 + 0.45 * d ** 4,) if d <= 1 else None
    c.paint(f)
    c.fill(ring(circle(48, 48, 43.5), 2.5), hexc("#c4e8ff"), 0.9)
    c.fill(rotated(box(32, 26, 11, 4, 4), 32, 26, -35), WHITE, 0.35)
    return c


def heal_glow():
    c = Canvas(96, 96)
    tint = hexc("#7dff8e")
    c.paint(lambda x, y: tint[:3] + (0.75 * math.exp(-((math.hypot(x - 48, y - 48) - 37) / 6) ** 2),))
    for k in range(4):
        a = math.radians(45 + 90 * k)
        px, py = 48 + 37 * math.cos(a), 48 + 37 * math.sin(a)
        plus = union(box(px, py, 5, 1.8, 0.8), box(px, py, 1.8, 5, 0.8))
        outlined(c, plus, hexc("#e8ffe9"), 1, hexc("#2f9a45"))
    return c


# --- barriers --------------------------------------------------------------------

def crate():
    rng = random.Random(11)
    grain = Noise(rng, 8)
    c = Canvas(64, 64)
    outer = box(32, 32, 29.5, 29.5, 2)
    c.fill(grow(outer, 1.3), INK)

    def wood(x, y):
        n = grain.at(x / 24, y / 3)
        return mix(WOOD, WOOD_HI, n * 0.6)
    c.fill(outer, wood)
    for y in (22, 32, 42):
        c.fill(box(32, y, 21, 0.6), WOOD_LO)
    frame = minus(outer, box(32, 32, 22.5, 22.5))
    c.fill(frame, lambda x, y: mix(WOOD_LO, WOOD, grain.at(x / 3, y / 3) * 0.5 + 0.2))
    c.fill(ring(box(32, 32, 22.5, 22.5), 1.2), INK, 0.8)
    brace = segment(12, 52, 52, 12, 4.5)
    c.fill(grow(brace, 1.2), INK, 0.8)
    c.fill(brace, lambda x, y: mix(WOOD_HI, WOOD, grain.at(x / 3, y / 3)))
    for x, y in ((7, 7), (57, 7), (7, 57), (57, 57), (14, 50), (50, 14)):
        c.fill(circle(x, y, 1.4), STEEL_MID)
    return c


def concrete():
    rng = random.Random(12)
    speck = Noise(rng, 32)
    c = Canvas(64, 64)
    outer = box(32, 32, 29.5, 29.5, 5)
    c.fill(grow(outer, 1.3), INK)
    c.fill(outer, lambda x, y: mix(STONE_HI, STONE_LO, (x + y - 8) / 100))
    top = box(32, 32, 23, 23, 3)

    def face(x, y):
        return mix(STONE, STONE_HI, speck.at(x / 2, y / 2) * 0.7)
    c.fill(top, face)
    c.fill(ring(top, 1), STONE_LO, 0.8)
    for a, b in (((18, 14), (27, 25)), ((27, 25), (24, 34)), ((27, 25), (37, 28)),
                 ((44, 40), (50, 52)), ((44, 40), (40, 47))):
        c.fill(segment(*a, *b, 0.45), STONE_LO, 0.9)
    for x, y in ((16, 16), (48, 16), (16, 48), (48, 48)):
        c.fill(circle(x, y, 2.3), STONE_LO)
        c.fill(circle(x - 0.5, y - 0.5, 1.2), hexc("#55524c"))
    return c


def brick_wall():
    rng = random.Random(13)
    c = Canvas(128, 32)
    outer = box(64, 16, 62.5, 14.5, 2)
    c.fill(grow(outer, 1.3), INK)
    c.fill(outer, MORTAR)
    for row in range(3):
        y0 = 3 + row * 9
        off = 0 if row % 2 == 0 else 10
        for x0 in range(-20 + off, 130, 20):
            shade = rng.uniform(-0.12, 0.12)
            col = tuple(clamp(v + shade) for v in BRICK[:3]) + (1,)
            b = box(x0 + 9.5, y0 + 4, 9, 3.6, 0.8)
            c.fill(inside(outer, b), lambda x, y, col=col, y0=y0: mix(mix(col, WHITE, 0.18), col, (y - y0) / 4))
    return c


# --- pickups ---------------------------------------------------------------------

def badge(rim):
    c = Canvas(48, 48)
    c.fill(circle(24, 24, 23), INK, 0.9)
    c.fill(circle(24, 24, 21.5), rim)
    c.fill(circle(24, 24, 18), vgrad(WHITE, hexc("#dfe3e6"), 6, 42))
    return c


def pickup_health():
    c = badge(RED)
    plus = union(box(24, 24, 11, 4, 1.5), box(24, 24, 4, 11, 1.5))
    outlined(c, plus, vgrad(hexc("#ff6b61"), hexc("#c9302a"), 13, 35))
    c.fill(box(21, 19, 1, 4, 0.5), WHITE, 0.5)
    return c


def pickup_shield():
    c = badge(BLUE)
    pts = [(14, 12), (34, 12)]
    for i in range(1, 9):
        t = i / 8
        pts.append(((1 - t) ** 2 * 34 + 2 * t * (1 - t) * 34 + t * t * 24,
                    (1 - t) ** 2 * 22 + 2 * t * (1 - t) * 32 + t * t * 37))
    pts += [(48 - x, y) for x, y in reversed(pts[2:-1])]
    shield = polygon(pts)
    outlined(c, shield, BLUE, 1.3)
    c.fill(inside(shield, box(19, 24, 5, 14)), hexc("#7db6f2"))
    c.fill(ring(grow(shield, -3.2), 1.6), WHITE, 0.85)
    return c


def pickup_zoom():
    c = badge(AMBER)
    c.fill(segment(27, 27, 35, 35, 3.6), INK)
    c.fill(segment(28, 28, 34.5, 34.5, 2.4), hexc("#8a5a1c"))
    c.fill(circle(21, 21, 9.5), INK)
    c.fill(circle(21, 21, 7), hexc("#bfe6ff"))
    c.fill(rotated(box(18.5, 18, 3, 1.2, 1.2), 18.5, 18, -45), WHITE, 0.9)
    return c


# --- effects -----------------------------------------------------------------------

def smoke(size, tone, seed):
    rng = random.Random(seed)
    c = Canvas(size, size)
    s = size / 32
    blobs = [(16, 16, 8)]
    for k in range(6):
        a = k * math.tau / 6 + rng.uniform(-0.3, 0.3)
        d = rng.uniform(5, 7)
        blobs.append((16 + math.cos(a) * d, 16 + math.sin(a) * d, rng.uniform(5, 7.5)))
    puff = union(*(circle(x * s, y * s, r * s) for x, y, r in blobs))
    shade = mix(tone, INK, 0.25)
    c.fill(puff, lambda x, y: mix(mix(tone, WHITE, 0.3), shade, (x + y) / (2 * size)), 0.8, soft=2.5 * s)
    for x, y, r in blobs[1:4]:
        c.fill(circle((x - 1.5) * s, (y - 1.5) * s, r * 0.5 * s), WHITE, 0.12, soft=3 * s)
    return c


def explosion(frame, frames=6):
    rng = random.Random(40)
    phases = [rng.uniform(0, math.tau) for _ in range(4)]
    t = (frame + 1) / frames
    radius = 12 + 32 * (1 - (1 - t) ** 2)
    fade = clamp(1.4 - t * 1.1)
    c = Canvas(96, 96)

    def f(x, y):
        dx, dy = x - 48, y - 48
        a = math.atan2(dy, dx)
        wob = sum(math.sin(a * k + phases[i] + t * 2) / k for i, k in enumerate((3, 5, 7, 11)))
        d = math.hypot(dx, dy) / (radius * (1 + 0.12 * wob))
        if d >= 1:
            return None
        heat = clamp((1 - d) * 1.6 - t * 0.9)
        if heat > 0.66:
            col = mix(YELLOW, WHITE, (heat - 0.66) * 3)
        elif heat > 0.33:
            col = mix(ORANGE, YELLOW, (heat - 0.33) * 3)
        elif heat > 0:
            col = mix(hexc("#b5321f"), ORANGE, heat * 3)
        else:
            col = mix(hexc("#4a4440"), hexc("#7a6e66"), d)
        return col[:3] + (clamp((1 - d) * 5) * fade * (0.85 if heat <= 0 else 1),)
    c.paint(f)
    if frame < 3:
        for k in range(8):
            ang = k * math.tau / 8 + phases[0]
            r0, r1 = radius * 0.9, radius * 0.9 + 8 - frame * 2
            c.fill(segment(48 + math.cos(ang) * r0, 48 + math.sin(ang) * r0,
                           48 + math.cos(ang) * r1, 48 + math.sin(ang) * r1, 1.2), YELLOW, fade)
    return c


# --- HUD and menus -------------------------------------------------------------

def signal(level):
    colors = (RED, ORANGE, AMBER, GREEN)
    c = Canvas(48, 48)
    c.fill(box(24, 24, 22.5, 22.5, 7), UI_RIM)
    c.fill(box(24, 24, 21, 21, 6), UI_DARK)
    for i in range(4):
        h = 7 + 6 * i
        c.fill(box(12 + 8 * i, 38 - h / 2, 2.6, h / 2, 1), colors[level] if i <= level else UNLIT)
    return c


def button():
    c = Canvas(48, 48)
    c.fill(box(24, 24, 23.5, 23.5, 12), hexc("#7b848c"))
    c.fill(box(24, 24, 21.5, 21.5, 10), vgrad(WHITE, hexc("#d2d7db"), 3, 45))
    c.fill(box(24, 5, 12, 0.6), WHITE, 0.9)
    return c


def panel():
    c = Canvas(64, 64)
    c.fill(box(32, 32, 31.5, 31.5, 16), UI_RIM)
    c.fill(box(32, 32, 29.5, 29.5, 14), UI_DARK[:3] + (0.95,), soft=1)
    return c


def joystick_base():
    c = Canvas(128, 128)
    c.fill(circle(64, 64, 61), INK, 0.35)
    c.fill(ring(circle(64, 64, 60), 3), WHITE, 0.6)
    c.fill(ring(circle(64, 64, 30), 2), WHITE, 0.25)
    for k in range(4):
        tri = polygon([(64, 12), (57, 20), (71, 20)])
        c.fill(rotated(tri, 64, 64, 90 * k), WHITE, 0.6)
    return c


def joystick_knob():
    c = Canvas(64, 64)
    c.fill(circle(32, 32, 29), INK, 0.5)
    c.fill(circle(32, 32, 27), lambda x, y: mix(WHITE, hexc("#b9bfc5"), math.hypot(x - 26, y - 26) / 34), 0.95)
    c.fill(ring(circle(32, 32, 14), 1.5), STEEL_MID, 0.8)
    return c


def fire_button():
    c = Canvas(96, 96)
    c.fill(circle(48, 48, 42), INK, 0.8)
    c.fill(circle(48, 48, 40), vgrad(hexc("#ff6a5c"), hexc("#b82a24"), 8, 88))
    c.fill(ring(circle(48, 48, 17), 4.5), WHITE)
    for k in range(4):
        c.fill(rotated(box(48, 22, 2.2, 7, 1), 48, 48, 90 * k), WHITE)
    c.fill(circle(48, 48, 3.5), WHITE)
    return c


def fire_ready():
    c = Canvas(96, 96)
    glow = hexc("#c6ff5e")
    c.paint(lambda x, y: glow[:3] + (0.6 * math.exp(-((math.hypot(x - 48, y - 48) - 44) / 2.5) ** 2),))
    c.fill(ring(circle(48, 48, 44), 2.5), glow)
    return c


def icon(glyph):
    c = Canvas(64, 64)
    c.fill(circle(32, 32, 30), UI_RIM)
    c.fill(circle(32, 32, 28), UI_DARK[:3] + (0.95,))
    glyph(c)
    return c


def g_menu(c):
    for y in (22, 32, 42):
        c.fill(segment(20, y, 44, y, 2.8), WHITE)


def g_scoreboard(c):
    for cx, top in ((22, 34), (32, 26), (42, 38)):
        c.fill(box(cx, (top + 45) / 2, 4.6, (45 - top) / 2, 1), WHITE)
    pts = []
    for i in range(10):
        a = math.pi * 2 * i / 10
        r = 5.5 if i % 2 == 0 else 2.3
        pts.append((32 + math.sin(a) * r, 18 - math.cos(a) * r))
    c.fill(polygon(pts), AMBER)


def g_close(c):
    c.fill(segment(22, 22, 42, 42, 3), WHITE)
    c.fill(segment(42, 22, 22, 42, 3), WHITE)


def g_back(c):
    c.fill(segment(24, 32, 44, 32, 3), WHITE)
    c.fill(polygon([(16, 32), (29, 20), (29, 44)]), WHITE)


def g_refresh(c):
    arc = minus(ring(circle(32, 32, 13), 5), polygon([(32, 32), (46, 4), (60, 22)]))
    c.fill(arc, WHITE)
    c.fill(polygon([(36, 11), (49, 12), (43, 24)]), WHITE)


def g_lock(c):
    c.fill(minus(ring(circle(32, 27, 8), 4), box(32, 36, 12, 8)), WHITE)
    c.fill(union(box(24.8, 29, 2, 3), box(39.2, 29, 2, 3)), WHITE)
    c.fill(box(32, 39, 12, 9, 2.5), AMBER)
    c.fill(union(circle(32, 37, 2.5), box(32, 41, 1.2, 3)), UI_DARK)


def ground():
    rng = random.Random(7)
    coarse, fine = Noise(rng, 8), Noise(rng, 32)
    base, dark, light = hexc("#5d6449"), hexc("#4b5139"), hexc("#6f7658")
    c = Canvas(128, 128)

    def f(x, y):
        n = coarse.at(x / 16, y / 16) * 0.7 + fine.at(x / 4, y / 4) * 0.3
        col = mix(dark, base, n * 1.6) if n < 0.62 else mix(base, light, (n - 0.62) * 2.6)
        return col
    c.paint(f)
    for _ in range(26):
        x, y, r = rng.uniform(0, 128), rng.uniform(0, 128), rng.uniform(0.8, 2.0)
        for ox in (-128, 0, 128):
            for oy in (-128, 0, 128):
                c.fill(circle(x + ox, y + oy, r), light, 0.7,
                       bbox=(x + ox - 4, y + oy - 4, x + ox + 4, y + oy + 4))
    c.fill(box(64, 0.5, 64, 0.5), INK, 0.12, soft=0.5)
    c.fill(box(0.5, 64, 0.5, 64), INK, 0.12, soft=0.5)
    return c


def arena_wall():
    """A steel block of the arena's boundary; blocks laid side by side join into one wall."""
    rng = random.Random(31)
    speck = Noise(rng, 16)
    c = Canvas(64, 64)
    dark, mid, hi = hexc("#2b3036"), hexc("#3f464e"), hexc("#59626c")

    def face(x, y):
        return mix(dark, mid, speck.at(x / 4, y / 4) * 0.8)
    c.paint(face)
    # Yellow and black hazard stripes across the middle, continuous from block to block.
    band = box(32, 32, 32, 9)

    def stripes(x, y):
        return YELLOW if int((x + y) // 8) % 2 == 0 else INK
    c.fill(band, stripes)
    c.fill(ring(band, 1), INK, 0.9)
    for y in (4, 60):
        c.fill(box(32, y, 32, 1.2), hi, 0.8)
    for x in (12, 52):
        for y in (12, 52):
            c.fill(circle(x, y, 2.2), INK)
            c.fill(circle(x - 0.5, y - 0.5, 1.1), hi)
    return c


def _icon(glyph):
    return lambda: icon(glyph)


# name: (maker, purpose)
SPRITES = {
    "sprites/tank_hull.png": (tank_hull, "Tank hull, front up; light grey so a colour tint shows."),
    "sprites/tank_turret.png": (tank_turret, "Turret with barrel up; tinted with the player's colour. The barrel tip is the muzzle."),
    "sprites/shell.png": (shell, "Projectile, nose up, with a soft glow."),
    "sprites/muzzle_flash.png": (muzzle_flash, "Muzzle flash, pointing up; its pivot (the base) sits on the muzzle."),
    "sprites/shield_bubble.png": (shield_bubble, "Translucent shield shown around a shielded tank; centred on the hull."),
    "sprites/heal_glow.png": (heal_glow, "Green healing ring around the tank; the game pulses its alpha."),
    "sprites/barrier_crate.png": (crate, "Barrier variant: wooden crate, square."),
    "sprites/barrier_concrete.png": (concrete, "Barrier variant: concrete block, square."),
    "sprites/barrier_wall.png": (brick_wall, "Barrier variant: brick wall segment, 4:1."),
    "sprites/pickup_health.png": (pickup_health, "Health pickup (tag health++): red cross on a red-rimmed badge."),
    "sprites/pickup_shield.png": (pickup_shield, "Shield pickup (tag shield): blue shield on a blue-rimmed badge."),
    "sprites/pickup_zoom.png": (pickup_zoom, "Zoom pickup (tag camicon): magnifier on an amber-rimmed badge."),
    "sprites/smoke_small.png": (lambda: smoke(32, hexc("#c4c4c4"), 21), "Small damage-smoke puff, light grey, soft edge."),
    "sprites/smoke_big.png": (lambda: smoke(64, hexc("#7c7c7c"), 22), "Big damage-smoke puff of a wreck, dark grey, soft edge."),
    "sprites/ground.png": (ground, "Arena floor tile, seamless in both directions."),
    "sprites/arena_wall.png": (arena_wall, "Arena boundary block, steel with a hazard stripe; joins seamlessly side by side."),
    "ui/signal_0.png": (lambda: signal(0), "Ping symbol index 0 (weakest): 1 red bar. Opaque plate: the top one hides the others."),
    "ui/signal_1.png": (lambda: signal(1), "Ping symbol index 1: 2 orange bars."),
    "ui/signal_2.png": (lambda: signal(2), "Ping symbol index 2: 3 amber bars."),
    "ui/signal_3.png": (lambda: signal(3), "Ping symbol index 3 (strongest): 4 green bars."),
    "ui/button.png": (button, "Button background, white (tintable), 9-slice with 16 px borders."),
    "ui/panel.png": (panel, "Dark panel background, 9-slice with 20 px borders."),
    "ui/joystick_base.png": (joystick_base, "On-screen stick base, translucent ring."),
    "ui/joystick_knob.png": (joystick_knob, "On-screen stick knob."),
    "ui/fire_button.png": (fire_button, "On-screen fire button (red, crosshair); its alpha shows the reload."),
    "ui/fire_ready.png": (fire_ready, "Shell-loaded indicator: glowing ring around the fire button, same centre and size."),
    "ui/icon_menu.png": (_icon(g_menu), "In-match menu button (hamburger)."),
    "ui/icon_scoreboard.png": (_icon(g_scoreboard), "Scoreboard button (podium with star)."),
    "ui/icon_close.png": (_icon(g_close), "Close button (X), e.g. the scoreboard's."),
    "ui/icon_back.png": (_icon(g_back), "Back button (left arrow)."),
    "ui/icon_refresh.png": (_icon(g_refresh), "Server-list refresh icon; rotates about its centre."),
    "ui/icon_lock.png": (_icon(g_lock), "Lock image of the private-game toggle."),
}
for _i in range(6):
    SPRITES[f"sprites/explosion_{_i}.png"] = (
        lambda i=_i: explosion(i),
        f"Explosion frame {_i} of 0-5 (about 1/6 s each); frame 2 also works alone.")

# Points the scenes place by, in pixels from the top-left corner.
EXTRAS = {
    "sprites/tank_hull.png": {"pivot": [32, 32]},
    "sprites/tank_turret.png": {"pivot": [32, 32], "muzzle": [32, 1]},
    "sprites/shell.png": {"pivot": [16, 16]},
    "sprites/muzzle_flash.png": {"pivot": [16, 31]},
    "ui/button.png": {"slice": 16},
    "ui/panel.png": {"slice": 20},
}
