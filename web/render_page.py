#!/usr/bin/python3
"""Makes the page's shell: docs/how-it-works.md rendered to HTML, with the live figures in place
of the pictures they run, and the page's scripts, inside page.html. emscripten then puts the
WebAssembly where the shell says {{{ SCRIPT }}}.
    web/render_page.py DOCS.md OUTPUT.html"""
import base64
import os
import re
import sys

import markdown

WEB = os.path.dirname(os.path.abspath(__file__))

# The docs' pictures that the page shows running: each markdown picture, by its file, and the live
# figure that takes its place ("" for an animation of what the figure above it already runs).
LIVE = {
    "chase-path.png": "chase.html",
    "boxpair.gif": "",
    "sparkfield-moments.png": "fountain.html",
    "sparkfield.gif": "",
}
# The scripts, in the order they are defined in.
SCRIPTS = ("chase.js", "fountain.js", "page.js")


def read(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def picture_as_data(folder, match):
    """A picture the page does not run, inside the page, so that it opens from disk alone."""
    source = match.group("src")
    kind = {"png": "image/png", "gif": "image/gif"}[source.rsplit(".", 1)[1]]
    with open(os.path.join(folder, source), "rb") as picture:
        data = base64.b64encode(picture.read()).decode("ascii")
    return match.group(0).replace(f'src="{source}"', f'src="data:{kind};base64,{data}"')


def explanation(docs):
    folder = os.path.dirname(os.path.abspath(docs))
    text = markdown.markdown(read(docs), extensions=["tables", "fenced_code", "toc"], output_format="html")
    # The links to this very page, from the docs, point nowhere here.
    text = re.sub(r"<p><strong>Live:</strong>.*?</p>\n?", "", text, flags=re.S)

    def figure(match):
        name = os.path.basename(match.group("src"))
        if name not in LIVE:
            return picture_as_data(folder, match)
        return read(os.path.join(WEB, LIVE[name])) if LIVE[name] else ""

    pictures = re.compile(r'<p><img alt="[^"]*" src="(?P<src>[^"]+)" ?/?></p>')
    text = pictures.sub(figure, text)
    missing = [name for name, part in LIVE.items() if part and read(os.path.join(WEB, part)) not in text]
    if missing:
        sys.exit(f"render_page: the docs no longer show {', '.join(missing)}, where the page puts its live figures")
    return text


def main():
    docs, output = sys.argv[1:3]
    shell = read(os.path.join(WEB, "page.html"))
    scripts = "\n".join(read(os.path.join(WEB, name)) for name in SCRIPTS)
    shell = shell.replace("<!-- the explanation -->", explanation(docs), 1)
    shell = shell.replace("/* the page's scripts */", scripts, 1)
    with open(output, "w", encoding="utf-8") as page:
        page.write(shell)


if __name__ == "__main__":
    main()
