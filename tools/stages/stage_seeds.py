"""Seed lists from the seed files that `lumo-tool seeds` writes.

tools/stages/seeds/<List>.json holds, per stage entry, the seed lists as
[seed, win rate] pairs, and per layout the signature of the layout the seeds
were computed for. A layout's seeds are used only while its signature matches
the layout the generator writes now; the signature is the same text hash the
tool computes (tools/SeedsCommand.cpp, LayoutSignature).
"""

import json
import os

SEEDS_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
SEED_KEYS = ["m_seeds"] + ["m_seeds_%d" % d for d in range(1, 7)]

SPADE, DIAMOND, HEART, CLOVER = 1, 2, 4, 8

_files = {}


def _fnv1a(text):
    h = 0xcbf29ce484222325
    for byte in text.encode("utf-8"):
        h ^= byte
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def _joined(values):
    return ",".join(str(v) for v in values)


def layout_signature(shape_json):
    """What dealing reads of a layout (slots with covers and conditions, the
    stock), hashed."""
    text = "decks=%d;hand=%d;stock=%s;slots=" % (
        shape_json["m_deck_count"], shape_json["m_hand_count"],
        _joined(h["no"] for h in shape_json["m_listHand"]))
    for s in shape_json["m_listSlot"]:
        cond = s.get("m_ConditionCard")
        if cond:
            kind = ((SPADE if cond["m_spade_check"] else 0) | (DIAMOND if cond["m_diamond_check"] else 0) |
                    (HEART if cond["m_heart_check"] else 0) | (CLOVER if cond["m_clover_check"] else 0))
            lo, hi = cond["m_card_no_min"], cond["m_card_no_max"]
        else:
            kind, lo, hi = 0, 0, 0
        text += "%d:%d%d%d:%d/%d/%d:%s:%s;" % (
            s["m_id"], int(s["m_back"]), int(s["m_touch_enable"]), int(s["m_child"]),
            kind, lo, hi, _joined(s["m_open_slot"]), _joined(s["m_child_slot"]))
    return _fnv1a(text)


def _load(list_name):
    if list_name not in _files:
        path = os.path.join(SEEDS_DIR, list_name + ".json")
        try:
            with open(path, encoding="utf-8") as f:
                _files[list_name] = json.load(f)
        except FileNotFoundError:
            _files[list_name] = None
    return _files[list_name]


def lookup(list_name, stage, shape_name, shape_json):
    """The seed lists of one stage entry as the asset stores them, or None
    with the reason when the seed file has none for this layout."""
    doc = _load(list_name)
    if doc is None:
        return None, "no seed file"
    layout = doc.get("layouts", {}).get(shape_name)
    if layout is None:
        return None, "no seeds for layout %s" % shape_name
    if layout.get("signature") != layout_signature(shape_json):
        return None, "the seeds of layout %s were made for another layout" % shape_name
    entry = next((st for st in doc.get("stages", []) if st.get("m_stage") == stage), None)
    if entry is None or entry.get("shape") != shape_name:
        return None, "no seeds for stage %d" % stage
    out = {}
    for key in SEED_KEYS:
        out[key] = [{"m_seed": seed, "m_win_rate": rate} for seed, rate in entry.get(key, [])]
        if not out[key]:
            return None, "stage %d has an empty %s" % (stage, key)
    return out, None
