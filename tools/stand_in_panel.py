#!/usr/bin/env python3
"""A stand-in Xtream-style panel on 127.0.0.1 for trying Orvane by hand (never used by the tests,
which have their own loopback server).

    tools/stand_in_panel.py [--port 8765] [--live 400] [--movies 600] [--series 120]
                            [--user demo] [--password demo] [--media DIR]

Serves player_api.php (login, categories, lists, series and movie details, short guide),
get.php (the M3U export) and playable streams: /live/USER/PASS/ID.ts loops a generated MPEG-TS
clip, /movie/... and /series/... serve a generated MP4 with ranges. Clips are made once with
ffmpeg into --media (default: a folder under /tmp). Names are invented.
"""
import argparse
import base64
import json
import os
import random
import subprocess
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

COUNTRIES = [
    ("TR", "ULUSAL"), ("TR", "SPOR"), ("TR", "BELGESEL"), ("TR", "ÇOCUK"), ("TR", "HABER"),
    ("DE", "SPORT"), ("DE", "NEWS"), ("UK", "ENTERTAINMENT"), ("FR", "CINEMA"), ("NL", "GENERAL"),
    ("AR", "NEWS"), ("US", "SPORTS"), ("XXX", "ADULTS 18+"),
]
WORDS = ["Nova", "Atlas", "Zenit", "Kuzey", "Mavi", "Delta", "Orion", "Pera", "Ekspres", "Vega",
         "Lima", "Yıldız", "Aurora", "Sirius", "Deniz", "Kent", "Rota", "Nehir", "Bulut", "Işık"]
GENRES = ["Aksiyon", "Komedi", "Dram", "Korku", "Bilim Kurgu", "Belgesel", "Animasyon", "Gerilim"]


def b64(text):
    return base64.b64encode(text.encode("utf-8")).decode("ascii")


def make_media(folder):
    os.makedirs(folder, exist_ok=True)
    ts = os.path.join(folder, "live.ts")
    mp4 = os.path.join(folder, "vod.mp4")
    base = ["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            "testsrc2=size=1280x720:rate=25", "-f", "lavfi", "-i", "sine=frequency=440"]
    if not os.path.exists(ts):
        subprocess.check_call(base + ["-t", "10", "-c:v", "libx264", "-preset", "veryfast",
                                      "-g", "25", "-c:a", "aac", "-f", "mpegts", ts])
    if not os.path.exists(mp4):
        subprocess.check_call(base + ["-t", "120", "-c:v", "libx264", "-preset", "veryfast",
                                      "-c:a", "aac", "-movflags", "+faststart", mp4])
    return ts, mp4


class Catalogue:
    def __init__(self, live, movies, series, seed=7):
        rnd = random.Random(seed)
        self.live_cats, self.vod_cats, self.series_cats = [], [], []
        for i, (cc, topic) in enumerate(COUNTRIES):
            self.live_cats.append({"category_id": str(100 + i), "category_name": f"{cc} | {topic}",
                                   "parent_id": 0})
        for i, g in enumerate(GENRES):
            self.vod_cats.append({"category_id": str(200 + i), "category_name": f"VOD - {g}",
                                  "parent_id": 0})
            self.series_cats.append({"category_id": str(300 + i),
                                     "category_name": f"DİZİ | {g}", "parent_id": 0})
        self.live = []
        for n in range(live):
            cat = self.live_cats[n % len(self.live_cats)]
            cc = cat["category_name"].split(" | ")[0]
            name = f"{cc}: {rnd.choice(WORDS)} {rnd.choice(WORDS)} {n % 7 + 1}"
            if n % 5 == 0:
                name += " HD"
            self.live.append({"num": n + 1, "name": name, "stream_type": "live",
                              "stream_id": 1000 + n, "stream_icon": "",
                              "epg_channel_id": f"ch{n}.example", "added": "1700000000",
                              "category_id": cat["category_id"], "tv_archive": n % 9 == 0,
                              "tv_archive_duration": 3 if n % 9 == 0 else 0})
        self.movies = []
        for n in range(movies):
            cat = self.vod_cats[n % len(self.vod_cats)]
            self.movies.append({"num": n + 1,
                                "name": f"{rnd.choice(WORDS)} {rnd.choice(WORDS)} ({1990 + n % 35})",
                                "stream_type": "movie", "stream_id": 50000 + n, "stream_icon": "",
                                "rating": str(round(rnd.uniform(4, 9), 1)), "added": "1700000000",
                                "category_id": cat["category_id"], "container_extension": "mp4"})
        self.series = []
        for n in range(series):
            cat = self.series_cats[n % len(self.series_cats)]
            self.series.append({"num": n + 1, "name": f"{rnd.choice(WORDS)} Günleri {n + 1}",
                                "series_id": 80000 + n, "cover": "", "plot": "Uydurma bir dizi.",
                                "genre": GENRES[n % len(GENRES)], "releaseDate": "2020-01-01",
                                "rating": "7.5", "category_id": cat["category_id"]})

    def series_info(self, sid):
        seasons, episodes = [], {}
        for s in range(1, 3):
            seasons.append({"season_number": s, "name": f"Sezon {s}", "episode_count": 6})
            episodes[str(s)] = [{"id": str(sid * 100 + s * 10 + e), "episode_num": e,
                                 "title": f"Bölüm {e}", "container_extension": "mp4",
                                 "info": {"duration_secs": 120, "plot": "Bölüm özeti."},
                                 "season": s} for e in range(1, 7)]
        info = next((x for x in self.series if x["series_id"] == sid), {"name": "?"})
        return {"seasons": seasons, "info": info, "episodes": episodes}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("%s\n" % (fmt % args))

    def send_json(self, value, status=200):
        body = json.dumps(value, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_text(self, text, ctype="text/plain; charset=utf-8", status=200):
        body = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def authed(self, q):
        return (q.get("username", [""])[0] == self.server.user
                and q.get("password", [""])[0] == self.server.password)

    def do_GET(self):
        url = urlparse(self.path)
        q = parse_qs(url.query)
        parts = url.path.strip("/").split("/")
        if url.path == "/player_api.php":
            return self.api(q)
        if url.path == "/get.php":
            if not self.authed(q):
                return self.send_text("", status=401)
            return self.send_text(self.m3u(), "audio/x-mpegurl")
        if len(parts) == 4 and parts[0] in ("live", "movie", "series"):
            if parts[1] != self.server.user or parts[2] != self.server.password:
                return self.send_text("", status=403)
            if self.is_dead(parts[3]):
                return self.send_text("not found", status=404)
            if parts[0] == "live":
                return self.live_stream()
            return self.file_stream(self.server.mp4, "video/mp4")
        # Catch-up: /timeshift/USER/PASS/MINUTES/START/ID.ts plays the looping clip.
        if len(parts) == 6 and parts[0] == "timeshift":
            if parts[1] != self.server.user or parts[2] != self.server.password:
                return self.send_text("", status=403)
            return self.live_stream()
        return self.send_text("not found", status=404)

    def is_dead(self, name):
        # With --dead-every N, every stream whose id is a multiple of N is gone.
        n = self.server.dead_every
        sid = name.split(".", 1)[0]
        return n > 0 and sid.isdigit() and int(sid) % n == 0

    def api(self, q):
        c = self.server.catalogue
        if not self.authed(q):
            return self.send_json({"user_info": {"auth": 0}})
        action = q.get("action", [""])[0]
        now = int(time.time())
        if not action:
            host, port = self.server.server_address[:2]
            return self.send_json({
                "user_info": {"username": self.server.user, "password": self.server.password,
                              "auth": 1, "status": "Active", "exp_date": str(now + 86400 * 90),
                              "is_trial": "0", "active_cons": "0", "max_connections": "2"},
                "server_info": {"url": host, "port": str(port), "https_port": "443",
                                "server_protocol": "http", "timezone": "UTC",
                                "timestamp_now": now}})
        tables = {"get_live_categories": c.live_cats, "get_vod_categories": c.vod_cats,
                  "get_series_categories": c.series_cats, "get_live_streams": c.live,
                  "get_vod_streams": c.movies, "get_series": c.series}
        if action in tables:
            return self.send_json(tables[action])
        if action == "get_series_info":
            return self.send_json(c.series_info(int(q.get("series_id", ["0"])[0] or 0)))
        if action == "get_vod_info":
            vid = int(q.get("vod_id", ["0"])[0] or 0)
            movie = next((m for m in c.movies if m["stream_id"] == vid), None)
            if not movie:
                return self.send_json({"info": [], "movie_data": []})
            return self.send_json({"info": {"plot": "Uydurma bir film.", "genre": "Dram",
                                            "duration_secs": 120, "duration": "00:02:00",
                                            "releasedate": "2021-05-01", "rating": movie["rating"],
                                            "cast": "Oyuncu Bir, Oyuncu İki"},
                                   "movie_data": movie})
        if action in ("get_short_epg", "get_simple_data_table"):
            start = now - now % 1800
            listings = []
            # The full table covers yesterday to the day after tomorrow in hour slots.
            short = action == "get_short_epg"
            slots, length = (range(-2, 6), 1800) if short else (range(-48, 96, 2), 3600)
            for i in slots:
                s = start + i * 1800
                title = f"Program {i + 3}" if short else f"Yayın {(s // 3600) % 24:02d}"
                listings.append({"title": b64(title), "description": b64("Açıklama."),
                                 "start": time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(s)),
                                 "end": time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(s + length)),
                                 "start_timestamp": str(s), "stop_timestamp": str(s + length),
                                 "has_archive": 1 if s + length <= now else 0})
            return self.send_json({"epg_listings": listings})
        return self.send_json([])

    def m3u(self):
        c, host = self.server.catalogue, "http://%s:%d" % self.server.server_address[:2]
        u, p = self.server.user, self.server.password
        cats = {x["category_id"]: x["category_name"] for x in c.live_cats + c.vod_cats}
        lines = ["#EXTM3U"]
        for ch in c.live:
            lines.append(f'#EXTINF:-1 tvg-id="{ch["epg_channel_id"]}" tvg-logo="" '
                         f'group-title="{cats[ch["category_id"]]}",{ch["name"]}')
            lines.append(f"{host}/live/{u}/{p}/{ch['stream_id']}.ts")
        for m in c.movies:
            lines.append(f'#EXTINF:-1 tvg-logo="" group-title="{cats[m["category_id"]]}",{m["name"]}')
            lines.append(f"{host}/movie/{u}/{p}/{m['stream_id']}.mp4")
        return "\n".join(lines) + "\n"

    def live_stream(self):
        data = open(self.server.ts, "rb").read()
        self.send_response(200)
        self.send_header("Content-Type", "video/mp2t")
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            while True:  # a live channel never ends; pace roughly at real time
                for off in range(0, len(data), 188 * 700):
                    self.wfile.write(data[off:off + 188 * 700])
                    time.sleep(0.1)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def file_stream(self, path, ctype):
        size = os.path.getsize(path)
        start, end = 0, size - 1
        rng = self.headers.get("Range")
        if rng and rng.startswith("bytes="):
            a, _, b = rng[6:].partition("-")
            start = int(a) if a else 0
            end = int(b) if b else size - 1
        with open(path, "rb") as f:
            f.seek(start)
            body = f.read(end - start + 1)
        self.send_response(206 if rng else 200)
        self.send_header("Content-Type", ctype)
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(len(body)))
        if rng:
            self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=8765)
    ap.add_argument("--live", type=int, default=400)
    ap.add_argument("--movies", type=int, default=600)
    ap.add_argument("--series", type=int, default=120)
    ap.add_argument("--user", default="demo")
    ap.add_argument("--password", default="demo")
    ap.add_argument("--media", default="/tmp/orvane-stand-in-media")
    ap.add_argument("--dead-every", type=int, default=0,
                    help="streams whose id is a multiple of this answer 404 (0: none)")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.catalogue = Catalogue(args.live, args.movies, args.series)
    server.ts, server.mp4 = make_media(args.media)
    server.user, server.password, server.verbose = args.user, args.password, args.verbose
    server.dead_every = args.dead_every
    print(f"stand-in panel on http://127.0.0.1:{args.port} (user {args.user}, "
          f"password {args.password})", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
