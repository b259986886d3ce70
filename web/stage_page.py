#!/usr/bin/python3
"""Writes the page: web/index.html with the texts the page shows by itself, before the game runs (the
card of a game open in another tab, the card of a phone held sideways), taken from the twelve language files so they have one home.

    stage_page.py INDEX_HTML LANGUAGE_DIR OUT_HTML

The page's `/*PAGE_TEXTS*/{}` becomes {"English": {"txt_web_other_tab": "…"}, …}. A key missing from a
language file stops the build naming the file.
"""
import json
import pathlib
import sys

KEYS = ("txt_web_other_tab", "txt_web_turn_phone")
MARKER = "/*PAGE_TEXTS*/{}"


def texts(language_dir: pathlib.Path) -> dict:
    table = {}
    for path in sorted(language_dir.glob("*.txt")):
        values = {}
        for line in path.read_text(encoding="utf-8").split("\n"):
            key, eq, value = line.partition("=")
            if eq and key in KEYS:
                values[key] = value
        missing = [k for k in KEYS if k not in values]
        if missing:
            sys.exit(f"{path}: no {', '.join(missing)} (the page shows it before the game runs)")
        table[path.stem] = values
    if not table:
        sys.exit(f"{language_dir}: no language files")
    return table


def main() -> None:
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    page = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8")
    if page.count(MARKER) != 1:
        sys.exit(f"{sys.argv[1]}: expected {MARKER} once")
    table = json.dumps(texts(pathlib.Path(sys.argv[2])), ensure_ascii=False, sort_keys=True)
    # "</" would end the page's script early.
    table = table.replace("</", "<\\/")
    pathlib.Path(sys.argv[3]).write_text(page.replace(MARKER, table), encoding="utf-8")


if __name__ == "__main__":
    main()
