#!/usr/bin/env python3
"""Makes the fun-piece outline templates in bundle/Pieces/ (the ".asc" files).

A template is a text file: free header lines ("Title:" and "Author:" among
them), a "Corners:" line with the node numbers of the top-left, top-right,
bottom-right and bottom-left corners, then the node list "n, x, y", once
round the outline. The game scales each of the four sides between its two
corners onto an edge of the cut, so only the shape of each side matters.

Every outline here is drawn on a cell of 100 x 100 units with its corners on
the cell's corners, clockwise from the top-left. Each side is written in its
own frame: u runs along the side from its first corner (0) to its second
(100), v across it, positive outward (away from the piece). Outward parts
stay within MAX_OUTWARD of the cell and, within CORNER_CLEARANCE of a corner,
rise no steeper than 45 degrees from it, like the knobs of ordinary pieces,
so they never reach the edges of the neighbouring cells; inward parts may go
deeper, since only this piece's own sides meet there. The script checks every outline (closed, no crossing, side sizes) and
refuses to write a bad one.

Usage: make_piece_templates.py [output folder]   (default: ../bundle/Pieces)
"""

import math
import os
import sys

CELL = 100.0
AUTHOR = "Tessellora"
# A piece outline side holds at most 81 points; a template side becomes one
# point per node.
MAX_SIDE_NODES = 81
# How far a side may reach out of its cell, and how close to a corner an
# outward part may start (both in cell units).
MAX_OUTWARD = 32.0
CORNER_CLEARANCE = 8.0
# How deep a side may reach into its own cell.
MAX_INWARD = 52.0
DECIMALS = 2


class Side:
    """One side of an outline in its own frame (u along, v outward)."""

    def __init__(self):
        self.points = [(0.0, 0.0)]

    def _add(self, u, v):
        self.points.append((float(u), float(v)))
        return self

    def line(self, u, v, segments=1):
        u0, v0 = self.points[-1]
        for i in range(1, segments + 1):
            t = i / segments
            self._add(u0 + (u - u0) * t, v0 + (v - v0) * t)
        return self

    def quad(self, cu, cv, u, v, segments=8):
        u0, v0 = self.points[-1]
        for i in range(1, segments + 1):
            t = i / segments
            s = 1 - t
            self._add(s * s * u0 + 2 * s * t * cu + t * t * u, s * s * v0 + 2 * s * t * cv + t * t * v)
        return self

    def cubic(self, c1u, c1v, c2u, c2v, u, v, segments=10):
        u0, v0 = self.points[-1]
        for i in range(1, segments + 1):
            t = i / segments
            s = 1 - t
            self._add(s**3 * u0 + 3 * s * s * t * c1u + 3 * s * t * t * c2u + t**3 * u,
                      s**3 * v0 + 3 * s * s * t * c1v + 3 * s * t * t * c2v + t**3 * v)
        return self

    def arc(self, cu, cv, ru, rv, from_deg, to_deg, segments=12):
        """An elliptic arc: u = cu + ru cos a, v = cv + rv sin a, joined to
        the current point by a line when it starts elsewhere."""
        start = (cu + ru * math.cos(math.radians(from_deg)), cv + rv * math.sin(math.radians(from_deg)))
        if _distance(start, self.points[-1]) > 1e-6:
            self._add(*start)
        for i in range(1, segments + 1):
            a = math.radians(from_deg + (to_deg - from_deg) * i / segments)
            self._add(cu + ru * math.cos(a), cv + rv * math.sin(a))
        return self

    def bump(self, u0, u1, height, segments=12):
        """A half ellipse from (u0, 0) to (u1, 0) reaching height outward
        (inward when negative)."""
        self.line(u0, 0)
        return self.arc((u0 + u1) / 2, 0, (u1 - u0) / 2, height, 180, 0, segments)

    def end(self):
        return self.line(CELL, 0)


def _distance(p, q):
    return math.hypot(p[0] - q[0], p[1] - q[1])


def to_cell(side_index, u, v):
    """A point of side k's frame in the cell's frame (y downwards)."""
    if side_index == 0:
        return (u, -v)
    if side_index == 1:
        return (CELL + v, u)
    if side_index == 2:
        return (CELL - u, CELL + v)
    return (-v, CELL - u)


def flat():
    return Side().end()


# ---------------------------------------------------------------------------
# The outlines. Each returns its four sides: top, right, bottom, left.

def cat():
    top = (Side().line(20, 0).cubic(22, 6, 24, 12, 26, 16, 4).line(31, 31, 3).line(41, 21, 2)
           .quad(50, 25, 59, 21, 6).line(69, 31, 2).line(74, 16, 3).cubic(76, 12, 78, 6, 80, 0, 4).end())
    right = (Side().quad(25, 6, 50, 3, 6).line(58, 2)
             .cubic(64, 16, 56, 24, 46, 22, 8).arc(44, 26, 4, 4, 300, 140, 6)
             .cubic(58, 31, 72, 20, 70, 2, 8).quad(85, 3, 100, 0, 4))
    bottom = Side().bump(20, 40, 9, 8).bump(60, 80, 9, 8).end()
    left = Side().cubic(20, 9, 55, 9, 75, 0, 10).end()
    return top, right, bottom, left


def fish():
    top = (Side().quad(20, 6, 34, 8, 4).cubic(34, 16, 30, 22, 24, 27, 6)
           .cubic(40, 24, 56, 14, 64, 7, 8).quad(82, 5, 100, 0, 6))
    right = Side().line(10, 0).arc(50, 0, 40, 26, 180, 0, 20).end()
    bottom = (Side().quad(15, 5, 28, 7, 4).line(40, 18, 3).quad(44, 12, 48, 8, 3)
              .line(62, 8).line(70, 16, 2).quad(74, 10, 78, 6, 3).quad(90, 4, 100, 0, 4))
    left = (Side().line(16, 0).line(12, 30, 4).quad(32, 16, 50, 10, 6).quad(68, 16, 88, 30, 6)
            .line(84, 0, 4).end())
    return top, right, bottom, left


def bird():
    top = Side().line(48, 0).arc(70, 0, 22, 26, 180, 0, 16).end()
    right = (Side().line(12, 0).line(14, 8).line(22, 30, 3).line(34, 8, 3).line(36, 0)
             .quad(68, 12, 100, 0, 8))
    bottom = (Side().line(28, 0).line(28, 14, 2).line(24, 18).line(36, 18).line(33, 14).line(33, 0)
              .line(50, 0).line(50, 14, 2).line(46, 18).line(58, 18).line(55, 14).line(55, 0).end())
    left = (Side().line(42, 0).line(48, 24, 3).line(56, 10, 2).line(64, 30, 3).line(72, 12, 2)
            .line(80, 24, 3).line(88, 0, 3).end())
    return top, right, bottom, left


def rabbit():
    top = Side().bump(24, 42, 31, 14).bump(58, 76, 31, 14).end()
    right = Side().bump(22, 58, 14, 10).end()
    bottom = Side().bump(10, 36, 9, 8).bump(64, 90, 9, 8).end()
    left = Side().line(22, 0).arc(36, 4, 15, 15, 195, -15, 14).end()
    return top, right, bottom, left


def turtle():
    top = Side().line(42, 0).line(42, 8, 2).arc(50, 19, 12, 12, 228, -48, 18).line(58, 0).end()
    right = Side().bump(16, 38, 16, 10).bump(62, 84, 16, 10).end()
    bottom = Side().line(42, 0).line(50, 15, 3).line(58, 0, 3).end()
    left = Side().bump(16, 38, 16, 10).bump(62, 84, 16, 10).end()
    return top, right, bottom, left


def butterfly():
    top = (Side().line(36, 0).cubic(34, 10, 26, 18, 20, 22, 6).arc(18, 25, 4, 4, 300, 120, 6)
           .cubic(30, 20, 38, 12, 42, 0, 6).line(58, 0).cubic(62, 12, 70, 20, 82, 28, 6)
           .arc(82, 25, 4, 4, 60, -120, 6).cubic(74, 18, 66, 10, 64, 0, 6).end())
    right = Side().line(10, 0).arc(33, 0, 23, 30, 180, 0, 16).arc(73, 0, 17, 22, 180, 0, 12).line(92, 0).end()
    bottom = Side().bump(44, 56, 9, 8).end()
    left = Side().line(8, 0).arc(27, 0, 17, 22, 180, 0, 12).arc(67, 0, 23, 30, 180, 0, 16).line(90, 0).end()
    return top, right, bottom, left


def tree():
    top = (Side().line(8, 0).cubic(8, 14, 20, 22, 32, 20, 8).cubic(34, 30, 66, 30, 68, 20, 10)
           .cubic(80, 22, 92, 14, 92, 0, 8).end())
    right = Side().line(6, 0).arc(30, 0, 24, 16, 180, 0, 12).quad(60, -6, 78, -10, 6).quad(90, -4, 100, 0, 4)
    bottom = Side().line(38, 0).line(42, 6).line(42, 20, 3).line(58, 20, 3).line(58, 6, 3).line(62, 0).end()
    left = Side().quad(10, -4, 22, -10, 4).quad(40, -6, 46, 0, 6).arc(70, 0, 24, 16, 180, 0, 12).end()
    return top, right, bottom, left


def tulip():
    top = (Side().line(10, 0).quad(14, 16, 22, 24, 6).quad(30, 12, 38, 8, 6).quad(46, 22, 50, 32, 6)
           .quad(54, 22, 62, 8, 6).quad(70, 12, 78, 24, 6).quad(86, 16, 90, 0, 6).end())
    right = Side().quad(20, 12, 45, 10, 8).quad(62, 6, 70, -16, 6).quad(84, -20, 100, 0, 8)
    bottom = Side().line(46, 0).line(46, 26, 4).line(54, 26).line(54, 0, 4).end()
    left = Side().quad(16, -20, 30, -16, 8).quad(38, 6, 55, 10, 6).quad(80, 12, 100, 0, 8)
    return top, right, bottom, left


def mushroom():
    top = Side().cubic(14, 8, 26, 28, 50, 28, 12).cubic(74, 28, 86, 8, 100, 0, 12)
    right = (Side().quad(6, 6, 20, 10, 4).quad(26, 12, 30, 4, 3).quad(31, -18, 36, -24, 5)
             .line(82, -22, 4).quad(92, -22, 100, 0, 6))
    bottom = Side().quad(50, 8, 100, 0, 10)
    left = (Side().quad(8, -22, 18, -22, 6).line(64, -24, 4).quad(69, -18, 70, 4, 5)
            .quad(74, 12, 80, 10, 3).quad(94, 6, 100, 0, 4))
    return top, right, bottom, left


def pine():
    top = Side().line(36, 8, 3).line(50, 30, 4).line(64, 8, 4).line(100, 0, 3)
    right = (Side().line(6, 0).line(26, 14, 3).line(28, 4).line(52, 18, 3).line(54, 6).line(80, 22, 3)
             .line(86, 0, 3).end())
    bottom = Side().line(40, 0).line(40, 18, 3).line(60, 18, 3).line(60, 0, 3).end()
    left = (Side().line(14, 0).line(20, 22, 3).line(46, 6, 3).line(48, 18).line(72, 4, 3).line(74, 14)
            .line(94, 0, 3).end())
    return top, right, bottom, left


def house():
    # The roof rises to the peak at u = 50; the chimney stands on its right slope.
    slope = 30.0 / 50.0
    chimney_left, chimney_right = 66.0, 76.0
    top = (Side().line(50, 30, 6).line(chimney_left, 30 - (chimney_left - 50) * slope, 2)
           .line(chimney_left, 31).line(chimney_right, 31, 2)
           .line(chimney_right, 30 - (chimney_right - 50) * slope, 2).line(100, 0, 4))
    right = Side().line(4, 0).line(8, 6).line(12, 0).end()
    bottom = Side().line(38, 0).line(38, -30, 4).arc(50, -30, 12, 12, 180, 360, 8).line(62, 0, 4).end()
    left = Side().line(88, 0).line(92, 6).line(96, 0).end()
    return top, right, bottom, left


def heart():
    # Two round lobes meeting in a dip, and the point at the bottom.
    lobe_end = 20.0
    top = (Side().line(6, 0).arc(27, 0, 21, 24, 180, lobe_end, 12)
           .line(50, -10, 3).line(73 - 21 * math.cos(math.radians(lobe_end)), 24 * math.sin(math.radians(lobe_end)), 3)
           .arc(73, 0, 21, 24, 180 - lobe_end, 0, 12).end())
    right = Side().quad(50, 8, 100, 0, 10)
    bottom = Side().quad(30, 18, 50, 32, 10).quad(70, 18, 100, 0, 10)
    left = Side().quad(50, 8, 100, 0, 10)
    return top, right, bottom, left


def steam(side, u0):
    """A wavy wisp of steam rising from u0, 6 units wide at its foot."""
    side.line(u0, 0)
    side.cubic(u0 - 5, 8, u0 + 5, 14, u0, 24, 6)
    return side.cubic(u0 + 11, 14, u0 + 1, 8, u0 + 6, 0, 6)


def mug():
    top = steam(steam(Side(), 26), 52).end()
    right = (Side().line(14, 0).cubic(16, 28, 40, 30, 54, 30, 8).cubic(70, 30, 76, 20, 76, 0, 8)
             .end())
    bottom = Side().line(8, 0).line(12, 5).line(88, 5, 4).line(92, 0).end()
    left = flat()
    return top, right, bottom, left


def crown():
    top = Side()
    for tip in (14.0, 32.0, 50.0, 68.0, 86.0):
        top.line(tip - 6, 4, 2).line(tip, 22, 3).arc(tip, 26, 4, 4, 270, -90, 6).line(tip, 22).line(tip + 6, 4, 3)
    top.end()
    right = Side().bump(66, 90, 6, 6).end()
    bottom = Side().bump(30, 42, 5, 6).bump(58, 70, 5, 6).end()
    left = Side().bump(10, 34, 6, 6).end()
    return top, right, bottom, left


def rocket():
    top = Side().line(18, 0).quad(34, 28, 50, 32, 10).quad(66, 28, 82, 0, 10).end()
    right = Side().line(54, 0).line(80, 24, 4).line(88, 24).line(88, 0, 3).end()
    bottom = (Side().line(30, 0).line(36, 14, 2).line(42, 8).line(50, 26, 3).line(58, 8, 3).line(64, 14)
              .line(70, 0, 2).end())
    left = Side().line(12, 0).line(12, 24, 3).line(20, 24).line(46, 0, 4).end()
    return top, right, bottom, left


def notch(side, u0, u1, depth, round_bottom=False, segments=10):
    """A rectangular (or U-shaped) cut into the cell."""
    side.line(u0, 0)
    if round_bottom:
        radius = (u1 - u0) / 2
        side.line(u0, -(depth - radius), 4)
        side.arc((u0 + u1) / 2, -(depth - radius), radius, radius, 180, 360, segments)
        side.line(u1, 0, 4)
    else:
        side.line(u0, -depth, 4).line(u1, -depth, 3).line(u1, 0, 4)
    return side


def letter_c():
    top = Side().quad(50, 10, 100, 0, 10)
    right = notch(Side(), 32, 68, 50, True).end()
    bottom = Side().quad(50, 10, 100, 0, 10)
    left = Side().quad(50, 10, 100, 0, 10)
    return top, right, bottom, left


def letter_e():
    right = notch(notch(Side(), 24, 42, 48), 58, 76, 48).end()
    return flat(), right, flat(), flat()


def letter_h():
    top = notch(Side(), 34, 66, 36).end()
    bottom = notch(Side(), 34, 66, 36).end()
    return top, flat(), bottom, flat()


def letter_i():
    right = notch(Side(), 26, 74, 32).end()
    left = notch(Side(), 26, 74, 32).end()
    return flat(), right, flat(), left


def letter_u():
    top = notch(Side(), 32, 68, 52, True).end()
    return top, flat(), flat(), flat()


def letter_x():
    sides = [Side().line(50, -30, 6).line(100, 0, 6) for _ in range(4)]
    return tuple(sides)


def letter_y():
    top = Side().line(50, -44, 8).line(100, 0, 8)
    right = Side().line(50, -32, 8).line(94, -32, 4).line(100, 0, 4)
    left = Side().line(6, -32, 4).line(50, -32, 4).line(100, 0, 8)
    return top, right, flat(), left


OUTLINES = [
    ("Animals/Bird", "Bird", bird),
    ("Animals/Butterfly", "Butterfly", butterfly),
    ("Animals/Cat", "Cat", cat),
    ("Animals/Fish", "Fish", fish),
    ("Animals/Rabbit", "Rabbit", rabbit),
    ("Animals/Turtle", "Turtle", turtle),
    ("Plants/Mushroom", "Mushroom", mushroom),
    ("Plants/Pine", "Pine tree", pine),
    ("Plants/Tree", "Tree", tree),
    ("Plants/Tulip", "Tulip", tulip),
    ("Objects/Crown", "Crown", crown),
    ("Objects/Heart", "Heart", heart),
    ("Objects/House", "House", house),
    ("Objects/Mug", "Mug", mug),
    ("Objects/Rocket", "Rocket", rocket),
    ("Letters/C", "Letter C", letter_c),
    ("Letters/E", "Letter E", letter_e),
    ("Letters/H", "Letter H", letter_h),
    ("Letters/I", "Letter I", letter_i),
    ("Letters/U", "Letter U", letter_u),
    ("Letters/X", "Letter X", letter_x),
    ("Letters/Y", "Letter Y", letter_y),
]


# ---------------------------------------------------------------------------
# Checks and output

def rounded(p):
    return (round(p[0], DECIMALS), round(p[1], DECIMALS))


def side_nodes(side):
    """The side's points rounded, without repeated points."""
    nodes = []
    for p in side.points:
        q = rounded(p)
        if not nodes or q != nodes[-1]:
            nodes.append(q)
    return nodes


def check_side(name, index, nodes):
    problems = []
    if nodes[0] != (0.0, 0.0) or nodes[-1] != (CELL, 0.0):
        problems.append("side %d does not run from (0, 0) to (%g, 0): %s .. %s" % (index, CELL, nodes[0], nodes[-1]))
    if len(nodes) > MAX_SIDE_NODES:
        problems.append("side %d has %d nodes" % (index, len(nodes)))
    for u, v in nodes:
        if v > MAX_OUTWARD or v < -MAX_INWARD:
            problems.append("side %d reaches %g across" % (index, v))
        near_corner = not CORNER_CLEARANCE <= u <= CELL - CORNER_CLEARANCE
        if v > 1.0 and near_corner and v > min(u, CELL - u):
            problems.append("side %d goes outward near a corner at u = %g" % (index, u))
    return ["%s: %s" % (name, p) for p in problems]


def segments_cross(p1, p2, q1, q2):
    def orient(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])

    d1, d2 = orient(q1, q2, p1), orient(q1, q2, p2)
    d3, d4 = orient(p1, p2, q1), orient(p1, p2, q2)
    return ((d1 > 0) != (d2 > 0) and d1 != 0 and d2 != 0) and ((d3 > 0) != (d4 > 0) and d3 != 0 and d4 != 0)


def check_outline(name, ring):
    count = len(ring)
    for i in range(count):
        for j in range(i + 2, count):
            if i == 0 and j == count - 1:
                continue  # neighbours across the start
            if segments_cross(ring[i], ring[(i + 1) % count], ring[j], ring[(j + 1) % count]):
                return ["%s: the outline crosses itself near %s and %s" % (name, ring[i], ring[j])]
    return []


def build(make):
    """The outline as a ring of cell points and the 0-based indices of its corners."""
    ring, corners = [], []
    for index, side in enumerate(make()):
        nodes = side_nodes(side)
        corners.append(len(ring))
        ring.extend(rounded(to_cell(index, u, v)) for u, v in nodes[:-1])
    return ring, corners


def format_number(value):
    text = ("%." + str(DECIMALS) + "f") % value
    return "0." + "0" * DECIMALS if text == "-0." + "0" * DECIMALS else text


def write_template(folder, path, title, ring, corners):
    lines = ["Title: %s" % title, "Author: %s" % AUTHOR,
             "Corners: %s" % ",".join(str(c + 1) for c in corners)]
    for n, (x, y) in enumerate(ring, start=1):
        lines.append("%d, %s, %s" % (n, format_number(x), format_number(y)))
    target = os.path.join(folder, path + ".asc")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "bundle", "Pieces")
    problems = []
    made = []
    for path, title, make in OUTLINES:
        for index, side in enumerate(make()):
            problems += check_side(path, index, side_nodes(side))
        ring, corners = build(make)
        problems += check_outline(path, ring)
        made.append((path, title, ring, corners))
    if problems:
        sys.stderr.write("\n".join(problems) + "\n")
        return 1
    for path, title, ring, corners in made:
        write_template(folder, path, title, ring, corners)
    print("wrote %d templates to %s" % (len(made), os.path.normpath(folder)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
