#!/usr/bin/env python3
"""Writes the six stage-list assets under assets/Data/.

Every layout is described here once, built into slots, checked, and written
deterministically: running the script twice gives byte-identical files. The
seed lists come from the seed files in tools/stages/seeds/, which
`lumo-tool seeds` writes (stage_seeds.py reads them).

    python3 tools/stages/gen_stages.py            # write assets/Data/*.json and
                                                  # the "Stage layouts" section
    python3 tools/stages/gen_stages.py --check    # exit 1 when any of them differs
    python3 tools/stages/gen_stages.py --sketch   # print an ASCII sketch per shape

Layout units (docs/content.md, "Stage layouts"): a card at scale 1 is 1.0 wide
and 1.4 tall; x grows to the right, y grows upwards, m_rotate is in degrees,
counter-clockwise positive. Every card outline, at its scale and rotation,
lies inside x in [-4.5, 4.5] and y in [-2.5, 2.5], so the board can fit that
9 x 5 box into a portrait or a landscape play area. Covering follows the
drawing: a card lower on screen draws above the cards it overlaps and covers
them.
"""

import argparse
import json
import math
import os
import random
import struct
import sys

sys.dont_write_bytecode = True     # keep the tools folder free of caches
import stages_doc                  # noqa: E402  (the section's prose)
import stage_seeds                 # noqa: E402  (seed lists from lumo-tool seeds)

# ---------------------------------------------------------------- constants

CARD_W = 1.0
CARD_H = 1.4
BOX_X = 4.5
BOX_Y = 2.5

SPADE, DIAMOND, HEART, CLOVER = 1, 2, 4, 8
SUIT_NAMES = {SPADE: "spades", DIAMOND: "diamonds", HEART: "hearts", CLOVER: "clubs"}
RANK_NAMES = {1: "A", 11: "J", 12: "Q", 13: "K"}

DECK = 52
# A direct cover must hide at least this share of the covered card's area, so
# that no card is blocked by a neighbour it barely touches.
MIN_COVER_SHARE = 0.05
# Overlaps below this area (layout units squared) are rounding noise.
OVERLAP_EPS = 1e-4

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT_DIR = os.path.join(REPO, "assets", "Data")
DOC_PATH = os.path.join(REPO, "docs", "content.md")

LEVEL_TABLE = os.path.join(REPO, "assets", "TableData", "level_challenge_table.json")

# Entries per list. Winning deals and days wrap around past the end of their
# list; the level list holds one entry for every level of the level table.
WINNING_ENTRIES = 100
LEVEL_ENTRIES = 500
DAILY_ENTRIES = 31
HARD_LEVEL_EVERY = 10


def rank_text(no):
    return RANK_NAMES.get(no, str(no))


# ---------------------------------------------------------------- conditions

def exact(kind, no):
    """Condition for one exact card."""
    return {"kind": kind, "min": no, "max": no}


def ranks(lo, hi, kind=0):
    """Condition for a rank band, of any suit when kind is 0."""
    return {"kind": kind, "min": lo, "max": hi}


def suit(kind):
    """Condition for a suit, any rank."""
    return {"kind": kind, "min": 0, "max": 0}


def condition_note(cond):
    kind, lo, hi = cond["kind"], cond["min"], cond["max"]
    suits = " or ".join(SUIT_NAMES[k] for k in (SPADE, DIAMOND, HEART, CLOVER) if kind & k)
    if lo and lo == hi:
        text = rank_text(lo)
    elif lo or hi:
        text = "%s-%s" % (rank_text(lo or 1), rank_text(hi or 13))
    else:
        text = "any rank"
    return text + (" of " + suits if suits else " of any suit")


def condition_json(cond):
    kind = cond["kind"]
    return {
        "Notes": condition_note(cond),
        "m_spade_check": bool(kind & SPADE),
        "m_heart_check": bool(kind & HEART),
        "m_diamond_check": bool(kind & DIAMOND),
        "m_clover_check": bool(kind & CLOVER),
        "m_wild_check": False,
        "m_card_no_min": cond["min"],
        "m_card_no_max": cond["max"],
    }


# ---------------------------------------------------------------- geometry

class Card:
    """One card of a shape before ids and orders are given."""

    def __init__(self, x, y, scale, rotate=0, layer=0, cond=None, row=None):
        self.x = x
        self.y = y
        self.scale = scale
        self.rotate = int(rotate)
        self.layer = layer          # drawing layer; ties broken by height on screen
        self.cond = cond
        self.row = row              # row index for row-built shapes (checks only)
        self.pitch = None           # half-column distance of row-built shapes (sketches)
        # filled in by Shape.build()
        self.id = 0
        self.order = 0
        self.covers_me = []         # ids of the slots lying over this one

    def corners(self):
        w = CARD_W * self.scale / 2.0
        h = CARD_H * self.scale / 2.0
        a = math.radians(self.rotate)
        c, s = math.cos(a), math.sin(a)
        pts = [(-w, -h), (w, -h), (w, h), (-w, h)]
        return [(self.x + px * c - py * s, self.y + px * s + py * c) for px, py in pts]

    def area(self):
        return CARD_W * CARD_H * self.scale * self.scale


def clip_polygon(subject, clip):
    """Sutherland-Hodgman clip of a polygon by a convex counter-clockwise polygon."""
    out = subject
    n = len(clip)
    for i in range(n):
        ax, ay = clip[i]
        bx, by = clip[(i + 1) % n]
        inp, out = out, []
        if not inp:
            break

        def inside(p):
            return (bx - ax) * (p[1] - ay) - (by - ay) * (p[0] - ax) >= 0

        def cross(p, q):
            dx1, dy1 = q[0] - p[0], q[1] - p[1]
            dx2, dy2 = bx - ax, by - ay
            den = dx1 * dy2 - dy1 * dx2
            if abs(den) < 1e-12:      # a repeated point: nothing to cut
                return q
            t = ((ax - p[0]) * dy2 - (ay - p[1]) * dx2) / den
            return (p[0] + t * dx1, p[1] + t * dy1)

        for j in range(len(inp)):
            cur, prev = inp[j], inp[j - 1]
            if inside(cur):
                if not inside(prev):
                    out.append(cross(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cross(prev, cur))
    return out


def polygon_area(poly):
    s = 0.0
    for i in range(len(poly)):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % len(poly)]
        s += x1 * y2 - x2 * y1
    return abs(s) / 2.0


def overlap_area(a, b):
    # Quick reject on the bounding circles.
    ra = math.hypot(CARD_W, CARD_H) * a.scale / 2.0
    rb = math.hypot(CARD_W, CARD_H) * b.scale / 2.0
    if math.hypot(a.x - b.x, a.y - b.y) >= ra + rb:
        return 0.0
    return polygon_area(clip_polygon(a.corners(), b.corners()))


def hundredths(v):
    """Rounds a position or scale to hundredths, the precision of the deal
    document (which carries them x100 as integers)."""
    r = round(v, 2)
    return 0.0 if r == 0 else r


def x100(v):
    """The deal document's conversion: x100 in single precision, truncated."""
    f = struct.unpack("f", struct.pack("f", v))[0]
    return int(struct.unpack("f", struct.pack("f", f * 100.0))[0])


def stored(v):
    """The value written to the asset for a hundredths value v. Some values
    (2.12 is one) come out one hundredth short after the single-precision
    x100 and truncation; those are written a ten-thousandth further from zero
    so the board sees exactly v."""
    want = int(round(v * 100))
    if x100(v) == want:
        return v
    nudged = round(v + math.copysign(0.0001, v), 4)
    assert x100(nudged) == want, "%r cannot be stored" % v
    return nudged


# ---------------------------------------------------------------- shapes

class Shape:
    def __init__(self, name, title, cards, hand_count, hand=()):
        self.name = name
        self.title = title
        self.cards = cards
        self.hand_count = hand_count
        self.hand = list(hand)          # predefined stock: (kind, no), first drawn first
        self.build()

    def build(self):
        cards = self.cards
        # Centre the outline box on the origin, then round to hundredths.
        xs = [p[0] for c in cards for p in c.corners()]
        ys = [p[1] for c in cards for p in c.corners()]
        cx = (min(xs) + max(xs)) / 2.0
        cy = (min(ys) + max(ys)) / 2.0
        for c in cards:
            c.x = hundredths(c.x - cx)
            c.y = hundredths(c.y - cy)
        # Fill and deal order: back to front, top to bottom, left to right. The
        # order also gives the drawing order, so later cards draw above.
        cards.sort(key=lambda c: (c.layer, -c.y, c.x))
        for i, c in enumerate(cards):
            c.id = i + 1
            c.order = (i + 1) * 10
        # Every later card that overlaps an earlier one lies over it.
        over = {c.id: [] for c in cards}
        self.overlaps = []
        for i, low in enumerate(cards):
            for high in cards[i + 1:]:
                a = overlap_area(low, high)
                if a > OVERLAP_EPS:
                    over[low.id].append(high.id)
                    self.overlaps.append((low.id, high.id, a))
        # Keep only direct covers: a cover that already lies over another
        # cover of the same card adds nothing.
        above = transitive_above(over)
        for c in cards:
            direct = [h for h in over[c.id]
                      if not any(h in above[o] for o in over[c.id] if o != h)]
            c.covers_me = sorted(direct)

    @property
    def slot_count(self):
        return len(self.cards)

    def open_count(self):
        return sum(1 for c in self.cards if not c.covers_me)

    def slot_json(self):
        out = []
        for c in self.cards:
            covered = bool(c.covers_me)
            s = {
                "m_id": c.id,
                "m_pos": [stored(c.x), stored(c.y), 0.0],
                "m_scale": [stored(c.scale), stored(c.scale), 1.0],
                "m_rotate": c.rotate,
                "m_sortingOrder": c.order,
                "m_back": covered,
                "m_child": False,
                "m_lock": False,
                "m_touch_enable": not covered,
            }
            if c.cond is not None:
                s["m_ConditionCard"] = condition_json(c.cond)
            s["m_open_slot"] = list(c.covers_me)
            s["m_link_slot"] = []
            s["m_child_slot"] = []
            out.append(s)
        return out

    def to_json(self):
        return {
            "m_deck_count": 1,
            "m_hand_count": self.hand_count,
            "m_listSlot": self.slot_json(),
            "m_listHand": [{"kind": k, "no": n} for k, n in self.hand],
        }


def transitive_above(over):
    """For every slot id, the set of ids lying over it directly or indirectly."""
    memo = {}

    def visit(i, stack):
        if i in memo:
            return memo[i]
        if i in stack:
            raise AssertionError("covering cycle through slot %d" % i)
        stack.add(i)
        acc = set()
        for h in over[i]:
            acc.add(h)
            acc |= visit(h, stack)
        stack.discard(i)
        memo[i] = acc
        return acc

    for i in over:
        visit(i, set())
    return memo


def grid_rows(rows, scale, gap=0.05, step=None, dy=None, rot=None, cond=None):
    """Cards on a half-column grid. rows: per row (top first) the half-column
    numbers of its cards; two cards side by side are 2 half-columns apart and
    do not touch, a card 1 half-column off in the next row lies over the
    corner of the card above. step: row distance (default half a card)."""
    width = CARD_W * scale
    half = (width + gap) / 2.0
    step = step if step is not None else CARD_H * scale / 2.0
    cards = []
    for r, row in enumerate(rows):
        for k, hx in enumerate(row):
            x = hx * half
            y = -r * step + (dy(hx, r) if dy else 0.0)
            a = rot(hx, r) if rot else 0
            cnd = cond(r, k, hx) if cond else None
            card = Card(x, y, scale, a, 0, cnd, row=r)
            card.pitch = half
            cards.append(card)
    return cards


def centred(width):
    """Half-column numbers of a row of `width` cards centred on 0."""
    return [-(width - 1) + 2 * k for k in range(width)]


# Standard card size for most shapes: 0.85 wide, 0.9 apart, rows 0.6 apart.
S = 0.85
STEP = 0.6


def shape_tri_peaks():
    rows = [[-6, 0, 6], [-7, -5, -1, 1, 5, 7], centred(9), centred(10)]
    return Shape("tri_peaks", "Three Peaks", grid_rows(rows, S, step=STEP), 24)


def shape_twin_peaks():
    rows = [[-4, 4], [-5, -3, 3, 5], [-6, -4, -2, 2, 4, 6], centred(8)]
    return Shape("twin_peaks", "Twin Peaks", grid_rows(rows, S, step=STEP), 24)


def shape_pyramid():
    rows = [centred(w) for w in range(1, 8)]

    def cond(r, k, hx):
        return ranks(13, 13) if r == 0 else None
    return Shape("pyramid", "Pyramid", grid_rows(rows, S, step=STEP, cond=cond), 24)


def shape_four_peaks():
    rows = [[-6, -2, 2, 6], centred(8), centred(9), centred(10)]
    aces = [SPADE, DIAMOND, HEART, CLOVER]

    def cond(r, k, hx):
        return exact(aces[k], 1) if r == 0 else None
    return Shape("four_peaks", "Four Peaks", grid_rows(rows, S, step=STEP, cond=cond), 21)


def shape_two_pyramids():
    rows = [[c - 5 for c in centred(w)] + [c + 5 for c in centred(w)] for w in range(1, 6)]
    return Shape("two_pyramids", "Two Pyramids", grid_rows(rows, S, step=STEP), 22)


def shape_hourglass():
    rows = [centred(w) for w in (5, 4, 3, 2, 3, 4, 5)]

    def cond(r, k, hx):
        return ranks(1, 1) if r == 3 else None
    return Shape("hourglass", "Hourglass", grid_rows(rows, S, step=STEP, cond=cond), 26)


def shape_wave():
    # Rows rise and fall along a sine, each card turned along the slope;
    # smaller cards set a little wider apart so turned neighbours never touch.
    rows = [centred(10), centred(9), centred(10)]
    scale, gap, amp, period = 0.75, 0.12, 0.5, 10.0
    half = (scale + gap) / 2.0

    def dy(hx, r):
        return amp * math.sin(hx * math.pi / period)

    def rot(hx, r):
        slope = amp * (math.pi / period) / half * math.cos(hx * math.pi / period)
        return round(math.degrees(math.atan(slope)))
    return Shape("wave", "Wave",
                 grid_rows(rows, scale, gap=gap, step=0.54, dy=dy, rot=rot), 23)


def shape_rainbow():
    # Three arcs around one centre, each card turned along its arc; the inner
    # arcs lie over the outer ones.
    scale = 0.8
    arcs = [(4.2, 11, 13.0, HEART), (3.6, 9, 17.5, CLOVER), (3.0, 7, 25.0, DIAMOND)]
    cards = []
    for layer, (radius, count, spacing, kind) in enumerate(arcs):
        for k in range(count):
            theta = (k - (count - 1) / 2.0) * spacing
            t = math.radians(theta)
            cards.append(Card(radius * math.sin(t), radius * math.cos(t), scale,
                              rotate=-theta, layer=layer, cond=suit(kind)))
    return Shape("rainbow", "Rainbow", cards, 25)


def shape_slope():
    # A leaning block: the upper three rows hold only 8 to K, the lower two
    # only A to 6, and the stock opens with two sevens, the bridge between them.
    rows = [[-8 + r + 2 * k for k in range(6)] for r in range(5)]

    def cond(r, k, hx):
        return ranks(8, 13) if r < 3 else ranks(1, 6)
    return Shape("slope", "Slope", grid_rows(rows, S, step=STEP, cond=cond), 22,
                 hand=[(HEART, 7), (SPADE, 7)])


def shape_cross():
    rows = [[-1, 1], [-2, 0, 2], centred(9), centred(10), [-2, 0, 2], [-1, 1]]
    return Shape("cross", "Cross", grid_rows(rows, S, step=STEP), 23)


# ---- harder shapes (every tenth level)

def shape_icicles():
    rows = [centred(10), centred(9), [-7, -5, -1, 1, 5, 7], [-6, 0, 6]]
    return Shape("icicles", "Icicles", grid_rows(rows, S, step=STEP), 20)


def shape_columns():
    # Five tableau columns of six cards, each card over the one above it.
    scale = S
    cards = []
    for x in (-3.6, -1.8, 0.0, 1.8, 3.6):
        for r in range(6):
            card = Card(x, -r * 0.3, scale, row=r)
            card.pitch = (scale + 0.05) / 2.0
            cards.append(card)
    return Shape("columns", "Columns", cards, 20)


def shape_heart():
    # The two lobes are hearts, the tip the Ace of hearts; no other slot takes
    # a King, so the stock can open with one and play it onto the tip.
    rows = [[-4, -2, 2, 4], centred(6), centred(5), centred(4), centred(3), centred(2), [0]]
    scale = 0.8

    def cond(r, k, hx):
        if r == 0:
            return suit(HEART)
        if r == 6:
            return exact(HEART, 1)
        return ranks(1, 12)
    return Shape("heart", "Heart", grid_rows(rows, scale, step=0.56, cond=cond), 22,
                 hand=[(HEART, 13)])


def shape_diamond():
    widths = (1, 2, 3, 4, 5, 4, 3, 2, 1)
    rows = [centred(w) for w in widths]
    scale = 0.7

    def cond(r, k, hx):
        if r in (0, 8) or (r == 4 and k in (0, 4)):
            return suit(DIAMOND)
        return None
    return Shape("diamond", "Diamond", grid_rows(rows, scale, step=0.49, cond=cond), 20)


def shape_grand_pyramid():
    rows = [centred(w) for w in range(1, 9)]
    return Shape("grand_pyramid", "Grand Pyramid",
                 grid_rows(rows, 0.75, step=0.53), 16)


# ---- the tutorial

def shape_tutorial():
    # Ten cards whose ranks are fixed so the first game shows the rule: the
    # opening waste card 5 takes 6, 7, 8, 9, 10, J upwards; then no card fits
    # and the stock gives a 4, which takes 3, 2, A downwards and the King on
    # the Ace clears the board.
    rows = [[0], [-1, 1], [-2, 0, 2], [-3, -1, 1, 3]]
    plan = {
        (0, 0): exact(SPADE, 13),
        (1, 0): exact(CLOVER, 11), (1, 1): exact(HEART, 1),
        (2, 0): exact(DIAMOND, 8), (2, 1): exact(SPADE, 10), (2, 2): exact(HEART, 2),
        (3, 0): exact(HEART, 6), (3, 1): exact(CLOVER, 7), (3, 2): exact(DIAMOND, 9),
        (3, 3): exact(SPADE, 3),
    }
    hand = [(CLOVER, 5), (DIAMOND, 4), (SPADE, 12), (HEART, 9), (CLOVER, 2),
            (DIAMOND, 6), (SPADE, 11), (HEART, 3), (CLOVER, 8), (DIAMOND, 13)]

    def cond(r, k, hx):
        return plan[(r, k)]
    return Shape("tutorial", "First Steps",
                 grid_rows(rows, 1.0, step=0.7, cond=cond), len(hand), hand=hand)


NORMAL_BUILDERS = [shape_tri_peaks, shape_twin_peaks, shape_pyramid, shape_two_pyramids,
                   shape_cross, shape_hourglass, shape_wave, shape_four_peaks,
                   shape_slope, shape_rainbow]
HARD_BUILDERS = [shape_icicles, shape_columns, shape_heart, shape_diamond,
                 shape_grand_pyramid]


# ---------------------------------------------------------------- checks

def check_shape(shape, min_slots=20, max_slots=36):
    cards = shape.cards
    ids = [c.id for c in cards]
    by_id = {c.id: c for c in cards}
    where = "shape %s" % shape.name
    assert len(set(ids)) == len(ids), where + ": duplicate slot ids"
    assert min_slots <= len(cards) <= max_slots, where + ": %d slots" % len(cards)
    assert len(shape.hand) <= shape.hand_count <= DECK - len(cards), \
        where + ": stock of %d" % shape.hand_count
    orders = [c.order for c in cards]
    assert len(set(orders)) == len(orders), where + ": shared sorting orders"
    over = {}
    for c in cards:
        assert 0 <= c.order < 1000, where + ": slot %d order %d" % (c.id, c.order)
        for h in c.covers_me:
            assert h in by_id, where + ": slot %d names unknown slot %d" % (c.id, h)
            assert h != c.id, where + ": slot %d covers itself" % c.id
            top = by_id[h]
            assert top.order > c.order, where + ": slot %d draws under %d" % (h, c.id)
            assert top.y < c.y, where + ": slot %d covers %d from above" % (h, c.id)
            share = overlap_area(c, top) / c.area()
            assert share >= MIN_COVER_SHARE, \
                where + ": slot %d barely covers %d (%.3f)" % (h, c.id, share)
        over[c.id] = list(c.covers_me)
        for x, y in c.corners():
            assert -BOX_X - 1e-9 <= x <= BOX_X + 1e-9 and -BOX_Y - 1e-9 <= y <= BOX_Y + 1e-9, \
                where + ": slot %d leaves the layout box (%.3f, %.3f)" % (c.id, x, y)
        if c.cond is not None:
            lo, hi, kind = c.cond["min"], c.cond["max"], c.cond["kind"]
            assert 0 <= lo <= 13 and 0 <= hi <= 13, where + ": slot %d ranks" % c.id
            assert hi == 0 or lo <= hi, where + ": slot %d rank band" % c.id
            assert kind & ~15 == 0, where + ": slot %d suit bits" % c.id
    above = transitive_above(over)      # raises on a cycle
    # Whatever draws over a card must keep it blocked, directly or through
    # the cards in between; otherwise a card would play while half hidden.
    for low, high, area in shape.overlaps:
        assert high in above[low], where + ": slot %d overlaps %d uncovered" % (high, low)
    assert shape.open_count() >= 1, where + ": no card to play at the start"
    # A predefined stock entry takes the first card of its rank left after the
    # slots are filled; the slots that could take that rank must leave enough.
    for no in set(n for _k, n in shape.hand):
        want = sum(1 for _k, n in shape.hand if n == no)
        assert 4 - most_taken(cards, no) >= want, \
            where + ": slots may use up the stock's rank %d" % no
    for c in cards:
        if c.rotate:
            assert -90 <= c.rotate <= 90, where + ": slot %d rotation" % c.id
    check_fill(shape)


def admits(cond, kind, no):
    """True when a slot with this condition may receive that card."""
    if cond is None:
        return True
    if cond["kind"] and not (cond["kind"] & kind):
        return False
    lo, hi = min(cond["min"], cond["max"]), max(cond["min"], cond["max"])
    return lo <= no <= (hi or 14)


def most_taken(cards, no):
    """The most cards of rank no the slots can hold at once (a matching of the
    four cards of that rank onto slots that admit them)."""
    owner = {}

    def place(kind, seen):
        for c in cards:
            if c.id in seen or not admits(c.cond, kind, no):
                continue
            seen.add(c.id)
            if c.id not in owner or place(owner[c.id], seen):
                owner[c.id] = kind
                return True
        return False

    return sum(1 for kind in (SPADE, DIAMOND, HEART, CLOVER) if place(kind, set()))


def find_no_random_range(dummy, kind, no_min, no_max):
    lo, hi = min(no_min, no_max), max(no_min, no_max)
    if hi == 0:
        hi = 14
    for card in dummy:
        k, n = card
        if kind >= 1 and not (k & kind):
            continue
        if lo <= n <= hi:
            return card
    return None


def check_fill(shape, deals=300):
    """Deals the shape the way the engine does (three passes over the slots,
    then the predefined stock) for many shuffles: every slot must receive a
    card and every predefined stock entry must find its rank."""
    rng = random.Random(shape.name)
    conds = [c.cond or {"kind": 0, "min": 0, "max": 0} for c in shape.cards]
    deck = [(k, n) for k in (SPADE, DIAMOND, HEART, CLOVER) for n in range(1, 14)]
    for _ in range(deals):
        dummy = deck[:]
        rng.shuffle(dummy)
        filled = [None] * len(conds)
        for pas in (1, 2, 3):
            for i, cd in enumerate(conds):
                if filled[i] is not None:
                    continue
                kind, lo, hi = cd["kind"], cd["min"], cd["max"]
                if pas == 1 and not (kind >= 1 and lo >= 1 and lo == hi):
                    continue
                if pas == 2 and not (kind >= 1 or lo >= 1 or hi >= 1):
                    continue
                card = find_no_random_range(dummy, kind, lo, lo if pas == 1 else hi)
                if card is not None:
                    dummy.remove(card)
                    filled[i] = card
        empty = [shape.cards[i].id for i, f in enumerate(filled) if f is None]
        assert not empty, "shape %s: slots %s stay empty" % (shape.name, empty)
        for _kind, no in shape.hand:
            card = next((c for c in dummy if c[1] == no), None)
            assert card is not None, "shape %s: stock rank %d runs out" % (shape.name, no)
            dummy.remove(card)
        assert len(dummy) >= shape.hand_count - len(shape.hand), \
            "shape %s: stock short" % shape.name


def check_classic(shape):
    """The three-peak deal as the classic game lays it out: rows of 3, 6, 9
    and 10, the bottom row face up, every other card covered by the two cards
    below-left and below-right of it."""
    rows = {}
    for c in shape.cards:
        rows.setdefault(c.row, []).append(c)
    assert [len(rows[r]) for r in sorted(rows)] == [3, 6, 9, 10], "classic rows"
    assert shape.slot_count == 28 and shape.hand_count == 24, "classic counts"
    half = (S + 0.05) / 2.0
    by_id = {c.id: c for c in shape.cards}
    for c in shape.cards:
        if c.row == 3:
            assert not c.covers_me, "classic bottom row must be open"
            continue
        assert len(c.covers_me) == 2, "classic slot %d: %s" % (c.id, c.covers_me)
        xs = sorted(round(by_id[h].x - c.x, 2) for h in c.covers_me)
        assert xs == [round(-half, 2), round(half, 2)], "classic slot %d: %s" % (c.id, xs)
        assert all(by_id[h].row == c.row + 1 for h in c.covers_me), "classic next row"
    assert shape.open_count() == 10


def check_tutorial(shape):
    """Plays the tutorial by the rule: from the opening waste card it must be
    possible to clear the board, drawing from the stock only when stuck."""
    cards = {c.id: c.cond["max"] for c in shape.cards}
    present = set(cards)
    by_id = {c.id: c for c in shape.cards}
    stock = [no for _k, no in shape.hand]
    waste = stock.pop(0)
    draws = 0
    while present:
        playable = [i for i in sorted(present)
                    if not (set(by_id[i].covers_me) & present) and match(cards[i], waste)]
        if playable:
            i = playable[0]
            present.discard(i)
            waste = cards[i]
            continue
        assert stock, "tutorial gets stuck"
        waste = stock.pop(0)
        draws += 1
    assert draws == 1, "tutorial should need exactly one draw, took %d" % draws


def match(a, b):
    return abs(a - b) == 1 or {a, b} == {1, 13}


# ---------------------------------------------------------------- lists

def placeholder_seeds(list_name, stage):
    """Placeholder seed lists for a layout without current seeds from
    `lumo-tool seeds`: three seeds per difficulty, win rates falling with the
    difficulty, so that no list is empty."""
    rng = random.Random("%s:%d" % (list_name, stage))

    def one(lo, hi):
        return {"m_seed": rng.randint(1, 2 ** 31 - 1), "m_win_rate": rng.randint(lo, hi)}

    out = {"m_seeds": [one(40, 95) for _ in range(3)]}
    for d in range(1, 7):
        top = 98 - 10 * (d - 1)
        out["m_seeds_%d" % d] = [one(top - 8, top) for _ in range(3)]
    return out


# Stage entries that fell back to placeholder seeds, with the reason.
PLACEHOLDERS = []


def seed_lists(list_name, stage, shape):
    """The entry's seeds from its seed file, or placeholders (noted) when the
    file has none for this layout as it is now."""
    seeds, reason = stage_seeds.lookup(list_name, stage, shape.name, shape.to_json())
    if seeds is not None:
        return seeds
    PLACEHOLDERS.append((list_name, stage, reason))
    return placeholder_seeds(list_name, stage)


def stage_entry(list_name, stage, shape):
    entry = {"m_stage": stage, "m_stage_name": shape.title, "m_bg": "", "shape": shape.name}
    entry.update(seed_lists(list_name, stage, shape))
    entry.update({"m_clear": 0, "m_lock": False, "m_commingsoon": False})
    return entry


def level_shape(level, normal, hard):
    """Level n plays a hard shape when n is a multiple of ten. The other
    levels open with the first three normal shapes (levels 1 to 9), then go
    through all normal shapes in turn from level 11 on."""
    if level % HARD_LEVEL_EVERY == 0:
        return hard[(level // HARD_LEVEL_EVERY - 1) % len(hard)]
    j = level - level // HARD_LEVEL_EVERY - 1     # 0-based among the normal levels
    intro = HARD_LEVEL_EVERY - 1
    if j < intro:
        return normal[j % 3]
    return normal[(j - intro) % len(normal)]


def daily_shape(day, all_shapes):
    return all_shapes[(day - 1) % len(all_shapes)]


def build_lists():
    normal = [b() for b in NORMAL_BUILDERS]
    hard = [b() for b in HARD_BUILDERS]
    tutorial = shape_tutorial()
    names = [s.name for s in normal + hard + [tutorial]]
    assert len(set(names)) == len(names), "shape names must be unique"
    for s in normal + hard:
        check_shape(s)
    check_shape(tutorial, min_slots=10, max_slots=10)
    check_tutorial(tutorial)
    classic = normal[0]
    check_classic(classic)
    shapes = {s.name: s for s in normal + hard + [tutorial]}

    lists = {}

    def make(name, entries):
        used = []
        for _stage, shape in entries:
            if shape.name not in used:
                used.append(shape.name)
        stages = [stage_entry(name, st, sh) for st, sh in entries]
        for pos, st in enumerate(stages, 1):
            assert st["m_stage"] == pos, "%s: stage %d at position %d" % (name, st["m_stage"], pos)
        lists[name] = {"shapes": {n: shapes[n].to_json() for n in used},
                       "m_listStage": stages}

    make("WinningStageList", [(i, classic) for i in range(1, WINNING_ENTRIES + 1)])
    make("LevelStageList", [(n, level_shape(n, normal, hard))
                            for n in range(1, LEVEL_ENTRIES + 1)])
    make("DailyStageList", [(d, daily_shape(d, normal + hard))
                            for d in range(1, DAILY_ENTRIES + 1)])
    make("TutorialStageList", [(1, tutorial)])
    battle = [classic, shapes["pyramid"], shapes["wave"], shapes["two_pyramids"]]
    for s in battle:
        assert 26 <= s.slot_count <= 30, "battle shapes stay close to the classic size"
    make("BattleStageList", [(i, s) for i, s in enumerate(battle, 1)])
    make("StageDataList", [(1, classic)])
    check_lists(lists)
    return lists, shapes


def level_table():
    with open(LEVEL_TABLE, encoding="utf-8") as f:
        return json.load(f)


def check_lists(lists):
    for name, doc in lists.items():
        stages = doc["m_listStage"]
        assert stages, name + ": empty list"
        for st in stages:
            assert st["shape"] in doc["shapes"], name + ": unknown shape " + st["shape"]
            for key in ["m_seeds"] + ["m_seeds_%d" % d for d in range(1, 7)]:
                assert st[key], "%s stage %d: %s is empty" % (name, st["m_stage"], key)
    last_level = max(ch["end_level"] for ch in level_table())
    assert len(lists["LevelStageList"]["m_listStage"]) >= last_level, \
        "LevelStageList: %d entries, the level table goes to level %d" % (
            len(lists["LevelStageList"]["m_listStage"]), last_level)
    assert len(lists["DailyStageList"]["m_listStage"]) >= 31
    battle = lists["BattleStageList"]
    assert len({st["shape"] for st in battle["m_listStage"]}) >= 3
    levels = lists["LevelStageList"]["m_listStage"]
    hard_names = {b().name for b in HARD_BUILDERS}
    for st in levels:
        is_hard = st["m_stage"] % HARD_LEVEL_EVERY == 0
        assert (st["shape"] in hard_names) == is_hard, "level %d shape" % st["m_stage"]


# ---------------------------------------------------------------- output

def dump(doc):
    """Stable JSON text: one slot or stage per line keeps diffs readable."""
    def one(v):
        return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))

    lines = ["{", '  "shapes": {']
    shape_items = list(doc["shapes"].items())
    for si, (name, sh) in enumerate(shape_items):
        lines.append("    %s: {" % json.dumps(name))
        lines.append('      "m_deck_count": %d,' % sh["m_deck_count"])
        lines.append('      "m_hand_count": %d,' % sh["m_hand_count"])
        lines.append('      "m_listSlot": [')
        slots = sh["m_listSlot"]
        for i, s in enumerate(slots):
            lines.append("        " + one(s) + ("," if i + 1 < len(slots) else ""))
        lines.append("      ],")
        lines.append('      "m_listHand": ' + one(sh["m_listHand"]))
        lines.append("    }" + ("," if si + 1 < len(shape_items) else ""))
    lines.append("  },")
    lines.append('  "m_listStage": [')
    stages = doc["m_listStage"]
    for i, st in enumerate(stages):
        lines.append("    " + one(st) + ("," if i + 1 < len(stages) else ""))
    lines.append("  ]")
    lines.append("}")
    return "\n".join(lines) + "\n"


def sketch(shape):
    """Compact ASCII picture, one token per card at its centre: [#] face
    down, ( ) face up; a conditioned slot shows its rank (A, 7, T for 10,
    K...), its suit (s, d, h, c) or its band (+ for 8-K, - for A-6, ~
    otherwise) as the middle character. Cards drawn later overwrite earlier
    ones, as on the board; turns are not drawn."""
    first = shape.cards[0]
    cell_x = (first.pitch or (first.scale + 0.05) / 2.0) / 3.0
    # Row-built shapes get a line per half row; free-form ones (arcs) a
    # coarser grid, or their gently sloping lines break into single cards.
    cell_y = CARD_H * max(c.scale for c in shape.cards) / (4.0 if first.pitch else 3.0)
    grid = {}
    for c in shape.cards:
        gx = int(round(c.x / cell_x))
        gy = int(round(-c.y / cell_y))
        mid = "#" if c.covers_me else " "
        if c.cond is not None:
            mid = condition_mark(c.cond)
        token = ("[%s]" if c.covers_me else "(%s)") % mid
        for i, ch in enumerate(token):
            grid[(gx - 1 + i, gy)] = ch
    gxs = [k[0] for k in grid]
    lines = []
    for gy in range(min(k[1] for k in grid), max(k[1] for k in grid) + 1):
        line = "".join(grid.get((gx, gy), " ") for gx in range(min(gxs), max(gxs) + 1)).rstrip()
        if line:
            lines.append(line)
    return "\n".join(lines)


def condition_mark(cond):
    kind, lo, hi = cond["kind"], cond["min"], cond["max"]
    if lo and lo == hi:
        return rank_text(lo) if lo != 10 else "T"
    if lo or hi:
        if lo >= 8 and (hi in (0, 13)):
            return "+"
        if (lo in (0, 1)) and hi and hi <= 6:
            return "-"
        return "~"
    return {SPADE: "s", DIAMOND: "d", HEART: "h", CLOVER: "c"}.get(kind, "?")


def listing(lists):
    """The first 30 levels and every daily entry, ten to a line."""
    out = []
    for title, name, count in (("level", "LevelStageList", 30), ("daily", "DailyStageList", None)):
        stages = lists[name]["m_listStage"][:count]
        for i in range(0, len(stages), 10):
            part = stages[i:i + 10]
            out.append("%s %3d-%-3d %s" % (title, part[0]["m_stage"], part[-1]["m_stage"],
                                           " ".join(st["shape"] for st in part)))
    return "\n".join(out)


def outputs(lists, shapes):
    """Every file the generator owns, as {path: text}."""
    files = {}
    for name, doc in lists.items():
        text = dump(doc)
        json.loads(text)    # the writer must produce valid JSON
        files[os.path.join(OUT_DIR, name + ".json")] = text
    figures = {s.name: sketch(s) for s in shapes.values()}
    try:
        with open(DOC_PATH, encoding="utf-8") as f:
            existing = f.read()
    except FileNotFoundError:
        existing = None
    files[DOC_PATH] = stages_doc.merge(existing, stages_doc.section(figures, listing(lists)))
    return files


def warn_placeholders():
    """One line per list whose entries got placeholder seeds."""
    by_list = {}
    for list_name, stage, reason in PLACEHOLDERS:
        by_list.setdefault(list_name, []).append((stage, reason))
    for list_name, entries in by_list.items():
        print("%s: placeholder seeds for %d entries (%s); run lumo-tool seeds" % (
            list_name, len(entries), entries[0][1]), file=sys.stderr)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="compare with the files, write nothing")
    ap.add_argument("--sketch", action="store_true", help="print an ASCII sketch of every shape")
    args = ap.parse_args(argv)

    lists, shapes = build_lists()
    warn_placeholders()
    if args.sketch:
        for s in shapes.values():
            print("%s (%s): %d slots, %d open, stock %d%s" % (
                s.name, s.title, s.slot_count, s.open_count(), s.hand_count,
                ", predefined " + " ".join(rank_text(n) for _k, n in s.hand) if s.hand else ""))
            print(sketch(s))
            print()
        return 0

    stale = []
    for path, text in outputs(lists, shapes).items():
        try:
            with open(path, encoding="utf-8") as f:
                if f.read() == text:
                    continue
        except FileNotFoundError:
            pass
        stale.append(path)
        if args.check:
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(tmp, path)
    for path in stale:
        print(("out of date: " if args.check else "wrote ") + os.path.relpath(path, REPO),
              file=sys.stderr if args.check else sys.stdout)
    return 1 if args.check and stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
