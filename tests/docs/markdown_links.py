#!/usr/bin/env python3
"""Checks the links of Markdown files where they stand: every relative link
and picture ([text](target), ![alt](target)) names a file that exists beside
the document, and every #anchor a heading of the document it points into
(headings become anchors as the usual Markdown renderers make them: lower
case, punctuation dropped, blanks as dashes). Links with a scheme (https:,
mailto:) are not followed. Prints one line per broken link and exits 1 when
there is one.
Usage: markdown_links.py FILE.md..."""
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def anchors_of(path):
    anchors = set()
    fenced = False
    with open(path, encoding="utf-8") as document:
        for line in document:
            if line.startswith("```"):
                fenced = not fenced
            match = None if fenced else HEADING.match(line)
            if match:
                text = re.sub(r"[^\w\- ]", "", match.group(1).lower())
                anchors.add(text.replace(" ", "-"))
    return anchors


def broken_links(path):
    broken = []
    fenced = False
    with open(path, encoding="utf-8") as document:
        for number, line in enumerate(document, 1):
            if line.startswith("```"):
                fenced = not fenced
            if fenced:
                continue
            for target in LINK.findall(re.sub(r"`[^`]*`", "", line)):
                if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                    continue
                name, _, anchor = target.partition("#")
                linked = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
                if not os.path.isfile(linked):
                    broken.append(f"{path}:{number}: {target}: no file {linked}")
                elif anchor and linked.endswith(".md") and anchor not in anchors_of(linked):
                    broken.append(f"{path}:{number}: {target}: no heading #{anchor} in {linked}")
    return broken


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    broken = [line for path in sys.argv[1:] for line in broken_links(path)]
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
