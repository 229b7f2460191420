#!/usr/bin/env python3
"""Turns the editable course sources in this folder into the packaged JSON files under assets/data/.

Run from anywhere:  python3 assets/source/build_course.py  [--check]
With --check nothing is written; the script only reports whether the JSON files are up to date.
The source format is described in README.md beside this script. Standard library only.
"""

import json
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
DATA = HERE.parent / "data"
STAGE_COUNT = 24

# ---------------------------------------------------------------------------------------------------------------
# Reading the source format


class SourceError(Exception):
    pass


class Record:
    def __init__(self, kind, arg, where):
        self.kind = kind  # "stage", "page", "section", "recording"
        self.arg = arg  # the text after the directive (section id, recording key), may be empty
        self.where = where
        self.fields = {}  # single-line fields, in order
        self.segments = []  # repeated "segment:" lines of a recording
        self.bodies = {}  # multi-line bodies, in order

    def get(self, key, default=None):
        if key in self.bodies:
            return self.bodies[key]
        return self.fields.get(key, default)


DIRECTIVE = re.compile(r"^@([a-z_]+)(?:[ \t]+(.*?))?[ \t]*$")
RECORD_KINDS = ("stage", "page", "section", "recording")


def read_records(path):
    records = []
    current = None
    body_key = None
    body_lines = []

    def close_body():
        nonlocal body_key, body_lines
        if body_key is not None:
            while body_lines and body_lines[0].strip() == "":
                body_lines.pop(0)
            while body_lines and body_lines[-1].strip() == "":
                body_lines.pop()
            current.bodies[body_key] = "\n".join(body_lines)
        body_key = None
        body_lines = []

    text = path.read_text(encoding="utf-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    for number, raw in enumerate(text.split("\n"), start=1):
        line = raw[:-1] if raw.endswith("\r") else raw
        where = f"{path.name}:{number}"
        if line.startswith("@") and not line.startswith("@@"):
            m = DIRECTIVE.match(line)
            if not m:
                raise SourceError(f"{where}: bad directive line {line!r}")
            name, arg = m.group(1), (m.group(2) or "")
            if current is not None:
                close_body()
            if name in RECORD_KINDS:
                current = Record(name, arg.strip(), where)
                records.append(current)
            else:
                if current is None:
                    raise SourceError(f"{where}: body @{name} outside a record")
                if arg:
                    raise SourceError(f"{where}: body directive @{name} takes nothing after it")
                if name in current.bodies or name in current.fields:
                    raise SourceError(f"{where}: @{name} given twice")
                body_key = name
            continue
        if body_key is not None:
            body_lines.append(line[1:] if line.startswith("@@") else line)
            continue
        # Header area of a record: "key: value", blank lines and comments.
        if line.strip() == "" or line.lstrip().startswith("#"):
            continue
        if current is None:
            raise SourceError(f"{where}: text before the first record")
        m = re.match(r"^([a-z_]+):[ \t]?(.*)$", line)
        if not m:
            raise SourceError(f"{where}: expected 'key: value', got {line!r}")
        key, value = m.group(1), m.group(2).rstrip()
        if key == "segment":
            current.segments.append((value, where))
        elif key in current.fields:
            raise SourceError(f"{where}: field {key} given twice")
        else:
            current.fields[key] = value
    if current is not None:
        close_body()
    return records


# ---------------------------------------------------------------------------------------------------------------
# The mark-up, as far as the checks and the lamp index need it

HEADINGS = [
    ("🔦", ["🔦核心视角", "🔦 核心视角", "🔦【核心视角】", "核心视角：", "【核心视角】"]),
    ("💡", ["💡【路上的灯】", "💡 路上的灯", "💡路上的灯", "💡  【路上的灯】", "【路上的灯】", "季度复盘模板"]),
    ("🚶", ["🚶 【同是路人】", "🚶🚶同是路人", "🚶【同是路人】", "🚶 同是路人", "🚶同是路人"]),
    ("👣", ["👣 【过来人的脚印】", "👣👣过来人", "👣👣", "👣 过来人的脚印", "👣【过来人的脚印】", "👣过来人的脚印",
            "👣过来人"]),
    ("🌊", ["🌊 【井边叩问】", "🌊【井边叩问】", "🌊 井边叩问", "🌊  【井边叩问】", "🌊井边叩问"]),
    ("🗺", ["🗺 【今日当行的路】", "🗺【今日当行的路】", "🗺 今日当行的路", "🗺  【今日当行的路】", "🗺今日当行的路"]),
    ("⚠️", ["⚠️ 【行者须知", "⚠️【行者须知", "⚠️ 行者须知", "⚠️  【行者须知", "⚠️行者须知", "⚠【行者须知",
             "⚠ 行者须知", "⚠  【行者须知", "⚠行者须知", "行者须知】", "【行者须知】", "⚠️ 文化敏感提示",
             "⚠️ 领路人实用指引", "⚠️ 心理安全机制", "⚠️ 原则层面的讨论", "⚠️ 危机识别与处理", "⚠️ 注意事项"]),
]

TABLE_RE = re.compile(r"📊TBLSTART[ \t]*\r?\n([\s\S]*?)\r?\n[ \t]*📊TBLEND")
STOPOVER_MARK_RE = re.compile(r"(?:第.+程)?驻足[｜|]")
HEBREW_RE = re.compile(r"[\u0590-\u05ff]")
GREEK_RE = re.compile(r"[\u0370-\u03ff\u1f00-\u1fff]")


def utf16_len(s):
    return len(s.encode("utf-16-le")) // 2


def headings(content):
    """[(position, rank, icon)] sorted as the reader sorts them; positions in code points."""
    found = []
    for rank, (icon, patterns) in enumerate(HEADINGS):
        positions = [content.find(p) for p in patterns if p in content]
        if positions:
            found.append((min(positions), rank, icon))
    found.sort()
    return found


def blocks(content):
    """{icon: block text without its heading line} (the line is kept for case headings, as the reader does)."""
    hs = headings(content)
    result = {}
    for i, (pos, _rank, icon) in enumerate(hs):
        end = hs[i + 1][0] if i + 1 < len(hs) else len(content)
        lines = content[pos:end].strip().split("\n")
        first = lines[0]
        keep = (icon == "👣" and (first.startswith("👣👣") or first.startswith("👣过来人"))) or (
            icon == "🚶" and (first.startswith("🚶🚶") or first.startswith("🚶同是路人")))
        text = "\n".join(lines if keep else lines[1:]).strip()
        if text:
            result[icon] = text
    return result


def is_stopover(section):
    sid = section.get("id", "")
    return sid == "zhu" or "驻足" in sid or "驻足" in section.get("title", "")


OPEN_Q = "\u201c\"\u300c\u300e"
CLOSE_Q = "\u201d\"\u300d\u300f"
ANY_Q = "\u201c\u201d\"\u300c\u300e"
LABELS = ["【字源】", "【处境】", "【落地】", "【解读】", "【原文解读】", "【创业语境】"]
LAMP_SEP_RE = re.compile(r"^[─—\-_=·\s]{3,}$")
LIST_MARK_RE = re.compile(r"^([0-9]+[.、)）]|[①-⑳]|[•·\-❯])")


def group_lamp_lines(lines):
    out = []
    for line in lines:
        if not out or line.startswith("【") or LIST_MARK_RE.match(line) or line[:1] in ("❌", "✅", "⚠"):
            out.append(line)
        else:
            out[-1] += " " + line
    return out


def parse_lamp_entry(entry):
    """(ref, verse, [(label, text)]) of a structured verse entry, or None for an entry without structure."""
    lines = [l.strip() for l in entry.split("\n")]
    lines = [l for l in lines if l and not LAMP_SEP_RE.match(l)]
    if not lines or not any(q in entry for q in ANY_Q):
        return None
    ref, verse, inside, paras = "", "", False, []
    first = lines[0]
    if first[:1] in OPEN_Q or first.startswith("【"):
        start = 0
    else:
        start = 1
        idx = min([first.find(q) for q in OPEN_Q if q in first] or [-1])
        if idx < 1:
            ref = first
        else:
            ref, verse = first[:idx].strip(), first[idx:].strip()
            inside = verse[-1:] not in CLOSE_Q
    for line in lines[start:]:
        if not inside:
            if line[:1] in OPEN_Q and not verse:
                verse, inside = line, line[-1:] not in CLOSE_Q
            else:
                paras.append(line)
        elif any(line.startswith(label) for label in LABELS):
            paras.append(line)
            inside = False
        else:
            verse = verse + " " + line if verse else line
            inside = line[-1:] not in CLOSE_Q
    verse = verse.strip()
    if not ref and not verse:
        return None
    result = []
    for group in group_lamp_lines(paras):
        label = next((l for l in LABELS if group.startswith(l)), None)
        result.append((label[1:-1], group[len(label):].strip()) if label else ("", group))
    return ref.strip(), verse, result


CJK = "\u3000-\u303f\u4e00-\u9fff\uff00-\uffef"
CJK_GAP_RE = re.compile(f"(?<=[{CJK}]) (?=[{CJK}])")


def plain_verse(verse):
    """The verse without its outer quote marks and without the blanks that joined its lines inside Chinese text."""
    if verse[:1] in OPEN_Q:
        verse = verse[1:]
    if verse[-1:] in CLOSE_Q:
        verse = verse[:-1]
    return CJK_GAP_RE.sub("", verse.strip())


def lamp_entries(stage_id, section):
    text = blocks(section["content"]).get("💡")
    if not text:
        return []
    entries = []
    # Numbered on through the whole block, across its tables, as the reader numbers the verses: the number
    # keys a verse's insight notes.
    counter = 0
    for stretch in TABLE_RE.split(text)[::2]:  # split() interleaves the captured table bodies
        for entry in stretch.strip().split("📖")[1:]:
            if not entry.strip():
                continue
            counter += 1
            parsed = parse_lamp_entry(entry)
            if not parsed:
                continue
            ref, verse, paras = parsed
            if not ref or not verse:
                continue
            labelled = {label: body for label, body in paras if label}
            interp = "\n".join(f"【{label}】{body}" for label, body in paras if label in ("解读", "原文解读", "创业语境"))
            entries.append({
                "stage": stage_id,
                "section": section["id"],
                "blockIndex": counter,
                "ref": ref,
                "text": plain_verse(verse),
                "ziyuan": labelled.get("字源", ""),
                "chujing": labelled.get("处境", ""),
                "luodi": labelled.get("落地", ""),
                "interp": interp,
                "intro": section["id"] + " " + section.get("title", ""),
            })
    return entries


# ---------------------------------------------------------------------------------------------------------------
# Checks on the written course (the reader would silently show something else than the author meant)


def check_content(where, content):
    problems = []
    if "🗺\ufe0f" in content:
        problems.append("map heading written with U+FE0F is not recognised; write 🗺 alone")
    for pos, _rank, icon in headings(content):
        if pos > 0 and content[pos - 1] != "\n":
            line = content[content.rfind("\n", 0, pos) + 1:content.find("\n", pos)]
            problems.append(f"heading of {icon} found in the middle of a line: {line!r}")
    if content.count("📊TBLSTART") != len(TABLE_RE.findall(content)):
        problems.append("a 📊TBLSTART without its 📊TBLEND line")
    hs = headings(content)
    if not hs:
        problems.append("no block heading at all")
    elif hs[0][0] > 0:
        # Intro lines of the preamble are shown only at the head of the 🔦 block.
        pre = [l.strip() for l in content[:hs[0][0]].strip().split("\n")]
        intro = [l for l in pre if l and "里 ·" not in l and not l.startswith("（") and "📍" not in l]
        if intro and "🔦" not in blocks(content):
            problems.append("preamble text without a 🔦 block would not be shown")
    lamp = blocks(content).get("💡")
    if lamp is not None:
        for stretch in TABLE_RE.split(lamp)[::2]:
            if stretch.strip() and stretch.strip().split("📖")[0].strip():
                problems.append("text before the first 📖 of a 💡 stretch would not be shown")
    for p in problems:
        raise SourceError(f"{where}: {p}")


# ---------------------------------------------------------------------------------------------------------------
# Building

STAGE_FIELDS = ["title", "subtitle", "stage_persp", "theme"]
STAGE_BODIES = ["intro", "guide", "privacy_notes"]
SECTION_FIELDS = ["title", "subtitle", "location"]


def build_stage(path, number):
    records = read_records(path)
    if not records or records[0].kind != "stage":
        raise SourceError(f"{path.name}: must begin with @stage")
    head, rest = records[0], records[1:]
    if head.fields.get("number") != str(number):
        raise SourceError(f"{head.where}: number must be {number}")
    stage_id = f"stage_{number:02d}"
    entry = {"id": stage_id, "number": number}
    for key in STAGE_FIELDS:
        if key in head.fields:
            entry[key] = head.fields[key]
    sections = []
    for rec in rest:
        if rec.kind != "section" or not rec.arg:
            raise SourceError(f"{rec.where}: expected '@section <id>'")
        sec = {"id": rec.arg}
        for key in SECTION_FIELDS:
            if key in rec.fields:
                sec[key] = rec.fields[key]
        unknown = set(rec.fields) - set(SECTION_FIELDS) | set(rec.bodies) - {"content"}
        if unknown:
            raise SourceError(f"{rec.where}: unknown keys {sorted(unknown)}")
        if "content" not in rec.bodies:
            raise SourceError(f"{rec.where}: section without @content")
        sec["content"] = rec.bodies["content"]
        if not is_stopover(sec):
            check_content(rec.where, sec["content"])
        sections.append(sec)
    ordinary = [s for s in sections if not is_stopover(s)]
    expected = [f"{number}.{k}" for k in range(1, len(ordinary) + 1)]
    if [s["id"] for s in ordinary] != expected:
        raise SourceError(f"{path.name}: ordinary sections must be {expected}, got {[s['id'] for s in ordinary]}")
    if len(ordinary) < 3:
        raise SourceError(f"{path.name}: at least three ordinary sections")
    stops = [s for s in sections if is_stopover(s)]
    if len(stops) > 1 or any(s["id"] != "zhu" for s in stops):
        raise SourceError(f"{path.name}: at most one stopover, with the id zhu")
    if not stops and not STOPOVER_MARK_RE.search(ordinary[-1]["content"]):
        raise SourceError(f"{path.name}: no stopover and no 驻足｜ line in the last section")
    entry["section_count"] = len(ordinary) + 1
    for key in STAGE_BODIES:
        if key in head.bodies:
            entry[key] = head.bodies[key]
    unknown = set(head.fields) - set(STAGE_FIELDS) - {"number"} | set(head.bodies) - set(STAGE_BODIES)
    if unknown:
        raise SourceError(f"{head.where}: unknown keys {sorted(unknown)}")
    return entry, {"sections": sections}


def build_page(path, stages=None):
    records = read_records(path)
    if not records or records[0].kind != "page":
        raise SourceError(f"{path.name}: must begin with @page")
    head = records[0]
    page = {}
    for key in ("title", "subtitle"):
        if key in head.fields:
            page[key] = head.fields[key]
    if "content" in head.bodies:
        page["content"] = head.bodies["content"]
    sections = []
    for rec in records[1:]:
        if rec.kind != "section":
            raise SourceError(f"{rec.where}: expected @section")
        sec = {}
        if rec.arg:
            sec["id"] = rec.arg
        if "title" in rec.fields:
            sec["title"] = rec.fields["title"]
        content = rec.bodies.get("content", "")
        if "stages" in rec.fields:
            if stages is None:
                raise SourceError(f"{rec.where}: 'stages' is only for the table of contents")
            m = re.fullmatch(r"(\d+)-(\d+)", rec.fields["stages"])
            if not m:
                raise SourceError(f"{rec.where}: stages must read like 1-5")
            lines = []
            for n in range(int(m.group(1)), int(m.group(2)) + 1):
                e = stages[n - 1]
                line = f"第{n}程　{e['title']}"
                if e.get("subtitle"):
                    line += f"｜{e['subtitle']}"
                lines.append(line)
            content = (content + "\n\n" if content else "") + "\n".join(lines)
        sec["content"] = content
        sections.append(sec)
    page["sections"] = sections
    return page


def build_manifest(path, stage_files, pages):
    lessons = []
    for rec in read_records(path):
        if rec.kind != "recording" or "#" not in rec.arg:
            raise SourceError(f"{rec.where}: expected '@recording <stage>#<section>'")
        stage, section = rec.arg.split("#", 1)
        text = page_text(stage, section, stage_files, pages)
        if text is None:
            raise SourceError(f"{rec.where}: {rec.arg} names no page of the course")
        base = rec.fields.get("base", "")
        if not base or base.startswith("/") or "://" in base:
            raise SourceError(f"{rec.where}: base must be a path relative to the service origin")
        segments = []
        for value, where in rec.segments:
            m = re.fullmatch(r"(\S+)\s+(\d+)(\s+lamp)?", value)
            if not m:
                raise SourceError(f"{where}: segment must read '<file name> <bytes> [lamp]'")
            segments.append({"url": f"{base}/{m.group(1)}", "bytes": int(m.group(2)), "name": m.group(1),
                             "lamp": bool(m.group(3))})
        if not segments:
            raise SourceError(f"{rec.where}: a recording needs at least one segment")
        kinds = []
        if HEBREW_RE.search(text):
            kinds.append("希伯来文")
        if GREEK_RE.search(text):
            kinds.append("希腊文")
        lamp = [s for s in segments if s["lamp"]]
        lessons.append({
            "key": rec.arg,
            "title": rec.fields.get("title", ""),
            "stage": stage,
            "section": section,
            "folder": rec.fields.get("folder", rec.arg.replace("#", "_")),
            "base": base,
            "bytes": sum(s["bytes"] for s in segments),
            "segments": segments,
            "has_original": bool(kinds),
            "original_kinds": kinds,
            "lamp_bytes": sum(s["bytes"] for s in lamp),
            "lamp_segments": len(lamp),
        })
    return {"lessons": lessons}


GUIDE_KEYS = {("toc", "目录"): "toc", ("preface", "前言"): "preface", ("conclusion", "结语"): "conclusion",
              ("perspective", "视角"): "perspective"}


def page_text(stage, section, stage_files, pages):
    """The text of the page with this read-aloud owner key, or None when the course has no such page."""
    if (stage, section) in GUIDE_KEYS:
        page = pages[GUIDE_KEYS[(stage, section)]]
        return json.dumps(page, ensure_ascii=False)
    m = re.fullmatch(r"stage_(\d\d)", stage)
    if not m or not 1 <= int(m.group(1)) <= STAGE_COUNT:
        return None
    entry, file = stage_files[int(m.group(1)) - 1]
    if section == "引言":
        return entry.get("intro", "")
    for sec in file["sections"]:
        if sec["id"] == section:
            return sec["content"]
    return None


def dump(value):
    return json.dumps(value, ensure_ascii=False, indent=2) + "\n"


def build():
    outputs = {}
    stage_files = []
    for n in range(1, STAGE_COUNT + 1):
        stage_files.append(build_stage(HERE / f"stage_{n:02d}.txt", n))
    index_head = read_records(HERE / "index.txt")
    if len(index_head) != 1 or index_head[0].kind != "page":
        raise SourceError("index.txt: one @page record")
    index = {k: index_head[0].fields[k] for k in ("title", "subtitle") if k in index_head[0].fields}
    index["stages"] = [entry for entry, _ in stage_files]
    outputs["index.json"] = index
    for n, (_entry, file) in enumerate(stage_files, start=1):
        outputs[f"stage_{n:02d}.json"] = file
    pages = {
        "toc": build_page(HERE / "toc.txt", stages=index["stages"]),
        "preface": build_page(HERE / "preface.txt"),
        "conclusion": build_page(HERE / "conclusion.txt"),
        "perspective": build_page(HERE / "viewpoints.txt"),
    }
    for name, page in pages.items():
        outputs[f"{name}.json"] = page
    lamps = []
    for entry, file in stage_files:
        for sec in file["sections"]:
            if not is_stopover(sec):
                lamps.extend(lamp_entries(entry["id"], sec))
    outputs["lamps_index.json"] = {"lamps": lamps}
    outputs["stages_index.json"] = {"stages": {
        e["id"]: {"theme": e.get("title", ""), "title": e.get("title", "") + ("｜" + e["subtitle"] if e.get("subtitle") else "")}
        for e, _ in stage_files}}
    outputs["recordings_manifest.json"] = build_manifest(HERE / "recordings.txt", stage_files, pages)
    return {name: dump(value) for name, value in outputs.items()}


def main(argv):
    check_only = "--check" in argv[1:]
    try:
        outputs = build()
    except SourceError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    stale = []
    for name, text in outputs.items():
        target = DATA / name
        old = target.read_text(encoding="utf-8") if target.exists() else None
        if old != text:
            stale.append(name)
            if not check_only:
                target.parent.mkdir(parents=True, exist_ok=True)
                target.write_text(text, encoding="utf-8")
    if check_only:
        if stale:
            print("out of date: " + ", ".join(stale), file=sys.stderr)
            return 1
        print("assets/data is up to date")
        return 0
    print(f"wrote {len(stale)} of {len(outputs)} files" + (": " + ", ".join(stale) if stale else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
