#!/usr/bin/env python3
"""Writes the story's places and each level's own objects into scenes/gamplay/story/:

- places.json: the buildings of the story (pub, villa, Nathaliyan's house, the gangster's house and
  its gate, Brenlow's house, the bank, the thief's house), the paved drives that lead to them from the
  road grid, the level-9 pick-up and drop-off shelters and the level-10 chase road;
- levelN.json (N = 1..10), included under that level's LevelSelector entry: its cut-scene roots, each
  with a camera that travels a route of markers and the captions that tell the scene, both lasting
  exactly as long as the director keeps the root on; its typewriter line (when and where the level
  happens); and its guide arrows, laid along the autopilot's route of the level
  (scenes/gamplay/autopilot.json).

Run by hand after changing the story: python3 tools/generate_story.py, then
python3 tools/generate_city.py (the city keeps its buildings clear of these places). The output is
committed; the build does not run this script.

How long each cut-scene lasts, and which root opens each level, come from director/story_timings.h,
the table the director waits by.
"""
import json
import math
import os
import re

from generate_city import box as city_box  # a drawn box, solid unless told

# What each story material is made of (the window textures it by world position).
SURFACES = {
    "story_pub": "brick", "story_villa": "plaster", "story_house": "plaster", "story_gangster": "plaster",
    "story_bank": "plaster", "story_thief": "brick", "story_drive": "asphalt", "story_shelter": "glass",
}


def box(name, centre, size, material, solid=True):
    return city_box(name, centre, size, material, solid=solid, surface=SURFACES.get(material, ""))

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GAMPLAY = os.path.join(ROOT, "scenes", "gamplay")
OUT = os.path.join(GAMPLAY, "story")
TIMINGS = os.path.join(ROOT, "director", "story_timings.h")


def read_timings(path):
    """The two tables of the director's story timings: each root's length in seconds, and each level's
    opening root (1..10; absent where the level opens in play)."""
    with open(path) as f:
        text = f.read()

    def table(name):
        match = re.search(r"\b" + name + r"\[\d*\] = \{\n(.*?)\n\};", text, re.S)
        if not match:
            raise SystemExit(f"{path}: no table {name}")
        return match.group(1).splitlines()

    lengths = {}
    for line in table("kCutsceneLengths"):
        entry = re.fullmatch(r'\s*\{"([^"]+)", ([0-9]+(?:\.[0-9]+)?)\},', line)
        if not entry:
            raise SystemExit(f"{path}: cannot read {line.strip()!r}")
        number = float(entry.group(2))
        lengths[entry.group(1)] = int(number) if number.is_integer() else number
    openings = {}
    rows = table("kOpenings")
    for level, line in enumerate(rows, start=1):
        entry = re.fullmatch(r'\s*"([^"]*)",', line)
        if not entry:
            raise SystemExit(f"{path}: cannot read {line.strip()!r}")
        if entry.group(1):
            openings[level] = entry.group(1)
    if len(rows) != 10:
        raise SystemExit(f"{path}: {len(rows)} openings for ten levels")
    return lengths, openings


SECONDS, OPENINGS = read_timings(TIMINGS)

MATERIALS = {
    "story_pub": {"mainColor": [0.45, 0.25, 0.15, 1]},
    "story_villa": {"mainColor": [0.92, 0.88, 0.78, 1]},
    "story_house": {"mainColor": [0.7, 0.62, 0.5, 1]},
    "story_gangster": {"mainColor": [0.25, 0.25, 0.28, 1]},
    "story_bank": {"mainColor": [0.8, 0.8, 0.85, 1]},
    "story_thief": {"mainColor": [0.5, 0.42, 0.3, 1]},
    "story_drive": {"mainColor": [0.27, 0.26, 0.26, 1]},
    "story_shelter": {"mainColor": [0.2, 0.45, 0.7, 1]},
    "story_arrow": {"mainColor": [1, 0.85, 0.1, 1], "colors": {"_EmissionColor": [0.9, 0.7, 0.05, 1]}},
}


def r2(v):
    return [round(x, 2) for x in v]


def building(name, x0, x1, z0, z1, height, material):
    """A solid building filling the rectangle x0..x1, z0..z1 (world metres)."""
    return box(name, [(x0 + x1) / 2, height / 2, (z0 + z1) / 2], [x1 - x0, height, z1 - z0], material)


def hollow(name, x0, x1, z0, z1, height, material, door_side, door_from, door_to, t=0.6):
    """Four walls around x0..x1, z0..z1 with a doorway from door_from to door_to along one side
    ("west", "east", "south", "north"): a place the hero walks into."""
    walls = []
    sides = {
        "west": ("z", x0, z0, z1), "east": ("z", x1, z0, z1),
        "south": ("x", z0, x0, x1), "north": ("x", z1, x0, x1),
    }
    for side, (along, at, a, b) in sides.items():
        spans = [(a, b)] if side != door_side else [(a, door_from), (door_to, b)]
        for k, (s0, s1) in enumerate(spans):
            if s1 - s0 < 0.1:
                continue
            mid, length = (s0 + s1) / 2, s1 - s0
            if along == "z":
                walls.append(box(f"{side.capitalize()}Wall{k}", [at, height / 2, mid], [t, height, length], material))
            else:
                walls.append(box(f"{side.capitalize()}Wall{k}", [mid, height / 2, at], [length, height, t], material))
    # A beam over the doorway, so the opening reads as a door.
    if door_side in ("west", "east"):
        at = x0 if door_side == "west" else x1
        walls.append(box("Lintel", [at, height - 0.5, (door_from + door_to) / 2], [t, 1, door_to - door_from], material))
    else:
        at = z0 if door_side == "south" else z1
        walls.append(box("Lintel", [(door_from + door_to) / 2, height - 0.5, at], [door_to - door_from, 1, t], material))
    return {"name": name, "children": walls}


def drive(name, x0, x1, z0, z1):
    """Paving from the road grid to a place: drawn, not solid (the ground carries the cars)."""
    return box(name, [(x0 + x1) / 2, 0.02, (z0 + z1) / 2], [x1 - x0, 0.02, z1 - z0], "story_drive", solid=False)


def places():
    return {"name": "Story", "children": [
        {"name": "Pub", "children": [
            hollow("PubWalls", 54, 74, 52, 76, 4.5, "story_pub", "west", 55, 61),
            drive("PubForecourt", 8, 54, 42, 58),
        ]},
        {"name": "Villa", "children": [
            building("VillaHouse", 16, 44, 66, 92, 9, "story_villa"),
            drive("VillaDrive", 8, 16, 80, 88),
        ]},
        {"name": "NathaliyanHouse", "children": [
            building("NathaliyanHouseBuilding", -92, -68, 18, 44, 8, "story_house"),
            drive("NathaliyanHouseDrive", -92, -80, 8, 18),
        ]},
        {"name": "GangsterHouse", "children": [
            building("GangsterHouseBuilding", 114, 138, -44, -24, 10, "story_gangster"),
            box("CompoundWallWest", [113, 1.25, -17], [0.6, 2.5, 10], "story_gangster"),
            box("CompoundWallEast", [139, 1.25, -17], [0.6, 2.5, 10], "story_gangster"),
            box("CompoundWallFrontWest", [118.5, 1.25, -12], [11, 2.5, 0.6], "story_gangster"),
            box("CompoundWallFrontEast", [133.5, 1.25, -12], [11, 2.5, 0.6], "story_gangster"),
            drive("GangsterHouseYard", 113, 139, -24, -12),
        ]},
        {"name": "BrenlowHouse", "children": [
            building("BrenlowHouseBuilding", -50, -28, 58, 82, 7, "story_house"),
            drive("BrenlowHouseDrive", -28, -8, 54, 74),
        ]},
        {"name": "Bank", "children": [
            building("BankBuilding", 40, 66, -90, -66, 14, "story_bank"),
            box("BankSteps", [38, 0.15, -80], [4, 0.3, 10], "story_bank", solid=False),
            drive("BankServiceRoad", 22, 38, -92, -8),
        ]},
        {"name": "ThiefHouse", "children": [
            building("ThiefHouseBuilding", -72, -48, -90, -66, 6, "story_thief"),
            drive("ThiefHouseDrive", -64, -56, -66, -8),
        ]},
        {"name": "Level9Stops", "children": [
            box("PickUpShelter", [-49.5, 1.3, 40], [1.2, 2.6, 5], "story_shelter"),
            box("DropOffShelter", [-49.5, 1.3, 10], [1.2, 2.6, 5], "story_shelter"),
        ]},
        {"name": "ChaseRoad", "children": [
            drive("ChaseRoadSouth", -51, -39, -44, -8),
            drive("ChaseRoadNorth", -51, -39, 8, 64),
        ]},
    ]}


# ---- cut-scenes ----

# Each cut-scene root: the level it belongs to, where it happens (x, y, z), the side (x, z) from which
# the camera watches (the open street, away from the building), how long the director keeps it on
# (seconds, from the story timings) and its captions; a caption changes at equal shares of the length.
CUTSCENES = [
    ("StartcutsceneLevel1", 1, (20, 0, 0), (-1, -1), SECONDS["StartcutsceneLevel1"], [
        "Brenlow is back in town, and he owes the wrong people.",
        "The boss has not forgotten him.",
        "Word comes: be at the pub tonight.",
        "Walk to the car and drive to the pub.",
    ]),
    ("pubCutScene", 1, (64, 1, 64), (-1, -1), SECONDS["pubCutScene"], [
        "The pub. The boss's man waits at the back table.",
        "He has work for a driver who keeps his mouth shut.",
        "Brenlow takes the job. There is no other way out.",
    ]),
    ("StartCutdsceneLevel2", 2, (16, 0, 84), (-1, 0), SECONDS["StartCutdsceneLevel2"], [
        "A rich man's daughter has gone missing.",
        "Her kidnappers hold her at a villa behind a high gate.",
        "They want a driver to bring the ransom money in.",
        "The boss wants his cut, and Brenlow at the wheel.",
        "Walk to the car.",
        "Drive to the villa.",
    ]),
    ("CutSceneEndLevel2", 2, (10, 0, 84), (-1, 0), SECONDS["CutSceneEndLevel2"], [
        "Brenlow drives in, and the villa gate shuts behind him.",
        "The kidnappers count the money twice.",
        "The girl walks free. Nobody looks at the driver.",
        "Her name is Nathaliyan, and her father wants her home.",
        "Brenlow is paid, and told to forget the address.",
    ]),
    ("NathaliyanhousecutScene", 3, (-86, 0, 14), (0, -1), SECONDS["NathaliyanhousecutScene"], [
        "Nathaliyan is home, safe behind her father's gate.",
        "She will remember who drove her across the city today.",
    ]),
    ("CutSceneLevel4", 4, (-28, 0, 70), (1, 0), SECONDS["CutSceneLevel4"], [
        "Somebody has been selling the boss's plans to the police.",
        "The trail leads back to Brenlow's own street.",
        "Drive home and find out who has been inside.",
    ]),
    ("BrenlowHouseCutSceneLevel4", 4, (-24, 0, 64), (1, 0), SECONDS["BrenlowHouseCutSceneLevel4"], [
        "The lights are on at Brenlow's house.",
        "He did not leave them on.",
    ]),
    ("brenlowlastCutsceneLevel4", 4, (-27, 1, 70), (1, 0), SECONDS["brenlowlastCutsceneLevel4"], [
        "A stranger waits in the dark living room.",
        "He knows the boss, the pub and the villa.",
        "He offers Brenlow a way out: one last job, at the bank.",
    ]),
    ("StartCutSceneLevel5", 5, (38, 0, -80), (-1, 0), SECONDS["StartCutSceneLevel5"], [
        "The bank moves its cash on Fridays.",
        "The crew waits along the service road.",
        "Take the boss's car and pick them up on the way.",
    ]),
    ("firstpersonLevel5", 5, (30, 0, -40), (-1, 0), SECONDS["firstpersonLevel5"], [
        "The first of the crew climbs in.",
    ]),
    ("SecondpersonLevel5", 5, (30, 0, -60), (-1, 0), SECONDS["SecondpersonLevel5"], [
        "The second man gets in the back with the empty bags.",
    ]),
    ("EndCutSceneLevel5", 5, (37, 0, -80), (-1, 0), SECONDS["EndCutSceneLevel5"], [
        "The crew walks into the bank.",
        "Alarms. Shouting. A long minute.",
        "They come out running with the bags.",
        "The boss's car pulls away before the first siren.",
        "The money is hidden. The crew splits up.",
        "One of them does not show up at the meeting.",
    ]),
    ("StartCutSceneLevel6", 6, (-60, 0, -63), (0, 1), SECONDS["StartCutSceneLevel6"], [
        "The thief took the crew's share and went to ground.",
        "He is hiding in a house across town.",
        "Take the boss's car and bring the money back.",
    ]),
    ("EndSceneLevel6things", 6, (-30, 0, -80), (1, 1), SECONDS["EndSceneLevel6things"], [
        "The thief runs out of road.",
        "The bags are still in his car.",
        "The crew gets its share back.",
        "The thief is left to explain himself to the boss.",
    ]),
    ("EndScutSceneLevel7", 7, (-86, 0, 4), (0, -1), SECONDS["EndScutSceneLevel7"], [
        "Nathaliyan waits at her gate in the first light.",
        "She knows who the stranger was: a police detective.",
        "He will be watching Brenlow's house.",
    ]),
    ("Level8CutSceneThings", 8, (-27, 1, 70), (1, 0), SECONDS["Level8CutSceneThings"], [
        "Brenlow's house, for the last time.",
        "He packs what he can carry.",
        "The detective's card is on the table.",
        "There is one way out of the city, and it is tonight.",
    ]),
    ("EndCutsceneLevel8things", 8, (-14, 0, 130), (1, 0), SECONDS["EndCutsceneLevel8things"], [
        "The road out of town is clear, for now.",
        "But the boss wants one more favour first.",
    ]),
    ("StartCutSceneLevel9", 9, (-45, 0, 25), (1, 0), SECONDS["StartCutSceneLevel9"], [
        "The boss's last favour: one passenger, one bag, no questions.",
        "Pick them up at one bus shelter and drop them at the next.",
    ]),
    ("StartsceneLevel", 10, (-45, 0, -20), (1, 0), SECONDS["StartsceneLevel"], [
        "The detective has a warrant.",
        "The police know the car, the street and the name.",
        "Brenlow has one chance: the long road past the bus shelters.",
        "Lose the police car and the city is behind him.",
        "Let it touch the car and it is over.",
    ]),
    ("EndCutsceneLevel10", 10, (-45, 0, 40), (1, 0), SECONDS["EndCutsceneLevel10"], [
        "The sirens fade behind him. Brenlow is free.",
    ]),
    ("Levelfail10", 10, (-40, 0, -30), (1, 0), SECONDS["Levelfail10"], [
        "The police car blocks the road. It is over.",
    ]),
]

# The fourth pick-up and drop-off of level 9: roots of their scenes, with the person who waits there
# (group, focus, side, length, captions).
STOPS = [
    ("Pick4", "PersonsLevel9pick", (-47, 0, 40), (1, 0), SECONDS["PersonsLevel9pickscene[3]"], [
        "The passenger waits at the shelter with a heavy bag.",
    ]),
    ("Drop4", "PersonsLevel9drop", (-47, 0, 10), (1, 0), SECONDS["personsleve9ldropscene[3]"], [
        "The passenger gets out at the next shelter without a word.",
        "The boss's favour is done.",
    ]),
]


# ---- typewriter lines ----

# Each level's typewriter line: when and where the level happens, typed out as the level opens. In a
# level that opens with a cut-scene the line belongs to that cut-scene's root, so it goes with it (at
# its end or at a skip); in the three levels that open in play it sits under the level's own root.
TYPEWRITER = {
    1: "Somewhere in the city, the night is just getting started...",
    2: "The next morning, at a villa across town...",
    3: "That afternoon, on the way to Nathaliyan's home...",
    4: "That evening, on Brenlow's own street...",
    5: "Friday at midday, on the road to the bank...",
    6: "Friday night, on the thief's trail...",
    7: "Saturday, at dawn, on the road to Nathaliyan's gate...",
    8: "Saturday evening, on the way home for the last time...",
    9: "Later that night, at the bus shelters...",
    10: "Midnight, and the police are closing in...",
}

def typewriter(line):
    """A text that types itself out with a click per character when it comes on, on a dark strip so it
    reads over any background."""
    return {"name": "CityCaption", "components": [
        {"type": "UIElement", "rect": [300, 596, 680, 56]},
        {"type": "Image", "sprite": "", "color": [0, 0, 0, 0.4]},
        {"type": "UIText", "text": line, "fontSize": 24},
        {"type": "AudioSource", "clip": "typewriter_click"},
        {"type": "AutoTypeText", "letterPause": 0.05, "sound": "typewriter_click"}]}


def with_typewriter(level, objects):
    """The level's objects with its typewriter line put in place."""
    line = typewriter(TYPEWRITER[level])
    opening = next((o for o in objects if o["name"] == OPENINGS.get(level)), None)
    if opening is not None:
        opening["children"].append(line)
        return objects
    return [line] + objects


def camera_and_captions(name, root, focus, side, length, lines):
    """The children of the root `name` (at the path `root`): the camera (three shots on the open side of
    the focus, sweeping across it and looking at it) and the captions."""
    y = focus[1]
    sx, sz = side
    norm = math.hypot(sx, sz)
    sx, sz = sx / norm, sz / norm
    px, pz = -sz, sx  # across the side
    inside = y > 0.5  # a scene indoors keeps the camera within the walls
    dist, width, heights = (7, 5, (3.5, 2.8, 2.2)) if inside else (22, 12, (10, 7, 4))
    shots = [(sx * dist - px * width, heights[0], sz * dist - pz * width),
             (sx * dist * 0.7, heights[1], sz * dist * 0.7),
             (sx * dist + px * width, heights[2], sz * dist + pz * width)]
    points = []
    children = [{"name": "Focus", "position": [0, 1.2 + y, 0]}]
    for k, (dx, dy, dz) in enumerate(shots):
        children.append({"name": f"Shot{k + 1}", "position": r2([dx, dy, dz])})
        points.append(f"{root}/Shot{k + 1}")
    camera = {"name": f"{name}Camera", "components": [
        {"type": "CameraPath", "points": points, "lookAt": f"{root}/Focus", "length": length}]}
    times = [round(length * k / len(lines), 3) for k in range(len(lines))]
    captions = {"name": "Captions", "components": [
        {"type": "UIElement", "rect": [140, 510, 1000, 64]},
        {"type": "Image", "sprite": "", "color": [0, 0, 0, 0.55]},
        {"type": "UIText", "text": "", "fontSize": 28},
        {"type": "Captions", "lines": lines, "times": times, "length": length}]}
    return children + [camera, captions]


def cutscene_root(name, focus, side, length, lines, path_prefix):
    x, y, z = focus
    root = f"{path_prefix}/{name}"
    return {"name": name, "active": False, "position": [x, 0, z],
            "children": camera_and_captions(name, root, focus, side, length, lines)}


def person(name, material):
    return {"name": name, "components": [
        {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
        {"type": "Animator", "layers": [{"name": "Base", "states": ["Idle", "Waving"]}]}],
        "children": [{"name": "Body", "position": [0, 0.9, 0], "scale": [0.6, 0.9, 0.6],
                      "components": [{"type": "Renderer", "shape": "capsule", "material": material}]}]}


# Where the first three pick-ups and drop-offs wait: on pavements the route passes. No script acts on
# them, so they stay off.
EARLY_STOPS = {
    "PersonsLevel9pick": [(-12, 0, 30), (12, 0, -30), (-30, 0, -12)],
    "PersonsLevel9drop": [(30, 0, 12), (-12, 0, -60), (12, 0, 60)],
}


# ---- guide arrows ----

def routes():
    with open(os.path.join(GAMPLAY, "autopilot.json")) as f:
        pilot = json.load(f)["objects"][0]
    out = {}
    for level in pilot["children"]:
        steps = []
        for s in level["children"]:
            verb = s["name"].split()[1]
            steps.append((verb, s.get("position")))
        out[level["name"]] = steps
    return out


ARROW_CLEAR = 1.5  # metres an arrow's centre keeps from a solid box of the places (walls, doorways)


def solid_footprints():
    """The ground rectangles (x0, x1, z0, z1) of the places' solid boxes, lintels over doorways included:
    an arrow under one would sit in a wall or a doorway's door."""
    out = []

    def walk(o):
        if any(c["type"] == "BoxCollider" for c in o.get("components", [])):
            (x, _, z), (sx, _, sz) = o["position"], o["scale"]
            out.append((x - sx / 2, x + sx / 2, z - sz / 2, z + sz / 2))
        for c in o.get("children", []):
            walk(c)
    walk(places())
    return out


def clear_of(x, z, footprints):
    return all(not (x0 - ARROW_CLEAR < x < x1 + ARROW_CLEAR and z0 - ARROW_CLEAR < z < z1 + ARROW_CLEAR)
               for (x0, x1, z0, z1) in footprints)


def arrows(name, runs, active):
    """Arrows every 12 m along each polyline of `runs`, each pointing along it; one that would fall in a
    wall or a doorway slides back along its stretch until it is clear (dropped when it never is)."""
    children = []
    footprints = solid_footprints()
    for points in runs:
        for (a, b) in zip(points, points[1:]):
            dx, dz = b[0] - a[0], b[2] - a[2]
            length = math.hypot(dx, dz)
            if length < 1:
                continue
            yaw = math.degrees(math.atan2(dx, dz))
            n = max(1, int(length // 12))
            for k in range(n):
                f = (k + 0.5) / n
                while f >= 0 and not clear_of(a[0] + dx * f, a[2] + dz * f, footprints):
                    f -= 0.25 / length
                if f < 0:
                    continue
                children.append({"name": f"Arrow{len(children) + 1}",
                                 "position": r2([a[0] + dx * f, 0.3, a[2] + dz * f]),
                                 "rotation": [0, round(yaw, 1), 0], "scale": [0.8, 0.1, 2.4],
                                 "components": [{"type": "Renderer", "shape": "box", "material": "story_arrow"}]})
    o = {"name": name, "children": children}
    if not active:
        o["active"] = False
    return o


def runs_of(steps, verb):
    """The route's stretches of one kind ("walk" or "drive"), each from the place the last step left off."""
    runs, current, last = [], [], None
    for v, pos in steps:
        if pos is None:
            continue
        if v == verb:
            if not current and last is not None:
                current.append(last)
            current.append(pos)
        elif current:
            runs.append(current)
            current = []
        last = pos
    if current:
        runs.append(current)
    return runs


def level_arrows(level, steps):
    """The director shows DirectionalArrows while the player drives (from getting in until getting out)
    and AnimatedArrowsbylevels while on foot (until getting in, and again after getting out); level 7
    shows AnimatedArrowsbylevels from its start at the wheel, and level 1 guides on foot with
    AnimatedArrows instead."""
    walks, drives = runs_of(steps, "walk"), runs_of(steps, "drive")
    out = [arrows("DirectionalArrows", drives, active=False)]
    if level == 7:
        out.append(arrows("AnimatedArrowsbylevels", drives, active=False))
    elif level == 1:
        out.append(arrows("AnimatedArrowsbylevels", [], active=False))
        out.append(arrows("AnimatedArrows", walks, active=False))
    else:
        out.append(arrows("AnimatedArrowsbylevels", walks, active=True))
    return out


# ---- objectives without a place ----

# The HUD's objective line for a level whose goal is no place to reach (an Objective with "marker"
# false); the levels' mission volumes carry their own objectives in scenes/gamplay/triggers/.
PLACELESS_OBJECTIVES = {
    10: ("Lose the police car: get far ahead of it", "car"),
}


def level_objectives(level):
    if level not in PLACELESS_OBJECTIVES:
        return []
    text, control = PLACELESS_OBJECTIVES[level]
    return [{"name": "Objective", "components": [
        {"type": "Objective", "text": text, "control": control, "marker": False}]}]


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "places.json"), "w") as f:
        json.dump({"materials": MATERIALS, "objects": [places()]}, f, indent=1)
        f.write("\n")
    paths = routes()
    for level in range(1, 11):
        prefix = f"Levels/LevelSelector/Level{level}"
        objects = [cutscene_root(n, focus, side, length, lines, prefix)
                   for (n, lv, focus, side, length, lines) in CUTSCENES if lv == level]
        objects = with_typewriter(level, objects)
        objects += level_arrows(level, paths.get(f"Level{level}", []))
        objects += level_objectives(level)
        if level == 9:
            for group in ("PersonsLevel9pick", "PersonsLevel9drop"):
                children = []
                for k, at in enumerate(EARLY_STOPS[group], start=1):
                    who = f"{'Pick' if group.endswith('pick') else 'Drop'}{k}"
                    p = person(who, "props_coat_grey")
                    p["active"] = False
                    p["position"] = list(at)
                    children.append(p)
                for (n, g, focus, side, length, lines) in STOPS:
                    if g == group:
                        root = cutscene_root(n, focus, side, length, lines, f"{prefix}/{group}")
                        root["children"].insert(0, person("Person", "props_coat_red"))
                        children.append(root)
                objects.append({"name": group, "children": children})
        with open(os.path.join(OUT, f"level{level}.json"), "w") as f:
            json.dump({"objects": objects}, f, indent=1)
            f.write("\n")
    print(f"{OUT}: places and ten levels, {len(CUTSCENES) + len(STOPS)} cut-scene roots")


if __name__ == "__main__":
    main()
