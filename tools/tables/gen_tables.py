#!/usr/bin/env python3
"""Generates the game's data tables, their translations and the list of art names.

Writes, from the content defined in this file:
  assets/TableData/<table>.json         the nine data tables (JSON arrays of rows)
  assets/l10n/English/tables.json       every term the tables name, in English
  assets/l10n/Korean/tables.json        the same terms in Korean
  docs/content.md                       the "Sprite and resource names" section
                                        (only the part between its markers)

Usage:
  python3 tools/tables/gen_tables.py           write the files
  python3 tools/tables/gen_tables.py --check   validate and compare with the files
                                               on disk; exit 1 when they differ

The output is deterministic: the same script always writes the same bytes.
Only the Python 3 standard library is used.
"""

import argparse
import json
import os
import sys

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# ---------------------------------------------------------------------------
# Naming scheme shared with the art generator
# ---------------------------------------------------------------------------
# Textures are loaded by resource path, sprites by (atlas path, sprite name).
# Every sprite name is unique across all atlases except the card-face sprites,
# which every card-front atlas repeats in its own style.
ATLAS_CARD_FRONT = "Atlas/CardFront/card_front_{0}"
ATLAS_CARD_BACK = "Atlas/CardBack/card_back"
ATLAS_THEME_BG = "Atlas/Theme/theme_bg"
ATLAS_THEME_CARD_ANIMATION = "Atlas/Theme/theme_card_animation"
TEXTURE_TIER = "Textures/Tier/tier_{0}"
TEXTURE_DAILY = "Textures/Daily/daily_bg_{0:02d}"
TEXTURE_BG = "Textures/Background/bg_{0}"
TEXTURE_TOPBAR = "Textures/Background/topbar_{0}"
ANIMATION_CARD = "Animation/CardAnimation/card_ani_{0}"

# Deck order of the card table: a card's id is suit * 13 + rank - 1 with the
# game's suit numbers; id 52 is the wild card (rank 1 by the same rule).
SUITS = [  # (suit number, card_type text, suit word, colour word)
    (0, "Spade", "spade", "black"),
    (1, "Diamond", "dia", "red"),
    (2, "Heart", "heart", "red"),
    (3, "Clover", "club", "black"),
]
WILD_CARD_ID = 52
# The wild card has no suit: its card_type is the row's default, not a suit
# name; readers know the wild card by its card_id.
NO_SUIT = "0"
SUIT_WORDS = ["spade", "heart", "dia", "club"]
COLOUR_WORDS = ["red", "black"]

# Price and unlock numbers of the skin tables.
PRICE_FREE, PRICE_GIFT, PRICE_ADS, PRICE_PREMIUM = 0, 1, 2, 3
UNLOCK_NONE, UNLOCK_WATCH_AD, UNLOCK_TIER = 0, 1, 2

HARD_LEVEL_MULTIPLE = 10
LEVELS_PER_CHAPTER = 20


def card_sprite_names(suit_word, colour_word, rank, skin_type):
    """The four sprite names of one face: main, suit mark, rank mark, backdrop.

    Same rule as the game's card-view utilities; kept here so the tables and
    the art list name exactly what the game will ask for.
    """
    num = "card_{0}_L_num{1:02d}".format(colour_word, rank - 1)
    if rank <= 10:
        court = "card_{0}_L".format(suit_word)
    else:
        court = "card_{0}_L_{1}".format(suit_word, {11: "J", 12: "Q", 13: "K"}[rank])
    main, backdrop = "", ""
    if skin_type == 1:
        main = num
    elif skin_type == 2:
        main = court
    elif skin_type == 3:
        main = num if rank <= 10 else court
        backdrop = "card_bg_L_{0}".format(suit_word)
    elif skin_type == 4:
        main = num
        backdrop = "card_bg_L_{0}".format(colour_word)
    suit_mark = "card_{0}_s".format(suit_word)
    rank_mark = "card_{0}_num{1:02d}".format(colour_word, rank - 1)
    return main, suit_mark, rank_mark, backdrop


# ---------------------------------------------------------------------------
# Content
# ---------------------------------------------------------------------------

# Tier ladder: (rank key, English pattern, Korean pattern, stars needed for
# each step of the rank). A tier's display name is its pattern with the step
# number in {0}. Early steps take a handful of clears so the first modes open
# in the first sessions; the top of the ladder takes months of regular play.
TIER_RANKS = [
    ("NOVICE", "Novice {0}", "초보 {0}", [3, 4, 5]),
    ("APPRENTICE", "Apprentice {0}", "견습생 {0}", [6, 7, 8]),
    ("DEALER", "Dealer {0}", "딜러 {0}", [10, 12, 14, 16]),
    ("EXPERT", "Expert {0}", "고수 {0}", [18, 21, 24, 27]),
    ("JACK", "Jack {0}", "잭 {0}", [30, 34, 38, 42]),
    ("QUEEN", "Queen {0}", "퀸 {0}", [46, 50, 55, 60]),
    ("KING", "King {0}", "킹 {0}", [66, 72, 78, 84]),
    ("ACE", "Ace {0}", "에이스 {0}", [95, 110, 125]),
    ("LEGEND", "Legend {0}", "전설 {0}", [150, 200, None]),
]
# The last tier is never left; its bound only closes the star range the tier
# list shows for it.
LAST_TIER_MAX_EXP = 9999

# Level chapters, LEVELS_PER_CHAPTER levels each: (English, Korean).
CHAPTERS = [
    ("Sunrise Meadow", "해돋이 초원"),
    ("Whispering Woods", "속삭이는 숲"),
    ("Crystal Lake", "수정 호수"),
    ("Amber Canyon", "호박빛 협곡"),
    ("Misty Harbor", "안개 낀 항구"),
    ("Coral Reef", "산호초 바다"),
    ("Desert Oasis", "사막의 오아시스"),
    ("Bamboo Grove", "대나무 숲"),
    ("Lantern Market", "등불 시장"),
    ("Frozen Peaks", "얼어붙은 봉우리"),
    ("Cherry Blossom Valley", "벚꽃 계곡"),
    ("Emerald Isle", "에메랄드 섬"),
    ("Starlit Observatory", "별빛 천문대"),
    ("Sunken Temple", "가라앉은 신전"),
    ("Golden Savanna", "황금빛 사바나"),
    ("Thunder Cliffs", "천둥 절벽"),
    ("Moonlit Garden", "달빛 정원"),
    ("Volcano Ridge", "화산 능선"),
    ("Aurora Fjord", "오로라 피오르"),
    ("Sky Castle", "하늘의 성"),
    ("Clockwork City", "태엽 도시"),
    ("Rainbow Falls", "무지개 폭포"),
    ("Ancient Library", "고대 도서관"),
    ("Royal Palace", "왕궁"),
    ("Summit of Light", "빛의 정상"),
]

# Daily-challenge month backgrounds: month -> look (documented for the art).
DAILY_MONTH_LOOKS = {
    1: "snowy pine forest under a pale sky",
    2: "warm lanterns on a winter night, small hearts",
    3: "plum blossoms over thawing hills",
    4: "cherry blossoms, petals in the air",
    5: "green meadow with wild flowers",
    6: "sunny beach, turquoise water",
    7: "tropical sea with palm leaves",
    8: "fireworks over a night harbour",
    9: "harvest moon over golden fields",
    10: "red and orange maple leaves",
    11: "misty forest in soft rain",
    12: "festive winter lights and snow",
}

# Card-front skins: (id, key, skin_type, price_type, unlock_type, UnlockValue,
# order, look). File order is by id; the shop lists them by order.
CARD_FRONT_SKINS = [
    (1, "classic", 1, PRICE_FREE, UNLOCK_NONE, 0, 10,
     "white rounded card, large coloured rank as the centre picture"),
    (2, "pips", 2, PRICE_GIFT, UNLOCK_NONE, 0, 20,
     "cream card, one big suit pip in the centre, simple court portraits"),
    (3, "bold", 4, PRICE_ADS, UNLOCK_WATCH_AD, 3, 40,
     "large rank over a red or black colour panel"),
    (4, "royal", 3, PRICE_ADS, UNLOCK_TIER, 5, 30,
     "rank on a suit-tinted panel, ornate court portraits"),
    (5, "neon", 1, PRICE_ADS, UNLOCK_WATCH_AD, 5, 50,
     "dark card, glowing cyan and magenta ranks"),
    (6, "vintage", 2, PRICE_ADS, UNLOCK_TIER, 12, 60,
     "sepia paper card, engraved pips and court portraits"),
    (7, "jade", 3, PRICE_ADS, UNLOCK_TIER, 20, 70,
     "pale jade card, gold-edged suit panels and court portraits"),
]
THUMBNAIL_CARD_ID = 12  # King of spades, the card the shop shows

# Card-back skins: (id, key, price_type, unlock_type, UnlockValue, order, look).
CARD_BACK_SKINS = [
    (1, "classic_blue", PRICE_FREE, UNLOCK_NONE, 0, 10,
     "navy back with a white diamond lattice and border"),
    (2, "classic_red", PRICE_GIFT, UNLOCK_NONE, 0, 20,
     "crimson back with a white diamond lattice and border"),
    (3, "forest", PRICE_ADS, UNLOCK_WATCH_AD, 2, 30,
     "deep green back with leaf pattern"),
    (4, "starry", PRICE_ADS, UNLOCK_TIER, 8, 50,
     "midnight blue back with small gold stars"),
    (5, "sunset", PRICE_ADS, UNLOCK_WATCH_AD, 4, 40,
     "orange to purple gradient back with a low sun"),
    (6, "dragon", PRICE_ADS, UNLOCK_TIER, 16, 60,
     "black back with a coiled red dragon"),
    (7, "golden", PRICE_ADS, UNLOCK_TIER, 25, 70,
     "gold back with an embossed crown"),
]

# Backgrounds: (id, key, type, price_type, unlock_type, UnlockValue,
# top_bg_color, arrow_color, look). The shop lists them in file order. Tier
# backgrounds are left out on purpose: nothing in the game grants a background
# by tier, so one would stay locked for ever.
GAME_BG_SKINS = [
    (1, "felt_green", "Tiling", PRICE_FREE, UNLOCK_NONE, 0, "#1E5631", "#FFFFFF",
     "classic green card-table felt, seamless tile"),
    (2, "felt_blue", "Tiling", PRICE_GIFT, UNLOCK_NONE, 0, "#1B3A5C", "#FFFFFF",
     "blue felt, seamless tile"),
    (3, "wood", "Picture", PRICE_ADS, UNLOCK_WATCH_AD, 3, "#5B3A21", "#FFE9C7",
     "warm oak table top, full picture"),
    (4, "ocean", "WOS", PRICE_ADS, UNLOCK_WATCH_AD, 2, "#1F618D", "#5DADE2",
     "tinted base with a light wave pattern overlay"),
    (5, "night", "Picture", PRICE_ADS, UNLOCK_WATCH_AD, 4, "#141E3C", "#D6E4FF",
     "night sky over hills, full picture"),
    (6, "sakura", "WOS", PRICE_ADS, UNLOCK_WATCH_AD, 5, "#8E3B5B", "#F1A7C1",
     "tinted base with a cherry-blossom overlay"),
]

# Card animations of the theme shop: (id, key, price_type, bundle_count,
# ani_delay, fade_start_time, fade_time, finish_time, look). The shop lists the
# rows of this game type.
CARD_ANIMATION_GAME_TYPE = "Morvane"
CARD_ANIMATIONS = [
    (1, "sparkle", PRICE_FREE, 12, 0.04, 1.0, 0.3, 1.5, "white sparkles burst from the card"),
    (2, "confetti", PRICE_FREE, 24, 0.03, 1.2, 0.4, 1.8, "colourful confetti rain"),
    (3, "stars", PRICE_GIFT, 16, 0.05, 1.1, 0.4, 1.7, "golden stars fly up and fade"),
    (4, "bubbles", PRICE_ADS, 20, 0.06, 1.4, 0.5, 2.1, "soap bubbles rise and pop"),
    (5, "fireworks", PRICE_ADS, 30, 0.08, 1.6, 0.6, 2.4, "fireworks bursts in the suit colours"),
]

# Dummy leaderboard players, best first. Each row is ranked by its position on
# every board, so score falls, time rises and streak falls down the list.
DUMMY_NAMES = [
    "AceOfLumo", "StarDealer", "minji_k", "CardWizard", "LuckySeven",
    "jun_ho", "PeakRunner", "QueenBee", "TriHarder", "daniel.w",
    "SolitaireSam", "moonlight", "KingMaker", "sora_22", "FlipMaster",
    "Hana", "PocketAce", "nightowl", "RedJoker", "Tomek",
]
DUMMY_SEED = 20170101


class Lcg:
    """A small fixed random source so the output never depends on Python's."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self, lo, hi):
        """Whole number in [lo, hi]."""
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return lo + (self.state >> 8) % (hi - lo + 1)


# ---------------------------------------------------------------------------
# Tables
# ---------------------------------------------------------------------------

def tier_term(rank_key):
    return "KEY_TIER_NAME_" + rank_key


def chapter_term(chapter_id):
    return "KEY_LEVEL_CHAPTER_{0:02d}".format(chapter_id)


def build_tier_table():
    rows, exp, level = [], 0, 0
    for key, _, _, steps in TIER_RANKS:
        for sub, stars in enumerate(steps, start=1):
            level += 1
            exp = LAST_TIER_MAX_EXP if stars is None else exp + stars
            rows.append({
                "level": level,
                "name": tier_term(key),
                "sub_level": sub,
                "absolute_max_exp": exp,
                "icon_path": TEXTURE_TIER.format("{0}_{1}".format(key.lower(), sub)),
            })
    return rows


def build_level_table():
    rows = []
    for index in range(len(CHAPTERS)):
        chapter_id = index + 1
        rows.append({
            "chapter_id": chapter_id,
            "name": chapter_term(chapter_id),
            "begin_level": index * LEVELS_PER_CHAPTER + 1,
            "end_level": chapter_id * LEVELS_PER_CHAPTER,
        })
    return rows


def build_daily_table():
    return [{"daily_id": m, "month_time": m, "bg_path": TEXTURE_DAILY.format(m)} for m in range(1, 13)]


def build_card_table():
    rows = []
    for number, type_name, suit_word, colour_word in SUITS:
        for rank in range(1, 14):
            main, suit_mark, rank_mark, _ = card_sprite_names(suit_word, colour_word, rank, 1)
            rows.append({
                "card_id": number * 13 + rank - 1,
                "card_type": type_name,
                "card_number": "Num_{0}".format(rank),
                "main_icon_name": main,
                "type_icon_name": suit_mark,
                "number_icon_name": rank_mark,
                "bg_skin_name": "card_bg",
            })
    # The wild card has one face whatever the skin: no suit or rank marks.
    rows.append({
        "card_id": WILD_CARD_ID,
        "card_type": NO_SUIT,
        "card_number": "Num_1",
        "main_icon_name": "card_wild",
        "type_icon_name": "",
        "number_icon_name": "",
        "bg_skin_name": "card_bg",
    })
    return rows


def build_card_front_table():
    return [{
        "card_front_skin_id": sid,
        "price_type": price,
        "atlas_path": ATLAS_CARD_FRONT.format(key),
        "thumbnail_card_id": THUMBNAIL_CARD_ID,
        "skin_type": skin_type,
        "order": order,
        "unlock_type": unlock,
        "UnlockValue": value,
    } for sid, key, skin_type, price, unlock, value, order, _ in CARD_FRONT_SKINS]


def build_card_back_table():
    return [{
        "card_back_skin_id": sid,
        "price_type": price,
        "atlas_path": ATLAS_CARD_BACK,
        "skin_name": "card_back_{0}".format(key),
        "skin_bg_name": "card_back_{0}_bg".format(key),
        "order": order,
        "unlock_type": unlock,
        "UnlockValue": value,
    } for sid, key, price, unlock, value, order, _ in CARD_BACK_SKINS]


def build_game_bg_table():
    return [{
        "game_bg_skin_id": sid,
        "game_bg_skin_type": kind,
        "price_type": price,
        "price": 0,
        "atlas_path": ATLAS_THEME_BG,
        "thumbnail_name": "thumb_bg_{0}".format(key),
        "bg_skin_path": TEXTURE_BG.format(key),
        "topbar_skin_path": TEXTURE_TOPBAR.format(key),
        "top_bg_color": top,
        "arrow_color": arrow,
        "unlock_type": unlock,
        "UnlockValue": value,
    } for sid, key, kind, price, unlock, value, top, arrow, _ in GAME_BG_SKINS]


def build_card_animation_table():
    return [{
        "card_animation_id": aid,
        "game_type": CARD_ANIMATION_GAME_TYPE,
        "price_type": price,
        "bundle_count": bundle,
        "ani_delay": delay,
        "fade_start_time": fade_start,
        "fade_time": fade,
        "finish_time": finish,
        "atlas_path": ATLAS_THEME_CARD_ANIMATION,
        "thumbnail_name": "thumb_ani_{0}".format(key),
        "card_animation_path": ANIMATION_CARD.format(key),
    } for aid, key, price, bundle, delay, fade_start, fade, finish, _ in CARD_ANIMATIONS]


def build_dummy_ranking(tier_count):
    rnd = Lcg(DUMMY_SEED)
    count = len(DUMMY_NAMES)
    rows = []
    for i, name in enumerate(DUMMY_NAMES):
        t = i / (count - 1)  # 0 for the best player, 1 for the last
        score = int(14800 - 12400 * t ** 0.8) - rnd.next(0, 90)
        time = int(41 + 200 * t ** 1.3) + rnd.next(0, 4)
        streak = max(1, int(37 * (1 - t) ** 1.6)) + rnd.next(0, 1)
        tier = max(1, min(tier_count, int(27 - 21 * t) + rnd.next(-2, 2)))
        rows.append({"tier": tier, "uid": "lumo_dummy_{0:03d}".format(i + 1), "name": name,
                     "score": score, "time": time, "streak": streak})
    # Ranks come from file order on all three boards, so each column must be
    # in board order: score and streak descending, time ascending.
    scores = sorted((r["score"] for r in rows), reverse=True)
    times = sorted(r["time"] for r in rows)
    streaks = sorted((r["streak"] for r in rows), reverse=True)
    for row, score, time, streak in zip(rows, scores, times, streaks):
        row["score"], row["time"], row["streak"] = score, time, streak
    return rows


def build_tables():
    tiers = build_tier_table()
    return {
        "card_table": build_card_table(),
        "card_front_skin_table": build_card_front_table(),
        "card_back_skin_table": build_card_back_table(),
        "card_animation_table": build_card_animation_table(),
        "game_bg_skin_table": build_game_bg_table(),
        "level_challenge_table": build_level_table(),
        "daily_challenge_table": build_daily_table(),
        "tier_level_table": tiers,
        "dummy_ranking": build_dummy_ranking(len(tiers)),
    }


def build_translations():
    english, korean = {}, {}
    for key, en, ko, _ in TIER_RANKS:
        english[tier_term(key)] = en
        korean[tier_term(key)] = ko
    for index, (en, ko) in enumerate(CHAPTERS):
        english[chapter_term(index + 1)] = en
        korean[chapter_term(index + 1)] = ko
    return english, korean


# ---------------------------------------------------------------------------
# Validation
# ---------------------------------------------------------------------------

# Field names and JSON types of each row, in the order the game declares them.
INT, FLOAT, STR = "int", "float", "string"
SCHEMAS = {
    "level_challenge_table": [("chapter_id", INT), ("name", STR), ("begin_level", INT), ("end_level", INT)],
    "card_table": [("card_id", INT), ("card_type", STR), ("card_number", STR), ("main_icon_name", STR),
                   ("type_icon_name", STR), ("number_icon_name", STR), ("bg_skin_name", STR)],
    "card_front_skin_table": [("card_front_skin_id", INT), ("price_type", INT), ("atlas_path", STR),
                              ("thumbnail_card_id", INT), ("skin_type", INT), ("order", INT),
                              ("unlock_type", INT), ("UnlockValue", INT)],
    "card_back_skin_table": [("card_back_skin_id", INT), ("price_type", INT), ("atlas_path", STR),
                             ("skin_name", STR), ("skin_bg_name", STR), ("order", INT),
                             ("unlock_type", INT), ("UnlockValue", INT)],
    "card_animation_table": [("card_animation_id", INT), ("game_type", STR), ("price_type", INT),
                             ("bundle_count", INT), ("ani_delay", FLOAT), ("fade_start_time", FLOAT),
                             ("fade_time", FLOAT), ("finish_time", FLOAT), ("atlas_path", STR),
                             ("thumbnail_name", STR), ("card_animation_path", STR)],
    "game_bg_skin_table": [("game_bg_skin_id", INT), ("game_bg_skin_type", STR), ("price_type", INT),
                           ("price", INT), ("atlas_path", STR), ("thumbnail_name", STR),
                           ("bg_skin_path", STR), ("topbar_skin_path", STR), ("top_bg_color", STR),
                           ("arrow_color", STR), ("unlock_type", INT), ("UnlockValue", INT)],
    "daily_challenge_table": [("daily_id", INT), ("month_time", INT), ("bg_path", STR)],
    "tier_level_table": [("level", INT), ("name", STR), ("sub_level", INT), ("absolute_max_exp", INT),
                         ("icon_path", STR)],
    "dummy_ranking": [("tier", INT), ("uid", STR), ("name", STR), ("score", INT), ("time", INT),
                      ("streak", INT)],
}

INT32_MIN, INT32_MAX = -2 ** 31, 2 ** 31 - 1


class TableError(Exception):
    pass


def require(condition, message):
    if not condition:
        raise TableError(message)


def check_schema(name, rows):
    fields = SCHEMAS[name]
    require(isinstance(rows, list) and rows, "{0}: must be a non-empty array".format(name))
    for i, row in enumerate(rows):
        where = "{0}[{1}]".format(name, i)
        require(list(row.keys()) == [f for f, _ in fields], where + ": keys differ from the row fields")
        for field, kind in fields:
            value = row[field]
            if kind == INT:
                require(type(value) is int and INT32_MIN <= value <= INT32_MAX,
                        "{0}.{1}: not a 32-bit int".format(where, field))
            elif kind == FLOAT:
                require(type(value) in (int, float) and value >= 0, "{0}.{1}: not a time".format(where, field))
            else:
                require(isinstance(value, str), "{0}.{1}: not a string".format(where, field))


def check_unique(name, rows, field):
    values = [r[field] for r in rows]
    require(len(values) == len(set(values)), "{0}: {1} values repeat".format(name, field))


def check_skins(name, rows, id_field, tier_count, has_order=True):
    check_unique(name, rows, id_field)
    if has_order:
        check_unique(name, rows, "order")
    owned_at_start = [r for r in rows if r["price_type"] in (PRICE_FREE, PRICE_GIFT)]
    require(owned_at_start, name + ": needs a free or gift skin")
    if has_order:
        first = min(owned_at_start, key=lambda r: r["order"])
    else:
        first = owned_at_start[0]
    # A new player selects the first free skin; the saved selection defaults to id 1.
    require(first[id_field] == 1, name + ": the first free skin must have id 1")
    for row in rows:
        where = "{0} id {1}".format(name, row[id_field])
        require(row["price_type"] in (PRICE_FREE, PRICE_GIFT, PRICE_ADS, PRICE_PREMIUM), where + ": price_type")
        if row["price_type"] in (PRICE_FREE, PRICE_GIFT):
            require(row["unlock_type"] == UNLOCK_NONE and row["UnlockValue"] == 0,
                    where + ": a free skin has no unlock")
        elif row["price_type"] == PRICE_ADS:
            require(row["unlock_type"] in (UNLOCK_WATCH_AD, UNLOCK_TIER), where + ": a locked skin needs an unlock")
        if row["unlock_type"] == UNLOCK_WATCH_AD:
            require(1 <= row["UnlockValue"] <= 10, where + ": ad count out of range")
        if row["unlock_type"] == UNLOCK_TIER:
            require(2 <= row["UnlockValue"] <= tier_count, where + ": tier out of range")
    require(any(r["unlock_type"] == UNLOCK_WATCH_AD for r in rows), name + ": needs an ad-unlocked skin")


def validate(tables, english, korean):
    for name, rows in tables.items():
        check_schema(name, rows)
    tiers = tables["tier_level_table"]
    tier_count = len(tiers)

    # Tiers: numbered 1..n in file order, bounds strictly rising.
    require([r["level"] for r in tiers] == list(range(1, tier_count + 1)), "tiers: levels must run 1..n")
    bounds = [r["absolute_max_exp"] for r in tiers]
    require(bounds[0] > 0 and all(a < b for a, b in zip(bounds, bounds[1:])), "tiers: bounds must rise")
    require(all(r["sub_level"] >= 1 for r in tiers), "tiers: sub levels start at 1")
    require(bounds[-2] >= 1000, "tiers: the ladder is too short to last weeks")

    # Chapters: contiguous from level 1, at least 300 levels.
    chapters = tables["level_challenge_table"]
    require([r["chapter_id"] for r in chapters] == list(range(1, len(chapters) + 1)),
            "chapters: ids must run 1..n")
    expected_begin = 1
    for row in chapters:
        require(row["begin_level"] == expected_begin and row["end_level"] >= row["begin_level"],
                "chapter {0}: levels must follow on".format(row["chapter_id"]))
        require(any(level % HARD_LEVEL_MULTIPLE == 0 for level in range(row["begin_level"], row["end_level"] + 1)),
                "chapter {0}: has no hard level".format(row["chapter_id"]))
        expected_begin = row["end_level"] + 1
    require(chapters[-1]["end_level"] >= 300, "chapters: fewer than 300 levels")

    # Daily: one row per month.
    daily = tables["daily_challenge_table"]
    check_unique("daily", daily, "daily_id")
    require(sorted(r["month_time"] for r in daily) == list(range(1, 13)), "daily: needs months 1..12 once each")

    # Cards: 52 faces in deck order plus the wild card.
    cards = tables["card_table"]
    require([r["card_id"] for r in cards] == list(range(WILD_CARD_ID + 1)), "cards: ids must run 0..52")
    suit_names = [name for _n, name, _s, _c in SUITS]
    for row in cards:
        if row["card_id"] == WILD_CARD_ID:
            require(row["card_type"] == NO_SUIT, "the wild card has no suit")
            continue
        require(row["card_type"] == suit_names[row["card_id"] // 13], "card {0}: suit".format(row["card_id"]))
        rank = row["card_id"] % 13 + 1
        require(row["card_number"] == "Num_{0}".format(rank), "card {0}: rank text".format(row["card_id"]))
    require(any(r["card_type"] == "Spade" and r["card_number"] == "Num_13" for r in cards),
            "cards: the King of spades is needed by the gift popup")

    # Skins.
    check_skins("card_front_skin_table", tables["card_front_skin_table"], "card_front_skin_id", tier_count)
    check_skins("card_back_skin_table", tables["card_back_skin_table"], "card_back_skin_id", tier_count)
    check_skins("game_bg_skin_table", tables["game_bg_skin_table"], "game_bg_skin_id", tier_count, has_order=False)
    for row in tables["card_front_skin_table"]:
        require(1 <= row["skin_type"] <= 4, "card front {0}: skin_type".format(row["card_front_skin_id"]))
        require(0 <= row["thumbnail_card_id"] <= WILD_CARD_ID, "card front: thumbnail card")
    for name in ("card_front_skin_table", "card_back_skin_table"):
        require(any(r["unlock_type"] == UNLOCK_TIER for r in tables[name]), name + ": needs a tier skin")
    for row in tables["game_bg_skin_table"]:
        where = "background {0}".format(row["game_bg_skin_id"])
        require(row["game_bg_skin_type"] in ("Tiling", "Picture", "WOS"), where + ": type")
        require(row["unlock_type"] != UNLOCK_TIER, where + ": backgrounds cannot be granted by tier")
        for field in ("top_bg_color", "arrow_color"):
            colour = row[field]
            require(len(colour) == 7 and colour[0] == "#" and all(c in "0123456789ABCDEF" for c in colour[1:]),
                    "{0}: {1} must be #RRGGBB".format(where, field))

    animations = tables["card_animation_table"]
    check_unique("card_animation_table", animations, "card_animation_id")
    require(any(r["price_type"] in (PRICE_FREE, PRICE_GIFT) for r in animations), "animations: needs a free one")
    for row in animations:
        where = "animation {0}".format(row["card_animation_id"])
        require(row["bundle_count"] > 0, where + ": bundle_count")
        require(row["fade_start_time"] + row["fade_time"] <= row["finish_time"], where + ": fade ends after finish")

    # Dummy ranking: in board order on every column, unique ids, known tiers.
    dummies = tables["dummy_ranking"]
    check_unique("dummy_ranking", dummies, "uid")
    check_unique("dummy_ranking", dummies, "name")
    require(len(dummies) <= 20, "dummy_ranking: the boards keep 20 rows")
    for a, b in zip(dummies, dummies[1:]):
        require(a["score"] >= b["score"] and a["time"] <= b["time"] and a["streak"] >= b["streak"],
                "dummy_ranking: rows must be in board order")
    require(all(1 <= r["tier"] <= tier_count and r["score"] > 0 and r["time"] > 0 and r["streak"] > 0
                for r in dummies), "dummy_ranking: values out of range")

    # Every term the tables name is translated in both languages; tier names
    # carry the sub-level placeholder.
    terms = [r["name"] for r in tiers] + [r["name"] for r in chapters]
    for term in terms:
        require(term.startswith("KEY_"), term + ": terms start with KEY_")
        require(english.get(term) and korean.get(term), term + ": missing translation")
    for row in tiers:
        require("{0}" in english[row["name"]] and "{0}" in korean[row["name"]],
                row["name"] + ": needs the {0} placeholder")
    require(set(english) == set(korean) == set(terms), "translations: terms differ from the tables'")


# ---------------------------------------------------------------------------
# Art names
# ---------------------------------------------------------------------------

def front_atlas_sprites(skin_type):
    """Every sprite name the game asks a front atlas of this skin type for."""
    names = ["card_bg", "card_wild"]
    names += ["card_{0}_s".format(s) for s in SUIT_WORDS]
    names += ["card_{0}_num{1:02d}".format(c, n) for c in COLOUR_WORDS for n in range(13)]
    extra = []
    for _, _, suit_word, colour_word in SUITS:
        for rank in range(1, 14):
            main, _, _, backdrop = card_sprite_names(suit_word, colour_word, rank, skin_type)
            for name in (main, backdrop):
                if name and name not in names and name not in extra:
                    extra.append(name)
    return names + sorted(extra)


def names_section(tables):
    fronts = tables["card_front_skin_table"]
    backs = tables["card_back_skin_table"]
    bgs = tables["game_bg_skin_table"]
    anis = tables["card_animation_table"]
    tiers = tables["tier_level_table"]
    daily = tables["daily_challenge_table"]
    looks_front = {ATLAS_CARD_FRONT.format(key): look for _, key, _, _, _, _, _, look in CARD_FRONT_SKINS}
    looks_back = {"card_back_{0}".format(key): look for _, key, _, _, _, _, look in CARD_BACK_SKINS}
    looks_bg = {key: (kind, look) for _, key, kind, _, _, _, _, _, look in GAME_BG_SKINS}
    looks_ani = {"thumb_ani_{0}".format(key): look for _, key, *_rest, look in CARD_ANIMATIONS}

    out = []
    w = out.append
    w("## Sprite and resource names")
    w("")
    w("Generated by `tools/tables/gen_tables.py` with the data tables; edit the script, not this")
    w("section. Every name below is asked for by a table row (or by the card-face rule the tables")
    w("select with `skin_type`), and the art generator answers exactly these names.")
    w("")
    w("Naming scheme:")
    w("")
    w("- Textures are loaded by resource path: `Textures/<Kind>/<name>`. Sprite atlases are")
    w("  resources `Atlas/<Kind>/<atlas>`; a sprite is asked for by atlas path and sprite name.")
    w("- All names are lower-case snake case, except the card-face names, which follow the card")
    w("  sprite rule of the game's utilities (`card_red_L_num00`, `card_club_L_K`).")
    w("- Sprite names are unique across atlases, except the card-face sprites: every card-front")
    w("  atlas `Atlas/CardFront/card_front_<key>` holds the same face names drawn in that skin's")
    w("  style. So a sprite's look is decided by its name, and for card faces by name and atlas.")
    w("- Keys (`classic`, `felt_green`, `novice_1` ...) name the look; the lists below give each.")
    w("")
    w("### Card fronts")
    w("")
    w("The card table (`TableData/card_table`) names the classic faces: `main_icon_name` as for")
    w("skin type 1, `type_icon_name` `card_<suit>_s`, `number_icon_name` `card_<colour>_numNN`")
    w("(NN = rank - 1, two digits), `bg_skin_name` `card_bg`; the wild card (id 52) names")
    w("`card_wild` and `card_bg`. Suit words: spade, heart, dia, club; colour words: red (hearts,")
    w("diamonds), black (spades, clubs). The wild face `card_wild` looks the same in every atlas.")
    w("")
    w("Roles of the face sprites, all drawn to fit one card: `card_bg` the blank face (the whole")
    w("card, rounded corners); `card_<colour>_numNN` the corner rank index (A, 2 to 10, J, Q, K);")
    w("`card_<suit>_s` the small suit mark under it; `card_<colour>_L_numNN` a large rank for the")
    w("centre; `card_<suit>_L` a large suit pip for the centre; `card_<suit>_L_J`, `_Q`, `_K` court")
    w("portraits for the centre; `card_bg_L_<suit>` and `card_bg_L_<colour>` a panel behind the")
    w("centre picture; `card_wild` the whole face of the wild card (a star in the four suit colours).")
    w("")
    w("| atlas | skin_type | look |")
    w("|---|---|---|")
    for row in fronts:
        w("| `{0}` | {1} | {2} |".format(row["atlas_path"], row["skin_type"], looks_front[row["atlas_path"]]))
    w("")
    w("What each skin type puts in the centre (the other sprites are the same for every type):")
    w("")
    w("- 1: `card_<colour>_L_numNN`, a large rank, for every card.")
    w("- 2: `card_<suit>_L`, a large suit pip, for ranks 1 to 10; court portraits")
    w("  `card_<suit>_L_J`, `_Q`, `_K` for 11 to 13.")
    w("- 3: `card_<colour>_L_numNN` for ranks 1 to 10, drawn over the backdrop `card_bg_L_<suit>`;")
    w("  court portraits for 11 to 13 (no backdrop behind them).")
    w("- 4: `card_<colour>_L_numNN` for every card over the backdrop `card_bg_L_<colour>`.")
    w("")
    for skin_type in sorted({r["skin_type"] for r in fronts}):
        atlases = ", ".join("`{0}`".format(r["atlas_path"]) for r in fronts if r["skin_type"] == skin_type)
        names = front_atlas_sprites(skin_type)
        w("Sprites of skin type {0} ({1} names; atlases {2}):".format(skin_type, len(names), atlases))
        w("")
        w("```")
        line = ""
        for name in names:
            if len(line) + len(name) + 1 > 96:
                w(line.rstrip())
                line = ""
            line += name + " "
        w(line.rstrip())
        w("```")
        w("")
    w("### Card backs")
    w("")
    w("Atlas `{0}`. `skin_name` is the back of a card as dealt (the full card, rounded".format(ATLAS_CARD_BACK))
    w("corners, same size as a face); `skin_bg_name` is the tile behind it in the theme shop.")
    w("")
    w("| skin_name | skin_bg_name | look |")
    w("|---|---|---|")
    for row in backs:
        w("| `{0}` | `{1}` | {2} |".format(row["skin_name"], row["skin_bg_name"], looks_back[row["skin_name"]]))
    w("")
    w("### Backgrounds")
    w("")
    w("`bg_skin_path` is the board background texture: a seamless tile for \"Tiling\", a full")
    w("picture for \"Picture\", and for \"WOS\" a light overlay drawn over a plain base tinted with")
    w("`arrow_color` (mostly transparent, so the tint shows through). `topbar_skin_path` is the")
    w("strip behind the top bar in `top_bg_color`. `thumbnail_name` is the shop thumbnail in atlas")
    w("`{0}` (for \"WOS\" the overlay alone, laid over a tinted square).".format(ATLAS_THEME_BG))
    w("`arrow_color` also tints the time and score texts of the top bar.")
    w("")
    w("| bg_skin_path | topbar_skin_path | thumbnail_name | kind | look |")
    w("|---|---|---|---|---|")
    for row in bgs:
        key = row["thumbnail_name"][len("thumb_bg_"):]
        kind, look = looks_bg[key]
        w("| `{0}` | `{1}` | `{2}` | {3} | {4}; top bar {5}, texts {6} |".format(
            row["bg_skin_path"], row["topbar_skin_path"], row["thumbnail_name"], kind, look,
            row["top_bg_color"], row["arrow_color"]))
    w("")
    w("### Card animations")
    w("")
    w("Thumbnails in atlas `{0}`; `card_animation_path` names the animation and".format(ATLAS_THEME_CARD_ANIMATION))
    w("is not loaded by any screen (the shop shows thumbnails only).")
    w("")
    w("| thumbnail_name | card_animation_path | look |")
    w("|---|---|---|")
    for row in anis:
        w("| `{0}` | `{1}` | {2} |".format(row["thumbnail_name"], row["card_animation_path"],
                                            looks_ani[row["thumbnail_name"]]))
    w("")
    w("### Tier icons")
    w("")
    w("Textures `Textures/Tier/tier_<rank>_<step>`: one emblem per rank, with the step (1 to 4)")
    w("shown as that many pips under it. Ranks from lowest: novice (plain wood), apprentice")
    w("(bronze), dealer (silver), expert (gold), jack, queen, king (court-card crests in blue, red")
    w("and purple), ace (a shining spade ace), legend (a crowned star).")
    w("")
    english = dict((tier_term(key), en) for key, en, _, _ in TIER_RANKS)
    w("```")
    for row in tiers:
        w("{0:<34} tier {1:>2}  {2:<14} from {3} stars".format(
            row["icon_path"], row["level"], english[row["name"]].format(row["sub_level"]),
            0 if row["level"] == 1 else tiers[row["level"] - 2]["absolute_max_exp"]))
    w("```")
    w("")
    w("### Daily-challenge month backgrounds")
    w("")
    w("Textures shown behind the calendar and the daily result, one per month.")
    w("")
    w("| bg_path | month | look |")
    w("|---|---|---|")
    for row in daily:
        w("| `{0}` | {1} | {2} |".format(row["bg_path"], row["month_time"], DAILY_MONTH_LOOKS[row["month_time"]]))
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------

DOC_BEGIN = "<!-- tables: begin (generated by tools/tables/gen_tables.py) -->"
DOC_END = "<!-- tables: end -->"


def table_text(rows):
    lines = [json.dumps(row, ensure_ascii=False, separators=(", ", ": ")) for row in rows]
    return "[\n" + ",\n".join("  " + line for line in lines) + "\n]\n"


def terms_text(terms):
    return json.dumps(terms, ensure_ascii=False, indent=2) + "\n"


def doc_text(existing, section):
    block = DOC_BEGIN + "\n" + section + DOC_END + "\n"
    if existing is None:
        return "# Content\n\n" + block
    begin, end = existing.find(DOC_BEGIN), existing.find(DOC_END)
    if begin >= 0 and end > begin:
        rest = existing[end + len(DOC_END):].lstrip("\n")
        return existing[:begin] + block + ("\n" + rest if rest else "")
    return existing.rstrip("\n") + "\n\n" + block


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


def outputs():
    tables = build_tables()
    english, korean = build_translations()
    validate(tables, english, korean)
    files = {}
    for name, rows in tables.items():
        files[os.path.join("assets", "TableData", name + ".json")] = table_text(rows)
    files[os.path.join("assets", "l10n", "English", "tables.json")] = terms_text(english)
    files[os.path.join("assets", "l10n", "Korean", "tables.json")] = terms_text(korean)
    doc = os.path.join("docs", "content.md")
    files[doc] = doc_text(read(os.path.join(REPO, doc)), names_section(tables))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the files on disk, write nothing")
    args = parser.parse_args()
    try:
        files = outputs()
    except TableError as error:
        print("gen_tables: invalid content: {0}".format(error), file=sys.stderr)
        return 1
    stale = []
    for rel, text in files.items():
        path = os.path.join(REPO, rel)
        if read(path) == text:
            continue
        stale.append(rel)
        if not args.check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    if args.check:
        for rel in stale:
            print("gen_tables: out of date: {0}".format(rel), file=sys.stderr)
        return 1 if stale else 0
    for rel in stale:
        print("wrote {0}".format(rel))
    return 0


if __name__ == "__main__":
    sys.exit(main())
