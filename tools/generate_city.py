#!/usr/bin/env python3
"""Writes scenes/gamplay/city.json: the ground, a grid of roads with traffic lanes, blocks of
buildings that keep clear of every place the story uses (every other object of the "Gamplay" scene,
and the autopilot's routes between its markers), and a solid barrier around it all so that nothing
drives off the edge of the ground. Street lamps, trees and benches stand solid where they meet the
ground: thin static colliders on the lamps' poles, the trees' trunks and the benches' base and back.
Drawn only, with no collider: road paint and crossings, kerbed pavements, the buildings' cornices,
doors and shop fronts, the furniture's crowns, arms, heads and seats, and decor that makes the story's
places recognisable. Every renderer names the surface the window textures it with. Furniture and decor
keep their margins from the routes (the autopilot's, and furniture from the traffic lanes too), the
pedestrians' walking lines and the story's places; the script stops with a message rather than write a
layout that breaks one.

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
    # A race keeps to the middle line of one road, where no lot stands: it clears none.
    for (ax, az), (bx, bz) in autopilot_routes(races=False):
        n = max(1, int(math.hypot(bx - ax, bz - az) // 4))
        for k in range(n + 1):
            x, z = ax + (bx - ax) * k / n, az + (bz - az) * k / n
            places.append((x, x, z, z))
    return places


def box(name, centre, size, material, solid=True, surface="", shape="box", digits=2):
    renderer = {"type": "Renderer", "shape": shape, "material": material}
    if surface:
        renderer["surface"] = surface
    o = {"name": name, "position": [round(v, digits) for v in centre], "scale": [round(v, digits) for v in size],
         "components": [renderer]}
    if solid:
        collider = {"type": "BoxCollider"}
        if shape == "cylinder":  # a unit cylinder reaches one scale above and below its centre
            collider["size"] = [1, 2, 1]
        o["components"].append(collider)
    return o



# ---- what the decor keeps clear of ----

ROUTE_MARGIN = 4.0       # metres from any autopilot route to a furniture or landmark part on the ground
LANE_MARGIN = 4.0        # metres from any traffic lane's line to street furniture (it goes round cars there)
PLACE_MARGIN = 4.0       # metres from any story place (object, volume, marker) to street furniture
WALK_MARGIN = 1.2        # metres from a pedestrian's walking line to street furniture
OVERHEAD = 2.6           # metres: a part whose bottom is this high (an awning, a lamp's arm) is walked under
CROSSING_CLEAR = 1.5     # metres around a route where it crosses a pavement: the pavement gives way


def is_race(name):
    """A route step that races flat out along one road's middle line (the autopilot's `race` verb)."""
    return " race " in f" {name} "


def autopilot_routes(races=True):
    """Segments ((ax, az), (bx, bz)) between consecutive markers of every route in the autopilot's file:
    the children with a position of any object under its roots (the levels' routes, and any route a
    driver of the story keeps there), in world metres. Without `races`, the legs that end in a race
    marker are left out; each of those must keep to one road's middle line."""
    segments = []

    def on_middle(u, v):
        return u == v and abs(u - SPACING * round(u / SPACING)) < 1

    def walk(objects, base):
        points = []
        for o in objects:
            p = o.get("position", [0, 0, 0])
            here = (base[0] + p[0], base[1] + p[2])
            if "position" in o:
                points.append((here, o.get("name", "")))
            walk(o.get("children", []), here)
        for (a, _), (b, name) in zip(points, points[1:]):
            if is_race(name):
                assert on_middle(a[1], b[1]) or on_middle(a[0], b[0]), f"{name} leaves the road's middle"
                if not races:
                    continue
            segments.append((a, b))

    with open(os.path.join(GAMPLAY, "autopilot.json")) as f:
        for root in json.load(f)["objects"]:
            p = root.get("position", [0, 0, 0])
            walk(root.get("children", []), (p[0], p[2]))
    return segments


def route_starts():
    """Segments from where the level set-up puts what each level's route first moves to the route's
    first marker: the first drive or walk of a level runs along it."""
    segments = []
    with open(os.path.join(GAMPLAY, "autopilot.json")) as f:
        for root in json.load(f)["objects"]:
            for level in root.get("children", []):
                start, first = route_start(level), level_start_point(level)
                if start and first:
                    segments.append((start, first))
    return segments


# Where the level set-up puts what a level's route first moves (its first step's verb and target),
# by the level's number: the route runs from there to its first marker.
ROUTE_STARTS = {
    ("walk", "Gangster1"): "Markers/GangsterpositioninLevels/Level{n}",
    ("drive", "Car"): "Markers/Carposition/Level{n}",
    ("drive", "quenzarcar"): "Markers/quenzarcarposrotlvl{n}",
}


def scene_positions():
    """World (x, z) of every object of the "Gamplay" scene's files but the city, by its path."""
    found = {}

    def walk(objects, base, path):
        for o in objects:
            if "include" in o:
                if not o["include"].endswith("city.json"):
                    with open(os.path.join(ROOT, "scenes", o["include"])) as f:
                        walk(json.load(f).get("objects", []), base, path)
                continue
            p = o.get("position", [0, 0, 0])
            here = (base[0] + p[0], base[1] + p[2])
            name = f"{path}/{o['name']}" if path else o["name"]
            if "position" in o:
                found[name] = here
            walk(o.get("children", []), here, name)

    with open(os.path.join(ROOT, "scenes", "Gamplay.json")) as f:
        walk(json.load(f).get("objects", []), (0.0, 0.0), "")
    return found


def level_start_point(level):
    """The level route's first marker, (x, z), or None."""
    first = next((c for c in level.get("children", []) if "position" in c), None)
    return (first["position"][0], first["position"][2]) if first else None


def route_start(level):
    """Where the level set-up puts what the route's first step moves, (x, z), or None when unknown."""
    digits = "".join(ch for ch in level.get("name", "") if ch.isdigit())
    first = next((c for c in level.get("children", []) if "position" in c), None)
    if not digits or not first:
        return None
    words = first["name"].split()
    if words and words[0].isdigit():
        words = words[1:]
    marker = ROUTE_STARTS.get(tuple(words[:2]))
    return scene_positions().get(marker.format(n=digits)) if marker else None


def pedestrian_lines():
    """Segments the WalkingPeoples walk along: from a little behind each start to its distance ahead."""
    lines = []
    with open(os.path.join(GAMPLAY, "props_pedestrians.json")) as f:
        for group in json.load(f)["objects"]:
            for p in group.get("children", []):
                walker = [c for c in p.get("components", []) if c["type"] == "EnableRagdolls"]
                if not walker:
                    continue
                yaw = math.radians(p.get("rotation", [0, 0, 0])[1])
                fx, fz = math.sin(yaw), math.cos(yaw)
                x, z = p["position"][0], p["position"][2]
                back = walker[0].get("Ditancetobackforward", 1) + 1
                ahead = walker[0].get("distanceToMove", 10) + 1
                lines.append(((x - fx * back, z - fz * back), (x + fx * ahead, z + fz * ahead)))
    return lines


def story_ground_rects():
    """(x0, x1, z0, z1) of the story's drawn places that stand on the ground (buildings, walls, drives):
    the pavements give way to them."""
    rects = []
    with open(os.path.join(GAMPLAY, "story", "places.json")) as f:
        objects = json.load(f)["objects"]

    def walk(objs, base):
        for o in objs:
            p = o.get("position", [0, 0, 0])
            here = (base[0] + p[0], base[1] + p[1], base[2] + p[2])
            drawn = any(c["type"] == "Renderer" for c in o.get("components", []))
            if drawn and "scale" in o and here[1] - abs(o["scale"][1]) / 2 < 0.5:
                sx, sz = abs(o["scale"][0]) / 2, abs(o["scale"][2]) / 2
                rects.append((here[0] - sx, here[0] + sx, here[2] - sz, here[2] + sz))
            walk(o.get("children", []), here)

    walk(objects, (0.0, 0.0, 0.0))
    return rects


def rect_segment_distance(rect, seg):
    """Distance in the ground plane between a rectangle and a segment (0 when they touch)."""
    x0, x1, z0, z1 = rect
    (ax, az), (bx, bz) = seg

    def point_rect(px, pz):
        dx = max(x0 - px, 0, px - x1)
        dz = max(z0 - pz, 0, pz - z1)
        return math.hypot(dx, dz)

    def point_seg(px, pz):
        vx, vz = bx - ax, bz - az
        n = vx * vx + vz * vz
        t = 0 if n == 0 else max(0, min(1, ((px - ax) * vx + (pz - az) * vz) / n))
        return math.hypot(px - ax - vx * t, pz - az - vz * t)

    # The segment crosses the rectangle: sample it finely enough for the margins used here.
    steps = max(1, int(math.hypot(bx - ax, bz - az) / 0.25))
    best = min(point_rect(ax + (bx - ax) * k / steps, az + (bz - az) * k / steps) for k in range(steps + 1))
    corners = [(x0, z0), (x0, z1), (x1, z0), (x1, z1)]
    return min(best, min(point_seg(px, pz) for px, pz in corners))


def lane_distance(rect, seg):
    """rect_segment_distance for the long, axis-aligned segments of the traffic lanes, without sampling
    them: the distance across the lane when the rectangle lies beside it, else to its nearer end."""
    x0, x1, z0, z1 = rect
    (ax, az), (bx, bz) = seg
    if az == bz:  # along x
        lo, hi = min(ax, bx), max(ax, bx)
        dx = max(lo - x1, 0, x0 - hi)
        dz = max(z0 - az, 0, az - z1)
    else:         # along z
        lo, hi = min(az, bz), max(az, bz)
        dz = max(lo - z1, 0, z0 - hi)
        dx = max(x0 - ax, 0, ax - x1)
    return math.hypot(dx, dz)


def lane_segments(lanes):
    """Segments ((ax, az), (bx, bz)) between the consecutive points of the generated traffic lanes."""
    segments = []
    for lane in lanes["children"]:
        points = [(p["position"][0], p["position"][2]) for p in lane["children"]]
        segments += list(zip(points, points[1:]))
    return segments


def rect_rect_distance(a, b):
    dx = max(b[0] - a[1], 0, a[0] - b[1])
    dz = max(b[2] - a[3], 0, a[2] - b[3])
    return math.hypot(dx, dz)


def footprint(o):
    """The ground rectangle of a generated part and its bottom height."""
    (x, y, z), (sx, sy, sz) = o["position"], o["scale"]
    shape = o["components"][0]["shape"]
    half_y = sy if shape in ("cylinder", "capsule") else 0 if shape == "plane" else sy / 2
    return (x - sx / 2, x + sx / 2, z - sz / 2, z + sz / 2), y - half_y


class Keeper:
    """Where decor may stand: clear of the routes, the pedestrians' lines and the story's places."""

    def __init__(self, places, lanes):
        self.routes = autopilot_routes() + route_starts()
        self.lanes = lanes
        self.walks = pedestrian_lines()
        self.places = places

    def route_clash(self, rect):
        return next((s for s in self.routes if rect_segment_distance(rect, s) < ROUTE_MARGIN), None)

    def lane_clash(self, rect):
        return next((s for s in self.lanes if lane_distance(rect, s) < LANE_MARGIN), None)

    def furniture_clash(self, rect):
        clash = self.route_clash(rect)
        if clash:
            return f"the route {clash}"
        lane = self.lane_clash(rect)
        if lane:
            return f"the traffic lane {lane}"
        walk = next((s for s in self.walks if rect_segment_distance(rect, s) < WALK_MARGIN), None)
        if walk:
            return f"the walking line {walk}"
        place = next((p for p in self.places if rect_rect_distance(rect, p) < PLACE_MARGIN), None)
        if place:
            return f"the story place {place}"
        return None

    def point_clash(self, rect):
        """A story object without an extent (a door, a marker, a prop) within a metre of the rectangle."""
        return next((p for p in self.places if p[0] == p[1] and p[2] == p[3] and rect_rect_distance(rect, p) < 1.0),
                    None)

    def refuse(self, parts, furniture):
        """Stops the generator when a part on the ground comes within its margin of a route or place."""
        for o in parts:
            rect, bottom = footprint(o)
            if bottom >= OVERHEAD:
                continue
            if furniture:
                clash = self.furniture_clash(rect)
            elif self.route_clash(rect):
                clash = f"the route {self.route_clash(rect)}"
            else:
                clash = self.point_clash(rect) and f"the story object at {self.point_clash(rect)[0::2]}"
            if clash:
                raise SystemExit(f"{o['name']} at {o['position']} lies within its margin of {clash}")


def subtract(span, cuts):
    """The pieces of the interval `span` outside every interval in `cuts`."""
    pieces = [span]
    for c0, c1 in cuts:
        next_pieces = []
        for p0, p1 in pieces:
            if c1 <= p0 or c0 >= p1:
                next_pieces.append((p0, p1))
                continue
            if c0 > p0:
                next_pieces.append((p0, c0))
            if c1 < p1:
                next_pieces.append((c1, p1))
        pieces = next_pieces
    return [p for p in pieces if p[1] - p[0] >= 1.0]



# ---- streets: pavements, markings, crossings, furniture ----

PAVEMENT_WIDTH = 5.5     # metres from the road's edge to the lots (the buildings stand 1 m further in)
PAVEMENT_TOP = 0.10      # metres: drawn only, the bodies walk on the ground under it
KERB_WIDTH = 0.3
KERB_TOP = 0.12
MARK_Y = 0.04            # height of the road paint, 1.5 cm over the upper road strip; drawn as planes
MARK_THICK = 1           # (a plane's y scale: it has no thickness; boxes would draw four unseen sides)
EDGE_OFFSET = 7.4        # metres from the centre line to the solid edge lines
EDGE_WIDTH = 0.15
DASH = 3.0               # metres of paint in a dash of the centre line
DASH_PERIOD = 9.0        # near the story's streets ...
DASH_PERIOD_FAR = 24.0   # ... and out towards the barrier, where they are seen from afar
ZEBRA_NEAR, ZEBRA_FAR = 9.5, 12.5   # metres from the junction's centre to the crossing's two edges
ZEBRA_STRIPE = 0.9
ZEBRA_PITCH = 2.2
ZEBRA_EXTENT = 1         # junctions with |i|, |j| <= this have crossings on all four arms
NEAR = 2                 # segments between junctions within +-NEAR*SPACING: dense paint and kerb stones
FURNISHED = 1            # the roads within +-FURNISHED*SPACING get furniture on their segments up to NEAR
FURNITURE_LINE = 0.9     # metres from the kerb to a lamp's pole, a tree's trunk, a bench's middle
SLOT = 7.0               # metres between furniture slots along a pavement
NEAR_DECOR = 250.0       # metres: buildings nearer the centre get doors and shop fronts


def segments():
    """Every road segment between two junctions: (axis, road index, junction index j from j to j+1)."""
    for axis in ("X", "Z"):
        for i in range(-EXTENT, EXTENT + 1):
            for j in range(-EXTENT, EXTENT):
                yield axis, i, j


def at(axis, along, across, y):
    """World position `along` a road of `axis`, at the world coordinate `across` on the other axis."""
    return [along, y, across] if axis == "X" else [across, y, along]


def size_at(axis, length, width, height):
    return [length, height, width] if axis == "X" else [width, height, length]


def markings():
    """A dashed centre line on every segment, solid edge lines on the segments near the story's streets,
    zebra crossings at the central junctions."""
    group = {"name": "Markings", "children": []}
    paint = group["children"]
    for axis, i, j in segments():
        c = i * SPACING
        a, b = j * SPACING + ROAD_WIDTH / 2, (j + 1) * SPACING - ROAD_WIDTH / 2
        tag = f"{axis}{i}_{j}"
        near = max(abs(i), abs(j), abs(j + 1)) <= NEAR
        # Out towards the barrier the pavements draw the road's edge: no edge lines, sparser dashes.
        for side in ((-1, 1) if near else ()):
            paint.append(box(f"Edge{tag}{'N' if side > 0 else 'S'}", at(axis, (a + b) / 2, c + side * EDGE_OFFSET, MARK_Y),
                             size_at(axis, b - a, EDGE_WIDTH, MARK_THICK), "city_marking", False, "marking", "plane", 3))
        period = DASH_PERIOD if near else DASH_PERIOD_FAR
        start, end = a + (ZEBRA_FAR - ROAD_WIDTH / 2) + 1.5, b - (ZEBRA_FAR - ROAD_WIDTH / 2) - 1.5
        count = int((end - start - DASH) // period) + 1
        spare = (end - start) - (DASH + (count - 1) * period)
        for k in range(count):
            u = start + spare / 2 + DASH / 2 + k * period
            paint.append(box(f"Dash{tag}_{k}", at(axis, u, c, MARK_Y), size_at(axis, DASH, EDGE_WIDTH, MARK_THICK),
                             "city_marking", False, "marking", "plane", 3))
    stripes = int((ROAD_WIDTH - 2) // ZEBRA_PITCH) + 1
    for i in range(-ZEBRA_EXTENT, ZEBRA_EXTENT + 1):
        for j in range(-ZEBRA_EXTENT, ZEBRA_EXTENT + 1):
            cx, cz = i * SPACING, j * SPACING
            for arm, (dx, dz) in enumerate(((1, 0), (-1, 0), (0, 1), (0, -1))):
                mid = (ZEBRA_NEAR + ZEBRA_FAR) / 2
                for k in range(stripes):
                    across = (k - (stripes - 1) / 2) * ZEBRA_PITCH
                    if dx:   # the arm runs along x: stripes lie along x, spread over z
                        centre = [cx + dx * mid, MARK_Y + 0.005, cz + across]  # over the edge lines
                        size = [ZEBRA_FAR - ZEBRA_NEAR, MARK_THICK, ZEBRA_STRIPE]
                    else:
                        centre = [cx + across, MARK_Y + 0.005, cz + dz * mid]
                        size = [ZEBRA_STRIPE, MARK_THICK, ZEBRA_FAR - ZEBRA_NEAR]
                    paint.append(box(f"Zebra{i}_{j}_{arm}_{k}", centre, size, "city_marking", False, "marking",
                                     "plane", 3))
    return group


def pavements(gives_way, routes):
    """Raised pavements with a kerb along both sides of every road segment, giving way to the story's
    drives and buildings and to a route where it crosses from the road to a place. The x roads'
    pavements run on through the blocks' corners; the z roads' stop at them (their kerbs run on)."""
    group = {"name": "Pavements", "children": []}
    out = group["children"]
    for axis, i, j in segments():
        c = i * SPACING
        a, b = j * SPACING + ROAD_WIDTH / 2, (j + 1) * SPACING - ROAD_WIDTH / 2
        along0, along1 = (a, b) if axis == "X" else (a + PAVEMENT_WIDTH, b - PAVEMENT_WIDTH)
        for side in (-1, 1):
            inner = c + side * ROAD_WIDTH / 2
            outer = inner + side * PAVEMENT_WIDTH
            lo, hi = min(inner, outer), max(inner, outer)
            band = (along0, along1, lo, hi) if axis == "X" else (lo, hi, along0, along1)
            cuts = []
            # A place reaching into the half of the pavement by the kerb cuts it; one that only touches
            # its back (a wall along the lot's edge) stands on it.
            front_lo, front_hi = (inner, inner + PAVEMENT_WIDTH / 2) if side > 0 else (inner - PAVEMENT_WIDTH / 2, inner)
            for x0, x1, z0, z1 in gives_way:
                r0, r1, s0, s1 = (z0, z1, x0, x1) if axis == "X" else (x0, x1, z0, z1)
                if r1 > front_lo and r0 < front_hi:
                    cuts.append((s0, s1))
            for (ax, az), (bx, bz) in routes:
                if rect_segment_distance(band, ((ax, az), (bx, bz))) > CROSSING_CLEAR:
                    continue
                # where the route lies over the band, along the road, with room either side
                steps = max(1, int(math.hypot(bx - ax, bz - az) / 0.25))
                over = []
                for k in range(steps + 1):
                    x, z = ax + (bx - ax) * k / steps, az + (bz - az) * k / steps
                    u, v = (x, z) if axis == "X" else (z, x)
                    if lo - CROSSING_CLEAR <= v <= hi + CROSSING_CLEAR:
                        over.append(u)
                if over:
                    cuts.append((min(over) - CROSSING_CLEAR, max(over) + CROSSING_CLEAR))
            for n, (p0, p1) in enumerate(subtract((along0, along1), cuts)):
                tag = f"{axis}{i}_{j}{'N' if side > 0 else 'S'}{n}"
                out.append(box(f"Pavement{tag}", at(axis, (p0 + p1) / 2, (lo + hi) / 2, PAVEMENT_TOP / 2),
                               size_at(axis, p1 - p0, hi - lo, PAVEMENT_TOP), "city_pavement", False, "pavement",
                               digits=3))
                if max(abs(i), abs(j), abs(j + 1)) > NEAR:
                    continue  # out towards the barrier the pavement's own edge is the kerb
                k0 = a if p0 == along0 else p0
                k1 = b if p1 == along1 else p1
                kerb = inner + side * KERB_WIDTH / 2
                out.append(box(f"Kerb{tag}", at(axis, (k0 + k1) / 2, kerb, KERB_TOP / 2),
                               size_at(axis, k1 - k0, KERB_WIDTH, KERB_TOP), "city_kerb", False, digits=3))
    return group


def lamp(name, axis, u, kerb, side):
    """A street lamp at `u` along the road, its pole FURNITURE_LINE behind the kerb, its arm over the road."""
    pole = kerb + side * FURNITURE_LINE
    arm = pole - side * 0.75
    head = pole - side * 1.45
    return [
        box(f"{name}Pole", at(axis, u, pole, PAVEMENT_TOP + 3.0), [0.18, 3.0, 0.18], "city_lamp_pole", True,
            shape="cylinder"),
        box(f"{name}Arm", at(axis, u, arm, 6.0), size_at(axis, 0.1, 1.5, 0.1), "city_lamp_pole", False),
        box(f"{name}Head", at(axis, u, head, 5.9), size_at(axis, 0.35, 0.7, 0.18), "city_lamp", False, "lamp"),
    ]


def tree(name, axis, u, kerb, side, crown_material, rng):
    trunk = kerb + side * (FURNITURE_LINE + 0.3)
    height = rng.choice([2.9, 3.2, 3.5])  # trunk: the crown starts a little below its top
    spread = rng.choice([2.8, 3.2, 3.6])
    return [
        box(f"{name}Trunk", at(axis, u, trunk, PAVEMENT_TOP + height / 2), [0.3, height / 2, 0.3], "city_trunk",
            True, shape="cylinder"),
        box(f"{name}Crown", at(axis, u, trunk, PAVEMENT_TOP + height - 0.2 + spread * 0.45), [spread, spread * 0.9, spread],
            crown_material, False, "foliage", shape="sphere"),
    ]


def bench(name, axis, u, kerb, side):
    """A bench with its back to the road, facing the pavement."""
    mid = kerb + side * FURNITURE_LINE
    return [
        box(f"{name}Base", at(axis, u, mid, PAVEMENT_TOP + 0.2), size_at(axis, 1.2, 0.3, 0.4), "city_bench_iron", True),
        box(f"{name}Seat", at(axis, u, mid, PAVEMENT_TOP + 0.45), size_at(axis, 1.8, 0.5, 0.1), "city_bench_wood", False),
        box(f"{name}Back", at(axis, u, mid - side * 0.22, PAVEMENT_TOP + 0.75), size_at(axis, 1.8, 0.08, 0.5),
            "city_bench_wood", True),
    ]


def on_pavement(rect, paving):
    """Whether a ground rectangle lies wholly on one of the pavements."""
    for o in paving["children"]:
        if not o["name"].startswith("Pavement"):
            continue
        p, _ = footprint(o)
        if p[0] - 0.01 <= rect[0] and rect[1] <= p[1] + 0.01 and p[2] - 0.01 <= rect[2] and rect[3] <= p[3] + 0.01:
            return True
    return False


def furniture(keeper, paving, rng):
    """Lamps, trees and benches on the furnished segments, in slots SLOT apart: a lamp every fourth slot,
    staggered from one side of the road to the other, trees between, a bench in the middle of each side;
    a slot whose piece would come near a route, a walking line or a story place, or off the pavement
    where it gives way, stays empty."""
    lamps, trees, benches = ({"name": n, "children": []} for n in ("Lamps", "Trees", "Benches"))
    crowns = ["city_foliage_0", "city_foliage_1", "city_foliage_2"]
    skipped = 0
    for axis, i, j in segments():
        if abs(i) > FURNISHED or max(abs(j), abs(j + 1)) > NEAR:
            continue
        c = i * SPACING
        a = j * SPACING + ROAD_WIDTH / 2
        for side in (-1, 1):
            kerb = c + side * ROAD_WIDTH / 2
            slots = int((SPACING - ROAD_WIDTH) // SLOT) - 1
            for k in range(1, slots + 1):
                u = a + k * SLOT
                tag = f"{axis}{i}_{j}{'N' if side > 0 else 'S'}{k}"
                lamp_slot = (k % 4) == (1 if side > 0 else 3)
                if lamp_slot:
                    parts, group = lamp(f"Lamp{tag}", axis, u, kerb, side), lamps
                elif k == slots // 2 + 1:
                    parts, group = bench(f"Bench{tag}", axis, u, kerb, side), benches
                elif k % 2 == 0:
                    parts, group = tree(f"Tree{tag}", axis, u, kerb, side, rng.choice(crowns), rng), trees
                else:
                    continue
                grounded = [footprint(p)[0] for p in parts if footprint(p)[1] < OVERHEAD]
                if any(keeper.furniture_clash(r) or not on_pavement(r, paving) for r in grounded):
                    skipped += 1
                    continue
                group["children"] += parts  # flat: every frame's walks over the scene pass each object
    return {"name": "Furniture", "children": [lamps, trees, benches]}, skipped



# ---- buildings' facades and the story's places ----

# Each facade material of the lots: its surface and the colours it comes in.
FACADES = {
    "city_concrete": ("plaster", [[0.78, 0.74, 0.66], [0.72, 0.76, 0.74], [0.84, 0.8, 0.7]]),
    "city_brick": ("brick", [[0.55, 0.3, 0.25], [0.62, 0.36, 0.27], [0.48, 0.27, 0.24]]),
    "city_glass": ("office", [[0.42, 0.5, 0.58], [0.5, 0.55, 0.6]]),
    "city_sand": ("plaster", [[0.8, 0.7, 0.52], [0.86, 0.76, 0.6], [0.76, 0.62, 0.5]]),
}
AWNINGS = ["city_awning_0", "city_awning_1", "city_awning_2", "city_awning_3"]


def facade_material(material, rng):
    surface, colours = FACADES[material]
    return f"{material}_{rng.randrange(len(colours))}", surface


def facade_decor(lots, rng):
    """A cornice round every roof; nearer the centre a door on a street side, and on some a shop front
    (a glass window and an awning) at the ground floor beside the door."""
    group = {"name": "Facades", "children": []}
    for name, cx, cz, w, h, faces in lots:
        parts = [box(f"{name}Cornice", [cx, h + 0.3, cz], [w + 0.8, 0.6, w + 0.8], "city_cornice", False)]
        if max(abs(cx), abs(cz)) < NEAR_DECOR:
            dx, dz = rng.choice(faces)  # the street side the door is on
            face = (cx + dx * w / 2, cz + dz * w / 2)
            along = (abs(dz), abs(dx))  # unit vector along that face
            shift = rng.choice([-0.3, 0.3]) * w
            door = [face[0] + along[0] * shift + dx * 0.06, 1.3, face[1] + along[1] * shift + dz * 0.06]
            dsize = [0.12 if dx else 1.6, 2.6, 0.12 if dz else 1.6]
            parts.append(box(f"{name}Door", door, dsize, "city_door", False))
            if rng.random() < 0.5:
                width = w * 0.45
                centre = -shift * 0.9
                shop = [face[0] + along[0] * centre + dx * 0.08, 1.9, face[1] + along[1] * centre + dz * 0.08]
                parts.append(box(f"{name}Shop", shop, [0.16 if dx else width, 2.6, 0.16 if dz else width],
                                 "city_shop_glass", False, "glass"))
                awning = [face[0] + along[0] * centre + dx * 0.9, 3.55, face[1] + along[1] * centre + dz * 0.9]
                parts.append(box(f"{name}Awning", awning, [1.8 if dx else width + 0.6, 0.15, 1.8 if dz else width + 0.6],
                                 rng.choice(AWNINGS), False))
        group["children"] += parts
    return group


def pillar(name, x, z, height, material="city_gate_stone", width=0.7):
    return box(name, [x, height / 2, z], [width, height, width], material, False)


def landmarks():
    """Decor that makes the story's places recognisable: drawn only, no colliders."""
    def group(name, parts):
        return {"name": name, "children": parts}

    neon = "city_pub_neon"
    # The pub: walls x 54..74, z 52..76, 4.5 m high, its door in the west wall at z 55..61.
    pub = group("PubFront", [
        box("CorniceWest", [54, 4.7, 64], [1.2, 0.4, 24.8], "city_pub_trim", False),
        box("CorniceEast", [74, 4.7, 64], [1.2, 0.4, 24.8], "city_pub_trim", False),
        box("CorniceSouth", [64, 4.7, 52], [20.8, 0.4, 1.2], "city_pub_trim", False),
        box("CorniceNorth", [64, 4.7, 76], [20.8, 0.4, 1.2], "city_pub_trim", False),
        box("Awning", [52.7, 3.3, 58], [2.0, 0.15, 7.4], "city_pub_awning", False),
        box("AwningValance", [51.72, 3.05, 58], [0.06, 0.5, 7.4], "city_pub_awning", False, digits=3),
        box("NeonLintel", [53.64, 4.0, 58], [0.06, 0.08, 5.6], neon, False, "lamp", digits=3),
        box("NeonName", [53.62, 3.9, 68.5], [0.06, 0.3, 8.0], neon, False, "lamp", digits=3),
        box("NeonUnder", [53.62, 3.55, 68.5], [0.06, 0.06, 8.4], neon, False, "lamp", digits=3),
        box("WindowWest", [53.64, 1.9, 68.5], [0.08, 1.6, 7.0], "city_shop_glass", False, "glass", digits=3),
        box("WindowSouth", [64, 1.9, 51.64], [12, 1.6, 0.08], "city_shop_glass", False, "glass", digits=3),
        box("WindowNorth", [64, 1.9, 76.36], [12, 1.6, 0.08], "city_shop_glass", False, "glass", digits=3),
        box("WindowEast", [74.36, 1.9, 64], [0.08, 1.6, 14], "city_shop_glass", False, "glass", digits=3),
    ])
    # The bar behind the free-standing neon sign at (58, 3.5, -34.5): a shop front it hangs on.
    bar = group("NeonBar", [
        box("Front", [58, 2.6, -40.3], [11, 5.2, 11.4], "city_plaster_bar", False, "plaster"),
        box("Cornice", [58, 5.45, -40.3], [11.8, 0.5, 12.2], "city_cornice", False),
        box("Window", [55.2, 1.7, -34.56], [4.4, 2.2, 0.08], "city_shop_glass", False, "glass", digits=3),
        box("Door", [61.2, 1.3, -34.56], [1.6, 2.6, 0.08], "city_door", False, digits=3),
        box("Awning", [58, 2.95, -33.8], [9.0, 0.15, 1.5], "city_pub_awning", False),
    ])
    # The villa: house x 16..44, z 66..92, its drive from the road at x 8..16, z 80..88; a garden to
    # its south behind a low wall with a gate, hedges, a lawn and a fountain.
    villa_parts = [
        box("Cornice", [30, 9.3, 79], [28.8, 0.6, 26.8], "city_villa_trim", False),
        box("Porch", [15.4, 3.4, 84], [1.2, 0.2, 5.0], "city_villa_trim", False),
        pillar("PorchPostSouth", 15.2, 81.8, 3.3, "city_villa_trim", 0.3),
        pillar("PorchPostNorth", 15.2, 86.2, 3.3, "city_villa_trim", 0.3),
        # The garden, south of the house; the showroom car at (30, 55) waits outside its gate.
        box("Lawn", [31.2, 0.03, 62], [29, 1, 7.6], "city_lawn", False, "grass", "plane", 3),
        box("WallSouthWest", [22.75, 0.7, 58], [12.5, 1.4, 0.5], "city_villa_wall", False, "plaster"),
        box("WallSouthEast", [39.25, 0.7, 58], [13.5, 1.4, 0.5], "city_villa_wall", False, "plaster"),
        box("WallEast", [46, 0.7, 75], [0.5, 1.4, 34], "city_villa_wall", False, "plaster"),
        box("WallWest", [16.5, 0.7, 62], [0.5, 1.4, 8], "city_villa_wall", False, "plaster"),
        pillar("GatePostWest", 28.8, 58, 2.0),
        pillar("GatePostEast", 32.7, 58, 2.0),
        box("Gate", [30.75, 0.9, 58], [3.2, 1.4, 0.08], "city_gate_iron", False, digits=3),
        box("HedgeWest", [18.5, 0.6, 62.4], [1.2, 1.2, 6.2], "city_hedge", False, "foliage"),
        box("HedgeEast", [44, 0.6, 62.4], [1.2, 1.2, 6.2], "city_hedge", False, "foliage"),
        box("FountainBasin", [30.75, 0.3, 62.4], [3.0, 0.3, 3.0], "city_gate_stone", False, shape="cylinder"),
        box("FountainWater", [30.75, 0.58, 62.4], [2.6, 0.04, 2.6], "city_water", False, shape="cylinder", digits=3),
        box("FountainJet", [30.75, 1.0, 62.4], [0.3, 0.6, 0.3], "city_gate_stone", False, shape="cylinder"),
    ]
    villa = group("VillaGarden", villa_parts)
    # The bank: x 40..66, z -90..-66, 14 m high, its steps on the west at x 36..40, z -85..-75.
    bank_parts = [box("Cornice", [53, 14.35, -78], [26.8, 0.7, 24.8], "city_bank_trim", False),
                  box("Pediment", [38.6, 9.6, -80], [3.2, 0.8, 11.6], "city_bank_trim", False),
                  box("Sign", [39.92, 11.4, -80], [0.12, 1.3, 8.0], "city_bank_sign", False, digits=3),
                  box("SignFrame", [39.95, 11.4, -80], [0.08, 1.6, 8.6], "city_bank_trim", False, digits=3)]
    for n, z in enumerate((-84.2, -81.4, -78.6, -75.8)):
        bank_parts.append(box(f"Column{n}", [38.6, 0.3 + 4.6, z], [0.8, 4.6, 0.8], "city_bank_column", False,
                              shape="cylinder"))
    bank = group("BankPortico", bank_parts)
    # The gangsters' compound: its front walls at z = -12 leave a gate at x 124..128 (the MainDoor).
    compound = group("CompoundGate", [
        pillar("PostWest", 123.7, -12, 3.2),
        pillar("PostEast", 128.3, -12, 3.2),
        box("Arch", [126, 3.45, -12], [5.4, 0.5, 0.8], "city_gate_stone", False),
        box("WallCapWest", [118.5, 2.6, -12], [11.2, 0.2, 0.9], "city_gate_stone", False),
        box("WallCapEast", [133.5, 2.6, -12], [11.2, 0.2, 0.9], "city_gate_stone", False),
    ])
    # Nathaliyan's house: x -92..-68, z 18..44, its door at (-86, 18) on the south side over its drive.
    nathaliyan = group("NathaliyanGate", [
        pillar("PostWest", -91.5, 13, 1.8),
        pillar("PostEast", -80.5, 13, 1.8),
        box("FenceWest", [-92, 0.5, 15.5], [0.1, 1.0, 5], "city_gate_iron", False),
        box("Canopy", [-86, 2.9, 17.1], [3, 0.15, 1.8], "city_villa_trim", False),
        box("ShopFront", [-76, 1.7, 17.93], [7.0, 2.2, 0.14], "city_shop_glass", False, "glass", digits=3),
        box("ShopAwning", [-76, 3.1, 17.2], [7.6, 0.15, 1.6], "city_awning_1", False),
    ])
    # Brenlow's house: x -50..-28, z 58..82, its drive to the east at x -28..-8, z 54..74.
    brenlow = group("BrenlowGate", [
        box("Door", [-27.94, 1.3, 65.5], [0.12, 2.6, 1.6], "city_door", False, digits=3),
        box("Porch", [-27.1, 2.9, 65.5], [1.8, 0.15, 3.4], "city_villa_trim", False),
        pillar("GatePostSouth", -9.2, 52.6, 1.6),
        pillar("GatePostNorth", -9.2, 75.4, 1.6),
        box("HedgeSouth", [-39, 0.6, 56.9], [22, 1.2, 1.2], "city_hedge", False, "foliage"),
        box("Cornice", [-39, 7.25, 70], [22.6, 0.5, 24.6], "city_villa_trim", False),
    ])
    # The thief's house: x -72..-48, z -90..-66, its door at (-60, -66) at the end of its long drive.
    thief = group("ThiefGate", [
        pillar("PostWest", -64.6, -65.2, 1.8),
        pillar("PostEast", -55.4, -65.2, 1.8),
        box("WallWest", [-68.5, 0.5, -65.2], [7.2, 1.0, 0.4], "city_villa_wall", False, "plaster"),
        box("WallEast", [-51.5, 0.5, -65.2], [7.2, 1.0, 0.4], "city_villa_wall", False, "plaster"),
    ])
    return {"name": "Landmarks", "children": [pub, bar, villa, bank, compound, nathaliyan, brenlow, thief]}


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


def materials_table():
    colours = {
        "city_ground": [0.36, 0.42, 0.33],
        "city_road": [0.2, 0.2, 0.22],
        "city_barrier": [0.86, 0.52, 0.3],
        "city_barrier_cap": [0.95, 0.9, 0.75],
        "city_pavement": [0.62, 0.61, 0.58],
        "city_kerb": [0.78, 0.77, 0.74],
        "city_marking": [0.93, 0.93, 0.9],
        "city_lamp_pole": [0.22, 0.24, 0.26],
        "city_lamp": [1.0, 0.93, 0.75],
        "city_trunk": [0.36, 0.26, 0.18],
        "city_foliage_0": [0.24, 0.46, 0.2],
        "city_foliage_1": [0.3, 0.52, 0.22],
        "city_foliage_2": [0.2, 0.4, 0.24],
        "city_bench_wood": [0.55, 0.38, 0.22],
        "city_bench_iron": [0.18, 0.2, 0.2],
        "city_cornice": [0.86, 0.84, 0.8],
        "city_door": [0.3, 0.2, 0.14],
        "city_shop_glass": [0.28, 0.36, 0.42],
        "city_awning_0": [0.72, 0.16, 0.14],
        "city_awning_1": [0.14, 0.4, 0.32],
        "city_awning_2": [0.86, 0.7, 0.2],
        "city_awning_3": [0.2, 0.3, 0.6],
        "city_pub_trim": [0.3, 0.16, 0.1],
        "city_pub_awning": [0.42, 0.08, 0.14],
        "city_plaster_bar": [0.72, 0.56, 0.42],
        "city_villa_trim": [0.97, 0.95, 0.9],
        "city_villa_wall": [0.9, 0.86, 0.76],
        "city_lawn": [0.3, 0.55, 0.25],
        "city_hedge": [0.16, 0.36, 0.16],
        "city_water": [0.3, 0.55, 0.75],
        "city_gate_stone": [0.7, 0.68, 0.64],
        "city_gate_iron": [0.12, 0.12, 0.13],
        "city_bank_trim": [0.9, 0.9, 0.92],
        "city_bank_column": [0.95, 0.94, 0.9],
        "city_bank_sign": [0.12, 0.2, 0.4],
    }
    table = {name: {"mainColor": rgb + [1]} for name, rgb in colours.items()}
    for material, (_, variants) in FACADES.items():
        for k, rgb in enumerate(variants):
            table[f"{material}_{k}"] = {"mainColor": rgb + [1]}
    # The pub's own neon, in the tint of the city's other neon signs.
    table["city_pub_neon"] = {"mainColor": [1, 0.2, 0.6, 1], "colors": {"_EmissionColor": [0.8, 0.1, 0.4, 1]}}
    table["city_bank_sign"]["colors"] = {"_EmissionColor": [0.05, 0.08, 0.2, 1]}
    return table


def count_renderers(o):
    return sum(c["type"] == "Renderer" for c in o.get("components", [])) + sum(
        count_renderers(ch) for ch in o.get("children", []))


def write_scene(scene, path):
    """Indented JSON with every object that has no children on one line: diffable, and small enough
    that the whole "Gamplay" load stays well inside its byte budget."""
    def dump(o, depth):
        pad = " " * depth
        if isinstance(o, dict) and "children" not in o and "name" in o:
            return pad + json.dumps(o, separators=(",", ":"))
        if isinstance(o, dict):
            items = []
            for k, v in o.items():
                if isinstance(v, list) and v and isinstance(v[0], dict):
                    inner = ",\n".join(dump(x, depth + 2) for x in v)
                    items.append(f'{pad} {json.dumps(k)}: [\n{inner}\n{pad} ]')
                else:
                    items.append(f"{pad} {json.dumps(k)}: {json.dumps(v, separators=(',', ':'))}")
            return pad + "{\n" + ",\n".join(items) + "\n" + pad + "}"
        return pad + json.dumps(o)
    with open(path, "w") as f:
        f.write(dump(scene, 0))
        f.write("\n")


def main():
    rng = random.Random(20261222)
    decor_rng = random.Random(20261224)  # its own sequence, so the buildings' lots stay as they were
    places = story_places()
    half = EXTENT * SPACING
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
                box(f"Tile{tx}_{tz}", [cx, -0.5, cz], [GROUND_TILE, 1, GROUND_TILE], "city_ground",
                    surface="grass"))
    roads = {"name": "Roads", "children": []}
    lanes = {"name": "Lanes", "children": []}
    for i in range(-EXTENT, EXTENT + 1):
        c = i * SPACING
        roads["children"].append(box(f"RoadX{i}", [0, 0.01, c], [2 * half + ROAD_WIDTH, 0.02, ROAD_WIDTH],
                                     "city_road", solid=False, surface="asphalt"))
        roads["children"].append(box(f"RoadZ{i}", [c, 0.015, 0], [ROAD_WIDTH, 0.02, 2 * half + ROAD_WIDTH],
                                     "city_road", solid=False, surface="asphalt"))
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

    keeper = Keeper(places, lane_segments(lanes))
    buildings = {"name": "Buildings", "children": []}
    lots = []  # (name, cx, cz, side, height, street faces) for the facades' decor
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
                    name = f"B{bx}_{bz}_{lx}{lz}"
                    material, surface = facade_material(rng.choice(facades), decor_rng)
                    buildings["children"].append(box(name, [cx, h / 2, cz], [w, h, w], material, surface=surface))
                    lots.append((name, cx, cz, w, h, [(1 if lx else -1, 0), (0, 1 if lz else -1)]))

    walls, outer = barrier(half, places)
    assert outer < span / 2, "the barrier stands on the ground"

    gives_way = story_ground_rects()
    paving = pavements(gives_way, autopilot_routes())  # (a level's start may lie on a pavement)
    paint = markings()
    street, skipped = furniture(keeper, paving, decor_rng)
    fronts = facade_decor(lots, decor_rng)
    places_decor = landmarks()
    for group in street["children"]:
        keeper.refuse(group["children"], furniture=True)
    for place in places_decor["children"]:
        keeper.refuse(place["children"], furniture=False)

    city = {"name": "City", "children": [ground, roads, lanes, buildings, walls, paving, paint, fronts, street,
                                         places_decor]}
    scene = {"materials": materials_table(), "objects": [city]}
    write_scene(scene, OUT)
    counts = {g["name"]: count_renderers(g) for g in city["children"]}
    stems = {"Lamps": "Pole", "Trees": "Trunk", "Benches": "Seat"}
    pieces = {g["name"]: sum(o["name"].endswith(stems[g["name"]]) for o in g["children"]) for g in street["children"]}
    print(f"{OUT}: {len(buildings['children'])} buildings, {len(lanes['children'])} lanes, "
          f"{pieces['Lamps']} lamps, {pieces['Trees']} trees, {pieces['Benches']} benches "
          f"({skipped} furniture slots left empty near a route or place)")
    print("renderers: " + ", ".join(f"{k} {v}" for k, v in counts.items()) + f"; total {sum(counts.values())}")


if __name__ == "__main__":
    main()
