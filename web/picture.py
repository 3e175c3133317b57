#!/usr/bin/python3
"""Takes the docs' picture of the web page: the chase's live figure in headless Chromium, with its
overlays on, four seconds in.
    web/picture.py PAGE OUTPUT.png"""
import io
import os
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import until  # noqa: E402
from harness.browser import Page, chromium  # noqa: E402

page_file, output = sys.argv[1:3]
os.environ["WEB_PAGE"] = page_file
with tempfile.TemporaryDirectory() as profile:
    driver = chromium(profile)
    try:
        driver.set_window_size(1000, 2000)
        page = Page(driver)
        for overlay in ("boxpair-field", "boxpair-rays", "boxpair-trail", "boxpair-radians"):
            page.show(overlay)
        until(lambda: page.frames() >= 240, "four seconds of the chase")
        page.element("boxpair-pause").click()
        figure = page.element("chase-figure")
        page.script("arguments[0].scrollIntoView()", figure)
        picture = Image.open(io.BytesIO(figure.screenshot_as_png)).convert("RGB")
    finally:
        driver.quit()
picture.save(output, optimize=True)
