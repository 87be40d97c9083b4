#!/usr/bin/env python3
"""Plays the game headless through the automation driver and screenshots what a player sees.

    gallery_shots.py GAME DATA_TREE OUT [--window WxH] [--only NAME,NAME]

GAME is the tessaro binary, DATA_TREE the data tree it reads (to know which panels exist), OUT
the folder for the PNGs and index.html. Each run starts from a fresh data folder of its own
(under OUT/.runs, removed afterwards), so the shots are the same on every machine.
"""

import argparse
import html
import json
import os
import shutil
import subprocess
import sys
from collections import Counter

DT = 1.0 / 60
HUD = "Canvas/Normal/Panel_Game/Panel/"


class Game:
    """One game process on the driver: a command a line in, an answer a line out."""

    def __init__(self, binary, data_dir, window, level=None, seed=7):
        os.makedirs(data_dir, exist_ok=True)
        if level is not None:
            with open(os.path.join(data_dir, "gameData_0.json"), "w") as f:
                json.dump({"currentLV": level}, f)
        env = dict(os.environ)
        # A gallery never talks to a server: nothing listens on this port of the loopback.
        for var in ("TESSARO_SERVER_ROOT", "TESSARO_DEV_SERVER_ROOT", "TESSARO_ASSET_SERVER_ROOT"):
            env[var] = "http://127.0.0.1:9"
        self.proc = subprocess.Popen(
            [binary, "--headless", "--drive", "--data-dir", data_dir, "--seed", str(seed),
             "--window", window],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, env=env)

    def ask(self, **cmd):
        self.proc.stdin.write(json.dumps(cmd) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError("the game ended while answering " + json.dumps(cmd))
        answer = json.loads(line)
        if not answer.get("ok"):
            raise RuntimeError(json.dumps(cmd) + " -> " + answer.get("error", line))
        return answer

    def run(self, seconds):
        self.ask(cmd="step", frames=max(1, round(seconds / DT)), dt=DT)

    def tap(self, path, settle=0.6):
        self.ask(cmd="tap_node", path=path)
        self.run(settle)

    def tap_at(self, xy, settle):
        self.ask(cmd="tap", x=xy[0], y=xy[1])
        self.run(settle)

    def board(self):
        return self.ask(cmd="board")

    def panels(self):
        return self.board()["panels"]

    def shot(self, path):
        self.ask(cmd="screenshot", file=path)

    def close(self):
        try:
            self.ask(cmd="quit")
        except (RuntimeError, BrokenPipeError):
            pass
        self.proc.wait(timeout=30)


def kind(name):
    """Objects of one kind share their template's name ("cherry", "cherry(Clone)")."""
    return name.split("(")[0].strip()


def next_pick(board, avoid_third=False):
    """The platform object a careful player taps next: one that completes or grows a set already
    in the tray, else one of the kind with most reachable objects. With `avoid_third`, never a
    third of a kind (to fill the tray on purpose)."""
    tray = Counter(kind(n) for n in board["tray"])
    reachable = [o for o in board["platform"] if o.get("top") and "screen" in o]
    if not reachable:
        reachable = [o for o in board["platform"] if "screen" in o]
    if not reachable:
        return None
    on_top = Counter(kind(o["name"]) for o in reachable)
    if avoid_third:
        reachable = [o for o in reachable if tray[kind(o["name"])] < 2]
        if not reachable:
            return None
        return min(reachable, key=lambda o: (tray[kind(o["name"])], o["name"]))
    return max(reachable, key=lambda o: (tray[kind(o["name"])], on_top[kind(o["name"])]))


class Gallery:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        self.runs = os.path.join(self.out, ".runs")
        self.data_tree = args.data_tree
        self.shots = []  # (file, caption)
        self.missing = []  # what this build cannot show yet
        self.only = set(args.only.split(",")) if args.only else None

    def wanted(self, name):
        return self.only is None or name in self.only

    def lack(self, name, what):
        if self.wanted(name):
            self.missing.append(what)

    def has_panel(self, template):
        return os.path.isfile(os.path.join(self.data_tree, "Resources", "Panel_New",
                                           template + ".json"))

    def game(self, name, level=None):
        return Game(self.args.game, os.path.join(self.runs, name), self.args.window, level)

    def take(self, game, name, caption):
        if not self.wanted(name):
            return
        game.shot(os.path.join(self.out, name + ".png"))
        self.shots.append((name + ".png", caption))
        print("gallery: " + name + ".png", file=sys.stderr)

    def first_level(self):
        g = self.game("first")
        try:
            g.run(0.4)
            self.take(g, "loading", "The loading screen of a first start")
            g.run(6)
            self.take(g, "level-0", "Level 0, the first board, with the HUD around it")
            won = False
            for _ in range(200):
                b = g.board()
                if b["level"] != 0 or len(b["panels"]) > 1 or not b["platform"]:
                    won = True
                    break
                pick = next_pick(b)
                if pick is None:
                    g.run(0.3)
                    continue
                g.tap_at(pick["screen"], 0.45)
            if won:
                g.run(1.5)
                if self.has_panel("Panel_GameOver"):
                    self.take(g, "win", "The board is cleared: the win panel")
                else:
                    self.lack("win", "the win panel (no Panel_GameOver template yet)")
        finally:
            g.close()

    def panels(self):
        g = self.game("panels")
        try:
            g.run(6.5)
            self.take(g, "hud", "The HUD: coupons, level, tasks, check-in, bonus and the props")
            for button, template, name, caption in [
                ("btnTask", "Panel_Task", "task", "The task panel"),
                ("btnFuLi", "Panel_FuLi", "bonus", "The seven-day bonus panel"),
                ("bg/btnTX", "Panel_Withdraw", "withdraw", "The withdrawal panel"),
            ]:
                if not self.has_panel(template):
                    self.lack(name, caption.lower() + " (no " + template + " template yet)")
                    continue
                g.tap(HUD + button, 0.8)
                self.take(g, name, caption)
                g.tap("Canvas/Normal/" + template + "/imgBg/btnClose", 0.8)
            if self.has_panel("PanelSettingsUI"):
                g.tap(HUD + "btnSet", 0.8)
                self.take(g, "settings", "The settings panel")
                g.tap("Canvas/PanelSettingsUI/imgBg/btnClose", 1.0)
            else:
                self.lack("settings", "the settings panel (no PanelSettingsUI template yet)")
            # A prop costs a rewarded video: the stand-in advert, a second into it.
            g.tap(HUD + "imgDi/btnTiShi", 1.2)
            self.take(g, "advert", "A rewarded video before the hint")
            g.ask(cmd="ads", finish=True)
            g.run(1.5)
            self.take(g, "hint", "The hint, paid by the video, outlines a piece to tap")
        finally:
            g.close()

    def later_level(self, level, merge=False, lose=False):
        g = self.game("level-" + str(level), level)
        try:
            g.run(6.5)
            self.take(g, "level-" + str(level), "Level " + str(level))
            for _ in range(30 if merge else 0):
                b = g.board()
                pick = next_pick(b)
                if pick is None:
                    break
                if Counter(kind(n) for n in b["tray"])[kind(pick["name"])] == 2:
                    # The third piece lands after 0.2 s; a moment later the three merge.
                    g.tap_at(pick["screen"], 0.3)
                    self.take(g, "merge", "Three of a kind merge in the tray")
                    break
                g.tap_at(pick["screen"], 0.45)
            if not lose:
                return
            for _ in range(30):
                b = g.board()
                if len(b["panels"]) > 1 or len(b["tray"]) >= 7:
                    break
                pick = next_pick(b, avoid_third=True)
                if pick is None:
                    break
                g.tap_at(pick["screen"], 0.45)
            g.run(1.0)
            if self.has_panel("Panel_Revive"):
                self.take(g, "revive", "A full tray: the revive panel")
            else:
                self.lack("revive", "the revive panel (no Panel_Revive template yet)")
        finally:
            g.close()

    def index(self):
        items = "\n".join(
            '<figure><img src="{0}" alt="{1}"><figcaption>{1}</figcaption></figure>'.format(
                html.escape(f), html.escape(c)) for f, c in self.shots)
        notes = ""
        if self.missing:
            notes = "<p>Not in this build yet: " + html.escape("; ".join(self.missing)) + ".</p>"
        page = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Tessaro gallery</title>
<style>body{{font-family:sans-serif;background:#f4efe8;margin:2em}}
figure{{display:inline-block;margin:0 1em 1.5em 0;vertical-align:top;text-align:center}}
img{{width:270px;border-radius:8px;box-shadow:0 2px 8px #0003}}
figcaption{{max-width:270px;margin-top:.4em}}</style></head>
<body><h1>Tessaro</h1><p>What a player sees, taken headless by scripts/gallery.</p>
{0}
{1}
</body></html>
""".format(items, notes)
        with open(os.path.join(self.out, "index.html"), "w") as f:
            f.write(page)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("game")
    p.add_argument("data_tree")
    p.add_argument("out")
    p.add_argument("--window", default="540x1170")
    p.add_argument("--only", default="", help="comma-separated shot names")
    args = p.parse_args()
    os.makedirs(args.out, exist_ok=True)
    g = Gallery(args)
    shutil.rmtree(g.runs, ignore_errors=True)
    try:
        g.first_level()
        g.panels()
        g.later_level(4, merge=True)
        g.later_level(18, lose=True)
    finally:
        shutil.rmtree(g.runs, ignore_errors=True)
    g.index()
    for m in g.missing:
        print("gallery: not in this build yet: " + m, file=sys.stderr)
    print("gallery: {} shots and index.html in {}".format(len(g.shots), args.out), file=sys.stderr)


if __name__ == "__main__":
    main()
