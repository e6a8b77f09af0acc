"""The game's sound effects and music loop, synthesised sample by sample."""
import math
import random
import struct
import wave

SR = 22050
TAU = 2 * math.pi


def buf(seconds):
    return [0.0] * int(seconds * SR)


def lowpass(xs, cutoff):
    """One-pole low-pass; `cutoff` is Hz or a function of the sample index."""
    out, y = [], 0.0
    for i, x in enumerate(xs):
        fc = cutoff(i) if callable(cutoff) else cutoff
        a = 1 - math.exp(-TAU * fc / SR)
        y += (x - y) * a
        out.append(y)
    return out


def noise(rng, n):
    return [rng.uniform(-1, 1) for _ in range(n)]


def sweep(f0, f1, seconds, rate):
    """Phase list of a sine whose frequency glides exponentially from f0 to f1."""
    phase, out = 0.0, []
    for i in range(int(seconds * SR)):
        t = i / SR
        f = f1 + (f0 - f1) * math.exp(-t * rate)
        phase += TAU * f / SR
        out.append(phase)
    return out


def add(dst, src, at=0, gain=1.0, wrap=False):
    n = len(dst)
    for i, v in enumerate(src):
        j = at + i
        if wrap:
            j %= n
        elif j >= n:
            break
        dst[j] += v * gain


def normalise(xs, peak):
    m = max(abs(v) for v in xs) or 1
    return [v * peak / m for v in xs]


def fade_edges(xs, ms=4):
    k, j = int(SR * ms / 1000), int(SR / 1000)
    for i in range(min(k, len(xs))):
        xs[-1 - i] *= i / k
    for i in range(min(j, len(xs))):
        xs[i] *= i / j
    return xs


# --- effects ------------------------------------------------------------------

def shot(rng):
    out = buf(0.4)
    ph = sweep(160, 42, 0.4, 14)
    n = lowpass(noise(rng, len(out)), lambda i: 300 + 4000 * math.exp(-i / SR * 30))
    for i in range(len(out)):
        t = i / SR
        out[i] = (math.sin(ph[i]) * math.exp(-t * 11) * 0.9
                  + n[i] * math.exp(-t * 18) * 2.2 * min(1, t * 800))
    return fade_edges(normalise(out, 0.9))


def ricochet(rng):
    out = buf(0.5)
    ph = sweep(2900, 1300, 0.5, 6)
    n = noise(rng, len(out))
    for i in range(len(out)):
        t = i / SR
        wob = 1 + 0.02 * math.sin(TAU * 37 * t)
        out[i] = ((math.sin(ph[i] * wob) + 0.35 * math.sin(ph[i] * 2.76)) * math.exp(-t * 7) * min(1, t * 400)
                  + n[i] * math.exp(-t * 160) * 0.8)
    return fade_edges(normalise(out, 0.75))


def explosion(rng):
    out = buf(1.4)
    n = lowpass(lowpass(noise(rng, len(out)), lambda i: 180 + 1800 * math.exp(-i / SR * 4)), 900)
    crackle = [0.0] * len(out)
    for _ in range(60):
        at = int(rng.uniform(0.02, 0.9) ** 2 * SR)
        for k in range(60):
            if at + k < len(out):
                crackle[at + k] += rng.uniform(-1, 1) * math.exp(-k / 12) * 0.5
    for i in range(len(out)):
        t = i / SR
        rumble = math.sin(TAU * 46 * t) + 0.6 * math.sin(TAU * 31 * t)
        out[i] = (n[i] * 4 * math.exp(-t * 2.8) + rumble * 0.5 * math.exp(-t * 2.2)) * min(1, t * 200) \
            + crackle[i] * math.exp(-t * 3)
    return fade_edges(normalise(out, 0.95), 30)


def click_burst(rng, seconds, tone, cutoff, decay):
    n = lowpass(noise(rng, int(seconds * SR)), cutoff)
    return [(n[i] * 2 + 0.6 * math.sin(TAU * tone * i / SR)) * math.exp(-i / SR * decay)
            for i in range(len(n))]


def reload(rng):
    out = buf(0.4)
    add(out, click_burst(rng, 0.05, 1900, 6000, 120))
    add(out, click_burst(rng, 0.12, 520, 1500, 45), int(0.17 * SR), 1.2)
    return fade_edges(normalise(out, 0.8))


def tone(freq, seconds, decay, harmonics=((1, 1.0), (2, 0.25))):
    return [sum(g * math.sin(TAU * freq * h * i / SR) for h, g in harmonics)
            * math.exp(-i / SR * decay) * min(1, i / (SR * 0.004)) for i in range(int(seconds * SR))]


def health_up(rng):
    out = buf(0.6)
    for k, f in enumerate((523.25, 659.25, 783.99, 1046.5)):
        add(out, tone(f, 0.3, 12), int(k * 0.08 * SR), 0.6)
    return fade_edges(normalise(out, 0.7))


def shield_up(rng):
    out = buf(0.7)
    p = 0.0
    for i in range(len(out)):
        t = i / SR
        p += min(880, 280 * math.exp(t * 2.2)) / SR
        tri = 4 * abs(p % 1 - 0.5) - 1
        tri2 = 4 * abs((p * 1.007) % 1 - 0.5) - 1
        trem = 0.75 + 0.25 * math.sin(TAU * 16 * t)
        env = min(1, t * 30) * math.exp(-t * 3.5)
        out[i] = (tri + tri2) * 0.5 * trem * env + 0.3 * math.sin(TAU * 1760 * t) * math.exp(-t * 6) * min(1, t * 10)
    return fade_edges(normalise(out, 0.7))


def zoom(rng):
    out = buf(0.45)
    phase = 0.0
    for i in range(int(0.28 * SR)):
        t = i / SR
        phase += TAU * (380 * math.exp(t * 5.5)) / SR
        out[i] = math.sin(phase) * math.sin(math.pi * t / 0.28) * 0.7
    add(out, click_burst(rng, 0.06, 2400, 7000, 90), int(0.28 * SR), 0.3)
    return fade_edges(normalise(out, 0.7))


def button_click(rng):
    out = click_burst(rng, 0.06, 1300, 5000, 110)
    return fade_edges(normalise(out, 0.6), 2)


# --- music ------------------------------------------------------------------------

BPM = 120
STEP = 60 / BPM / 4
# One chord per bar, eight bars: Am F C G Am F Dm E (MIDI roots and tones).
CHORDS = [(45, (57, 60, 64)), (41, (57, 60, 65)), (48, (55, 60, 64)), (43, (55, 59, 62)),
          (45, (57, 60, 64)), (41, (57, 60, 65)), (38, (57, 62, 65)), (40, (56, 59, 64))]


def hz(midi):
    return 440 * 2 ** ((midi - 69) / 12)


def pluck(freq, seconds, decay, cutoff, bright=1.0):
    n = int(seconds * SR)
    phase, raw = 0.0, []
    for i in range(n):
        phase = (phase + freq / SR) % 1
        raw.append((2 * phase - 1) * bright + math.sin(TAU * phase) * (1 - bright))
    f = lowpass(raw, lambda i: cutoff * math.exp(-i / SR * decay * 0.7) + 120)
    return [v * math.exp(-i / SR * decay) * min(1, i / 40) for i, v in enumerate(f)]


def kick():
    ph = sweep(130, 44, 0.28, 22)
    return [math.sin(p) * math.exp(-i / SR * 12) for i, p in enumerate(ph)]


def snare(rng):
    n = lowpass(noise(rng, int(0.16 * SR)), 5000)
    return [(n[i] + 0.4 * math.sin(TAU * 185 * i / SR)) * math.exp(-i / SR * 24) for i in range(len(n))]


def hat(rng):
    n = noise(rng, int(0.035 * SR))
    lp = lowpass(n, 4000)
    return [(a - b) * math.exp(-i / SR * 110) for i, (a, b) in enumerate(zip(n, lp))]


def music(rng):
    steps = 16 * len(CHORDS)
    length = int(steps * STEP * SR)
    out = [0.0] * length
    arp = [0.0] * length
    k, s, h = kick(), snare(rng), hat(rng)
    for step in range(steps):
        at = int(step * STEP * SR)
        bar, pos = divmod(step, 16)
        root, chord = CHORDS[bar]
        if pos % 8 == 0:
            add(out, k, at, 0.7, wrap=True)
        if pos % 8 == 4:
            add(out, s, at, 0.45, wrap=True)
        if pos % 2 == 0:
            add(out, h, at, 0.18 if pos % 4 else 0.1, wrap=True)
        if pos % 2 == 0:
            note = root + (12 if pos in (6, 14) else 0)
            add(out, pluck(hz(note), STEP * 2, 9, 900), at, 0.42, wrap=True)
        tones = chord + (chord[0] + 12,)
        note = tones[(0, 1, 2, 3, 2, 1)[step % 6]]
        add(arp, pluck(hz(note), 0.3, 10, 2600, 0.6), at, 0.16, wrap=True)
    echo = int(STEP * 3 * SR)
    for _ in range(2):
        for i in range(length):
            arp[i] += arp[(i - echo) % length] * 0.3
    add(out, arp)
    return normalise(out, 0.7)


SOUNDS = {
    "sounds/sfx_0_shot.wav": (shot, "Slot 0, shot fired: thump and blast."),
    "sounds/sfx_1_ricochet.wav": (ricochet, "Slot 1, ricochet: falling metallic ping."),
    "sounds/sfx_2_explosion.wav": (explosion, "Slot 2, tank explosion: boom, rumble and crackle."),
    "sounds/sfx_3_reload.wav": (reload, "Slot 3, shell reloaded: two mechanical clicks."),
    "sounds/sfx_4_health.wav": (health_up, "Slot 4, health pickup: rising major arpeggio."),
    "sounds/sfx_5_shield.wav": (shield_up, "Slot 5, shield pickup: shimmering upward sweep."),
    "sounds/sfx_6_zoom.wav": (zoom, "Slot 6, zoom pickup: quick whoop and lens click."),
    "sounds/sfx_7_click.wav": (button_click, "Slot 7, button click: short tick."),
    "music/battle_loop.wav": (music, "Match music, 120 BPM, 8 bars, loops seamlessly."),
}


def write_wav(path, samples):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(struct.pack("<%dh" % len(samples),
                                  *(int(max(-1.0, min(1.0, v)) * 32767) for v in samples)))
