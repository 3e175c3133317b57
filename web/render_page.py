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
    "chase-in-radians.png": "radians.html",
    "chase-distance.png": "distance.html",
    "boxpair.gif": "",
    "sparkfield-moments.png": "fountain.html",
    "particle-lives.png": "lives.html",
    "sparkfield.gif": "",
}
# The docs' things to try, each by the words it starts with, and what its button on the page does:
# the whole state of its figure as a link, or the picture it puts the keyboard's focus on.
TRIES = (
    ("Move the agent's start", 'data-try="degrees=180&amp;step=2&amp;player=120,60&amp;agent=600,150"'),
    ("Replace <code>theta * 180.f</code>", 'data-try="degrees=3.14159&amp;step=2&amp;player=120,60&amp;agent=340,200"'),
    ("Make the step 4 pixels long", 'data-try="degrees=180&amp;step=4&amp;player=120,60&amp;agent=340,200"'),
    ("Hold an arrow key", 'data-focus="boxpair"'),
    ("Make the pull 98", 'data-try="gravity=98&amp;speeds=50,99&amp;lifetimes=1,4&amp;fade=3&amp;seed=1"'),
    ("Give every particle the same speed", 'data-try="gravity=9.28&amp;speeds=75,75&amp;lifetimes=1,4&amp;fade=3&amp;seed=1"'),
    ("Seed <code>rand()</code> with the time", 'data-try="gravity=9.28&amp;speeds=50,99&amp;lifetimes=1,4&amp;fade=3&amp;seed=time"'),
)
# The scripts, in the order they are defined in.
SCRIPTS = ("chase.js", "fountain.js", "lives.js", "radians.js", "distance.js", "page.js")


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


def with_try_buttons(text):
    """Each thing to try gets a button that does it; one the page cannot do stops the build."""
    for start, action in TRIES:
        item = re.compile(r"(<li>" + re.escape(start) + r".*?)(</li>)", re.S)
        text, found = item.subn(lambda m: f'{m.group(1)} <button type="button" {action}>Try it</button>{m.group(2)}', text)
        if found != 1:
            sys.exit(f'render_page: the docs\' things to try no longer hold one "{start}"')
    for section in re.findall(r'<h3 id="things-to-try[^"]*">.*?</ul>', text, flags=re.S):
        if section.count("<li>") != section.count("Try it</button>"):
            sys.exit("render_page: a thing to try in the docs has no button on the page; add it to TRIES")
    return text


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
    text = with_try_buttons(text)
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
