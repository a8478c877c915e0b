"""Where the hall's controls are: the readable layout and skin sources
data/UI/Lumvex.src.xml and data/UI/Skin.src.xml.

A window element holds its place (X, Y) in the 1024 x 728 scene; its controls'
X and Y count from the window's top-left corner. Elements are named by kind
and 1-based index: Btn3, Lab1, Pic2, ... A button takes the size of its skin
style's first face.
"""

import re
import xml.etree.ElementTree as ET


def read_source(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    # The readable sources are UTF-8 whatever their declaration says.
    return ET.fromstring(re.sub(r"^<\?xml[^>]*\?>", "", text.lstrip("\ufeff")))


class Layout:
    def __init__(self, ui_folder):
        self.root = read_source(ui_folder + "/Lumvex.src.xml")
        self.button_sizes = {}
        for kind in read_source(ui_folder + "/Skin.src.xml"):
            for style in kind:
                if style.get("ButtonBaseWidth1"):
                    self.button_sizes[style.get("Name")] = (int(style.get("ButtonBaseWidth1")),
                                                            int(style.get("ButtonBaseHeight1")))

    def window(self, name, nth=1):
        found = [w for w in self.root if w.tag == name]
        if len(found) < nth:
            raise KeyError("no layout window %s (#%d)" % (name, nth))
        return found[nth - 1]

    def control(self, window, kind, index, nth=1):
        w = self.window(window, nth)
        c = w.find("%s%d" % (kind, index))
        if c is None:
            raise KeyError("no %s%d in layout window %s" % (kind, index, window))
        return w, c

    def point(self, window, kind, index, nth=1, dx=12, dy=10):
        """A scene point inside a control: its top-left corner moved by (dx, dy), or its
        centre when the layout gives its size."""
        w, c = self.control(window, kind, index, nth)
        x = int(w.get("X", "0")) + int(c.get("X", "0"))
        y = int(w.get("Y", "0")) + int(c.get("Y", "0"))
        if c.get("W") and c.get("H") and int(c.get("W")) > 0 and int(c.get("H")) > 0:
            return x + int(c.get("W")) // 2, y + int(c.get("H")) // 2
        if kind == "Btn" and c.get("BSN") in self.button_sizes:
            w, h = self.button_sizes[c.get("BSN")]
            return x + w // 2, y + h // 2
        return x + dx, y + dy

    def size(self, window, kind, index, nth=1):
        """A button's width and height, from its skin style."""
        return self.button_sizes[self.control(window, kind, index, nth)[1].get("BSN")]

    def caption(self, window, kind, index, nth=1):
        return self.control(window, kind, index, nth)[1].get("Ca", "")

    def find(self, window, kind, caption, nth=1):
        """The index of the control of this kind whose caption is caption."""
        for c in self.window(window, nth):
            m = re.fullmatch(kind + r"(\d+)", c.tag)
            if m and c.get("Ca") == caption:
                return int(m.group(1))
        raise KeyError("no %s captioned %s in layout window %s" % (kind, caption, window))
