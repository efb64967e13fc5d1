"""The folder table of docs/ARCHITECTURE.md, as the layer checks read it."""

import re

TABLE = "docs/ARCHITECTURE.md"
TICKED = re.compile(r"`([^`]*)`")


def read_rules(root):
    """The rows of the folder table, and the freestanding header list."""
    rows = {}
    freestanding = set()
    text = (root / TABLE).read_text()
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if line.startswith("| `src/") and len(cells) == 4:
            folder = TICKED.findall(cells[0])[0]
            rows[folder] = {
                "may": set(TICKED.findall(cells[2])),
                "standard": cells[3],
            }
    start = text.find("Freestanding standard headers:")
    if start >= 0:
        paragraph = text[start:].split("\n\n")[0]
        freestanding = {h.strip("<>") for h in TICKED.findall(paragraph)}
    if not rows or not freestanding:
        raise SystemExit(f"no folder table in {TABLE}")
    return rows, freestanding


def row_of(path, rows):
    """The longest folder of the table that holds path (a path from ROOT)."""
    best = None
    for folder in rows:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best
