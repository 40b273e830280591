#!/usr/bin/env python3
"""Writes the page's own files around the built module: its script, web app
manifest and icon as they are, its index.html and service worker, and the
page that lists the licences of what the page carries.

index.html gets the first frame's size, the module's size (for the progress
line, whatever the server compresses) and the link preview's address, made
absolute when the page's own address is known (a messenger's preview needs
one). The service worker gets the list of the build's files and a name for
the build made from what they hold, so that a new build is a new worker.

usage: finish-page.py SOURCE_FOLDER PAGE_FOLDER PICTURES_FOLDER LICENCES [PAGE_URL]
"""

import hashlib
import html
import json
import pathlib
import sys

DESCRIPTION = ("Шуточная программа: притворяется программой дозвона к провайдеру, "
               "а на каждую попытку выйти в сеть отвечает выдуманными ошибками.")
# What the browser never needs offline: the worker itself, the compressed
# copies the server sends in place of a file, and the link's preview.
NOT_KEPT = {"sw.js", "preview.png"}


def put(path, data):
    """Writes the file only if it changes, so that its time (and with it the
    server's validator and the compressed copies) stays as it was."""
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def licence_page(listed):
    """The page that lists the licences, each linked, with what it covers;
    `listed` has a line for each: its file, a tab, what it covers."""
    items = []
    for line in listed.read_text(encoding="utf-8").splitlines():
        name, covers = line.split("\t", 1)
        link = html.escape("../" + name, quote=True)
        items.append(f'<li><a href="{link}">{html.escape(name)}</a>: {html.escape(covers)}</li>')
    return ('<!doctype html>\n<html lang="ru">\n<head>\n<meta charset="utf-8">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            '<title>Заход к провайдеру в сети: лицензии</title>\n'
            '<style>body { font: 16px/1.5 sans-serif; max-width: 48em; margin: 1em auto; padding: 0 1em; }</style>\n'
            '</head>\n<body>\n<h1>Лицензии</h1>\n'
            '<p>Программа и то, что в неё встроено, и лицензии, на условиях которых это даётся (in English):</p>\n'
            '<ul lang="en">\n' + "\n".join(items) + '\n</ul>\n'
            '<p><a href="../">Назад к программе</a></p>\n</body>\n</html>\n')


def main():
    if len(sys.argv) not in (5, 6):
        raise SystemExit(__doc__.strip().splitlines()[-1])
    source, page, pictures, licences = (pathlib.Path(a) for a in sys.argv[1:5])
    url = sys.argv[5] if len(sys.argv) == 6 else ""
    if url and not url.endswith("/"):
        url += "/"

    for name in ("zakhod-page.js", "zakhod.webmanifest"):
        put(page / name, (source / name).read_bytes())
    put(page / "favicon.ico", (source / "../../pictures/globe.ico").read_bytes())
    for picture in sorted(pictures.glob("*.png")):
        put(page / picture.name, picture.read_bytes())
    size_file = pictures / "first-frame.json"
    size = json.loads(size_file.read_text()) if size_file.exists() else {"width": 0, "height": 0}

    values = {
        "DESCRIPTION": html.escape(DESCRIPTION),
        "PAGE_URL": html.escape(url),
        "OG_URL": f'<meta property="og:url" content="{html.escape(url)}">\n' if url else "",
        "FIRST_FRAME_WIDTH": str(size["width"]),
        "FIRST_FRAME_HEIGHT": str(size["height"]),
        "DOWNLOAD_BYTES": str((page / "zakhod.wasm").stat().st_size),
    }
    index = (source / "index.html").read_text(encoding="utf-8")
    for name, value in values.items():
        index = index.replace(f"@{name}@", value)
    put(page / "index.html", index.encode())

    put(page / "licenses" / "index.html", licence_page(licences).encode())

    kept = sorted(p.name for p in page.iterdir()
                  if p.is_file() and p.name not in NOT_KEPT and p.suffix not in (".br", ".gz"))
    digest = hashlib.sha256()
    for name in kept:
        digest.update(name.encode() + b"\0" + (page / name).read_bytes())
    worker = (source / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("@BUILD@", "zakhod-" + digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(kept))
    put(page / "sw.js", worker.encode())

    for text, name in ((index, "index.html"), (worker, "sw.js")):
        left = [part for part in text.split("@")[1::2] if part.isupper() and part.replace("_", "").isalpha()]
        if left:
            raise SystemExit(f"finish-page.py: {name} still has @{left[0]}@")


if __name__ == "__main__":
    main()
