"""The shipped custom level files custom0 (the tutorial) to custom4, and the
empty static collision files of every level layer."""

EMPTY, SPAWN, ROBOT, BIRD, APPLIANCE, ENERGY, LIFE, FLAMER, FLARE_R, WALL, BGTILE, WINDOW = range(12)
SPIKES_UP, SPIKES_RIGHT, SPIKES_DOWN, SPIKES_LEFT, CHECKPOINT, REFILL, EXIT_DOOR, EXIT_HATCH = range(12, 20)
FLARE_U, FLARE_L, FLARE_D = 20, 21, 22


class Grid:
    """Tile codes by (column, row); row 0 is the bottom row."""

    def __init__(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.cells = [[EMPTY] * cols for _ in range(rows)]

    def set(self, c, r, code):
        assert 0 <= c < self.cols and 0 <= r < self.rows, (c, r)
        self.cells[r][c] = code

    def get(self, c, r):
        return self.cells[r][c]

    def hline(self, r, c0, c1, code=WALL):
        for c in range(c0, c1 + 1):
            self.set(c, r, code)

    def vline(self, c, r0, r1, code=WALL):
        for r in range(r0, r1 + 1):
            self.set(c, r, code)

    def encode(self):
        """Header "R C", then rows bottom-up; "Z" right after the last code."""
        out = "%d %d\r\n" % (self.rows, self.cols)
        for r in range(self.rows):
            out += " ".join(str(v) for v in self.cells[r])
            if r == self.rows - 1:
                out += "Z"
            out += "\r\n"
        return out.encode("ascii")


def tutorial():
    g = Grid(72, 23)
    g.hline(0, 0, 71)
    g.set(3, 1, SPAWN)
    # A climbing tower beside the controls sign leads to the high walkway.
    # Steps two rows apart, alternating sides, so each hop is short.
    for k, r in enumerate(range(3, 18, 2)):
        c0 = 9 if k % 2 == 0 else 13
        g.hline(r, c0, c0 + 2)
    g.hline(18, 16, 60)
    g.set(18, 19, ENERGY)
    # High route: robots under the shooting sign, a bird, a window to smash.
    g.set(36, 19, ROBOT)
    g.set(42, 19, ROBOT)
    g.set(47, 21, BIRD)
    g.set(58, 19, WINDOW)
    # Low route under the walkway: items beside their signs.
    g.set(30, 1, ROBOT)
    g.set(40, 8, BIRD)
    g.set(48, 1, ENERGY)
    g.set(53, 1, CHECKPOINT)
    g.set(58, 1, LIFE)
    g.set(64, 1, FLAMER)
    g.set(67, 1, APPLIANCE)
    # Stairs up to the refill station, and the exit at the far end.
    for r, c0 in ((3, 62), (5, 64), (7, 66), (9, 68)):
        g.hline(r, c0, c0 + 1)
    g.hline(11, 70, 71)
    g.set(71, 12, REFILL)
    g.set(70, 1, EXIT_DOOR)
    return g


def level1():
    g = Grid(30, 14)
    g.hline(0, 0, 29)
    g.set(2, 1, SPAWN)
    g.set(5, 1, ENERGY)
    g.hline(2, 8, 10)
    g.set(9, 3, LIFE)
    g.set(13, 1, WALL)
    g.vline(14, 1, 2)
    g.hline(4, 16, 19)
    g.set(18, 5, REFILL)
    g.set(22, 1, ROBOT)
    g.hline(6, 5, 7)
    g.set(6, 7, FLAMER)
    g.vline(29, 1, 4)
    g.set(27, 1, EXIT_DOOR)
    return g


def level2():
    g = Grid(40, 16)
    g.hline(0, 0, 39)
    g.set(2, 1, SPAWN)
    g.set(5, 1, REFILL)
    g.hline(3, 8, 10)
    g.set(9, 4, ENERGY)
    g.set(12, 1, ROBOT)
    # Stairs over a spike bed.
    g.set(14, 1, WALL)
    g.vline(15, 1, 2)
    g.hline(3, 16, 19)
    g.hline(1, 16, 19, SPIKES_UP)
    g.vline(20, 1, 2)
    g.set(18, 4, LIFE)
    g.set(20, 8, BIRD)
    # A turret firing straight up, one on a block firing over heads.
    g.set(23, 1, FLARE_U)
    g.set(26, 1, WALL)
    g.set(26, 2, FLARE_R)
    # A glass pane across the floor.
    g.set(31, 1, WINDOW)
    g.set(31, 2, WALL)
    g.set(33, 7, BIRD)
    g.hline(10, 33, 35)
    g.set(34, 9, FLARE_D)
    g.set(36, 1, FLAMER)
    g.set(38, 1, EXIT_HATCH)
    return g


def level3():
    g = Grid(50, 18)
    g.hline(0, 0, 49)
    g.set(2, 1, SPAWN)
    g.set(4, 1, BGTILE)
    g.set(6, 1, APPLIANCE)
    g.set(8, 1, ENERGY)
    g.set(11, 1, ROBOT)
    g.set(14, 1, WALL)
    g.set(14, 2, LIFE)
    # Ceiling with spikes hanging under it over a low passage.
    g.hline(5, 18, 23)
    g.hline(4, 19, 22, SPIKES_DOWN)
    g.set(20, 1, FLAMER)
    g.set(25, 1, CHECKPOINT)
    g.set(27, 1, FLARE_U)
    g.set(29, 1, WINDOW)
    g.set(29, 2, WALL)
    g.set(31, 1, SPIKES_UP)
    g.set(32, 1, SPIKES_UP)
    g.hline(3, 31, 32)
    # Turrets: one on a pillar firing left over open ground, one firing down.
    g.set(36, 1, WALL)
    g.set(36, 2, FLARE_L)
    g.hline(12, 38, 40)
    g.set(39, 11, FLARE_D)
    g.set(33, 9, BIRD)
    g.set(42, 7, BIRD)
    g.set(41, 1, REFILL)
    g.set(43, 1, ROBOT)
    # Boundary walls with spikes on their inner faces, and a turret on top.
    g.vline(0, 1, 5)
    g.set(0, 6, FLARE_R)
    g.set(1, 4, SPIKES_RIGHT)
    # An upper ledge with the hatch exit, and the door at the far end.
    g.hline(8, 22, 26)
    g.set(24, 9, EXIT_HATCH)
    g.set(23, 9, ENERGY)
    g.set(47, 1, EXIT_DOOR)
    g.vline(49, 1, 5)
    g.set(48, 4, SPIKES_LEFT)
    return g


def level4():
    g = Grid(40, 16)
    g.hline(0, 0, 39)
    g.set(2, 1, SPAWN)
    g.set(6, 1, ROBOT)
    g.hline(3, 9, 11)
    g.set(10, 4, ENERGY)
    g.hline(1, 13, 14, SPIKES_UP)
    g.set(12, 1, WALL)
    g.set(15, 1, WALL)
    g.set(17, 6, BIRD)
    g.set(19, 1, CHECKPOINT)
    g.set(21, 1, REFILL)
    g.set(24, 1, WALL)
    g.set(24, 2, FLARE_R)
    g.set(27, 1, ROBOT)
    g.set(29, 1, WINDOW)
    g.set(29, 2, WALL)
    g.set(31, 1, CHECKPOINT)
    g.set(33, 8, BIRD)
    g.set(34, 1, LIFE)
    g.set(37, 1, EXIT_DOOR)
    return g


LEVELS = {
    "custom0.txt": tutorial,
    "custom1.txt": level1,
    "custom2.txt": level2,
    "custom3.txt": level3,
    "custom4.txt": level4,
}


def collision_files():
    """Every layer of every level: no static geometry (see the level notes)."""
    out = {}
    for level in range(9):
        for layer in range(3):
            out["level%d_layer%d.txt" % (level, layer)] = b"Segments 0\r\nCircles 0\r\n"
    return out
