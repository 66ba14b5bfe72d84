"""The bare page of the web benchmark in a folder of its own: index.html and
bare.js from here, and as board.png the picture of the board that the site
shows first (first-frame.png), or where the site has none, the
documentation's picture of the board at start, the same pixels."""
import os
import shutil
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DOCS_PICTURE = os.path.join(HERE, "..", "..", "docs", "board-start.png")


class BarePage:
    def __init__(self, site):
        self.folder = tempfile.mkdtemp(prefix="morvane-bare-page-")
        for name in ("index.html", "bare.js"):
            shutil.copy(os.path.join(HERE, name), self.folder)
        picture = os.path.join(site, "first-frame.png")
        self.picture = picture if os.path.isfile(picture) else DOCS_PICTURE
        shutil.copy(self.picture, os.path.join(self.folder, "board.png"))

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)
