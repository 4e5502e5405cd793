#!/usr/bin/env python3
"""Writes the golden sessions: plays `cubefall --headless` interactively and keeps the commands.

    tests/golden/make-sessions.py BUILD_DIR [NAME...]

Each session is played against the real program, one run after another on one fresh data folder,
deciding each command from the answers before it (the largest or the smallest group, when a level
has ended, whether a popup is open). What is stored is only the commands, as plain driver input;
the replay (the test, record.sh) needs nothing but the binary. The generator checks that each
session really reaches what its name says (a loss, a revive, a dead board...) and stops with an
error otherwise, so a change of the game that moves a session off its purpose is noticed here.
Its own choices are seeded: running it again writes the same files.
"""
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SESSIONS = os.path.join(HERE, "sessions")


class Failed(Exception):
    pass


class Run:
    """One program run: commands in, answers out, every command kept."""

    def __init__(self, binary, args, data):
        self.args = args
        self.commands = []
        self.last = None  # the last `state`
        self.proc = subprocess.Popen([binary, "--headless", *args.split(), "--data", data], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def do(self, command, ok=True):
        self.commands.append(command)
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise Failed(f"no answer to '{command}' (the program ended)")
        answer = json.loads(line)
        if ok is not None and answer.get("ok") != ok:
            raise Failed(f"'{command}' answered {line.strip()}")
        return answer

    def state(self):
        """`state`, and what the open screens show of the score: the HUD's running score (it
        follows the stars as they land) and the level-end popup's reward countdown."""
        self.last = self.do("state")
        if "MainGamePanel" in self.last["screens"]:
            self.do("text MainGamePanel score")
        if "GameOverPopup" in self.last["screens"]:
            self.do("text GameOverPopup reward")
            self.do("text GameOverPopup score")
        return self.last

    def end(self, quit=True):
        """Ends the run with `quit`, or by the end of its input (as a kill of the driver's input does)."""
        if quit:
            self.do("quit")
        self.proc.stdin.close()
        self.proc.stdout.read()
        if self.proc.wait() != 0:
            raise Failed(f"the run '{self.args}' exited with {self.proc.returncode}")


class Session:
    def __init__(self, binary, name, about):
        self.binary, self.name, self.about = binary, name, about
        self.data = tempfile.mkdtemp(prefix="cubefall-golden-")
        self.runs = []

    def run(self, args):
        r = Run(self.binary, args, self.data)
        self.runs.append(r)
        return r

    def write(self):
        with open(os.path.join(SESSIONS, self.name + ".txt"), "w") as f:
            f.write("# " + self.about + "\n")
            for r in self.runs:
                f.write("## run: " + r.args + "\n")
                for c in r.commands:
                    f.write(c + "\n")
        shutil.rmtree(self.data, ignore_errors=True)


# --- reading the board of a `state` (rows top first; row 9 is the first string) ---------------

def cells(state):
    rows = state["board"]
    return {(9 - i, c): ch for i, row in enumerate(rows) for c, ch in enumerate(row) if ch != "."}


def groups(state):
    """The groups of two or more as lists of (row, column), in no particular order."""
    board, seen, out = cells(state), set(), []
    for start in sorted(board):
        if start in seen:
            continue
        group, todo = [], [start]
        seen.add(start)
        while todo:
            r, c = todo.pop()
            group.append((r, c))
            for n in ((r + 1, c), (r - 1, c), (r, c + 1), (r, c - 1)):
                if n in board and n not in seen and board[n] == board[start]:
                    seen.add(n)
                    todo.append(n)
        if len(group) >= 2:
            out.append(sorted(group))
    return out


def pick(state, how, rng):
    gs = groups(state)
    if not gs:
        return None
    if how == "largest":
        g = max(gs, key=len)
    elif how == "smallest":
        g = min(gs, key=len)
    else:
        g = rng.choice(gs)
    return g[0]


def screens(state):
    return state["screens"]


# --- common steps -----------------------------------------------------------------------------

def settle(r, step="0.5", limit=40):
    """Lets time run, a look after each wait, until the board is still."""
    for _ in range(limit):
        r.do("advance " + step)
        s = r.state()
        if not s["flags"]["cubeIsMoving"]:
            return s
    raise Failed("the board never became still")


def close_help(r):
    s = r.state()
    if "HowToPlayPopup" in screens(s):
        r.do("advance 0.3")
        r.do("press HowToPlayPopup Close")
        r.do("advance 0.5")
        r.state()


def new_game(r):
    close_help(r)
    r.do("press MainMenuPanel NewGame")
    return settle(r)


def continue_game(r):
    """Continue from the menu; without a saved board it costs 10 diamonds, and without those the
    gift it offers is taken first."""
    s = r.state()
    if "MainMenuPanel" not in screens(s):
        raise Failed("no menu to continue from")
    if "GiftPopup" in screens(s):
        r.do("advance 0.3")
        r.do("press GiftPopup Close")
        r.do("advance 0.5")
        r.state()
    r.do("press MainMenuPanel LoadGame")
    r.do("frames 1")
    s = r.state()
    if "GiftPopup" in screens(s) and "MainMenuPanel" in screens(s):
        gift_by_video(r)
        r.do("advance 0.3")
        r.do("press MainMenuPanel LoadGame")
    return settle(r)


def tap(r, cell, wait="0.5"):
    r.do(f"tap {cell[0]} {cell[1]}")
    return settle(r, wait)


def play_level(r, how="largest", rng=None, moves=200):
    """Plays until the level is won (the next level's board is up) or lost (its view is open)."""
    rng = rng or random.Random(1)
    s = r.last
    level = s["level"]
    for _ in range(moves):
        cell = pick(s, how, rng)
        if cell is None:
            return wait_level_end(r, level)
        s = tap(r, cell)
        if s["level"] != level or "GameOverPopup" in screens(s):
            return wait_level_end(r, level)
    raise Failed("the level did not end")


def wait_level_end(r, level, limit=60):
    """The sweep, the reward and then either the next level's board or the defeat view."""
    for _ in range(limit):
        s = r.last
        if "GameOverPopup" in screens(s) and "WinPopup" not in screens(s) and r.do("text GameOverPopup lose")["shown"]:
            return "lost"
        if s["level"] != level and not s["flags"]["cubeIsMoving"] and groups(s):
            return "won"
        r.do("advance 1")
        r.state()
    raise Failed("the level's end never came")


def item(r, n):
    r.do(f"press MainGamePanel UseItem{n}")
    r.do("frames 1")
    return r.state()


def pause(r):
    r.do("press MainGamePanel Pause")
    r.do("advance 0.5")
    return r.state()


def gift_by_video(r, screen_state_check=True):
    """The open gift popup: watch the video, the host reports it played."""
    r.do("advance 0.3")
    r.do("press GiftPopup Purchase")
    r.do("frames 1")
    s = r.state()
    r.do("report OnRewardVideoPlayed")
    r.do("advance 0.5")
    return r.state()


def diamonds_from_menu(r):
    """From the menu: the gift popup and its video give diamonds and items."""
    r.do("press MainMenuPanel OpenGift")
    r.do("advance 0.5")
    r.state()
    s = gift_by_video(r)
    if s["diamonds"] <= 0:
        raise Failed("the gift gave no diamonds")
    return s


def lose(r, rng=None, how=None, gift="close"):
    """Plays until a level is lost (by the bot, or at once on a board with one pair left); the
    revive gift over the defeat view is closed (or kept)."""
    if how is None:
        r.do(LAST_PAIR)
        r.state()
        r.do("tap 4 0")
    for _ in range(12):
        if play_level(r, how or "largest", rng) == "lost":
            break
    else:
        raise Failed("no loss")
    r.do("advance 1")
    r.state()
    r.do("labels")
    if gift == "close":
        r.do("advance 0.3")
        r.do("press GiftPopup Close")
        r.do("advance 0.5")
        r.state()
    return r.last


# Boards (top row first) for the `board` command.
def board(*rows):
    rows = list(rows)
    rows = ["." * 10] * (10 - len(rows)) + rows
    return "board " + "/".join(rows)


# Scattered colours: no two equal neighbours, so a board of them alone has no move.
CHECKER = ["RYRYRYRYRY", "YRYRYRYRYR"]
DEAD = board(*(CHECKER * 5))
# A 30-block red group inside a busy board: a lightning clear.
BIG = board("RRRRRRRRRR", "RRRRRRRRRR", "RRRRRRRRRR", "GBGBGBGBGB", "BGBGBGBGBG",
            "YPYPYPYPYP", "PYPYPYPYPY", "GGBBYYPPGG", "BYGPBYGPBY", "YGPBYGPBYG")
# Nine reds in a plus-shaped group: the smallest lightning clear.
NINE = board("YGYGYGYGYG", "GYGRGYGYGY", "YGRRRGYGYG", "GYRRRYGYGY", "YGYRGRYGYG",
             "GYGRYRGYGY", "YGYGYRYGYG", "GYGYGYGYGY", "YGYGYGYGYG", "BBYGYGYGYG")
# Eight reds: one short of lightning.
EIGHT = board("YGYGYGYGYG", "GYGRGYGYGY", "YGRRRGYGYG", "GYRRRYGYGY", "YGYRGYYGYG",
              "GYGYYGGYGY", "YGYGYGYGYG", "GYGYGYGYGY", "YGYGYGYGYG", "BBYGYGYGYG")
# One pair left among scattered blocks: after it the level sweeps.
LAST_PAIR = board("BBRYRYRYRY", "YRYRYRYRYR", "RYRYRYRYRY", "YRYRYRYRYR", "RYRYRYRYRY")
# Column 1 empties: the columns right of it close to the left.
CLOSING = board("Y.........", "YR.B......", "GRRBP.....")


# --- the sessions -----------------------------------------------------------------------------

SCENARIOS = {}


def scenario(name, about):
    def wrap(fn):
        SCENARIOS[name] = (about, fn)
        return fn
    return wrap


@scenario("bot-levels-seed1", "bot play, largest groups, from level 1: three wins, then the loss at level 4")
def _(ss):
    r = ss.run("--seed 1")
    new_game(r)
    outcomes = [play_level(r, "largest") for _ in range(4)]
    if outcomes != ["won", "won", "won", "lost"]:
        raise Failed(f"the levels went {outcomes}")
    r.do("advance 1")
    r.state()
    r.do("save")
    r.end()


@scenario("bot-levels-seed2-en", "bot play in English, largest groups, three levels, then the end of input")
def _(ss):
    r = ss.run("--seed 2 --lang en")
    new_game(r)
    for _ in range(3):
        play_level(r, "largest")
    r.do("labels")
    r.end(quit=False)


@scenario("bot-random-until-loss", "bot play, random groups, until a level is lost; its defeat view and back to the menu")
def _(ss):
    r = ss.run("--seed 3")
    new_game(r)
    lose(r, random.Random(3), "random")
    r.do("advance 0.3")
    r.do("press GameOverPopup BackToMenu")
    r.do("advance 1")
    r.state()
    r.do("save")
    r.end()


@scenario("loss-revive-diamonds", "a loss; revive without diamonds opens the gift; its video gives them; revive with 5 diamonds and play on")
def _(ss):
    r = ss.run("--seed 4")
    new_game(r)
    lose(r, random.Random(4))
    r.do("advance 0.3")
    r.do("press GameOverPopup Reborn")
    r.do("advance 0.5")
    s = r.state()
    if "GiftPopup" not in screens(s):
        raise Failed("no gift offered for a revive without diamonds")
    s = gift_by_video(r)
    r.do("advance 0.3")
    r.do("press GameOverPopup Reborn")
    s = settle(r)
    if "GameOverPopup" in screens(s):
        raise Failed("the revive did not happen")
    play_level(r, "largest")
    r.end()


@scenario("loss-revive-video", "a loss; revive by the reward video (the host reports it played), then the second loss and restart")
def _(ss):
    r = ss.run("--seed 5")
    new_game(r)
    rng = random.Random(5)
    lose(r, rng)
    r.do("advance 0.3")
    r.do("press GameOverPopup PlayAD")
    r.do("advance 0.5")
    r.state()
    r.do("labels")
    r.do("press AdPopup PlayAD")
    r.do("frames 1")
    r.state()
    r.do("report OnRewardVideoPlayed")
    s = settle(r)
    if "GameOverPopup" in screens(s):
        raise Failed("the video did not revive")
    lose(r, rng)
    r.do("advance 0.3")
    r.do("press GameOverPopup Restart")
    s = settle(r)
    play_level(r, "largest")
    r.end()


@scenario("loss-revive-gift", "a loss; the revive gift over the defeat view taken by its video: items, then (no diamonds) the diamond gift; revive for 5 diamonds; a second loss, its advert popup closed, back to the menu")
def _(ss):
    r = ss.run("--seed 44")
    new_game(r)
    lose(r, random.Random(44), gift="keep")
    s = gift_by_video(r)
    # its revive is the revive button's: without 5 diamonds it offers the diamond gift
    r.do("advance 0.5")
    s = r.state()
    if "GiftPopup" not in screens(s):
        raise Failed("no diamond gift after the revive gift")
    gift_by_video(r)
    r.do("advance 0.3")
    r.do("press GameOverPopup Reborn")
    s = settle(r)
    if "GameOverPopup" in screens(s):
        raise Failed("no revive")
    s = tap(r, pick(s, "largest", None))
    lose(r, random.Random(45))
    r.do("advance 0.3")
    r.do("press GameOverPopup PlayAD")
    r.do("advance 0.5")
    r.state()
    r.do("press AdPopup Close")
    r.do("advance 0.5")
    r.state()
    r.do("press GameOverPopup BackToMenu")
    r.do("advance 1")
    r.state()
    r.end()


@scenario("loss-restart-quit-continue", "a loss, restart, two moves, quit; the second run continues the level")
def _(ss):
    r = ss.run("--seed 6")
    new_game(r)
    rng = random.Random(6)
    lose(r, rng)
    r.do("advance 0.3")
    r.do("press GameOverPopup Restart")
    s = settle(r)
    for _ in range(2):
        s = tap(r, pick(s, "largest", rng))
    r.do("save")
    r.end()
    r = ss.run("--seed 6")
    continue_game(r)
    play_level(r, "largest")
    r.end()


@scenario("loss-quit-in-defeat-view", "quit with the defeat view open; the next run's menu and a new game")
def _(ss):
    r = ss.run("--seed 7")
    new_game(r)
    lose(r, random.Random(7), gift="keep")
    r.do("save")
    r.end()
    r = ss.run("--seed 7")
    r.state()
    r.do("labels")
    new_game(r)
    r.end()


@scenario("items-bomb", "the bomb: arm, disarm, arm, mark a block, move the mark, confirm; stock counts down")
def _(ss):
    r = ss.run("--seed 8")
    s = new_game(r)
    item(r, 1)
    s = item(r, 1)  # disarms
    if s["item"]["armed"] != 0:
        raise Failed("the bomb did not disarm")
    item(r, 1)
    r.do("tap 5 5")
    r.do("frames 1")
    r.state()
    r.do("tap 2 7")
    r.do("frames 1")
    r.state()
    r.do("tap 2 7")
    r.do("advance 0.2")
    r.state()
    s = settle(r)
    # a bomb on the corner block, and one armed then disarmed by another item's button
    item(r, 1)
    r.do("tap 0 0")
    r.do("frames 1")
    r.do("tap 0 0")
    settle(r)
    item(r, 1)
    r.do("tap 3 3")
    r.do("frames 1")
    s = item(r, 3)  # any item button disarms the armed one
    if s["item"]["armed"] != 0:
        raise Failed("another item's button did not disarm the bomb")
    play_level(r, "largest")
    r.end()


@scenario("items-colour-switch", "the colour switch with each of its four colour choices, a disarm, and a second choice while one runs")
def _(ss):
    r = ss.run("--seed 9")
    s = new_game(r)
    for k, cell in zip("1234", [(0, 0), (4, 4), (9, 9), (6, 2)]):
        item(r, 2)
        r.do(f"tap {cell[0]} {cell[1]}")
        r.do("frames 1")
        r.state()
        r.do("advance 0.3")
        r.do(f"press MainGamePanel SelectColor {k}")
        r.do("frames 1")
        r.state()
        if k == "3":
            r.do("press MainGamePanel SelectColor 1", ok=None)
            r.do("frames 1")
            r.state()
        settle(r)
    item(r, 2)
    r.do("tap 1 1")
    r.do("frames 1")
    r.state()
    s = item(r, 2)
    if s["item"]["armed"] != 0:
        raise Failed("the switch did not disarm")
    play_level(r, "largest")
    r.end()


@scenario("items-shuffle", "the shuffle, its button pressed twice in one frame, again once still; then the level played out")
def _(ss):
    r = ss.run("--seed 10")
    new_game(r)
    item(r, 3)
    r.do("press MainGamePanel UseItem3", ok=None)
    r.do("frames 1")
    r.state()
    settle(r)
    item(r, 3)
    settle(r)
    play_level(r, "largest")
    r.end()


@scenario("items-buy-with-diamonds", "the shuffle's stock used up, then pressed with no diamonds (nothing); diamonds from the in-game gift; the colour switch's stock used up, then bought with diamonds on confirming; a shuffle bought")
def _(ss):
    r = ss.run("--seed 11")
    s = new_game(r)
    while s["items"][2] > 0:
        item(r, 3)
        s = settle(r)
    s = item(r, 3)
    if s["flags"]["cubeIsMoving"] or "Audio_Type_Item3" in s["sounds"]:
        raise Failed("a shuffle without stock or diamonds")
    r.do("advance 0.3")
    r.do("press MainGamePanel OpenGift")
    r.do("advance 0.5")
    r.state()
    s = gift_by_video(r)
    if s["diamonds"] <= 0:
        raise Failed("the gift gave no diamonds")

    def switch(s):
        cell = min(cells(s))
        item(r, 2)
        r.do("tap %d %d" % cell)
        r.do("frames 1")
        r.state()
        r.do("advance 0.3")
        r.do("press MainGamePanel SelectColor 1")
        r.do("frames 1")
        r.state()
        return settle(r)

    r.do("advance 0.3")
    while s["items"][1] > 0:
        s = switch(s)
    d = s["diamonds"]
    s = switch(s)
    if s["diamonds"] >= d:
        raise Failed("the colour switch was not bought")
    while s["items"][2] > 0:
        item(r, 3)
        s = settle(r)
    d = s["diamonds"]
    item(r, 3)
    s = settle(r)
    if s["diamonds"] >= d:
        raise Failed("the shuffle was not bought")
    play_level(r, "largest")
    r.end()


@scenario("pause-switches", "the pause popup: sound and music off and on, language, help pages, close; keys P and Escape")
def _(ss):
    r = ss.run("--seed 12")
    s = new_game(r)
    tap(r, pick(s, "largest", None))
    pause(r)
    r.do("press PausePopup ChangeSetting sound")
    r.do("frames 1")
    r.state()
    r.do("press PausePopup ChangeSetting music")
    r.do("frames 1")
    r.state()
    r.do("press PausePopup ChangeLanguage")
    r.do("advance 0.3")
    r.state()
    r.do("labels")
    r.do("press PausePopup ShowHelp")
    r.do("advance 0.5")
    r.state()
    r.do("press HowToPlayPopup NextPage")
    r.do("advance 0.3")
    r.do("press HowToPlayPopup NextPage")
    r.do("advance 0.3")
    r.do("press HowToPlayPopup PrevPage")
    r.do("advance 0.3")
    r.do("press HowToPlayPopup ShowPage 4", ok=None)
    r.do("advance 0.3")
    r.do("labels")
    r.do("press HowToPlayPopup ShowPage 1")
    r.do("advance 0.3")
    r.do("labels")
    r.do("press HowToPlayPopup Close")
    r.do("advance 0.5")
    r.state()
    r.do("press PausePopup ChangeSetting sound")
    r.do("press PausePopup ChangeLanguage")
    r.do("frames 1")
    r.do("press PausePopup ChangeSetting music")
    r.do("frames 1")
    r.state()
    r.do("press PausePopup Close")
    r.do("advance 0.5")
    s = r.state()
    s = tap(r, pick(s, "largest", None))
    r.do("key p")
    r.do("advance 0.5")
    r.state()
    r.do("key escape")
    r.do("advance 0.5")
    s = r.state()
    play_level(r, "largest")
    r.end()


@scenario("pause-back-to-menu-continue", "pause, back to the menu, continue; pause during a clear; quit paused and continue in a second run")
def _(ss):
    r = ss.run("--seed 13")
    s = new_game(r)
    s = tap(r, pick(s, "largest", None))
    pause(r)
    r.do("press PausePopup BackToMenu")
    r.do("advance 1")
    r.state()
    continue_game(r)
    s = r.last
    r.do("tap %d %d" % pick(s, "largest", None))
    r.do("frames 3")
    pause(r)
    r.do("advance 2")
    r.state()
    r.do("press PausePopup Close")
    settle(r)
    pause(r)
    r.do("save")
    r.end()
    r = ss.run("--seed 13")
    continue_game(r)
    play_level(r, "largest")
    r.end()


def quit_and_continue(ss, seed, setup, then="largest"):
    """setup(run) leaves the game mid-something; the run quits there; the next run continues."""
    r = ss.run(f"--seed {seed}")
    setup(r)
    r.state()
    r.do("save")
    r.end()
    r = ss.run(f"--seed {seed}")
    r.do("save")  # what the quit stored
    s = continue_game(r)
    play_level(r, then)
    r.end()


@scenario("quit-mid-clear", "quit while a group's blocks are going; the next run continues")
def _(ss):
    def setup(r):
        s = new_game(r)
        s = tap(r, pick(s, "largest", None))
        r.do("tap %d %d" % pick(r.last, "largest", None))
        r.do("frames 4")
    quit_and_continue(ss, 14, setup)


@scenario("quit-mid-lightning", "quit during a 30-block lightning clear; the next run continues")
def _(ss):
    def setup(r):
        new_game(r)
        r.do(BIG)
        r.state()
        r.do("tap 9 0")
        r.do("advance 0.4")
    quit_and_continue(ss, 15, setup)


@scenario("quit-stars-in-flight", "quit while a clear's stars fly to the score (points owed); the next run gets them")
def _(ss):
    def setup(r):
        s = new_game(r)
        r.do("tap %d %d" % pick(s, "largest", None))
        r.do("advance 0.8")
    quit_and_continue(ss, 16, setup)


@scenario("quit-mid-sweep", "the last pair cleared, quit while the left-over blocks are swept; the next run plays the end again")
def _(ss):
    def setup(r):
        new_game(r)
        r.do(LAST_PAIR)
        r.state()
        r.do("tap 4 0")
        r.do("advance 0.5")
        r.state()
        r.do("advance 0.5")
    quit_and_continue(ss, 17, setup)


@scenario("quit-after-win", "quit in the seconds after a won level, before the next board; the next run continues at the next level (no board stored: paid with 10 diamonds from the gift)")
def _(ss):
    def setup(r):
        s = new_game(r)
        level = s["level"]
        for _ in range(200):
            cell = pick(s, "largest", None)
            if cell is None:
                break
            s = tap(r, cell)
        for _ in range(60):
            r.do("advance 0.5")
            s = r.state()
            if "Audio_Type_UIVictory" in s["sounds"]:
                break
        else:
            raise Failed("no victory")
        r.do("advance 1")
    quit_and_continue(ss, 18, setup)


@scenario("quit-mid-reward", "quit while the level-end reward counts down and flies to the score; the next run continues")
def _(ss):
    def setup(r):
        new_game(r)
        r.do(CLOSING)
        r.state()
        tap(r, (0, 1), "0.25")
        tap(r, (0, 1), "0.25")
        r.do("tap 1 0")
        for _ in range(40):
            r.do("frames 6")
            s = r.state()
            if "GameOverPopup" in screens(s) and s["reward"] < 3800:
                break
        else:
            raise Failed("no reward countdown")
        r.do("frames 12")
    quit_and_continue(ss, 45, setup)


@scenario("quit-mid-shuffle", "quit while the shuffle moves the blocks; the next run continues")
def _(ss):
    def setup(r):
        new_game(r)
        item(r, 3)
        r.do("advance 0.3")
    quit_and_continue(ss, 19, setup)


@scenario("quit-mid-colour-switch", "quit while the colour switch changes a group; the next run continues")
def _(ss):
    def setup(r):
        new_game(r)
        item(r, 2)
        r.do("tap 3 3")
        r.do("frames 1")
        r.do("advance 0.3")
        r.do("press MainGamePanel SelectColor 2")
        r.do("frames 6")
    quit_and_continue(ss, 20, setup)


@scenario("quit-mid-bomb", "quit while the bomb's blast clears; the next run continues")
def _(ss):
    def setup(r):
        new_game(r)
        item(r, 1)
        r.do("tap 6 6")
        r.do("frames 1")
        r.do("tap 6 6")
        r.do("frames 5")
    quit_and_continue(ss, 21, setup)


@scenario("quit-armed-item", "quit with the bomb armed on a block and then with the switch's colours open; both runs continue")
def _(ss):
    r = ss.run("--seed 22")
    new_game(r)
    item(r, 1)
    r.do("tap 4 4")
    r.do("frames 1")
    r.state()
    r.end()
    r = ss.run("--seed 22")
    continue_game(r)
    item(r, 2)
    r.do("tap 2 2")
    r.do("frames 1")
    r.state()
    r.end(quit=False)
    r = ss.run("--seed 22")
    continue_game(r)
    play_level(r, "largest")
    r.end()


@scenario("taps-twice-and-busy", "a group tapped twice in one frame and again while it goes, taps and item buttons while blocks fall, a single block, an empty cell")
def _(ss):
    r = ss.run("--seed 46")
    s = new_game(r)
    cell = pick(s, "largest", None)
    r.do("tap %d %d" % cell)
    r.do("tap %d %d" % cell)
    r.do("frames 1")
    r.state()
    r.do("tap %d %d" % cell, ok=None)
    r.do("frames 2")
    r.state()
    other = pick(r.last, "smallest", None)
    if other:
        r.do("tap %d %d" % other, ok=None)
    r.do("press MainGamePanel UseItem3")
    r.do("press MainGamePanel UseItem1")
    r.do("frames 1")
    r.state()
    s = settle(r, "0.25")
    singles = [c for c in cells(s) if all(c not in g for g in groups(s))]
    r.do("tap %d %d" % singles[0])
    r.do("frames 2")
    r.state()
    empty = [(row, col) for row in range(10) for col in range(10) if (row, col) not in cells(s)]
    if empty:
        r.do("tap %d %d" % empty[0], ok=False)
    r.do("advance 0.3")
    r.state()
    for _ in range(3):
        s = tap(r, pick(s, "largest", None), "0.25")
    r.end()


@scenario("clear-data", "a game stored, then a run with --clear-data starts afresh (menu, welcome, how to play)")
def _(ss):
    r = ss.run("--seed 47")
    s = new_game(r)
    tap(r, pick(s, "largest", None))
    r.end()
    r = ss.run("--seed 47 --clear-data")
    r.do("save")
    r.state()
    r.do("labels")
    r.end()
    r = ss.run("--seed 47")
    r.do("save")
    r.state()
    r.end()


@scenario("defeat-keys-and-labels", "the defeat view: the back key goes to the menu; the menu then offers continue for diamonds; labels and texts in English")
def _(ss):
    r = ss.run("--seed 48 --lang en")
    new_game(r)
    lose(r)
    for key in ("result", "lose", "leftstar", "highscore"):
        r.do("text GameOverPopup " + key)
    r.do("key back")
    r.do("advance 1")
    r.state()
    r.do("labels")
    r.do("text MainMenuPanel lastlevel", ok=None)
    r.end()


@scenario("win-then-keys", "escape and a pause in the seconds after a win, the next board built meanwhile, the next level's first moves")
def _(ss):
    r = ss.run("--seed 49")
    new_game(r)
    r.do(CLOSING)
    r.state()
    tap(r, (0, 1), "0.25")
    tap(r, (0, 1), "0.25")
    r.do("tap 1 0")
    for _ in range(60):
        r.do("advance 0.5")
        s = r.state()
        if "Audio_Type_UIVictory" in s["sounds"]:
            break
    else:
        raise Failed("no victory")
    r.do("key escape")
    r.do("advance 0.5")
    r.state()
    r.do("press MainGamePanel UseItem3")
    r.do("frames 1")
    r.state()
    r.do("key escape")
    r.do("advance 0.5")
    r.state()
    wait_level_end(r, 1)
    s = r.last
    for _ in range(3):
        s = tap(r, pick(s, "largest", None))
    r.end()


@scenario("gift-timed", "the timed gift: due 30 s after a gift closes, held back while the pause popup is open; closed, due again 30 s later and taken; the in-game gift button")
def _(ss):
    r = ss.run("--seed 23")
    close_help(r)
    r.do("press MainMenuPanel OpenGift")
    r.do("advance 0.5")
    r.state()
    r.do("press GiftPopup Close")
    r.do("advance 0.5")
    r.state()
    r.do("press MainMenuPanel NewGame")
    s = settle(r)
    s = tap(r, pick(s, "largest", None))
    r.do("advance 20")
    r.state()
    pause(r)
    r.do("advance 15")
    r.state()
    r.do("press PausePopup Close")
    r.do("advance 0.5")
    s = r.state()
    if "GiftPopup" not in screens(s):
        raise Failed("the timed gift did not come after the pause")
    r.do("press GiftPopup Close")
    r.do("advance 0.5")
    s = r.state()
    r.do("advance 31")
    s = r.state()
    if "GiftPopup" not in screens(s):
        raise Failed("the second timed gift did not come")
    gift_by_video(r)
    r.do("advance 0.3")
    r.do("press MainGamePanel OpenGift")
    r.do("advance 0.5")
    r.state()
    r.do("labels")
    r.do("press GiftPopup Close")
    r.do("advance 0.5")
    r.state()
    r.do("save")
    play_level(r, "largest")
    r.end()


@scenario("gift-closed-during-video", "the gift's video played after its popup closed grants nothing; the menu's advert popup")
def _(ss):
    r = ss.run("--seed 24 --lang en")
    close_help(r)
    r.do("press MainMenuPanel OpenGift")
    r.do("advance 0.5")
    r.do("press GiftPopup Purchase")
    r.do("frames 1")
    r.state()
    r.do("press GiftPopup Close")
    r.do("advance 0.5")
    r.do("report OnRewardVideoPlayed")
    r.do("advance 0.5")
    r.state()
    r.do("press MainMenuPanel PlayAD", ok=None)
    r.do("advance 0.5")
    s = r.state()
    r.do("labels")
    if "AdPopup" in screens(s):
        r.do("press AdPopup PlayAD", ok=None)
        r.do("frames 1")
        r.state()
        r.do("report OnRewardVideoPlayed")
        r.do("advance 0.5")
        r.state()
    r.end()


@scenario("gift-continue-without-save", "Continue with no saved board: the gift when short of diamonds, then paid with 10 diamonds")
def _(ss):
    r = ss.run("--seed 25")
    new_game(r)
    lose(r)
    r.do("advance 0.3")
    r.do("press GameOverPopup BackToMenu")
    r.do("advance 1")
    r.state()
    r.do("press MainMenuPanel LoadGame")
    r.do("advance 0.5")
    s = r.state()
    if "GiftPopup" not in screens(s):
        raise Failed("no gift for a continue without diamonds")
    gift_by_video(r)
    r.do("advance 0.5")
    r.do("press MainMenuPanel LoadGame")
    s = settle(r)
    play_level(r, "largest")
    r.end()


@scenario("keyboard-play", "keyboard play: arrows, Enter and Space tap, Tab and 1 to 3 arm items, the switch's colours by digit, Escape and back")
def _(ss):
    r = ss.run("--seed 26")
    close_help(r)
    r.do("press MainMenuPanel NewGame")
    settle(r)
    for k in ["down", "right", "right", "up"]:
        r.do("key " + k)
        r.do("frames 1")
        r.state()
    r.do("key enter")
    settle(r)
    for k in ["left", "left", "left", "down", "down"]:
        r.do("key " + k)
        r.do("frames 1")
    r.state()
    r.do("key space")
    settle(r)
    r.do("key tab")
    r.do("frames 1")
    r.state()
    r.do("key tab")
    r.do("frames 1")
    r.state()
    r.do("key tab")
    r.do("frames 1")
    r.state()
    r.do("key 1")
    r.do("frames 1")
    r.state()
    r.do("key right")
    r.do("frames 1")
    r.state()
    r.do("key enter")
    r.do("frames 1")
    r.state()
    r.do("key enter")
    settle(r)
    r.do("key 2")
    r.do("frames 1")
    r.do("key enter")
    r.do("frames 1")
    r.state()
    r.do("key 3")
    r.do("frames 1")
    r.state()
    r.do("key enter")
    settle(r)
    r.do("key 3")
    settle(r)
    r.do("key escape")
    r.do("advance 0.5")
    r.state()
    r.do("key back")
    r.do("advance 0.5")
    r.state()
    r.do("key backspace")
    r.do("advance 0.5")
    r.state()
    r.do("key escape")
    r.do("advance 0.5")
    r.state()
    r.end()


@scenario("keyboard-menu-quit", "keys on the menu and popups: help pages by arrows, Enter and Escape; the quit question opened and closed by the back key, opened again and Quit pressed (the host is asked to quit)")
def _(ss):
    r = ss.run("--seed 27 --lang en")
    r.state()
    r.do("advance 0.3")
    for k in ["right", "right", "left", "enter"]:
        r.do("key " + k)
        r.do("advance 0.3")
        r.state()
    for k in ["escape", "escape", "back"]:
        r.do("key " + k)
        r.do("advance 0.5")
        r.state()
    r.do("labels")
    r.do("key escape")
    r.do("advance 0.5")
    r.state()
    r.do("labels")
    r.do("press QuitPopup Quit")
    r.do("advance 0.5", ok=None)
    r.do("state", ok=None)
    r.end(quit=False)


@scenario("boards-lightning", "boards set with `board`: a lightning clear of 30, of exactly 9, and a clear of 8 with no lightning")
def _(ss):
    r = ss.run("--seed 28")
    new_game(r)
    for b, cell in [(BIG, (9, 0)), (NINE, (7, 3)), (EIGHT, (7, 3))]:
        r.do(b)
        r.state()
        r.do("tap %d %d" % cell)
        r.do("advance 0.3")
        r.state()
        settle(r)
    r.end()


@scenario("boards-dead-and-closing", "boards set with `board`: two columns empty and the rest close to the left, twice; two left-over blocks give the reward and the win; a dead board waits, a shuffle on it")
def _(ss):
    r = ss.run("--seed 29")
    new_game(r)
    r.do(CLOSING)
    r.state()
    tap(r, (0, 1), "0.25")
    tap(r, (0, 1), "0.25")
    tap(r, (1, 0))
    if wait_level_end(r, 1) != "won":
        raise Failed("two blocks left did not win level 1")
    r.do(DEAD)
    r.do("advance 3")
    s = r.state()
    if groups(s) or s["hint"]:
        raise Failed("the dead board is not dead")
    item(r, 3)
    s = settle(r)
    play_level(r, "largest")
    r.end()


@scenario("boards-refused", "bad commands and boards are refused and the run goes on: floating blocks, gaps, bad letters, taps out of range")
def _(ss):
    r = ss.run("--seed 30")
    new_game(r)
    for c in ["board R........./........../........../........../........../........../........../........../........../..........",
              "board ........../........../........../........../........../........../........../........../........../.R........",
              "board XXXXXXXXXX", "tap 10 0", "tap -1 2", "tap 9 9 9", "advance -1", "frames x", "press Nowhere Close",
              "press MainGamePanel NoSuchHandler", "key f13", "nonsense", "text MainGamePanel nokey"]:
        r.do(c, ok=False)
    r.state()
    r.do(CLOSING)
    r.do("tap 5 5", ok=False)
    r.state()
    r.end()


@scenario("save-command", "the stored record after each kind of moment: menu, built board, a clear, an armed item, won level")
def _(ss):
    r = ss.run("--seed 31")
    close_help(r)
    r.do("save")
    r.do("press MainMenuPanel NewGame")
    s = settle(r)
    r.do("save")
    tap(r, pick(s, "largest", None))
    r.do("save")
    item(r, 1)
    r.do("save")
    item(r, 1)
    play_level(r, "largest")
    r.do("save")
    r.end()
    r = ss.run("--seed 31")
    r.do("save")
    continue_game(r)
    r.end()


@scenario("test-level-50", "--test-level 50: a new game starts at level 50, played a level")
def _(ss):
    r = ss.run("--seed 32 --test-level 50")
    new_game(r)
    play_level(r, "largest")
    r.end()


@scenario("test-level-150-quit-continue", "--test-level 150 (a high cycle) across two runs")
def _(ss):
    r = ss.run("--seed 33 --test-level 150")
    s = new_game(r)
    tap(r, pick(s, "largest", None))
    r.end()
    r = ss.run("--seed 33 --test-level 150")
    continue_game(r)
    play_level(r, "largest")
    r.end()


@scenario("test-colors", "--test-colors: even counts, then one colour ruling the board")
def _(ss):
    r = ss.run("--seed 34 --test-colors 20,20,20,20,20")
    new_game(r)
    play_level(r, "largest")
    r.end()
    r = ss.run("--seed 35 --test-colors 96,1,1,1,1")
    r.state()
    r.do("press MainMenuPanel NewGame")
    s = settle(r)
    play_level(r, "largest")
    r.end()


@scenario("test-tendency", "--test-tendency at 1, -1, 0.5 (with --test-colors) and -0.5: a new game and one move each")
def _(ss):
    for seed, args in [(36, "--test-tendency 1"), (37, "--test-tendency -1"), (38, "--test-tendency 0.5 --test-colors 30,30,20,10,10"),
                       (39, "--test-tendency -0.5")]:
        r = ss.run(f"--seed {seed} {args}")
        s = new_game(r) if seed == 36 else None
        if s is None:
            r.state()
            r.do("press MainMenuPanel NewGame")
            s = settle(r)
        tap(r, pick(s, "largest", None))
        r.end()


@scenario("step-and-channel", "--step 0.05 and --channel 3, a GetChannel report, a level played at that step")
def _(ss):
    r = ss.run("--seed 40 --step 0.05 --channel 3")
    r.state()
    r.do("report GetChannel 3")
    r.do("frames 2")
    r.state()
    new_game(r)
    play_level(r, "largest")
    r.end()


@scenario("tendency-minus2-level-281", "--test-level 281: levels at tendency -2 (their boards change once generation draws as it should)")
def _(ss):
    r = ss.run("--seed 41 --test-level 281")
    new_game(r)
    play_level(r, "largest")
    r.end()


@scenario("tendency-minus2-level-296", "--test-level 296: a move, quit, continue, the level played to its end")
def _(ss):
    r = ss.run("--seed 42 --test-level 296")
    s = new_game(r)
    tap(r, pick(s, "largest", None))
    r.end()
    r = ss.run("--seed 42 --test-level 296")
    continue_game(r)
    play_level(r, "largest")
    r.end()


@scenario("tendency-minus2-level-301", "--test-level 301 (tendency -2 again in the next cycle), a shuffle first")
def _(ss):
    r = ss.run("--seed 43 --test-level 301")
    new_game(r)
    item(r, 3)
    settle(r)
    play_level(r, "largest")
    r.end()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    binary = os.path.join(sys.argv[1], "cubefall")
    wanted = sys.argv[2:] or list(SCENARIOS)
    os.makedirs(SESSIONS, exist_ok=True)
    failed = 0
    for name in wanted:
        about, fn = SCENARIOS[name]
        ss = Session(binary, name, about)
        try:
            fn(ss)
            ss.write()
            print(f"{name}: {len(ss.runs)} run(s), {sum(len(r.commands) for r in ss.runs)} commands")
        except Failed as e:
            failed += 1
            print(f"{name}: FAILED: {e}", file=sys.stderr)
            if os.environ.get("VERBOSE") and ss.runs:
                last = ss.runs[-1]
                print("  last commands: " + " | ".join(last.commands[-8:]), file=sys.stderr)
                if last.last:
                    print("  last state: " + json.dumps({k: last.last[k] for k in ("screens", "level", "score", "target", "flags", "board", "diamonds", "items")}), file=sys.stderr)
            for r in ss.runs:
                if r.proc.poll() is None:
                    r.proc.kill()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
