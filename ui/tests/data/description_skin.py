#!/usr/bin/env python3
"""Writes description_skin.xml (a generated skin) and description_skin.counts: for each section the
number of elements a description reader accepts into it, found by walking the same file with
xml.etree. Run from this folder; both outputs are kept beside it."""
import random
import xml.etree.ElementTree as ET

VIEWS = ["row", "col", "view", "control", "button", "switch", "checkbox", "text", "knob", "slider", "label"]


def view_tree(rnd, depth):
    kind = rnd.choice(VIEWS)
    children = "" if depth == 0 else "".join(view_tree(rnd, depth - 1) for _ in range(rnd.randint(0, 3)))
    name = "v%d" % rnd.randint(0, 99999)
    if children:
        return '<%s name="%s" size="0,0,%d,%d">%s</%s>' % (kind, name, rnd.randint(1, 300), rnd.randint(1, 300), children, kind)
    return '<%s name="%s"/>' % (kind, name)


def generate(rnd):
    out = ["<?xml version=\"1.0\"?>", "<skin>", "<header>"]
    out += ['<info name="Skin-Name" data="Generated"/>', '<include name="more.xml"/>', '<bitmap name="hdr"/>']
    out.append("</header><resources>")
    for i in range(40):
        choice = rnd.randint(0, 4)
        if choice == 0:
            out.append('<bitmap name="bm%d" file="bm%d.png"/>' % (i, i))
        elif choice == 1:
            out.append('<collection name="c%d">%s</collection>' % (i, "".join('<bitmap name="c%d_%d"/>' % (i, k) for k in range(3))))
        elif choice == 2:
            out.append('<shape name="s%d"><area name="a"/><area name="b"/></shape>' % i)
        elif choice == 3:
            out.append('<customsettings name="cs%d"><customitem name="x"/><customgroup name="g"/></customsettings>' % i)
        else:
            out.append('<variant name="Cond%d"><bitmap name="vb%d"/><cursor name="vc%d"/></variant>' % (i, i, i))
    out.append("</resources><scheme>")
    for i in range(30):
        out.append('<%s name="k%d" data="%d"/>' % (rnd.choice(["color", "size", "font", "cursor"]), i, i))
    out.append("</scheme><scripts>")
    for i in range(5):
        out.append('<script name="sc%d">x = %d &amp;&amp; y</script>' % (i, i))
    out.append("</scripts><definitions>")
    for i in range(10):
        out.append('<define name="d%d" data="%d"/>' % (i, i))
    out.append("</definitions><templates>")
    for i in range(25):
        out.append('<template name="t%03d">%s</template>' % (rnd.randint(0, 999), view_tree(rnd, 3)))
    out.append("</templates>")
    out.append('<template name="toplevel"><row name="r"/></template>')
    out.append("</skin>")
    return "\n".join(out) + "\n"


def count(root):
    counts = {"header": 0, "resources": 0, "scheme": 0, "scripts": 0, "definitions": 0, "templates": 0, "templatenodes": 0}
    direct = {"bitmap", "filmstrip", "dbitmap", "themebitmap", "section", "collection", "cursor", "animation",
              "bitmapfont", "shape", "preset", "customsettings"}

    def resources(parent):
        for e in parent:
            if e.tag == "variant":
                resources(e)
            elif e.tag in direct:
                counts["resources"] += 1

    def tree(e):
        return 1 + sum(tree(c) for c in e)

    def top(parent):
        for e in parent:
            if e.tag in ("skin", "templates"):
                top(e)
            elif e.tag == "header":
                counts["header"] += len(list(e))
            elif e.tag == "resources":
                resources(e)
            elif e.tag in ("scheme", "scripts", "definitions"):
                counts[e.tag] += len(list(e))
            elif e.tag == "template":
                counts["templates"] += 1
                counts["templatenodes"] += tree(e) - 1

    top([root])
    return counts


if __name__ == "__main__":
    text = generate(random.Random(53))
    with open("description_skin.xml", "w") as f:
        f.write(text)
    counts = count(ET.fromstring(text))
    with open("description_skin.counts", "w") as f:
        for key in ["header", "resources", "scheme", "scripts", "definitions", "templates", "templatenodes"]:
            f.write("%s %d\n" % (key, counts[key]))
