#!/usr/bin/python3
"""Stages the browser build's data package: assets/ as shipped, the fonts cut down to the characters the
game can show, and a settings file that points the font roles at those cuts.

    stage_data.py SOURCE_DIR STAGE_DIR

The characters are every one in the assets (the twelve language files, tables and templates) and in the
game's and engine's sources (texts written in code), plus printable ASCII. Each font role's first file
from assets/Settings/settings.json that exists is cut with fontTools' subsetter, keeping every layout
feature (Arabic joining forms, ligatures, marks) so shaping works as with the full font.
"""
import json
import pathlib
import shutil
import sys

from fontTools import subset

TEXT_SUFFIXES = {".json", ".txt", ".cpp", ".h"}


def characters(source: pathlib.Path) -> str:
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update("\u00a0\u2026\u2013\u2014\u00d7\u2022")  # no-break space, ellipsis, dashes, times, bullet
    for folder in ("assets", "game", "engine"):
        for path in sorted((source / folder).rglob("*")):
            if path.suffix in TEXT_SUFFIXES and path.is_file():
                chars.update(path.read_text(encoding="utf-8", errors="ignore"))
    return "".join(sorted(c for c in chars if c >= " "))


def cut(font: pathlib.Path, text: str, out: pathlib.Path) -> None:
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.drop_tables += ["DSIG"]
    loaded = subset.load_font(str(font), options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(loaded)
    subset.save_font(loaded, str(out), options)


def main() -> int:
    source, stage = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    if stage.exists():
        shutil.rmtree(stage)
    shutil.copytree(source / "assets", stage / "assets")
    (stage / "fonts").mkdir(parents=True)

    settings_file = stage / "assets" / "Settings" / "settings.json"
    settings = json.loads(settings_file.read_text(encoding="utf-8"))
    text = characters(source)
    fonts = {}
    for role, files in settings.get("fonts", {}).items():
        found = next((pathlib.Path(f) for f in files if pathlib.Path(f).is_file()), None)
        if found is None:
            if files:
                print(f"stage_data: no font file of role {role} exists ({', '.join(files)})", file=sys.stderr)
                return 1
            fonts[role] = []
            continue
        out = stage / "fonts" / f"{role}{found.suffix}"
        cut(found, text, out)
        fonts[role] = [f"/fonts/{out.name}"]
    settings["fonts"] = fonts
    settings_file.write_text(json.dumps(settings, indent=2, ensure_ascii=False) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
