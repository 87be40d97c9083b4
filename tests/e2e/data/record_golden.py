#!/usr/bin/env python3
"""Records tests/e2e/data/golden_level4.jsonl: a short game at level 4 that merges, takes one
object back with the undo prop (through a scripted rewarded advert) and clears the board.

  tests/e2e/data/record_golden.py build/test/app/tessaro

Record it again when the game's behaviour changes on purpose, and update the hash in
tests/e2e/golden_replay_test.cpp with the one the test then reports."""
import json, os, subprocess, sys, tempfile

binary = sys.argv[1]
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden_level4.jsonl")
data = tempfile.mkdtemp()
with open(os.path.join(data, "gameData_0.json"), "w") as f:
    f.write('{"currentLV":4}')
env = dict(os.environ, HOME=data, XDG_DATA_HOME=data, XDG_CONFIG_HOME=data, XDG_CACHE_HOME=data)
game = subprocess.Popen([binary, "--headless", "--drive", "--seed", "4004", "--data-dir", data,
                         "--record", out], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL, text=True, env=env)


def ask(command):
    game.stdin.write(json.dumps(command) + "\n")
    game.stdin.flush()
    answer = json.loads(game.stdout.readline())
    assert answer["ok"], answer
    return answer


def step(frames):
    ask({"cmd": "step", "frames": frames, "dt": 0.02})


def tap_best():
    board = ask({"cmd": "board"})
    tops = [o for o in board["platform"] if o.get("top")]
    if not tops:
        return False
    tops.sort(key=lambda o: (-board["tray"].count(o["name"]), o["name"]))
    x, y = tops[0]["screen"]
    ask({"cmd": "tap", "x": x, "y": y})
    step(40)
    return True


step(250)  # loading screen, the board falls and settles
undone = False
merged = False
for _ in range(40):
    board = ask({"cmd": "board"})
    if not board["platform"] and not board["tray"]:
        break
    if merged and not undone and board["tray"]:
        ask({"cmd": "ads", "next": "reward", "length": 0.1})
        ask({"cmd": "tap_node", "path": "Canvas/Normal/Panel_Game/Panel/imgDi/btnCheXiao"})
        step(100)
        print("undo:", board["tray"], "->", ask({"cmd": "board"})["tray"])
        undone = True
        continue
    before = len(board["platform"]) + len(board["tray"])
    if not tap_best():
        step(20)
    after = ask({"cmd": "board"})
    if len(after["platform"]) + len(after["tray"]) < before - 1:
        merged = True
step(150)
print(ask({"cmd": "board"}))
print(ask({"cmd": "hash"}))
ask({"cmd": "quit"})
game.wait()
