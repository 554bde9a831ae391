#!/usr/bin/env python3
"""The benchmark report: runs the optimised benchmarks, reads each figure against its yardstick
measured in the same run, prints one table and compares the ratios with bench/baseline.

Run through bench/run, which builds first. Exit status: 0 when every figure was measured and no
ratio is more than 20 % worse than its baseline; 1 otherwise; 2 for a wrong call.

The figures are the FIGURES list below, one row each: to add one, write a source (a function
that runs a benchmark once and returns what it read) if none measures it yet, and a Figure.
"""

import argparse
import base64
import json
import os
import select
import shutil
import signal
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Optional

ROOT = Path(__file__).resolve().parent.parent
FRAME_MS = 1000.0 / 60.0  # one 60 Hz frame
TOLERANCE = 0.20  # a ratio this much worse than its baseline fails the run
PARTS_DB = Path("/tmp/varsel-bench/parts-200000.sqlite")  # made by bench_search, kept between runs


class Unmeasured(Exception):
    """A figure or a source that could not be measured in this run, with the reason."""


class NotYet(Unmeasured):
    """A figure that no benchmark measures yet: kept as "not measured" in the baseline."""


# --------------------------------------------------------------------------------------------
# Running things


class Run:
    def __init__(self, build: Path, keep: Optional[Path], verbose: bool):
        self.build = build
        self.work = Path(tempfile.mkdtemp(prefix="varsel-benchrun."))
        self.out = keep or self.work
        self.out.mkdir(parents=True, exist_ok=True)
        self.verbose = verbose
        self.results = {}  # source name -> what it returned, or the Unmeasured it raised
        self.children = []

    def log(self, text):
        print(text, file=sys.stderr, flush=True)

    def binary(self, relative) -> Path:
        path = self.build / relative
        if not path.exists():
            raise Unmeasured(f"{relative} is not built")
        return path

    def source(self, name):
        if name not in self.results:
            started = time.monotonic()
            self.log(f"bench/run: {name} ...")
            try:
                self.results[name] = SOURCES[name](self)
            except Unmeasured as e:
                self.results[name] = e
            except Exception as e:  # a failed benchmark is a missing figure, not a crashed report
                self.results[name] = Unmeasured(f"{type(e).__name__}: {e}")
            outcome = self.results[name]
            took = time.monotonic() - started
            state = ("not measured: " if isinstance(outcome, NotYet) else "failed: ") + str(outcome) \
                if isinstance(outcome, Unmeasured) else "done"
            self.log(f"bench/run: {name} {state} ({took:.0f} s)")
        outcome = self.results[name]
        if isinstance(outcome, Unmeasured):
            raise outcome
        return outcome

    def spawn(self, args, **kwargs):
        child = subprocess.Popen([str(a) for a in args], start_new_session=True, **kwargs)
        self.children.append(child)
        return child

    def stop_children(self):
        for child in self.children:
            if child.poll() is None:
                try:
                    os.killpg(child.pid, signal.SIGTERM)
                    child.wait(timeout=10)
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    try:
                        os.killpg(child.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
        self.children.clear()

    def close(self):
        self.stop_children()
        shutil.rmtree(self.work, ignore_errors=True)


def bench_env(run, **extra):
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env["B2B_APPSERVER"] = str(run.build / "appserver" / "varsel-appserver")
    env.setdefault("QTWEBENGINE_DISABLE_SANDBOX", "1")
    env.setdefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu")
    env.update(extra)
    return env


def gbench(run, name, binary, bench_filter, *args, timeout=900):
    """Runs a Google Benchmark binary; returns {run name: [each repetition's entry]}."""
    exe = run.binary(binary)
    out = run.out / f"{name}.json"
    log = run.out / f"{name}.log"
    cmd = [exe, f"--benchmark_filter={bench_filter}", f"--benchmark_out={out}", "--benchmark_out_format=json",
           *args]
    with open(log, "w") as f:
        child = run.spawn(cmd, stdout=f, stderr=subprocess.STDOUT, env=bench_env(run), cwd=run.work)
        try:
            code = child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            raise Unmeasured(f"{exe.name} took longer than {timeout} s (see {log})")
    if code != 0 or not out.exists():
        raise Unmeasured(f"{exe.name} ended with exit code {code} (see {log})")
    runs = {}
    for entry in json.loads(out.read_text())["benchmarks"]:
        if entry.get("run_type", "iteration") != "iteration":
            continue
        if entry.get("error_occurred"):
            raise Unmeasured(f"{entry['name']}: {entry.get('error_message', 'failed')}")
        runs.setdefault(entry.get("run_name", entry["name"]), []).append(entry)
    if not runs:
        raise Unmeasured(f"{exe.name} ran no benchmark matching {bench_filter!r} (see {log})")
    return runs


def to_ms(entry, field="real_time"):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry.get("time_unit", "ns")]
    return entry[field] * scale


def median_of(runs, name, read):
    """The median over a benchmark's repetitions of read(entry)."""
    entries = runs.get(name)
    if not entries:
        raise Unmeasured(f"no result for {name}")
    return statistics.median(read(e) for e in entries)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_line(stream, deadline):
    """The first line a child writes, or None when the deadline passes first."""
    buffer = b""
    fd = stream.fileno()
    while b"\n" not in buffer:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        chunk = os.read(fd, 4096)
        if not chunk:
            return None
        buffer += chunk
    return buffer.split(b"\n", 1)[0].decode(errors="replace")


# --------------------------------------------------------------------------------------------
# Sources: each runs one benchmark once and returns what the figures read from it.


def protocol_source(run):
    # In turns, each repetition warmed first (a fresh parser's first parse is mostly page faults).
    # The figures read CPU time: the work is one thread's, and the machine is shared.
    return gbench(run, "protocol", "bench/protocol/bench_protocol", "^(SimdjsonParse|DecodeTable|WriteTable)$",
                  "--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                  "--benchmark_min_time=0.3", "--benchmark_min_warmup_time=0.1")


def grid_source(run):
    # The grid and its plain yardstick in turns, so that the machine's noise falls on both alike.
    runs = gbench(run, "grid", "bench/grid/bench_grid",
                  "^BM_(SortFirstTime|PlainSort)/(1|21|26)$|^BM_(Plain)?Filter$",
                  "--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                  "--benchmark_min_time=0.2")
    runs.update(gbench(run, "grid-stall", "bench/grid/bench_grid", "^BM_(BackgroundFillStall|IdleHeartbeat)/",
                       "--benchmark_repetitions=3"))
    return runs


def stocksearch_source(run):
    return gbench(run, "stocksearch", "bench/client/bench_stocksearch", "^BM_EnterToPaintedRows/rows:100000/")


def marquee_source(run):
    return gbench(run, "marquee", "bench/client/bench_marquee", "^BM_StartupWithNotices/1/",
                  "--benchmark_repetitions=3")


def search_source(run):
    return gbench(run, "search", "bench/appserver/bench_search", "^WordsBesideOneWord/",
                  "--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                  timeout=3600)  # the first run makes the 200,000-part database


def quickorder_source(run):
    return gbench(run, "quickorder", "bench/client/bench_quickorder", "^BM_QuickOrderPasteToTickedBasket")


QUICK_ORDER = "BM_QuickOrderPasteToTickedBasket/iterations:5/manual_time"


def quick_order(r):
    p50 = median_of(r, QUICK_ORDER, lambda e: e["p50_ms"])
    ticked = median_of(r, QUICK_ORDER, lambda e: e["ticked"])
    return Reading(f"p50 {p50:.0f} ms ({ticked:.0f} lines ticked)", "the goal, 5000 ms", p50 / 5000,
                   p50 <= 5000 and ticked == 200)


def quick_order_stall(r):
    stall = median_of(r, QUICK_ORDER, lambda e: e["max_stall_ms"])
    return Reading(f"{stall:.1f} ms", f"60 Hz frame {FRAME_MS:.1f} ms", stall / FRAME_MS, stall <= 16.0)


def startup_source(run):
    """The program's start to its login window against a bare Qt dialog's, both timed from outside
    (spawn to the first paint, seen by the preloaded shownhook) in turns on one X display."""
    hook = run.binary("bench/client/libb2b_bench_shownhook.so")
    program = run.binary("client/app/varsel-b2b")
    dialog = run.binary("bench/client/bench_bare_dialog")
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        raise Unmeasured("Xvfb is missing (scripts/bootstrap installs it)")
    home = run.work / "home"
    for d in ("config", "cache", "data", "runtime"):
        (home / d).mkdir(parents=True, exist_ok=True)
    (home / "runtime").chmod(0o700)
    read_end, write_end = os.pipe()
    server = run.spawn([xvfb, "-displayfd", str(write_end), "-screen", "0", "1366x768x24", "-nolisten", "tcp"],
                       pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as displays:
        display = read_line(displays, time.monotonic() + 30)
    if not display:
        raise Unmeasured("Xvfb did not start")
    env = dict(os.environ)
    for key in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QTWEBENGINE_CHROMIUM_FLAGS"):
        env.pop(key, None)
    env.update(DISPLAY=f":{display.strip()}", HOME=str(home), XDG_CONFIG_HOME=str(home / "config"),
               XDG_CACHE_HOME=str(home / "cache"), XDG_DATA_HOME=str(home / "data"),
               XDG_RUNTIME_DIR=str(home / "runtime"), LD_PRELOAD=str(hook), QTWEBENGINE_DISABLE_SANDBOX="1",
               # nothing outside this machine is asked while the window shows
               VARSEL_IP_SERVICE="http://127.0.0.1:9/")

    def once(exe, shown_class, args=()):
        started = time.monotonic()
        child = run.spawn([exe, *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          env=dict(env, B2B_BENCH_SHOWN_CLASS=shown_class), cwd=home)
        line = read_line(child.stdout, started + 60)
        took = (time.monotonic() - started) * 1000
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
        child.stdout.close()
        run.children.remove(child)
        if line != "shown":
            raise Unmeasured(f"{exe.name} showed no window (exit code {child.returncode})")
        return took

    a = lambda: once(program, "Session::girisform", ["--server", "127.0.0.1:9"])
    b = lambda: once(dialog, "QDialog")
    a(), b()  # warm: the libraries in the page cache
    times = {"program": [], "dialog": []}
    for _ in range(9):
        times["program"].append(a())
        times["dialog"].append(b())
    os.killpg(server.pid, signal.SIGTERM)
    return {k: statistics.median(v) for k, v in times.items()}


class RestServer:
    """varsel-appserver on CPU 0, signed in as the benchmark's dealer: its session record and id."""

    def __init__(self, run, db, threads):
        server = run.binary("appserver/varsel-appserver")
        subprocess.run([server, "register-computer", "WRK-PC", "--user", "BAYI", "--db", db], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        child = run.spawn(["taskset", "-c", "0", server, "--db", db, "--bind", "127.0.0.1", "--port", "0",
                           "--web-port", "0", "--threads", str(threads)], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
        line = read_line(child.stdout, time.monotonic() + 120) or ""
        if not line.startswith("listening on "):
            raise Unmeasured(f"varsel-appserver did not start: {line!r}")
        port = int(line.split()[2].rsplit(":", 1)[1])
        self.base = f"http://127.0.0.1:{port}/datasnap/rest/TServerMethods1"
        self.url = f"{self.base}/%22StokAraGetirZerva%22/"
        self.auth = "Basic " + base64.b64encode(b"BAYI:1234").decode()
        raw, self.pragma = self.call("BuyukGetir", ["WRK-PC"])
        self.record = json.loads(raw)["result"][0]
        if not self.pragma:
            raise Unmeasured("the server gave no session id")

    def call(self, method, params, pragma=None):
        request = urllib.request.Request(f"{self.base}/%22{method}%22/", method="POST",
                                         data=json.dumps({"_parameters": params}, ensure_ascii=False).encode(),
                                         headers={"Authorization": self.auth, **({"Pragma": pragma} if pragma else {})})
        with urllib.request.urlopen(request, timeout=60) as answer:
            return answer.read(), answer.headers.get("Pragma")

    def search(self, text):
        raw, _ = self.call("StokAraGetirZerva", [text, self.record], self.pragma)
        table = next(v for v in json.loads(raw)["result"] if isinstance(v, dict) and "table" in v)
        columns = table["table"]
        rows = len(table[columns[0][0]]) if columns else 0
        return raw, rows

    def lua_head(self):
        return f"""
wrk.method = "POST"
wrk.headers["Content-Type"] = "text/plain;charset=UTF-8"
wrk.headers["Pragma"] = "{self.pragma}"
wrk.headers["Authorization"] = "{self.auth}"
"""

    def fresh_script(self, run, name, codes):
        """A wrk script that sends every request a new part code (the first request's index is
        wrk's argument), after a sample of 20 codes asked here and left out of it: (the script,
        how many codes it can send before one comes again, the sample's (answer, rows))."""
        sample = [self.search(code) for code in codes[:20]]
        if min(rows for _, rows in sample) < 1:
            raise Unmeasured("a part's code found no part")
        codes = codes[20:]
        (run.work / f"{name}-codes.txt").write_text("".join(json.dumps(c, ensure_ascii=False)[1:-1] + "\n"
                                                           for c in codes))
        (run.work / f"{name}-record.json").write_text(json.dumps(self.record, ensure_ascii=False))
        (run.work / f"{name}.lua").write_text(self.lua_head() + f"""
local codes = {{}}
for line in io.lines("{run.work}/{name}-codes.txt") do codes[#codes + 1] = line end
local f = io.open("{run.work}/{name}-record.json", "rb")
local record = f:read("*a")
f:close()
local i = 0
init = function(args) i = tonumber(args[1]) or 0 end
request = function()
    i = i + 1
    local body = '{{"_parameters":["' .. codes[(i - 1) % #codes + 1] .. '",' .. record .. ']}}'
    return wrk.format(nil, nil, nil, body)
end
""")
        return f"{name}.lua", len(codes), sample


def check_tools(*tools):
    for tool in tools:
        if not shutil.which(tool) and not Path("/usr/sbin", tool).exists():
            raise Unmeasured(f"{tool} is missing (apt-get install {tool})")


def start_nginx(run, files):
    """nginx with one worker on the server's core, serving `files` ({name: bytes}) as static
    files; its port. Its worker drops root, so the folders must be readable by others."""
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    www = run.work / "www"
    conf_dir = run.work / "nginx"
    www.mkdir(exist_ok=True)
    conf_dir.mkdir(exist_ok=True)
    for d in (run.work, www):
        d.chmod(0o755)
    for name, body in files.items():
        (www / name).write_bytes(body)
        (www / name).chmod(0o644)
    port = free_port()
    temps = " ".join(f"{k}_temp_path {conf_dir};" for k in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    (conf_dir / "nginx.conf").write_text(f"""
worker_processes 1;
worker_cpu_affinity 01;
pid {conf_dir}/nginx.pid;
error_log {conf_dir}/error.log;
daemon off;
events {{ worker_connections 1024; }}
http {{
    access_log off;
    sendfile on;
    tcp_nodelay on;
    keepalive_requests 1000000;
    {temps}
    server {{ listen 127.0.0.1:{port}; root {www}; }}
}}
""")
    run.spawn(["taskset", "-c", "0", nginx, "-c", conf_dir / "nginx.conf", "-p", conf_dir],
              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for name, body in files.items():
        for _ in range(50):
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/{name}", timeout=5) as answer:
                    served = answer.read()
                break
            except OSError:
                time.sleep(0.1)
        else:
            raise Unmeasured("nginx did not start")
        if served != body:
            raise Unmeasured(f"nginx does not serve {name} as written")
    return port


def wrk(run, conns, seconds, url, script=None, start=0):
    """(requests done, requests a second) of wrk on CPU 1; a failed request fails the figure."""
    cmd = ["taskset", "-c", "1", "wrk", "-t1", f"-c{conns}", f"-d{seconds}s"]
    cmd += ["-s", run.work / script, url, "--", str(start)] if script else [url]
    text = subprocess.run([str(c) for c in cmd], capture_output=True, text=True, check=True).stdout
    if "Non-2xx" in text or "Socket errors" in text:
        raise Unmeasured("wrk saw failed requests:\n" + text)
    done = next(int(l.split()[0]) for l in text.splitlines() if "requests in" in l)
    return done, float(next(l.split()[1] for l in text.splitlines() if l.startswith("Requests/sec:")))


def wrk_source(run):
    """Requests a second of the server on one core, beside nginx serving the same answer as a
    static file on the same core: small searches with a new text every request, and a kept
    answer of about 100 KB at 64 connections. wrk runs on the other core."""
    check_tools("wrk", "nginx", "taskset")
    if not PARTS_DB.exists():
        run.source("search")  # makes the database
    server = RestServer(run, f"sqlite:{PARTS_DB}", threads=1)
    # Part codes, a new one for every request: each search is answered afresh.
    with sqlite3.connect(f"file:{PARTS_DB}?mode=ro", uri=True) as con:
        codes = [c for (c,) in con.execute("SELECT barkod FROM stoklar ORDER BY stokno")]
    fresh_lua, fresh_codes, sample = server.fresh_script(run, "fresh", codes)
    kept_term = "DISK KANGOO"  # about 100 KB, 324 rows on the 200,000-part database
    kept_answer, kept_rows = server.search(kept_term)
    (run.work / "kept.json").write_text(json.dumps({"_parameters": [kept_term, server.record]}, ensure_ascii=False))
    (run.work / "kept.lua").write_text(server.lua_head() + f"""
local f = io.open("{run.work}/kept.json", "rb")
wrk.body = f:read("*a")
f:close()
""")
    nginx = start_nginx(run, {"small.json": sample[0][0], "kept.json": kept_answer})

    # In turns, two rounds each, so that a busy moment of the machine falls on both.
    small_rows = [rows for _, rows in sample]
    out = {"small_rows": (min(small_rows), max(small_rows)), "small_bytes": len(sample[0][0]),
           "kept_rows": kept_rows, "kept_bytes": len(kept_answer)}
    sent = 0
    fresh, nginx_small, kept, nginx_kept = [], [], [], []
    for _ in range(2):
        done, rps = wrk(run, 8, 4, server.url, fresh_lua, start=sent)
        sent += done
        fresh.append(rps)
        nginx_small.append(wrk(run, 8, 4, f"http://127.0.0.1:{nginx}/small.json")[1])
        kept.append(wrk(run, 64, 4, server.url, "kept.lua")[1])
        nginx_kept.append(wrk(run, 64, 4, f"http://127.0.0.1:{nginx}/kept.json")[1])
    if sent > fresh_codes:
        raise Unmeasured("more requests than part codes: some texts were asked twice")
    out.update(fresh=statistics.mean(fresh), nginx_small=statistics.mean(nginx_small), kept=statistics.mean(kept),
               nginx_kept=statistics.mean(nginx_kept))
    run.stop_children()
    return out


def wrk_postgres_source(run):
    """The fresh small searches again, with the catalogue on PostgreSQL: a throw-away cluster
    (tests/support/pgcluster) seeded with the same 200,000 parts, its processes on wrk's core,
    so that the server's core does the server's work alone. A request waits for the database's
    answer, so the server runs four threads on its one core and serves others meanwhile."""
    check_tools("wrk", "nginx", "taskset", "psql")
    state = run.work / "pg"
    subprocess.run([ROOT / "tests/support/pgcluster", "start", state], check=True, capture_output=True)
    try:
        admin = (state / "url").read_text().strip()
        subprocess.run(["psql", admin, "-qc", "CREATE DATABASE parts"], check=True, capture_output=True)
        db = admin.replace("/postgres?", "/parts?")
        postmaster = (Path((state / "folder").read_text().strip()) / "data" / "postmaster.pid").read_text().split()[0]
        subprocess.run(["taskset", "-a", "-p", "-c", "1", postmaster], check=True, capture_output=True)
        seeded = subprocess.run([run.binary("bench/appserver/bench_seedparts"), db], capture_output=True, text=True)
        if seeded.returncode != 0:
            raise Unmeasured(f"bench_seedparts: {seeded.stderr.strip()}")
        server = RestServer(run, db, threads=4)
        codes = subprocess.run(["psql", db, "-Atc", "SELECT barkod FROM stoklar ORDER BY stokno"], check=True,
                               capture_output=True, text=True).stdout.split()
        fresh_lua, fresh_codes, sample = server.fresh_script(run, "fresh-pg", codes)
        nginx = start_nginx(run, {"small-pg.json": sample[0][0]})
        small_rows = [rows for _, rows in sample]
        sent = 0
        fresh, nginx_small = [], []
        for _ in range(2):
            done, rps = wrk(run, 8, 4, server.url, fresh_lua, start=sent)
            sent += done
            fresh.append(rps)
            nginx_small.append(wrk(run, 8, 4, f"http://127.0.0.1:{nginx}/small-pg.json")[1])
        if sent > fresh_codes:
            raise Unmeasured("more requests than part codes: some texts were asked twice")
        return {"small_rows": (min(small_rows), max(small_rows)), "small_bytes": len(sample[0][0]),
                "fresh": statistics.mean(fresh), "nginx_small": statistics.mean(nginx_small)}
    finally:
        run.stop_children()
        subprocess.run([ROOT / "tests/support/pgcluster", "stop", state], capture_output=True)


SOURCES = {
    "protocol": protocol_source,
    "grid": grid_source,
    "stocksearch": stocksearch_source,
    "marquee": marquee_source,
    "search": search_source,
    "startup": startup_source,
    "wrk": wrk_source,
    "wrk_postgres": wrk_postgres_source,
    "quickorder": quickorder_source,
}
# What bench/run builds for them; a target this build does not have is left out.
TARGETS = ["varsel-appserver", "varsel-b2b", "bench_protocol", "bench_grid", "bench_stocksearch", "bench_marquee",
           "bench_search", "bench_bare_dialog", "b2b_bench_shownhook", "bench_quickorder", "bench_seedparts"]


# --------------------------------------------------------------------------------------------
# The figures


@dataclass
class Reading:
    measured: str  # the figure itself, as measured
    anchor: str  # its yardstick, as measured in the same run (or the constant it is read against)
    ratio: float  # what the baseline keeps
    goal_met: Optional[bool]


@dataclass
class Figure:
    key: str
    title: str
    goal: str
    better: str  # "lower" or "higher": which way the ratio improves
    source: str
    read: Callable[[dict], Reading]


def gb_per_s(entry):
    return entry["bytes_per_second"] / 1e9


def against_plain(grid_name, plain_name):
    # CPU time of the UI thread, which does all of it: the wall time moves with the machine's load.
    def read(r):
        grid = median_of(r, grid_name, cpu_ms)
        plain = median_of(r, plain_name, cpu_ms)
        return Reading(f"{grid:.1f} ms", f"plain QTableView {plain:.1f} ms", grid / plain, grid / plain <= 1.0)
    return read


def enter_to_painted(fresh, goal_ms):
    name = f"BM_EnterToPaintedRows/rows:100000/fresh:{fresh}/iterations:9/manual_time"

    def read(r):
        p50 = median_of(r, name, lambda e: e["p50_ms"])
        return Reading(f"p50 {p50:.0f} ms", f"the goal, {goal_ms} ms", p50 / goal_ms, p50 <= goal_ms)
    return read


def word_search(words):
    def read(r):
        sets = sorted(n for n in r if n.startswith("WordsBesideOneWord/"))
        ratios = {n.split("/")[1]: median_of(r, n, lambda e: e[f"ratio_{words}w"]) for n in sets}
        one = {n.split("/")[1]: median_of(r, n, lambda e: e["p50_1w_ms"]) for n in sets}
        worst = max(ratios, key=ratios.get)
        # The goal holds for every set; the ratio kept is their geometric mean, which one noisy
        # set moves less than the worst does.
        mean = statistics.geometric_mean(ratios.values())
        return Reading(f"{mean:.2f}× (worst \"{worst}\" {ratios[worst]:.2f}×)",
                       f"one word, p50 {', '.join(f'{k} {v:.2f} ms' for k, v in one.items())}", mean,
                       ratios[worst] <= 2.0)
    return read


def cpu_ms(entry):
    return to_ms(entry, "cpu_time")


def decode(r):
    parse = median_of(r, "SimdjsonParse", cpu_ms)
    table = median_of(r, "DecodeTable", cpu_ms)
    return Reading(f"{table:.0f} ms", f"simdjson {parse:.0f} ms", parse / table, parse / table >= 0.8)


def encode(r):
    write = median_of(r, "WriteTable", gb_per_s)
    parse = median_of(r, "SimdjsonParse", gb_per_s)
    return Reading(f"{write:.2f} GB/s", f"simdjson parse {parse:.2f} GB/s", write / parse, write >= 1.0)


def fill_stall(r):
    # The stall as the user sees it is wall time, and on a shared machine it grows with the load
    # (the idle heartbeat's own gap says how much). What the ratio keeps is the UI thread's CPU
    # time in the swap and the paint that make the stall: each repetition's worst of three fills,
    # the median of those.
    name = "BM_BackgroundFillStall/iterations:3"
    cpu = median_of(r, name, lambda e: e["swap_cpu_ms"] + e["paint_cpu_ms"])
    stall = median_of(r, name, lambda e: e["max_stall_ms"])
    idle = median_of(r, "BM_IdleHeartbeat/iterations:3", lambda e: e["max_gap_ms"])
    return Reading(f"UI-thread CPU {cpu:.1f} ms (wall stall {stall:.1f} ms, idle gap {idle:.1f} ms)",
                   f"60 Hz frame {FRAME_MS:.1f} ms", cpu / FRAME_MS, stall <= 16.0)


def startup_stall(r):
    entries = r["BM_StartupWithNotices/1/iterations:5"]
    stall = median_of(r, "BM_StartupWithNotices/1/iterations:5", lambda e: e["longest_stall_ms"])
    worst = max(e["longest_stall_ms"] for e in entries)
    return Reading(f"{stall:.1f} ms (worst {worst:.1f})", f"60 Hz frame {FRAME_MS:.1f} ms", stall / FRAME_MS,
                   worst <= 16.0)


def login_window(r):
    program, dialog = r["program"], r["dialog"]
    return Reading(f"{program:.0f} ms", f"bare Qt dialog {dialog:.0f} ms", program / dialog,
                   program / dialog <= 1.25 and program <= 200)


def fresh_small(r):
    return Reading(f"{r['fresh']:,.0f} req/s ({r['small_rows'][0]}–{r['small_rows'][1]} rows)",
                   f"nginx {r['nginx_small']:,.0f} req/s ({r['small_bytes']:,} B)", r["fresh"] / r["nginx_small"],
                   r["fresh"] >= 10000)


def kept_large(r):
    return Reading(f"{r['kept']:,.0f} req/s ({r['kept_rows']} rows)",
                   f"nginx {r['nginx_kept']:,.0f} req/s ({r['kept_bytes'] / 1024:.0f} KB)", r["kept"] / r["nginx_kept"],
                   r["kept"] >= r["nginx_kept"])


FIGURES = [
    Figure("decode", "table decode, 100k × 35 (25 MB)", "≥ 0.8 of the parse", "higher", "protocol", decode),
    Figure("search_100k_fresh", "search of 100k rows, Enter to painted, fresh", "≤ 250 ms", "lower", "stocksearch",
           enter_to_painted(1, 250)),
    Figure("search_100k_kept", "search of 100k rows, Enter to painted, kept", "≤ 100 ms", "lower", "stocksearch",
           enter_to_painted(0, 100)),
    Figure("fresh_small_search", "fresh small search, one core, 8 connections", "≥ 10,000 req/s", "higher", "wrk",
           fresh_small),
    Figure("fresh_small_search_pg", "fresh small search on PostgreSQL, one core, 8 connections", "≥ 10,000 req/s",
           "higher", "wrk_postgres", fresh_small),
    Figure("kept_100k_64conns", "kept ~100 KB answer, one core, 64 connections", "≥ nginx", "higher", "wrk",
           kept_large),
    Figure("encode", "server JSON encode, 100k × 35", "≥ 1 GB/s", "higher", "protocol", encode),
    Figure("fill_stall", "UI thread's longest stall, background fill of 100k rows", "≤ 16 ms", "lower", "grid",
           fill_stall),
    Figure("sort_text", "grid sort, text column (first sort)", "≤ 1.0× plain", "lower", "grid",
           against_plain("BM_SortFirstTime/1", "BM_PlainSort/1")),
    Figure("sort_integer", "grid sort, integer column (first sort)", "≤ 1.0× plain", "lower", "grid",
           against_plain("BM_SortFirstTime/21", "BM_PlainSort/21")),
    Figure("sort_money", "grid sort, money column (first sort)", "≤ 1.0× plain", "lower", "grid",
           against_plain("BM_SortFirstTime/26", "BM_PlainSort/26")),
    Figure("filter", "grid filter, half of a column's values", "≤ 1.0× plain", "lower", "grid",
           against_plain("BM_Filter", "BM_PlainFilter")),
    Figure("login_window", "start to the login window, warm", "≤ 1.25× dialog, ≤ 200 ms", "lower", "startup",
           login_window),
    Figure("startup_stall", "start-up stall with the opening advertisements", "≤ 16 ms", "lower", "marquee",
           startup_stall),
    Figure("words_2", "word search p50, two words / one word", "≤ 2.0×", "lower", "search", word_search(2)),
    Figure("words_3", "word search p50, three words / one word", "≤ 2.0×", "lower", "search", word_search(3)),
    Figure("quick_order", "quick order of 200 lines, paste to ticked basket", "≤ 5 s", "lower", "quickorder",
           quick_order),
    Figure("quick_order_stall", "UI thread's longest stall during that quick order", "≤ 16 ms", "lower",
           "quickorder", quick_order_stall),
]


# --------------------------------------------------------------------------------------------
# The report


def load_baseline(path):
    if not path.exists():
        return {}
    return json.loads(path.read_text())["figures"]


def verdict(figure, reading, base):
    """(verdict text, failed)"""
    if base is None:
        return "no baseline", False
    if base.get("ratio") is None:
        return "new (baseline: not measured)", False
    better = base.get("better", figure.better)
    change = reading.ratio / base["ratio"]
    worse = change > 1 + TOLERANCE if better == "lower" else change < 1 - TOLERANCE
    text = f"{(change - 1) * 100:+.0f} %"
    return (f"WORSE {text}" if worse else f"ok {text}"), worse


def main():
    parser = argparse.ArgumentParser(description="The benchmark report (run it through bench/run).")
    parser.add_argument("--build", default=str(ROOT / "build-release"), help="the optimised build folder")
    parser.add_argument("--baseline", default=str(ROOT / "bench" / "baseline"))
    parser.add_argument("--update-baseline", action="store_true", help="keep this run's ratios as the baseline")
    parser.add_argument("--only", help="comma-separated figure keys")
    parser.add_argument("--keep", help="a folder to keep the benchmarks' JSON and logs in")
    parser.add_argument("--targets", action="store_true", help="print the build targets and end")
    parser.add_argument("--list", action="store_true", help="print the figures' keys and end")
    parser.add_argument("-v", "--verbose", action="store_true")
    args = parser.parse_args()
    if args.targets:
        print(" ".join(TARGETS))
        return 0
    if args.list:
        for f in FIGURES:
            print(f"{f.key:20} {f.title}")
        return 0
    figures = FIGURES
    if args.only:
        wanted = set(args.only.split(","))
        unknown = wanted - {f.key for f in FIGURES}
        if unknown:
            print(f"bench/run: no figure {', '.join(sorted(unknown))} (see --list)", file=sys.stderr)
            return 2
        figures = [f for f in FIGURES if f.key in wanted]

    baseline_path = Path(args.baseline)
    baseline = load_baseline(baseline_path)
    run = Run(Path(args.build).resolve(), Path(args.keep).resolve() if args.keep else None, args.verbose)
    started = time.monotonic()
    rows, readings, failed = [], {}, False
    try:
        for figure in figures:
            base = baseline.get(figure.key)
            try:
                reading = figure.read(run.source(figure.source))
                if reading is None:
                    raise Unmeasured("no reading")
            except (Unmeasured, KeyError, ValueError, ZeroDivisionError) as e:
                reason = str(e) if isinstance(e, Unmeasured) else f"{type(e).__name__}: {e}"
                readings[figure.key] = NotYet(reason) if isinstance(e, NotYet) else Unmeasured(reason)
                if isinstance(e, NotYet) or (base is not None and base.get("ratio") is None):
                    rows.append([figure.title, "not measured", figure.goal, "—", "—", "not measured",
                                 f"not measured: {(base or {}).get('not_measured', reason)}"])
                else:
                    failed = True
                    rows.append([figure.title, "MISSING", figure.goal, "—", "—", fmt_base(base), f"MISSING: {reason}"])
                continue
            readings[figure.key] = reading
            text, worse = verdict(figure, reading, base)
            failed = failed or worse
            met = "—" if reading.goal_met is None else ("met" if reading.goal_met else "not met")
            rows.append([figure.title, reading.measured, f"{figure.goal} ({met})", reading.anchor,
                         f"{reading.ratio:.3g}", fmt_base(base), text])
    finally:
        run.close()
    minutes = (time.monotonic() - started) / 60

    print_table(["figure", "measured", "goal", "anchor (same run)", "ratio", "baseline", "against baseline"], rows)
    print(f"\nRatios: decode and encode are speeds over the bare parse's; req/s over nginx's; the others are"
          f" times over the anchor's. More than {TOLERANCE:.0%} worse than the baseline fails."
          f" Run time {minutes:.1f} min (the build not included).")

    if args.update_baseline:
        return write_baseline(baseline_path, baseline, figures, readings)
    return 1 if failed else 0


def fmt_base(base):
    if base is None:
        return "—"
    if base.get("ratio") is None:
        return "not measured"
    return f"{base['ratio']:.3g} ({base.get('better', '?')})"


def print_table(header, rows):
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for row in rows:
        print("| " + " | ".join(str(c) for c in row) + " |")


def write_baseline(path, old, figures, readings):
    # Only a figure no benchmark measures yet is kept as not measured; one whose benchmark
    # failed would hide the failure from every later run.
    lost = [k for k, r in readings.items() if isinstance(r, Unmeasured) and not isinstance(r, NotYet)]
    if lost:
        print(f"bench/run: not updating {path}: {', '.join(lost)} could not be measured", file=sys.stderr)
        return 1
    kept = dict(old)
    for figure in figures:
        r = readings[figure.key]
        if isinstance(r, NotYet):
            kept[figure.key] = {"ratio": None, "better": figure.better, "not_measured": str(r)}
        else:
            kept[figure.key] = {"ratio": round(r.ratio, 4), "better": figure.better, "measured": r.measured,
                                "anchor": r.anchor}
    order = [f.key for f in FIGURES]
    kept = {k: kept[k] for k in sorted(kept, key=lambda k: order.index(k) if k in order else len(order))}
    path.write_text(json.dumps({
        "about": "Ratios of bench/run's figures to their anchors (not times), and which way each improves. "
                 "bench/run fails when a ratio is more than 20 % worse; bench/run --update-baseline rewrites this.",
        "machine": f"{os.cpu_count()} cores, {time.strftime('%Y-%m-%d', time.gmtime())}",
        "figures": kept}, indent=2, ensure_ascii=False) + "\n")
    print(f"bench/run: baseline written to {path}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
