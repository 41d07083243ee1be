#!/usr/bin/env python3
"""Renders the built-in animated pictograms from the SVG drawings in sources/.

For each entry of animations.json the moving parts of its drawing (groups found by id) get a transform or an
opacity per frame; every frame is rendered with rsvg-convert and the frames are put together with img2webp.
Writes, relative to the repository root:
  assets/animations/<id>.webp           the looping animation
  assets/animations/posters/<id>.png    the still shown when animations do not play
  assets/data/animated_pictograms.json  the list the program reads
Run by hand after changing a drawing or the table; see README.md for the tools it needs.
"""

import json
import math
import pathlib
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parent.parent
SVG_NS = "http://www.w3.org/2000/svg"

ET.register_namespace("", SVG_NS)


# Each wave maps the loop position t in [0, 1) to a value; every wave is the same at t = 0 and t = 1, so the
# animation loops without a jump.
def wave_value(name, t):
    if name == "sin":
        return math.sin(2 * math.pi * t)
    if name == "pulse":  # 0 -> 1 -> 0
        return 0.5 - 0.5 * math.cos(2 * math.pi * t)
    if name == "open":  # together at the start, apart in the middle
        return 0.5 - 0.5 * math.cos(2 * math.pi * t)
    if name == "flash":  # only around the start, when the hands meet
        return (0.5 + 0.5 * math.cos(2 * math.pi * t)) ** 4
    if name == "parabola":  # a throw: 0 on the ground, 1 at the top
        return 4 * t * (1 - t)
    if name == "ramp":  # a steady walk through the whole amount
        return t
    if name == "fade":  # in and out once while a drop falls
        return math.sin(math.pi * t)
    if name == "beat":  # two quick beats, then rest
        return max(math.exp(-((t - c) / 0.07) ** 2) for c in (0.15, 0.42))
    raise ValueError(f"unknown wave {name}")


def fmt(number):
    text = f"{number:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def motion_transform(motion, t):
    value = wave_value(motion["wave"], (t + motion.get("phase", 0.0)) % 1.0)
    kind = motion["type"]
    if kind == "rotate":
        return f"rotate({fmt(motion['amount'] * value)} {fmt(motion['cx'])} {fmt(motion['cy'])})"
    if kind == "translate":
        return f"translate({fmt(motion.get('dx', 0) * value)} {fmt(motion.get('dy', 0) * value)})"
    if kind == "scale":
        cx, cy, s = motion["cx"], motion["cy"], 1 + motion["amount"] * value
        return f"translate({fmt(cx)} {fmt(cy)}) scale({fmt(s)}) translate({fmt(-cx)} {fmt(-cy)})"
    raise ValueError(f"unknown motion {kind}")


def frame_svg(source_tree, motions, t):
    root = ET.fromstring(ET.tostring(source_tree.getroot()))
    parts = {element.get("id"): element for element in root.iter() if element.get("id")}
    for motion in motions:
        part = parts.get(motion["part"])
        if part is None:
            raise ValueError(f"no part {motion['part']}")
        if motion["type"] == "opacity":
            value = wave_value(motion["wave"], (t + motion.get("phase", 0.0)) % 1.0)
            part.set("opacity", fmt(max(0.0, min(1.0, motion["amount"] * value))))
            continue
        # Motions listed first act outermost, in the drawing's own coordinates.
        existing = part.get("transform", "")
        part.set("transform", (existing + " " + motion_transform(motion, t)).strip())
    return ET.tostring(root, encoding="unicode")


def run(command):
    subprocess.run(command, check=True)


def build(animation, size, work, out_animations, out_posters):
    source = ET.parse(HERE / "sources" / animation["source"])
    frame_files = []
    for index in range(animation["frames"]):
        svg_path = work / f"{animation['id']}-{index:02d}.svg"
        png_path = work / f"{animation['id']}-{index:02d}.png"
        svg_path.write_text(frame_svg(source, animation["motions"], index / animation["frames"]), encoding="utf-8")
        run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(png_path), str(svg_path)])
        frame_files.append(png_path)

    webp = out_animations / f"{animation['id']}.webp"
    command = ["img2webp", "-loop", "0", "-lossless", "-q", "100", "-m", "6", "-d", str(animation["frameMs"])]
    command += [str(f) for f in frame_files] + ["-o", str(webp)]
    run(command)
    shutil.copyfile(frame_files[animation["posterFrame"]], out_posters / f"{animation['id']}.png")


def main():
    table = json.loads((HERE / "animations.json").read_text(encoding="utf-8"))
    for tool in ("rsvg-convert", "img2webp"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing; see README.md")

    out_animations = REPO / "assets" / "animations"
    out_posters = out_animations / "posters"
    out_data = REPO / "assets" / "data"
    for folder in (out_animations, out_posters, out_data):
        folder.mkdir(parents=True, exist_ok=True)

    entries = []
    with tempfile.TemporaryDirectory() as temp:
        for animation in table["animations"]:
            build(animation, table["size"], pathlib.Path(temp), out_animations, out_posters)
            entries.append({
                "id": animation["id"],
                "word": animation["word"],
                "hasAlpha": True,
                "bgColor": None,
                "durationMs": animation["frames"] * animation["frameMs"],
            })
            print(f"{animation['id']}: {animation['word']}")

    lines = ",\n".join("  " + json.dumps(entry, ensure_ascii=False) for entry in entries)
    (out_data / "animated_pictograms.json").write_text("[\n" + lines + "\n]\n", encoding="utf-8")


if __name__ == "__main__":
    main()
