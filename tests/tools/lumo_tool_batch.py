"""lumo-tool's batch forms of deal and solve, and its split into the engine
program and the scenes program. Usage: lumo_tool_batch.py BUILD/tools/lumo-tool"""
import json
import os
import subprocess
import sys
import tempfile

tool = os.path.abspath(sys.argv[1])
failures = []


def run(*words, stdin=None):
    return subprocess.run([tool, *words], capture_output=True, text=True, input=stdin)


def check(condition, what):
    if not condition:
        failures.append(what)


# A range prints one compact line per seed, each the document that seed gives
# in a process of its own.
batch = run("deal", "WINNING", "1", "1", "5..7")
check(batch.returncode == 0, "deal over a range exits 0: " + batch.stderr)
lines = batch.stdout.splitlines()
check(len(lines) == 3, "one line per seed of 5..7, got %d" % len(lines))
for seed, line in zip((5, 6, 7), lines):
    alone = run("deal", "WINNING", "1", "1", str(seed))
    check(json.loads(line) == json.loads(alone.stdout), "seed %d: the batch line is the single deal" % seed)
    check(line == json.dumps(json.loads(line), separators=(",", ":"), sort_keys=True),
          "seed %d: the line is compact with sorted keys" % seed)
    check(json.loads(line)["Seed"] == seed, "seed %d: the line's Seed" % seed)

# A file of seeds, with comments and several seeds on a line; "-" reads stdin.
with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
    f.write("# three seeds\n6 -2147483648\n\n7  # the last\n")
    name = f.name
try:
    listed = run("deal", "WINNING", "1", "1", "--seeds", name)
    seeds = [json.loads(line)["Seed"] for line in listed.stdout.splitlines()]
    check(seeds == [6, -2147483648, 7], "the file's seeds in order, got %s" % seeds)
    piped = run("deal", "WINNING", "1", "1", "--seeds", "-", stdin="6\n")
    check(len(piped.stdout.splitlines()) == 1, "seeds from standard input")
    with open(name, "w") as f:
        f.write("6\nseven\n")
    bad = run("deal", "WINNING", "1", "1", "--seeds", name)
    check(bad.returncode == 2 and bad.stdout == "" and ":2:" in bad.stderr,
          "a bad seed file deals nothing and names its line: " + bad.stderr)
finally:
    os.unlink(name)

for words in (["7..5"], ["1..x"], ["--seeds", "/nonexistent/seeds"]):
    bad = run("deal", "WINNING", "1", "1", *words)
    check(bad.returncode == 2 and bad.stdout == "", "%s is refused" % words)

# solve over a range: one JSON line per seed with both verdicts.
solved = run("solve", "WINNING", "1", "1", "1..2")
check(solved.returncode == 0, "solve over a range exits 0: " + solved.stderr)
rows = [json.loads(line) for line in solved.stdout.splitlines()]
check([row["Seed"] for row in rows] == [1, 2], "solve: one line per seed")
for row in rows:
    check(row["ai"]["outcome"] in ("cleared", "node_limit", "no_path"), "solve: the AI's outcome")
    check(row["exact"]["verdict"] in ("clearable", "unclearable", "undecided"), "solve: the exact verdict")

# The engine program links no window, audio or font library; the scene
# commands are handed on to the scenes program.
needed = subprocess.run(["readelf", "-d", tool], capture_output=True, text=True).stdout
for library in ("SDL", "freetype", "openal", "asound", "X11", "GL"):
    check(library not in needed, "lumo-tool needs no %s library" % library)
shot = run("screenshot")
check(shot.returncode != 0 and "lumo-tool screenshot" in shot.stderr,
      "screenshot answers through the scenes program: " + shot.stderr)

# A scene command's folder argument is never an option: no folder named
# "--help" or "--bogus" is made.
with tempfile.TemporaryDirectory() as folder:
    for word, code in (("--help", 0), ("--bogus", 2)):
        answer = subprocess.run([tool, "survival", word], capture_output=True, text=True, cwd=folder)
        check(answer.returncode == code and "usage: lumo-tool survival OUT_DIR" in answer.stdout + answer.stderr,
              "survival %s answers with the usage: %s" % (word, answer.stderr))
        check(not os.path.exists(os.path.join(folder, word)), "survival %s makes no folder" % word)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
