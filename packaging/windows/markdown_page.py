#!/usr/bin/python3
"""Writes one Markdown page of the docs as a page of HTML for the Windows release.

    markdown_page.py SOURCE.md OUTPUT.html SHIPPED...

Headings get the ids GitHub gives them, so that the links within the README still lead
somewhere. A link to another page among SHIPPED (paths relative to the source tree, as
SOURCE.md is) leads to its HTML page; a link to a Markdown page that is not shipped becomes its
plain text. Needs Debian's python3-markdown.
"""
import html
import os
import re
import sys

import markdown


def main():
    source, output, shipped = sys.argv[1], sys.argv[2], sys.argv[3:]
    root = os.path.dirname(os.path.abspath(source))
    with open(source, encoding="utf-8") as f:
        text = f.read()
    title = next((line[2:].strip() for line in text.splitlines() if line.startswith("# ")),
                 os.path.basename(source))
    body = markdown.markdown(text, extensions=["toc", "fenced_code", "tables"],
                             output_format="html")
    shipped = {os.path.normpath(os.path.abspath(p)) for p in shipped}

    def relink(match):
        target, label = match.group(1), match.group(2)
        if re.match(r"[a-z]+:|#", target) or not target.endswith(".md"):
            return match.group(0)
        if os.path.normpath(os.path.join(root, target)) in shipped:
            return '<a href="%s">%s</a>' % (target[:-3] + ".html", label)
        return label

    body = re.sub(r'<a href="([^"]*)">(.*?)</a>', relink, body, flags=re.S)
    page = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>%s</title>
<style>
body { font-family: "Segoe UI", sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em;
       line-height: 1.45; }
pre, code { font-family: Consolas, monospace; background: #f4f4f4; }
pre { padding: 0.6em; overflow-x: auto; }
img { max-width: 100%%; }
table { border-collapse: collapse; }
td, th { border: 1px solid #ccc; padding: 0.2em 0.5em; }
</style>
</head>
<body>
%s
</body>
</html>
""" % (html.escape(title), body)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
