"""Reads the display state that SCRDUMP.COM writes (see tools/scrdump.cpp)."""

import struct
from dataclasses import dataclass

HEADER = struct.Struct("<4sBBBBBBH")


@dataclass
class Screen:
    mode: int
    columns: int
    rows: int
    page: int
    cursor: tuple  # (row, column), 0-based
    cursor_type: int
    cells: list  # rows * columns pairs (character, attribute)

    def row_text(self, row):
        start = row * self.columns
        return bytes(c for c, _ in self.cells[start:start + self.columns])

    def row_attributes(self, row):
        start = row * self.columns
        return [a for _, a in self.cells[start:start + self.columns]]


def read_screen(data):
    if len(data) < HEADER.size:
        raise ValueError("screen dump shorter than its header")
    magic, mode, columns, rows, page, row, column, cursor_type = \
        HEADER.unpack_from(data)
    if magic != b"QSCR":
        raise ValueError(f"screen dump starts with {magic!r}")
    body = data[HEADER.size:]
    if len(body) != rows * columns * 2:
        raise ValueError(f"screen dump holds {len(body)} bytes of cells for "
                         f"{rows} rows of {columns}")
    cells = list(zip(body[0::2], body[1::2]))
    return Screen(mode, columns, rows, page, (row, column), cursor_type,
                  cells)
