#!/usr/bin/env python3
"""Writes scenes/gamplay/city.json: the ground, a grid of roads with traffic lanes, blocks of
buildings that keep clear of every place the story uses (every other object of the "Gamplay" scene,
and the autopilot's routes between its markers), and a solid barrier around it all so that nothing
drives off the edge of the ground.

Run by hand after moving story places: python3 tools/generate_city.py. The output is committed; the
build does not run this script. The layout is the same on every run (fixed seed).
"""
import json
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GAMPLAY = os.path.join(ROOT, "scenes", "gamplay")
OUT = os.path.join(GAMPLAY, "city.json")

SPACING = 100.0      # metres between road centre lines
EXTENT = 5           # roads at -EXTENT*SPACING .. EXTENT*SPACING
ROAD_WIDTH = 16.0
LANE_OFFSET = 4.0    # lane centre from the road centre line
CLEARANCE = 14.0     # metres kept free around every story place
LANE_SPEED = 11.0    # metres per second
GROUND_TILE = 200.0  # metres
BARRIER_GAP = 12.0   # metres from the outer roads' edge to the barrier's inner face
BARRIER_HEIGHT = 4.0
BARRIER_THICKNESS = 3.0
BARRIER_CAP = 0.5       # metres: the painted cap on top (drawn only)
BARRIER_SEGMENT = 100.0  # metres: the barrier is built of segments, like the ground of tiles


def story_places():
    """Rectangles (x0, x1, z0, z1) in world metres of everything else in the "Gamplay" scene: a point for
    an object, its extent for a scaled box, and points every few metres along the autopilot's routes."""
    places = []

    def walk(objects, base):
        for o in objects:
            if "include" in o:
                if not o["include"].endswith("city.json"):
                    walk(read(o["include"]), base)
                continue
            p = o.get("position", [0, 0, 0])
            here = (base[0] + p[0], base[1] + p[2])
            if "position" in o:
                sx, sz = (abs(o["scale"][0]) / 2, abs(o["scale"][2]) / 2) if "scale" in o else (0, 0)
                places.append((here[0] - sx, here[0] + sx, here[1] - sz, here[1] + sz))
            walk(o.get("children", []), here)

    def read(include):
        with open(os.path.join(ROOT, "scenes", include)) as f:
            return json.load(f).get("objects", [])

    walk(read("Gamplay.json"), (0.0, 0.0))
    with open(os.path.join(GAMPLAY, "autopilot.json")) as f:
        for level in json.load(f)["objects"][0]["children"]:
            points = [(c["position"][0], c["position"][2]) for c in level["children"] if "position" in c]
            for (ax, az), (bx, bz) in zip(points, points[1:]):
                n = max(1, int(math.hypot(bx - ax, bz - az) // 4))
                for k in range(n + 1):
                    x, z = ax + (bx - ax) * k / n, az + (bz - az) * k / n
                    places.append((x, x, z, z))
    return places


def box(name, centre, size, material, solid=True):
    o = {"name": name, "position": [round(v, 2) for v in centre], "scale": [round(v, 2) for v in size],
         "components": [{"type": "Renderer", "shape": "box", "material": material}]}
    if solid:
        o["components"].append({"type": "BoxCollider"})
    return o


def barrier(half, places):
    """Walls along the four sides of the city, BARRIER_GAP outside the outer roads and well inside the
    ground's edge; refuses to build one that comes within CLEARANCE of a story place."""
    inner = half + ROAD_WIDTH / 2 + BARRIER_GAP
    centre = inner + BARRIER_THICKNESS / 2
    outer = inner + BARRIER_THICKNESS
    for x0, x1, z0, z1 in places:
        if max(abs(x0), abs(x1), abs(z0), abs(z1)) > inner - CLEARANCE:
            raise SystemExit(f"a story place ({x0}, {x1}, {z0}, {z1}) lies too near the city barrier")
    walls = {"name": "Barrier", "children": []}
    count = int(math.ceil(2 * outer / BARRIER_SEGMENT))
    length = 2 * outer / count
    for side, (axis, sign) in enumerate((("X", 1), ("X", -1), ("Z", 1), ("Z", -1))):
        for k in range(count):
            along = -outer + (k + 0.5) * length
            if axis == "X":  # the walls across x = +-centre run along z
                centre3, size = [sign * centre, BARRIER_HEIGHT / 2, along], [BARRIER_THICKNESS, BARRIER_HEIGHT, length]
            else:
                centre3, size = [along, BARRIER_HEIGHT / 2, sign * centre], [length, BARRIER_HEIGHT, BARRIER_THICKNESS]
            walls["children"].append(box(f"Wall{side}_{k}", centre3, size, "city_barrier"))
            # A bright cap along the top, so that the wall's edge reads against the sky in its shadow.
            cap = [centre3[0], BARRIER_HEIGHT + BARRIER_CAP / 2, centre3[2]]
            walls["children"].append(box(f"Cap{side}_{k}", cap, [size[0], BARRIER_CAP, size[2]], "city_barrier_cap",
                                         solid=False))
    return walls, outer


def main():
    rng = random.Random(20261222)
    places = story_places()
    half = EXTENT * SPACING
    materials = {
        "city_ground": {"mainColor": [0.36, 0.42, 0.33, 1]},
        "city_road": {"mainColor": [0.2, 0.2, 0.22, 1]},
        "city_concrete": {"mainColor": [0.62, 0.6, 0.56, 1]},
        "city_brick": {"mainColor": [0.55, 0.3, 0.25, 1]},
        "city_glass": {"mainColor": [0.35, 0.45, 0.55, 1]},
        "city_sand": {"mainColor": [0.76, 0.68, 0.5, 1]},
        "city_barrier": {"mainColor": [0.86, 0.52, 0.3, 1]},
        "city_barrier_cap": {"mainColor": [0.95, 0.9, 0.75, 1]},
    }
    facades = ["city_concrete", "city_brick", "city_glass", "city_sand"]

    # The ground in tiles of GROUND_TILE metres: the physics' wheel rays miss a single box 1200 m wide.
    ground = {"name": "Ground", "children": []}
    span = 2 * half + 200
    tiles = int(math.ceil(span / GROUND_TILE))
    for tx in range(tiles):
        for tz in range(tiles):
            cx = -span / 2 + (tx + 0.5) * GROUND_TILE
            cz = -span / 2 + (tz + 0.5) * GROUND_TILE
            ground["children"].append(
                box(f"Tile{tx}_{tz}", [cx, -0.5, cz], [GROUND_TILE, 1, GROUND_TILE], "city_ground"))
    roads = {"name": "Roads", "children": []}
    lanes = {"name": "Lanes", "children": []}
    for i in range(-EXTENT, EXTENT + 1):
        c = i * SPACING
        roads["children"].append(box(f"RoadX{i}", [0, 0.01, c], [2 * half + ROAD_WIDTH, 0.02, ROAD_WIDTH],
                                     "city_road", solid=False))
        roads["children"].append(box(f"RoadZ{i}", [c, 0.015, 0], [ROAD_WIDTH, 0.02, 2 * half + ROAD_WIDTH],
                                     "city_road", solid=False))
        # Two lanes a road, one each way, with a point at every crossing.
        for axis in ("X", "Z"):
            for direction, offset in ((1, -LANE_OFFSET), (-1, LANE_OFFSET)):
                name = f"Lane{axis}{i}{'E' if direction > 0 else 'W'}"
                lane = {"name": name, "children": [], "components": []}
                steps = range(-EXTENT, EXTENT + 1)
                order = list(steps) if direction > 0 else list(reversed(steps))
                for k, j in enumerate(order):
                    along = j * SPACING
                    pos = [along, 0, c + offset] if axis == "X" else [c + offset, 0, along]
                    lane["children"].append({"name": f"P{k}", "position": pos})
                lane["components"].append({"type": "RoadLane", "speed": LANE_SPEED,
                                           "points": [f"City/Lanes/{name}/P{k}" for k in range(len(order))]})
                lanes["children"].append(lane)

    buildings = {"name": "Buildings", "children": []}
    margin = ROAD_WIDTH / 2 + 4
    for bx in range(-EXTENT, EXTENT):
        for bz in range(-EXTENT, EXTENT):
            x0, z0 = bx * SPACING + margin, bz * SPACING + margin
            inner = SPACING - 2 * margin
            # Two by two lots a block.
            for lx in range(2):
                for lz in range(2):
                    w = inner / 2 - 3
                    cx = x0 + lx * inner / 2 + inner / 4
                    cz = z0 + lz * inner / 2 + inner / 4
                    if any(x0 - CLEARANCE < cx + w / 2 and cx - w / 2 < x1 + CLEARANCE and
                           z0 - CLEARANCE < cz + w / 2 and cz - w / 2 < z1 + CLEARANCE
                           for x0, x1, z0, z1 in places):
                        continue
                    if rng.random() < 0.15:
                        continue  # an empty lot now and then
                    h = rng.choice([8, 12, 16, 20, 28, 40])
                    buildings["children"].append(
                        box(f"B{bx}_{bz}_{lx}{lz}", [cx, h / 2, cz], [w, h, w], rng.choice(facades)))

    walls, outer = barrier(half, places)
    assert outer < span / 2, "the barrier stands on the ground"

    scene = {"materials": materials,
             "objects": [{"name": "City", "children": [ground, roads, lanes, buildings, walls]}]}
    with open(OUT, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print(f"{OUT}: {len(buildings['children'])} buildings, {len(lanes['children'])} lanes")


if __name__ == "__main__":
    main()
