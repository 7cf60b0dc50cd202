#!/usr/bin/env python3
"""Turns the plain-text GNU LGPL version 3 into the program's licence page.

    lgpl_to_html.py [--source FILE] [--output FILE]   write the page, then check it
    lgpl_to_html.py --check [--source FILE] [--output FILE]   only check it

The check reads the page back as a browser would (tags dropped, entities
decoded) and requires the licence part to hold exactly the words of the
source, in order, so that no word is lost, added or altered by the markup.
"""

import argparse
import html
import html.parser
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
DEFAULT_SOURCE = pathlib.Path("/usr/share/common-licenses/LGPL-3")
DEFAULT_OUTPUT = HERE.parent / "licenses" / "LGPL_v3.html"

SOURCE_HEADING = "Source Distribution"

# The one place that names who ships the program; fill it in before release.
DISTRIBUTOR_CONTACT = "[distributor name, postal address and e-mail address]"

SOURCE_OFFER = (
    "This program includes software licensed under the GNU General Public "
    "License (GPL) or the GNU Lesser General Public License (LGPL). On written "
    "request to " + DISTRIBUTOR_CONTACT + ", the distributor of this program "
    "will send you a complete machine-readable copy of the corresponding "
    "source code of that software, for a charge no more than the cost of "
    "physically performing the distribution. This offer is valid for three "
    "years after the distributor last shipped this program."
)

SECTION = re.compile(r"^  (\d+)\. (\S.*)$")
ITEM = re.compile(r"^( +)([a-z0-9])\) ")
URL = re.compile(r"https?://[^\s<>]+[^\s<>.,)]")


def blocks(text):
    """Paragraphs of the source: runs of non-blank lines."""
    current = []
    for line in text.splitlines():
        if line.strip():
            current.append(line.rstrip())
        elif current:
            yield current
            current = []
    if current:
        yield current


def inline(text):
    """Escapes a run of text and makes its web addresses links."""
    out = []
    pos = 0
    for match in URL.finditer(text):
        out.append(html.escape(text[pos:match.start()], quote=False))
        url = match.group(0)
        out.append('<a href="%s">%s</a>' % (html.escape(url), html.escape(url, quote=False)))
        pos = match.end()
    out.append(html.escape(text[pos:], quote=False))
    return "".join(out)


def joined(lines):
    return " ".join(line.strip() for line in lines)


class ListNesting:
    """Opens and closes the nested item lists as the item depth changes."""

    def __init__(self, out):
        self.out = out
        self.depth = 0
        self.item_open = False

    def enter(self, depth):
        if depth > self.depth:
            while self.depth < depth:
                self.out.append('<ul class="items">')
                self.depth += 1
                self.item_open = False
        else:
            self.leave_to(depth)
        if self.item_open:
            self.out.append("</li>")
        self.item_open = True

    def leave_to(self, depth):
        while self.depth > depth:
            if self.item_open:
                self.out.append("</li>")
            self.out.append("</ul>")
            self.depth -= 1
            self.item_open = self.depth > 0


def licence_body(text):
    out = []
    lists = ListNesting(out)
    item_indents = []
    for index, block in enumerate(blocks(text)):
        if index == 0:
            title, version = (line.strip() for line in block)
            out.append('<h2 align="center">%s</h2>' % inline(title))
            out.append('<p align="center">%s</p>' % inline(version))
            continue
        if index == 1:
            out.append("<p>%s</p>" % "<br />\n".join(inline(line.strip()) for line in block))
            continue
        section = SECTION.match(block[0])
        item = ITEM.match(block[0])
        if section and len(block) == 1:
            lists.leave_to(0)
            number = section.group(1)
            out.append('<h3><a id="section%s"></a>%s</h3>' % (number, inline(block[0].strip())))
        elif item:
            indent = len(item.group(1))
            while item_indents and item_indents[-1] > indent:
                item_indents.pop()
            if not item_indents or item_indents[-1] < indent:
                item_indents.append(indent)
            lists.enter(len(item_indents))
            out.append("<li>%s" % inline(joined(block)))
        else:
            lists.leave_to(0)
            item_indents = []
            out.append("<p>%s</p>" % inline(joined(block)))
    lists.leave_to(0)
    return "\n".join(out)


def page(text):
    return """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8" />
<title>GNU Lesser General Public License v3.0</title>
<style type="text/css">
ul.items {{ list-style-type: none; }}
li {{ margin-bottom: 0.5em; }}
</style>
</head>
<body>
{licence}
<h3><a id="source"></a>{heading}</h3>
<p>{offer}</p>
</body>
</html>
""".format(licence=licence_body(text), heading=html.escape(SOURCE_HEADING),
           offer=html.escape(SOURCE_OFFER, quote=False))


class BodyText(html.parser.HTMLParser):
    """The text a reader sees: body only, entities decoded."""

    # Tags that end a run of text; inline ones such as links do not.
    BLOCK_TAGS = {"body", "p", "br", "h1", "h2", "h3", "h4", "ul", "ol", "li", "div"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.in_body = False
        self.parts = []

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.in_body = True
        # Block boundaries separate words even where the markup has no blank.
        if tag in self.BLOCK_TAGS:
            self.parts.append(" ")

    def handle_endtag(self, tag):
        if tag == "body":
            self.in_body = False
        if tag in self.BLOCK_TAGS:
            self.parts.append(" ")

    def handle_data(self, data):
        if self.in_body:
            self.parts.append(data)


def check(source_text, page_text):
    reader = BodyText()
    reader.feed(page_text)
    reader.close()
    words = "".join(reader.parts).split()
    expected = source_text.split()
    heading = SOURCE_HEADING.split()
    starts = [i for i in range(len(words)) if words[i:i + len(heading)] == heading]
    if not starts:
        return ["no '%s' section" % SOURCE_HEADING]
    licence = words[:starts[-1]]
    problems = []
    for position, (want, got) in enumerate(zip(expected, licence)):
        if want != got:
            context = " ".join(expected[max(0, position - 5):position + 1])
            problems.append("word %d: expected %r, found %r (after: %s)" % (position, want, got, context))
            break
    if not problems and len(licence) != len(expected):
        problems.append("licence part has %d words, source %d" % (len(licence), len(expected)))
    if DISTRIBUTOR_CONTACT not in html.unescape(page_text):
        problems.append("distributor contact placeholder missing")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=pathlib.Path, default=DEFAULT_SOURCE)
    parser.add_argument("--output", type=pathlib.Path, default=DEFAULT_OUTPUT)
    parser.add_argument("--check", action="store_true", help="only check the existing page")
    args = parser.parse_args()

    source_text = args.source.read_text(encoding="utf-8")
    if not args.check:
        args.output.write_text(page(source_text), encoding="utf-8")
    problems = check(source_text, args.output.read_text(encoding="utf-8"))
    for problem in problems:
        print("%s: %s" % (args.output, problem), file=sys.stderr)
    if problems:
        return 1
    print("%s: %d licence words in order" % (args.output, len(source_text.split())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
