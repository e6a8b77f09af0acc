#!/usr/bin/env python3
"""Long forms of the daemon's attack tests, for figures rather than pass/fail.

Starts tankarena-services on free ports of 127.0.0.1 (store in a temporary file), runs each scenario
against it from loopback addresses 127.0.0.2 and up, prints what it measured and stops the daemon.
Every loop is bounded in count and time and all traffic stays on 127.0.0.0/8.

  tools/services/attack.py build/release/services/tankarena-services [scenario ...]

Scenarios: slow (500 slow connections held open for 20 s while an honest client keeps asking),
signins (sign-ins from 2,000 addresses for 10 s, then 100,000 with the bound lifted: memory),
lobbies (2,000 players each asking for five lobbies), connects (3,000 ENet connects from one UDP socket).
"""
import os, re, socket, statistics, struct, subprocess, sys, tempfile, threading, time

def start(binary, *options):
    db = tempfile.NamedTemporaryFile(prefix="ta-attack-", suffix=".db", delete=False).name
    p = subprocess.Popen([binary, "--listen", "127.0.0.1", "--http-port", "0", "--relay-port", "0", "--db", db,
                          *options], stderr=subprocess.PIPE, text=True)
    line = p.stderr.readline()
    m = re.search(r"http 127\.0\.0\.1:(\d+), relay udp 127\.0\.0\.1:(\d+)", line)
    if not m:
        p.kill(); sys.exit("daemon did not start: " + line)
    log = []
    threading.Thread(target=lambda: [log.append(l) for l in p.stderr], daemon=True).start()
    return p, int(m.group(1)), int(m.group(2)), log, db

def stop(p, db):
    p.terminate(); p.wait(10)
    for suffix in ("", "-wal", "-shm"):
        try: os.remove(db + suffix)
        except OSError: pass

def rss_kb(p):
    for line in open(f"/proc/{p.pid}/status"):
        if line.startswith("VmRSS:"): return int(line.split()[1])
    return 0

def request(port, raw, source="127.0.0.1", timeout=5):
    s = socket.socket(); s.settimeout(timeout)
    s.bind((source, 0)); s.connect(("127.0.0.1", port)); s.sendall(raw)
    data = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk: break
            data += chunk
    except socket.timeout: pass
    s.close()
    return data

def status(answer):
    return int(answer[9:12]) if answer.startswith(b"HTTP/1.1 ") else 0

def address(i):  # 127.0.0.2 and up, 250 per third octet
    return f"127.0.{i // 250}.{2 + i % 250}"

def slow(binary):
    p, port, _, _, db = start(binary)
    conns, stop_at = [], time.time() + 20
    for i in range(500):
        s = socket.socket(); s.bind((address(i // 50), 0)); s.connect(("127.0.0.1", port))
        s.sendall(b"GET /generate_204 HTTP/1.1\r\nHost: x\r\nX-Slow: "); conns.append(s)
    def trickle():
        while time.time() < stop_at:
            for s in conns:
                try: s.send(b"a")
                except OSError: pass
            time.sleep(1)
    threading.Thread(target=trickle, daemon=True).start()
    took = []
    while time.time() < stop_at:
        t0 = time.perf_counter()
        ok = status(request(port, b"GET /generate_204 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")) == 204
        took.append((time.perf_counter() - t0) * 1000 if ok else float("inf"))
        time.sleep(0.02)
    timed_out = 0
    for s in conns:
        s.settimeout(0.5)
        try: timed_out += s.recv(4096).startswith(b"HTTP/1.1 408")
        except OSError: pass
        s.close()
    took.sort()
    print(f"slow: 500 slow connections (10 addresses), {len(took)} honest requests: p50 {took[len(took)//2]:.2f} ms,"
          f" p99 {took[len(took)*99//100]:.2f} ms, max {took[-1]:.2f} ms; {timed_out} slow requests cut off with 408")
    stop(p, db)

def signins(binary):
    p, port, _, _, db = start(binary)
    before, counts, t0 = rss_kb(p), {200: 0, 429: 0}, time.time()
    i = 0
    while time.time() - t0 < 10:
        code = status(request(port, b"POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                              address(i % 2000)))
        counts[code] = counts.get(code, 0) + 1; i += 1
    print(f"signins: {i} tries from 2,000 addresses in 10 s: {counts[200]} accepted ({counts[200]/10:.0f}/s), "
          f"{counts[429]} refused with 429; RSS {before} -> {rss_kb(p)} kB")
    stop(p, db)
    p, port, _, _, db = start(binary, "--signin-rate", "1000000", "--signin-burst", "1000000", "--rate-burst", "1000000")
    before, t0 = rss_kb(p), time.time()
    s = socket.socket(); s.connect(("127.0.0.1", port))
    for n in range(100_000):
        s.sendall(b"POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\n\r\n")
        data = b""
        while b"\r\n\r\n" not in data or len(data) < data.index(b"\r\n\r\n") + 4 + int(re.search(rb"Content-Length: (\d+)", data).group(1)):
            data += s.recv(65536)
        if n == 50_000: mid = rss_kb(p)
    s.close()
    print(f"signins: 100,000 with the bound lifted in {time.time()-t0:.1f} s: RSS {before} -> {mid} (at 50,000) -> {rss_kb(p)} kB")
    stop(p, db)

def lobbies(binary):
    p, port, _, _, db = start(binary, "--signin-rate", "1000000", "--signin-burst", "1000000")
    ok = refused = 0
    for i in range(2000):
        answer = request(port, b"POST /v1/auth/anonymous HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", address(i))
        token = re.search(rb'"sessionToken":"([^"]+)"', answer).group(1)
        for n in range(5):
            body = b'{"name":"L%d","maxPlayers":4}' % n
            code = status(request(port, b"POST /v1/lobbies HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer "
                                  + token + b"\r\nContent-Length: %d\r\n\r\n" % len(body) + body, address(i)))
            ok += code == 200; refused += code == 409
    print(f"lobbies: 2,000 players x 5 lobbies: {ok} created, {refused} refused with 409 too_many_lobbies")
    stop(p, db)

def connects(binary):
    p, _, relay, log, db = start(binary)
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.settimeout(0.5)
    for i in range(3000):
        header = struct.pack("!HH", 0xFFF | 0x8000, 1)
        command = struct.pack("!BBHHBBIIIIIIIIII", 2 | 0x80, 0xFF, 1, 0, 0xFF, 0xFF, 1392, 32768, 2, 0, 0, 5000, 2, 2, i, 0)
        s.sendto(header + command, ("127.0.0.1", relay))
    back = 0
    try:
        while True: back += len(s.recv(4096))
    except socket.timeout: pass
    time.sleep(1)  # the relay reports dropped attempts within its housekeeping, then every 10 s at most
    dropped = [l.strip() for l in log if "connection attempts" in l]
    print(f"connects: 3,000 ENet connects ({3000*52} bytes) from one socket: {back} bytes back; log: {dropped}")
    stop(p, db)

if __name__ == "__main__":
    if len(sys.argv) < 2: sys.exit(__doc__)
    chosen = sys.argv[2:] or ["slow", "signins", "lobbies", "connects"]
    for name in chosen: globals()[name](sys.argv[1])
